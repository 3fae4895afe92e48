// The validators behind `wirefolk-forge check` and the build's check of
// every embedded file. Each walks its format once, reads only inside the
// span it is given, and stops at the first fault.
#include "tools/forge/check.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "data/show_format.h"
#include "platform/mp3_decoder.h"

namespace {

// Only for offsets the caller has checked to lie inside the bytes.
int32_t int32Inside(std::span<const uint8_t> bytes, uint64_t at) { return readInt32(bytes, at).value_or(0); }

CheckResult fault(uint64_t offset, std::string rule) { return {false, offset, std::move(rule)}; }

// Width and height of a picture header, both in 1..kMaxPictureSide.
CheckResult checkPictureSize(std::span<const uint8_t> bytes, uint64_t at) {
  // The caller must have made sure that eight bytes follow `at`: int32Inside turns a missing value
  // into 0, which would be reported here as a bad width.
  const int32_t width = int32Inside(bytes, at);
  const int32_t height = int32Inside(bytes, at + 4);
  if (width < 1 || width > kMaxPictureSide) return fault(at, "width must be 1..65535 pixels");
  if (height < 1 || height > kMaxPictureSide) return fault(at + 4, "height must be 1..65535 pixels");
  return {};
}

}  // namespace

// Runs a state machine over the int32 values after the header, with `expect` naming what may come
// next. The values 1 2 3 4 -1 5 6 7 8 -1 -1 pass in a large enough picture: the first two -1 each
// close a frame, and the third, met where a frame would start, ends the stream.
CheckResult checkStream(std::span<const uint8_t> bytes) {
  const uint64_t size = bytes.size();
  if (size < kStreamHeaderSize) return fault(0, "stream shorter than its 26-byte header");
  const int32_t dataOffset = int32Inside(bytes, 0);
  // This lower bound also rejects negative offsets, so the cast to uint64_t in the next test
  // cannot turn one into a huge number.
  if (dataOffset < static_cast<int32_t>(kStreamHeaderSize))
    return fault(0, "dataOffset points into the 26-byte header");
  // An offset equal to the size gets past this test; the loop then reports the missing final -1 in
  // its first round.
  if (static_cast<uint64_t>(dataOffset) > size) return fault(0, "dataOffset beyond the end of the file");
  if (CheckResult size_ok = checkPictureSize(bytes, 4); !size_ok.ok) return size_ok;
  const int32_t width = int32Inside(bytes, 4);
  const int32_t height = int32Inside(bytes, 8);

  // The grammar: stream = frame, frame, {frame}, -1; frame = polyline,
  // {-2, polyline}, -1; polyline = point, {point}; point = x, y.
  enum class Expect { FrameStart, X, Y, XOrMarker };
  Expect expect = Expect::FrameStart;
  uint64_t frames = 0;
  for (uint64_t at = static_cast<uint64_t>(dataOffset);; at += 4) {
    // Tested before the read, so that a file ending between two values is reported as unfinished,
    // while one to three left-over bytes go on to the failed read below.
    if (at == size) {
      return fault(at, expect == Expect::FrameStart ? "stream ends before its final -1"
                                                    : "stream ends inside a frame (no closing -1)");
    }
    const std::optional<int32_t> read = readInt32(bytes, at);
    if (!read) return fault(at, "partial int32 value at the end of the stream");
    const int32_t value = *read;
    switch (expect) {
      case Expect::FrameStart:
        if (value == kFrameEnd) {
          if (frames == 0) return fault(at, "frame without a polyline");
          if (frames == 1) return fault(at, "stream needs at least two frames before its final -1");
          if (at + 4 != size) return fault(at + 4, "bytes after the final -1");
          return {};
        }
        if (value == kPolylineEnd) return fault(at, "frame starts with -2 (empty polyline)");
        // Any other value is the frame's first x and needs the same range check. The two marker
        // tests below can fire for Expect::X only, as both markers have been dealt with above for
        // a frame's start.
        [[fallthrough]];
      case Expect::X:
        if (value == kFrameEnd) return fault(at, "-2 directly before a frame's closing -1");
        if (value == kPolylineEnd) return fault(at, "empty polyline (-2 follows -2)");
        if (value < 0 || value >= width) return fault(at, "x outside 0..width-1");
        expect = Expect::Y;
        break;
      case Expect::Y:
        // Markers are tested ahead of the range, or a -1 after an x would be reported as a y
        // outside the picture.
        if (value == kFrameEnd || value == kPolylineEnd)
          return fault(at, "marker splits a coordinate pair");
        if (value < 0 || value >= height) return fault(at, "y outside 0..height-1");
        expect = Expect::XOrMarker;
        break;
      case Expect::XOrMarker:
        if (value == kFrameEnd) {
          ++frames;
          expect = Expect::FrameStart;
        } else if (value == kPolylineEnd) {
          // A new x is now due, which is how -2 -1 and -2 -2 come to be refused in the X state.
          expect = Expect::X;
        } else {
          if (value < 0 || value >= width) return fault(at, "x outside 0..width-1");
          expect = Expect::Y;
        }
        break;
    }
  }
}

CheckResult checkColourList(std::span<const uint8_t> bytes) {
  // Whole colours are judged before the size, so the lowest fault is the one reported. With 26
  // bytes, whole is 24: six components are checked, then the left-over is reported at offset 24.
  // An empty list passes.
  const uint64_t whole = bytes.size() - bytes.size() % kColourSize;
  for (uint64_t at = 0; at < whole; at += 4) {
    const float component = readFloat32(bytes, at).value_or(0.0f);
    // NaN compares false with everything, so the range test alone would let it through.
    if (!std::isfinite(component)) return fault(at, "colour component is not a finite number");
    if (component < 0.0f || component > 1.0f) return fault(at, "colour component outside 0..1");
  }
  if (whole != bytes.size()) return fault(whole, "colour list size is not a multiple of 12 bytes");
  return {};
}

CheckResult checkPointSet(std::span<const uint8_t> bytes) {
  const uint64_t size = bytes.size();
  if (size < kPointSetHeaderSize) return fault(0, "point set shorter than its 8-byte header");
  if (CheckResult size_ok = checkPictureSize(bytes, 0); !size_ok.ok) return size_ok;
  const int32_t width = int32Inside(bytes, 0);
  const int32_t height = int32Inside(bytes, 4);
  // Key: x * 65536 + y, unique because both lie in 0..65534.
  std::unordered_set<uint64_t> seen;
  seen.reserve((size - kPointSetHeaderSize) / kPointPairSize);
  uint64_t at = kPointSetHeaderSize;
  // The subtraction cannot wrap: `at` starts no higher than size and moves on only when a whole
  // pair was left. A bare header skips the loop and is a valid, empty set.
  for (; size - at >= kPointPairSize; at += kPointPairSize) {
    const int32_t x = int32Inside(bytes, at);
    const int32_t y = int32Inside(bytes, at + 4);
    if (x < 0 || x >= width) return fault(at, "x outside 0..width-1");
    if (y < 0 || y >= height) return fault(at + 4, "y outside 0..height-1");
    const uint64_t key = static_cast<uint64_t>(x) << 16 | static_cast<uint64_t>(y);
    // insert yields false when the key is already there, so the offset reported is that of the
    // later twin. The point (3, 5) has the key 3 * 65536 + 5 = 196613.
    if (!seen.insert(key).second) return fault(at, "duplicate point");
  }
  if (at != size) return fault(at, "partial (x, y) pair at the end of the point set");
  return {};
}

// Has no rules of its own: it decodes the whole file, drops the samples and passes on the
// decoder's offset and reason. A check therefore costs a full decode.
CheckResult checkMp3(std::span<const uint8_t> bytes) {
  Mp3Samples decoded;
  Mp3Fault problem;
  if (!mp3DecodeWhole(bytes.data(), bytes.size(), decoded, problem)) return fault(problem.offset, problem.reason);
  return {};
}

CheckResult checkData(DataKind kind, std::span<const uint8_t> bytes) {
  switch (kind) {
    case DataKind::Stream: return checkStream(bytes);
    case DataKind::ColourList: return checkColourList(bytes);
    case DataKind::PointSet: return checkPointSet(bytes);
    case DataKind::Mp3: return checkMp3(bytes);
  }
  return fault(0, "unknown kind of data");
}

namespace {

bool endsWith(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

std::string upperCase(std::string_view text) {
  std::string upper(text);
  // Changes ASCII letters only and leaves other bytes alone, whatever the locale.
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return upper;
}

}  // namespace

// Looks only at what follows the last '/', ignoring ASCII case, so out/idr_scen7color is a colour
// list. IDR_MUSIC has to be the entire name, while the other patterns are endings.
std::optional<DataKind> dataKindFromName(std::string_view fileName) {
  if (const size_t slash = fileName.rfind('/'); slash != std::string_view::npos)
    fileName = fileName.substr(slash + 1);
  const std::string name = upperCase(fileName);
  if (endsWith(name, "KANTSMART")) return DataKind::Stream;
  if (endsWith(name, "COLOR")) return DataKind::ColourList;
  if (endsWith(name, "FRAME")) return DataKind::PointSet;
  if (name == "IDR_MUSIC" || endsWith(name, ".MP3")) return DataKind::Mp3;
  return std::nullopt;
}

// Goes from the strongest evidence to the weakest, so the order of the tests matters. It has no
// way to say "none": empty or unrecognised bytes come out as a colour list, and checkData has to
// decide whether they really are one.
DataKind dataKindFromContent(std::span<const uint8_t> bytes) {
  const uint64_t size = bytes.size();
  if (size >= 3 && bytes[0] == 'I' && bytes[1] == 'D' && bytes[2] == '3') return DataKind::Mp3;
  // An MP3 frame starts with eleven set bits: FF, then the top three bits of the next byte. FF FB
  // matches, as FB & E0 is E0.
  if (size >= 2 && bytes[0] == 0xFF && (bytes[1] & 0xE0) == 0xE0) return DataKind::Mp3;
  auto plausibleSide = [bytes](uint64_t at) {
    const int32_t v = int32Inside(bytes, at);
    return v >= 1 && v <= kMaxPictureSide;
  };
  // Streams written by our tools carry the reserved signature: twelve zero
  // bytes, then F0 3F.
  if (size >= kStreamHeaderSize && bytes[24] == 0xF0 && bytes[25] == 0x3F &&
      std::all_of(bytes.begin() + 12, bytes.begin() + 24, [](uint8_t b) { return b == 0; }))
    return DataKind::Stream;
  // A stream's dataOffset and width can pass for two sides, so the size has to tell them apart. A
  // stream with its data at 26 has 26 + 4n bytes, and 18 + 4n is never a multiple of 8.
  if (size >= kPointSetHeaderSize && (size - kPointSetHeaderSize) % kPointPairSize == 0 &&
      plausibleSide(0) && plausibleSide(4))
    return DataKind::PointSet;
  if (size >= kStreamHeaderSize) {
    const int32_t dataOffset = int32Inside(bytes, 0);
    if (dataOffset >= static_cast<int32_t>(kStreamHeaderSize) &&
        static_cast<uint64_t>(dataOffset) <= size && plausibleSide(4) && plausibleSide(8))
      return DataKind::Stream;
  }
  // Drops the size condition, so a point set cut off inside a pair is still recognised and
  // checkPointSet can report the partial pair.
  if (size >= kPointSetHeaderSize && plausibleSide(0) && plausibleSide(4))
    return DataKind::PointSet;
  return DataKind::ColourList;
}

std::string_view dataKindName(DataKind kind) {
  switch (kind) {
    case DataKind::Stream: return "stream";
    case DataKind::ColourList: return "colours";
    case DataKind::PointSet: return "points";
    case DataKind::Mp3: return "mp3";
  }
  return "unknown";
}

// Searches through dataKindName, so the words are kept in one place. The match is exact and
// case-sensitive, and "unknown" gives nothing.
std::optional<DataKind> parseDataKind(std::string_view word) {
  for (DataKind kind : {DataKind::Stream, DataKind::ColourList, DataKind::PointSet, DataKind::Mp3})
    if (dataKindName(kind) == word) return kind;
  return std::nullopt;
}
