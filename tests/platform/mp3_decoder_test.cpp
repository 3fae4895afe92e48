// MP3 decoding with exact positions: length, click placement, seeks, the
// stream's end, resampling and bad input, on LAME-made fixtures; and the
// tools' whole-file decode at the MP3's own rate.
#include "platform/mp3_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "tests/platform/mp3_fixture.h"

namespace {

constexpr uint32_t kOutputRate = 48000;
// libmpg123's synthesis delay: an MP3 without the Info tag is not trimmed,
// so its audio starts this many samples after the encoder's delay.
constexpr uint64_t kDecoderDelay = 529;
constexpr uint64_t kSamplesPerMpegFrame = 1152;

struct FixtureCase {
  const char* name;
  uint32_t rate;
  int channels;
  bool infoTag;
};

void PrintTo(const FixtureCase& c, std::ostream* os) { *os << c.name; }

const FixtureCase kFixtures[] = {
    {"Tagged48k", 48000, 2, true},
    {"Untagged48k", 48000, 2, false},
    {"Tagged44k", 44100, 2, true},
    {"Untagged44k", 44100, 2, false},
    {"TaggedMono44k", 44100, 1, true},
};

// 1.2 s with clicks at 0.1 s, 0.5 s, 0.7 s and 10 ms before the end; every
// click lies on a whole output frame (44100 Hz frames in steps of 147).
Mp3FixturePlan planFor(const FixtureCase& c) {
  Mp3FixturePlan plan;
  plan.rate = c.rate;
  plan.channels = c.channels;
  plan.infoTag = c.infoTag;
  plan.frames = c.rate * 6 / 5;
  plan.clicks = {c.rate / 10, c.rate / 2, c.rate * 7 / 10, plan.frames - c.rate / 100};
  return plan;
}

uint64_t toOutputFrames(uint64_t sourceFrames, uint32_t rate) {
  return (sourceFrames * kOutputRate + rate - 1) / rate;
}

// Where a source click is heard in the decoded output (nearest frame).
uint64_t expectedClick(const FixtureCase& c, const Mp3Fixture& fixture, uint64_t click) {
  const uint64_t source = c.infoTag ? click : click + static_cast<uint64_t>(fixture.encoderDelay) + kDecoderDelay;
  return (source * kOutputRate + c.rate / 2) / c.rate;
}

uint64_t expectedLength(const FixtureCase& c, const Mp3Fixture& fixture, const Mp3FixturePlan& plan) {
  const uint64_t source = c.infoTag ? plan.frames : static_cast<uint64_t>(fixture.mpegFrames) * kSamplesPerMpegFrame;
  return toOutputFrames(source, c.rate);
}

// Everything from the current position to the end, read in odd-sized
// pieces so that reads straddle the decoder's own chunks.
std::vector<int16_t> readToEnd(Mp3Decoder& decoder) {
  std::vector<int16_t> all;
  std::vector<int16_t> piece(2 * 997);
  for (;;) {
    const size_t got = mp3Read(decoder, piece.data(), 997);
    all.insert(all.end(), piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(2 * got));
    if (got < 997) break;
  }
  return all;
}

void expectClicksNear(const std::vector<uint64_t>& found, const std::vector<uint64_t>& expected) {
  ASSERT_EQ(found.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_LE(found[i], expected[i] + 1) << "click " << i;
    EXPECT_GE(found[i] + 1, expected[i]) << "click " << i;
  }
}

class Mp3DecoderTest : public ::testing::TestWithParam<FixtureCase> {
 protected:
  void SetUp() override {
    plan = planFor(GetParam());
    fixture = makeMp3Fixture(plan);
    ASSERT_EQ(fixture.error, "");
    std::string error;
    ASSERT_TRUE(mp3Open(decoder, fixture.bytes.data(), fixture.bytes.size(), kOutputRate, error)) << error;
    for (uint64_t click : plan.clicks) clicks.push_back(expectedClick(GetParam(), fixture, click));
  }
  void TearDown() override { mp3Close(decoder); }

  Mp3FixturePlan plan;
  Mp3Fixture fixture;
  Mp3Decoder decoder;
  std::vector<uint64_t> clicks;  // expected output frames
};

TEST_P(Mp3DecoderTest, DecodesWholeLengthWithClicksInPlace) {
  const uint64_t length = expectedLength(GetParam(), fixture, plan);
  EXPECT_EQ(decoder.lengthFrames, length);
  const std::vector<int16_t> all = readToEnd(decoder);
  EXPECT_EQ(all.size(), 2 * length);
  // The last click lies 10 ms before the end: the stream's final samples
  // are there.
  expectClicksNear(findClicks(all), clicks);
  int16_t after[2] = {1, 1};
  EXPECT_EQ(mp3Read(decoder, after, 1), 0u);
  if (GetParam().channels == 1) {
    for (size_t i = 0; i < all.size(); i += 2) ASSERT_EQ(all[i], all[i + 1]) << "frame " << i / 2;
  }
}

TEST_P(Mp3DecoderTest, SeekGivesTheSameFramesAsPlayingOn) {
  const std::vector<int16_t> whole = readToEnd(decoder);
  // Targets before, on and after clicks (so that a click falls in the
  // resampler's history), and the very end.
  const uint64_t targets[] = {clicks[1] - 1000, clicks[0], clicks[0] + 1, clicks[0] + 20,
                              clicks[0] + 26, clicks[0] + 32, 0, clicks[2] - 1,
                              clicks[3] - 5, decoder.lengthFrames};
  for (uint64_t target : targets) {
    SCOPED_TRACE("seek to frame " + std::to_string(target));
    ASSERT_TRUE(mp3Seek(decoder, target));
    EXPECT_EQ(decoder.nextFrame, target);
    const std::vector<int16_t> rest = readToEnd(decoder);
    ASSERT_EQ(rest.size() / 2, decoder.lengthFrames - target);
    // The next click arrives on time.
    const auto next = std::find_if(clicks.begin(), clicks.end(), [&](uint64_t c) { return c >= target; });
    if (next != clicks.end()) {
      const std::vector<uint64_t> found = findClicks(rest);
      ASSERT_FALSE(found.empty());
      EXPECT_LE(found[0] + target, *next + 1);
      EXPECT_GE(found[0] + target + 1, *next);
    }
    // Sample for sample what playing on gave: a seek leaves no trace.
    EXPECT_TRUE(std::equal(rest.begin(), rest.end(), whole.begin() + static_cast<std::ptrdiff_t>(2 * target)));
  }
  EXPECT_FALSE(mp3Seek(decoder, decoder.lengthFrames + 1));
  EXPECT_EQ(decoder.nextFrame, decoder.lengthFrames);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, Mp3DecoderTest, ::testing::ValuesIn(kFixtures),
                         [](const ::testing::TestParamInfo<FixtureCase>& param) {
                           return std::string(param.param.name);
                         });

// The whole-file decode keeps the file's own rate and channels: a tagged
// file gives back exactly the source's length with every click where it
// was put (in the first channel), an untagged one whole MPEG frames.
TEST_P(Mp3DecoderTest, WholeDecodeKeepsRateChannelsLengthAndClicks) {
  const FixtureCase& c = GetParam();
  Mp3Samples whole;
  Mp3Fault fault;
  ASSERT_TRUE(mp3DecodeWhole(fixture.bytes.data(), fixture.bytes.size(), whole, fault)) << fault.reason;
  EXPECT_EQ(whole.rate, c.rate);
  EXPECT_EQ(whole.channels, static_cast<uint32_t>(c.channels));
  const uint64_t length = c.infoTag ? plan.frames : static_cast<uint64_t>(fixture.mpegFrames) * kSamplesPerMpegFrame;
  EXPECT_EQ(whole.frames, length);
  ASSERT_EQ(whole.samples.size(), whole.frames * whole.channels);
  std::vector<int16_t> asStereo16;
  for (uint64_t i = 0; i < whole.frames; ++i) {
    const auto s = static_cast<int16_t>(std::clamp(whole.samples[i * whole.channels], -1.0f, 1.0f) * 32767.0f);
    asStereo16.insert(asStereo16.end(), {s, s});
  }
  std::vector<uint64_t> expected;
  for (uint64_t click : plan.clicks)
    expected.push_back(c.infoTag ? click : click + static_cast<uint64_t>(fixture.encoderDelay) + kDecoderDelay);
  expectClicksNear(findClicks(asStereo16), expected);
}

TEST(Mp3DecoderBadInput, WholeDecodeNamesWhereAndWhy) {
  Mp3FixturePlan plan;
  plan.frames = 4800;
  const Mp3Fixture good = makeMp3Fixture(plan);
  ASSERT_EQ(good.error, "");
  // A 44.1 kHz file appended to a 48 kHz one: the format changes part way,
  // after the first file's bytes.
  Mp3FixturePlan other = plan;
  other.rate = 44100;
  const Mp3Fixture tail = makeMp3Fixture(other);
  ASSERT_EQ(tail.error, "");
  std::vector<uint8_t> joined = good.bytes;
  joined.insert(joined.end(), tail.bytes.begin(), tail.bytes.end());
  const std::vector<uint8_t> text(3000, 'x');

  struct BadCase {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* says;
    uint64_t leastOffset;  // bytes the reader must have passed
  };
  const BadCase cases[] = {
      {"empty", {}, "", 0},
      {"text", text, "", 0},
      {"format change", joined, "format changes", good.bytes.size()},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.name);
    Mp3Samples whole;
    Mp3Fault fault;
    EXPECT_FALSE(mp3DecodeWhole(c.bytes.data(), c.bytes.size(), whole, fault));
    EXPECT_FALSE(fault.reason.empty());
    EXPECT_NE(fault.reason.find(c.says), std::string::npos) << fault.reason;
    EXPECT_GE(fault.offset, c.leastOffset);
    EXPECT_LE(fault.offset, c.bytes.size());
  }
}

TEST(Mp3DecoderBadInput, FailsCleanlyOrKeepsItsLength) {
  Mp3FixturePlan plan;
  plan.frames = 48000;
  plan.clicks = {4800};
  const Mp3Fixture good = makeMp3Fixture(plan);
  ASSERT_EQ(good.error, "");
  const size_t half = good.bytes.size() / 2;

  struct BadCase {
    const char* name;
    std::vector<uint8_t> bytes;
    bool mustFail;
  };
  std::vector<BadCase> cases;
  cases.push_back({"empty", {}, true});
  const std::string text = "This is a plain text file, not an MPEG audio stream. ";
  std::vector<uint8_t> textBytes;
  for (int i = 0; i < 40; ++i) textBytes.insert(textBytes.end(), text.begin(), text.end());
  cases.push_back({"text", textBytes, true});
  cases.push_back({"first 100 bytes", {good.bytes.begin(), good.bytes.begin() + 100}, true});
  cases.push_back({"first half", {good.bytes.begin(), good.bytes.begin() + static_cast<std::ptrdiff_t>(half)}, false});
  std::vector<uint8_t> damaged = good.bytes;
  for (size_t i = half; i < half + 700 && i < damaged.size(); ++i) damaged[i] = static_cast<uint8_t>(i * 37);
  cases.push_back({"damaged middle", damaged, false});

  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.name);
    Mp3Decoder decoder;
    std::string error;
    const bool opened = mp3Open(decoder, c.bytes.empty() ? nullptr : c.bytes.data(), c.bytes.size(), kOutputRate, error);
    if (c.mustFail) {
      EXPECT_FALSE(opened);
    }
    if (!opened) {
      EXPECT_FALSE(error.empty());
      EXPECT_EQ(decoder.handle, nullptr);
      int16_t frame[2];
      EXPECT_EQ(mp3Read(decoder, frame, 1), 0u);
      EXPECT_FALSE(mp3Seek(decoder, 0));
      continue;
    }
    // Whatever libmpg123 makes of the damage, the length scanned is what
    // is played, so positions stay consistent to the end.
    EXPECT_EQ(readToEnd(decoder).size(), 2 * decoder.lengthFrames);
    mp3Close(decoder);
  }
}

}  // namespace
