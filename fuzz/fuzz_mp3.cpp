// Fuzz target: arbitrary bytes as the soundtrack. The engine (on its silent
// output) makes a stream of them, plays, pauses and seeks it; the decoder
// underneath decodes it from the start and again after seeks. A seek must
// land exactly on the frame asked for, or be refused (libmpg123 cannot seek
// in every damaged stream) and leave the position alone; reading on ends
// exactly at the stream's end. The samples after a seek equal those of playing on only for an MP3
// whose frames are intact: a damaged frame's bit reservoir is decoded
// differently when the seek starts after it, so the samples are compared
// only for the first MP3 frame's worth after the stream's start.
#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/mp3_decoder.h"

namespace {

void require(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "fuzz_mp3: broken invariant: %s\n", what);
  std::abort();
}

constexpr uint32_t kRate = 48000;               // Hz, the show's output rate
constexpr uint64_t kMaxDecodedFrames = 1 << 15;  // 0.7 s: keeps one input fast under the sanitizers
constexpr size_t kCompareFrames = 64;

void checkEngine(const uint8_t* data, size_t size, uint64_t lengthFrames) {
  require(audioInit(kRate), "audioInit");
  const AudioStream stream = audioStreamFromMemory(data, size);
  if (stream == 0) {
    require(audioActivity(0) != kAudioPlaying, "no stream, yet playing");
    audioFree();
    return;
  }
  audioPlay(stream, true);
  audioPause(stream);
  // While paused the position is exactly where a seek put it.
  const uint64_t targets[] = {0, lengthFrames / 3, lengthFrames / 2, lengthFrames};
  for (uint64_t frame : targets) {
    // libmpg123 cannot seek every damaged stream; a refused seek must leave
    // the position where it was.
    const uint64_t before = audioPositionBytes(stream);
    const bool moved = audioSetPositionBytes(stream, frame * 4);
    require(audioPositionBytes(stream) == (moved ? frame * 4 : before), "position differs from the seek");
  }
  require(!audioSetPositionBytes(stream, (lengthFrames + 1) * 4), "seek past the end accepted");
  const double seconds = audioBytesToSeconds(stream, lengthFrames * 4);
  require(audioSecondsToBytes(stream, seconds) == lengthFrames * 4, "seconds round trip");
  audioPlay(stream, false);
  audioActivity(stream);
  audioStop();
  audioFree();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // No output device: the engine falls back to its silent output.
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Mp3Decoder decoder;
  std::string error;
  if (!mp3Open(decoder, data, size, kRate, error)) {
    require(!error.empty(), "failure without a reason");
    checkEngine(data, size, 0);
    return 0;
  }
  const uint64_t length = decoder.lengthFrames;
  const uint64_t decodable = std::min(length, kMaxDecodedFrames);
  std::vector<int16_t> whole(2 * decodable);
  const size_t got = mp3Read(decoder, whole.data(), decodable);
  require(got == decodable, "short read before the end");

  const uint64_t starts[] = {0, decodable / 3, decodable / 2, decodable > kCompareFrames ? decodable - kCompareFrames : 0};
  for (uint64_t start : starts) {
    const uint64_t before = decoder.nextFrame;
    if (!mp3Seek(decoder, start)) {
      require(decoder.nextFrame == before, "a refused seek moved the position");
      continue;
    }
    require(decoder.nextFrame == start, "seek landed elsewhere");
    const size_t frames = static_cast<size_t>(std::min<uint64_t>(kCompareFrames, decodable - start));
    std::vector<int16_t> part(2 * frames);
    require(mp3Read(decoder, part.data(), frames) == frames, "short read after a seek");
    if (start == 0)
      require(std::memcmp(part.data(), whole.data(), 2 * frames * sizeof(int16_t)) == 0,
              "a seek to the start differs from playing from the start");
  }
  // From the last seek, reading on ends exactly at the stream's end.
  if (length == decodable) {
    std::vector<int16_t> rest(2 * length);
    const uint64_t from = decoder.nextFrame;
    require(mp3Read(decoder, rest.data(), length) == length - from, "reading on does not end at the length");
  }
  require(!mp3Seek(decoder, length + 1), "seek past the end accepted");
  mp3Close(decoder);
  checkEngine(data, size, length);
  return 0;
}
