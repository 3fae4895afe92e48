// The audio engine through its public calls: the silent output against the
// monotonic clock, and SDL's disk writer as a real callback-driven output
// whose every sample can be checked.
#include "platform/audio.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/mp3_decoder.h"
#include "tests/platform/mp3_fixture.h"

namespace {

constexpr uint32_t kRate = 48000;
constexpr uint64_t kBytesPerFrame = 4;
using Clock = std::chrono::steady_clock;

// Whole frames of steady-clock time from a to b, rounded down / up.
uint64_t framesDown(Clock::time_point a, Clock::time_point b) {
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(b - a).count();
  return ns <= 0 ? 0 : static_cast<uint64_t>(ns) * kRate / 1'000'000'000;
}
uint64_t framesUp(Clock::time_point a, Clock::time_point b) {
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(b - a).count();
  return ns <= 0 ? 0 : (static_cast<uint64_t>(ns) * kRate + 999'999'999) / 1'000'000'000;
}

uint64_t positionFrames(AudioStream stream) { return audioPositionBytes(stream) / kBytesPerFrame; }

// Polls until done() or a generous limit (a safety net, not a timing check).
bool waitUntil(const std::function<bool()>& done) {
  const auto limit = Clock::now() + std::chrono::seconds(20);
  while (!done()) {
    if (Clock::now() > limit) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return true;
}

Mp3Fixture fixtureOf(uint64_t frames, std::vector<uint64_t> clicks) {
  Mp3FixturePlan plan;
  plan.rate = kRate;
  plan.frames = frames;
  plan.clicks = std::move(clicks);
  return makeMp3Fixture(plan);
}

// 1.2 s at 48 kHz, clicks at 0.1, 0.5, 0.7 s and 10 ms before the end.
const Mp3Fixture& showFixture() {
  static const Mp3Fixture fixture = fixtureOf(57600, {4800, 24000, 33600, 57120});
  return fixture;
}

std::vector<int16_t> decodeAll(const Mp3Fixture& fixture) {
  Mp3Decoder decoder;
  std::string error;
  std::vector<int16_t> all;
  if (!mp3Open(decoder, fixture.bytes.data(), fixture.bytes.size(), kRate, error)) return all;
  all.resize(2 * decoder.lengthFrames);
  mp3Read(decoder, all.data(), decoder.lengthFrames);
  mp3Close(decoder);
  return all;
}

// ---------------------------------------------------------------- silent

class SilentOutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_AUDIODRIVER", "wirefolk-no-such-driver", 1);
    ASSERT_TRUE(audioInit(kRate));
    ASSERT_TRUE(audioSilentOutput());
    ASSERT_EQ(showFixture().error, "");
    stream = audioStreamFromMemory(showFixture().bytes.data(), showFixture().bytes.size());
    ASSERT_NE(stream, 0u);
  }
  void TearDown() override { audioFree(); }
  AudioStream stream = 0;
};

TEST_F(SilentOutputTest, KeepsTimeWithTheMonotonicClock) {
  const auto beforePlay = Clock::now();
  ASSERT_TRUE(audioPlay(stream, false));
  const auto afterPlay = Clock::now();
  EXPECT_EQ(audioActivity(stream), kAudioPlaying);
  uint64_t previous = 0;
  auto previousBefore = beforePlay;
  while (Clock::now() - afterPlay < std::chrono::milliseconds(80)) {
    const auto before = Clock::now();
    const uint64_t frames = positionFrames(stream);
    const auto after = Clock::now();
    // Playing began between beforePlay and afterPlay, and the read happened
    // between before and after.
    ASSERT_GE(frames, framesDown(afterPlay, before));
    ASSERT_LE(frames, framesUp(beforePlay, after));
    // Never back, and no step larger than the time between the reads.
    ASSERT_GE(frames, previous);
    ASSERT_LE(frames - previous, framesUp(previousBefore, after));
    previous = frames;
    previousBefore = before;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

TEST_F(SilentOutputTest, PauseHoldsThePositionAndPlayGoesOnFromIt) {
  ASSERT_TRUE(audioPlay(stream, false));
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  ASSERT_TRUE(audioPause(stream));
  EXPECT_EQ(audioActivity(stream), kAudioPaused);
  const uint64_t held = positionFrames(stream);
  EXPECT_GT(held, 0u);
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_EQ(positionFrames(stream), held);
  EXPECT_TRUE(audioPause(stream));  // pausing again changes nothing
  EXPECT_EQ(positionFrames(stream), held);

  const auto beforePlay = Clock::now();
  ASSERT_TRUE(audioPlay(stream, false));
  EXPECT_TRUE(audioPlay(stream, false));  // playing on: no restart
  const auto before = Clock::now();
  const uint64_t resumed = positionFrames(stream);
  const auto after = Clock::now();
  EXPECT_GE(resumed, held + framesDown(beforePlay, before) - framesUp(beforePlay, before));
  EXPECT_LE(resumed, held + framesUp(beforePlay, after));
}

TEST_F(SilentOutputTest, SeekReadsBackToTheSample) {
  struct SeekCase {
    double seconds;
    uint64_t frame;  // nearest frame
  };
  const SeekCase cases[] = {
      {0.0, 0},          {1.0 / 48000, 1},           {0.1, 4800},
      {1.0 / 3.0, 16000}, {(16000 + 0.3) / 48000, 16000}, {(16000 + 0.7) / 48000, 16001},
      {1.2, 57600},      {-1.0, 0},
  };
  for (const SeekCase& c : cases) {
    SCOPED_TRACE(c.seconds);
    const uint64_t bytes = audioSecondsToBytes(stream, c.seconds);
    EXPECT_EQ(bytes, c.frame * kBytesPerFrame);
    EXPECT_DOUBLE_EQ(audioBytesToSeconds(stream, bytes), static_cast<double>(c.frame) / 48000);
    // Stopped, paused and playing: the position is the target until
    // playing moves it.
    ASSERT_TRUE(audioSetPositionBytes(stream, bytes));
    EXPECT_EQ(audioPositionBytes(stream), bytes);
    audioPlay(stream, false);
    audioPause(stream);
    ASSERT_TRUE(audioSetPositionBytes(stream, bytes + 3));  // a partial frame counts as its frame
    EXPECT_EQ(audioPositionBytes(stream), bytes);
    // Played from its very end, a stream stops at once; anywhere else the
    // pause holds.
    EXPECT_EQ(audioActivity(stream), c.frame == 57600 ? kAudioStopped : kAudioPaused);
    audioStop();
  }
  ASSERT_TRUE(audioSetPositionBytes(stream, 24000 * kBytesPerFrame));
  EXPECT_FALSE(audioSetPositionBytes(stream, 57601 * kBytesPerFrame));
  EXPECT_EQ(positionFrames(stream), 24000u);
}

TEST_F(SilentOutputTest, StopsAtTheLastFrame) {
  ASSERT_TRUE(audioSetPositionBytes(stream, 57600 * kBytesPerFrame - 4800 * kBytesPerFrame));
  ASSERT_TRUE(audioPlay(stream, false));
  ASSERT_TRUE(waitUntil([&] { return audioActivity(stream) != kAudioPlaying; }));
  EXPECT_EQ(audioActivity(stream), kAudioStopped);
  EXPECT_EQ(positionFrames(stream), 57600u);
  // Playing on from the end ends at once; a restart plays from the start.
  ASSERT_TRUE(audioPlay(stream, false));
  EXPECT_EQ(audioActivity(stream), kAudioStopped);
  ASSERT_TRUE(audioPlay(stream, true));
  EXPECT_EQ(audioActivity(stream), kAudioPlaying);
  EXPECT_LT(positionFrames(stream), 57600u);
}

TEST_F(SilentOutputTest, StopEndsPlayingAndFreeEndsTheStream) {
  ASSERT_TRUE(audioPlay(stream, false));
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_TRUE(audioStop());
  EXPECT_EQ(audioActivity(stream), kAudioStopped);
  const uint64_t kept = positionFrames(stream);
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(positionFrames(stream), kept);
  ASSERT_TRUE(audioFree());
  EXPECT_FALSE(audioPlay(stream, false));
  EXPECT_EQ(audioActivity(stream), kAudioStopped);
  EXPECT_EQ(audioPositionBytes(stream), 0u);
  EXPECT_FALSE(audioFree());
}

TEST_F(SilentOutputTest, StreamsThatCannotBeMadeNeverPlay) {
  const std::vector<uint8_t>& good = showFixture().bytes;
  const std::string text = "not an MPEG audio stream, just some words in a row. ";
  std::vector<uint8_t> textBytes;
  for (int i = 0; i < 30; ++i) textBytes.insert(textBytes.end(), text.begin(), text.end());
  struct BadCase {
    const char* name;
    const void* data;
    size_t size;
  };
  const BadCase cases[] = {
      {"null", nullptr, 100},
      {"empty", good.data(), 0},
      {"text", textBytes.data(), textBytes.size()},
      {"one partial frame", good.data(), 90},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.name);
    const AudioStream bad = audioStreamFromMemory(c.data, c.size);
    EXPECT_EQ(bad, 0u);
    EXPECT_FALSE(audioPlay(bad, false));
    EXPECT_NE(audioActivity(bad), kAudioPlaying);
    EXPECT_EQ(audioPositionBytes(bad), 0u);
  }
  EXPECT_FALSE(audioPlay(stream + 1000, false));
  EXPECT_EQ(audioActivity(stream + 1000), kAudioStopped);
}

TEST(AudioEngine, NeedsInitialisingOnceAndPicksItsOutput) {
  const std::vector<uint8_t>& bytes = showFixture().bytes;
  setenv("SDL_AUDIODRIVER", "wirefolk-no-such-driver", 1);
  EXPECT_EQ(audioStreamFromMemory(bytes.data(), bytes.size()), 0u);
  EXPECT_FALSE(audioStop());
  EXPECT_FALSE(audioInit(0));

  struct DriverCase {
    const char* driver;
    bool silent;
  };
  // SDL's dummy driver runs slow, so it counts as no device.
  const DriverCase cases[] = {{"wirefolk-no-such-driver", true}, {"dummy", true}, {"disk", false}};
  const std::string file = std::filesystem::temp_directory_path() / ("wirefolk-audio-" + std::to_string(getpid()) + ".raw");
  setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
  for (const DriverCase& c : cases) {
    SCOPED_TRACE(c.driver);
    setenv("SDL_AUDIODRIVER", c.driver, 1);
    ASSERT_TRUE(audioInit(kRate));
    EXPECT_FALSE(audioInit(kRate));
    EXPECT_EQ(audioSilentOutput(), c.silent);
    EXPECT_NE(audioStreamFromMemory(bytes.data(), bytes.size()), 0u);
    EXPECT_TRUE(audioFree());
  }
  std::filesystem::remove(file);
}

// ------------------------------------------------------------------ disk

// SDL's disk driver writes every period the callback fills to a file; with
// a 1 ms delay per period it runs about twenty times faster than real time.
class DiskOutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    file = std::filesystem::temp_directory_path() /
           ("wirefolk-audio-disk-" + std::to_string(getpid()) + ".raw");
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "1", 1);
    ASSERT_TRUE(audioInit(kRate));
    ASSERT_FALSE(audioSilentOutput());
    reference = decodeAll(showFixture());
    ASSERT_EQ(reference.size(), 2u * 57600);
    stream = audioStreamFromMemory(showFixture().bytes.data(), showFixture().bytes.size());
    ASSERT_NE(stream, 0u);
  }
  void TearDown() override {
    audioFree();
    std::filesystem::remove(file);
  }

  // Plays until the stream stops, checking the position never goes back.
  void playToTheEnd() {
    ASSERT_TRUE(audioPlay(stream, false));
    uint64_t previous = 0;
    ASSERT_TRUE(waitUntil([&] {
      const uint64_t frames = positionFrames(stream);
      EXPECT_GE(frames, previous);
      previous = frames;
      return audioActivity(stream) != kAudioPlaying;
    }));
    EXPECT_EQ(audioActivity(stream), kAudioStopped);
    EXPECT_EQ(positionFrames(stream), 57600u);
  }

  // What the output wrote, after the device was closed.
  std::vector<int16_t> written() {
    audioFree();
    std::ifstream in(file, std::ios::binary);
    std::vector<char> raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<int16_t> samples(raw.size() / 2);
    std::memcpy(samples.data(), raw.data(), samples.size() * 2);
    return samples;
  }

  // True when out holds reference frames [from, end) starting at frame at.
  bool holds(const std::vector<int16_t>& out, int64_t at, uint64_t from) const {
    const uint64_t count = reference.size() / 2 - from;
    if (at < 0 || (static_cast<uint64_t>(at) + count) * 2 > out.size()) return false;
    return std::equal(reference.begin() + static_cast<std::ptrdiff_t>(2 * from), reference.end(),
                      out.begin() + 2 * at);
  }

  std::string file;
  std::vector<int16_t> reference;  // the whole stream, decoded
  AudioStream stream = 0;
};

TEST_F(DiskOutputTest, WritesEverySampleInOrder) {
  playToTheEnd();
  const std::vector<int16_t> out = written();
  const std::vector<uint64_t> outClicks = findClicks(out);
  const std::vector<uint64_t> refClicks = findClicks(reference);
  ASSERT_EQ(refClicks.size(), 4u);
  ASSERT_EQ(outClicks.size(), 4u);
  // Before playing the idle output wrote silence; from there on the
  // stream, whole and in order.
  const int64_t start = static_cast<int64_t>(outClicks[0]) - static_cast<int64_t>(refClicks[0]);
  EXPECT_TRUE(holds(out, start, 0));
  EXPECT_TRUE(std::all_of(out.begin(), out.begin() + 2 * std::max<int64_t>(start, 0),
                          [](int16_t s) { return s == 0; }));
}

TEST_F(DiskOutputTest, SeekThenPlayStartsAtTheTarget) {
  const uint64_t target = 24000 - 1000;  // 1000 frames before the second click
  ASSERT_TRUE(audioSetPositionBytes(stream, target * kBytesPerFrame));
  EXPECT_EQ(positionFrames(stream), target);
  playToTheEnd();
  const std::vector<int16_t> out = written();
  const std::vector<uint64_t> outClicks = findClicks(out);
  const std::vector<uint64_t> refClicks = findClicks(reference);
  ASSERT_EQ(outClicks.size(), 3u);  // the first click lies before the target
  const int64_t start = static_cast<int64_t>(outClicks[0]) -
                        static_cast<int64_t>(refClicks[1] - target);
  EXPECT_TRUE(holds(out, start, target));
}

TEST_F(DiskOutputTest, PauseResumesFromTheHeardPosition) {
  ASSERT_TRUE(audioPlay(stream, false));
  ASSERT_TRUE(waitUntil([&] { return positionFrames(stream) >= 19200; }));  // 0.4 s
  ASSERT_TRUE(audioPause(stream));
  const uint64_t held = positionFrames(stream);
  EXPECT_LT(held, 24000u);  // paused before the second click was heard
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(positionFrames(stream), held);
  EXPECT_EQ(audioActivity(stream), kAudioPaused);
  playToTheEnd();
  const std::vector<int16_t> out = written();
  const std::vector<uint64_t> outClicks = findClicks(out);
  const std::vector<uint64_t> refClicks = findClicks(reference);
  ASSERT_FALSE(outClicks.empty());
  // The last click dates the resumed part, which must be the stream from
  // the held position on, sample for sample.
  const int64_t resumedAt = static_cast<int64_t>(outClicks.back()) -
                            static_cast<int64_t>(refClicks.back() - held);
  EXPECT_TRUE(holds(out, resumedAt, held));
}

}  // namespace
