// Fuzz target: wirefolk-forge's validators on arbitrary bytes, each of the
// four kinds, the kind guess and the full MP3 decode. A fault's offset must
// lie within the bytes it was found in.
#include <cstddef>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "platform/mp3_decoder.h"
#include "tools/forge/check.h"

namespace {

void require(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "fuzz_check: broken invariant: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  for (DataKind kind : {DataKind::Stream, DataKind::ColourList, DataKind::PointSet, DataKind::Mp3}) {
    const CheckResult result = checkData(kind, bytes);
    require(result.ok || !result.rule.empty(), "a fault without its rule");
    require(result.ok || result.offset <= size, "a fault past the end");
  }
  const DataKind guess = dataKindFromContent(bytes);
  require(parseDataKind(dataKindName(guess)) == guess, "kind name round trip");

  Mp3Samples decoded;
  Mp3Fault fault;
  if (mp3DecodeWhole(data, size, decoded, fault)) {
    require(decoded.samples.size() == decoded.frames * decoded.channels, "samples and frames disagree");
  } else {
    require(!fault.reason.empty() && fault.offset <= size, "decode fault without reason or past the end");
  }
  return 0;
}
