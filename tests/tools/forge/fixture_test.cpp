// The fixture show as embedded in the tests: its documented properties,
// and that the forge makes the same bytes again.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <utility>

#include "data/resource.h"
#include "platform/mp3_decoder.h"
#include "tools/forge/check.h"
#include "tools/forge/fixture.h"
#include "tools/forge/show_files.h"

namespace {

std::span<const uint8_t> resourceBytes(const std::string& name) {
  const EmbeddedResource* r = findResource(name);
  return r != nullptr ? std::span<const uint8_t>(r->data, r->size) : std::span<const uint8_t>();
}

int32_t int32At(std::span<const uint8_t> bytes, size_t at) {
  int32_t v = 0;
  std::memcpy(&v, bytes.data() + at, 4);  // the test host is little-endian
  return v;
}

// Drawable frames per scene, as the show's timetable of pictures has them.
constexpr uint32_t kFrameCounts[42] = {30, 20, 18, 22, 20, 31, 28, 38, 43, 17, 21, 16, 29, 25,
                                       50, 117, 62, 21, 42, 36, 34, 31, 49, 25, 47, 141, 30, 32,
                                       31, 25, 30, 40, 27, 32, 50, 36, 18, 21, 16, 18, 13, 37};

TEST(FixtureTest, StreamsAreValidWithTheShowsSizesAndFrameCounts) {
  for (uint32_t scene = 1; scene <= 42; ++scene) {
    SCOPED_TRACE("scene " + std::to_string(scene));
    const std::span<const uint8_t> bytes = resourceBytes("IDR_SCEN" + std::to_string(scene) + "KANTSMART");
    ASSERT_GE(bytes.size(), 26u);
    const CheckResult check = checkStream(bytes);
    ASSERT_TRUE(check.ok) << "offset " << check.offset << ": " << check.rule;
    EXPECT_EQ(int32At(bytes, 0), 26);
    EXPECT_EQ(int32At(bytes, 4), scene == 1 ? 480 : 474);
    EXPECT_EQ(int32At(bytes, 8), scene == 1 ? 360 : 354);
    // Reserved bytes: twelve zeros, then F0 3F (the double 1.0 at 18).
    double reserved = 0.0;
    std::memcpy(&reserved, bytes.data() + 18, 8);
    EXPECT_EQ(reserved, 1.0);
    // Walk the values: count frames and the points of each.
    uint32_t frames = 0;
    size_t pointsInFrame = 0;
    size_t fewestPoints = SIZE_MAX;
    for (size_t at = 26; at + 4 < bytes.size();) {
      const int32_t v = int32At(bytes, at);
      if (v == -1) {
        ++frames;
        fewestPoints = std::min(fewestPoints, pointsInFrame);
        pointsInFrame = 0;
        at += 4;
      } else if (v == -2) {
        at += 4;
      } else {
        ++pointsInFrame;
        at += 8;
      }
    }
    EXPECT_EQ(frames, kFrameCounts[scene - 1] + 1);
    // A few hundred points in every frame.
    EXPECT_GE(fewestPoints, 100u);
    EXPECT_LE(fewestPoints, 1000u);
  }
}

TEST(FixtureTest, ColourListsHoldOneSaturatedColourPerStreamFrame) {
  for (uint32_t scene = 1; scene <= 42; ++scene) {
    SCOPED_TRACE("scene " + std::to_string(scene));
    const std::span<const uint8_t> bytes = resourceBytes("IDR_SCEN" + std::to_string(scene) + "COLOR");
    EXPECT_TRUE(checkColourList(bytes).ok);
    ASSERT_EQ(bytes.size(), 12 * (kFrameCounts[scene - 1] + 1));
    for (size_t at = 0; at < bytes.size(); at += 12) {
      float rgb[3];
      std::memcpy(rgb, bytes.data() + at, 12);
      // Saturated: one component at zero, one well above it.
      EXPECT_EQ(std::min({rgb[0], rgb[1], rgb[2]}), 0.0f);
      EXPECT_GT(std::max({rgb[0], rgb[1], rgb[2]}), 0.5f);
    }
  }
}

TEST(FixtureTest, PointSetSamplesTheGridOfTheLastPicture) {
  const std::span<const uint8_t> bytes = resourceBytes("IDR_SCEN42FRAME");
  ASSERT_EQ(bytes.size(), 8u + 8u * 5500u);
  EXPECT_TRUE(checkPointSet(bytes).ok);
  EXPECT_EQ(int32At(bytes, 0), 474);
  EXPECT_EQ(int32At(bytes, 4), 354);
  std::set<std::pair<int32_t, int32_t>> distinct;
  size_t lowerHalf = 0;  // scaled y of 300 or more: these fall in the finale
  for (size_t at = 8; at < bytes.size(); at += 8) {
    const int32_t x = int32At(bytes, at);
    const int32_t y = int32At(bytes, at + 4);
    EXPECT_TRUE(x >= 6 && x <= 470 && x % 4 == 2) << x;
    EXPECT_TRUE(y >= 6 && y <= 350 && y % 4 == 2) << y;
    distinct.insert({x, y});
    if (y * 600 / 354 >= 300) ++lowerHalf;
  }
  EXPECT_EQ(distinct.size(), 5500u);
  // Both finale behaviours get a good share of the points.
  EXPECT_GT(lowerHalf, 1000u);
  EXPECT_LT(lowerHalf, 4500u);
}

// The click track decodes to 72.4 s with its first click on sample 0: the
// encoder's Info tag lets the decoder drop the encoder delay.
TEST(FixtureTest, MusicDecodesGaplesslyToTheClickTrack) {
  Mp3Samples decoded;
  Mp3Fault problem;
  const std::span<const uint8_t> music = resourceBytes("IDR_MUSIC");
  ASSERT_TRUE(mp3DecodeWhole(music.data(), music.size(), decoded, problem)) << problem.reason;
  EXPECT_EQ(decoded.rate, 48000u);
  ASSERT_EQ(decoded.channels, 2u);
  const double expectedFrames = 72.4 * 48000.0;
  EXPECT_NEAR(static_cast<double>(decoded.frames), expectedFrames, 1152.0);

  // The onset of a click: the first sample from `from` above a quarter of
  // the accent's level (0.9). Without the tag it would come ~1105 late.
  auto onset = [&](size_t from) {
    for (size_t i = from; i < decoded.frames; ++i)
      if (std::fabs(decoded.samples[2 * i]) > 0.25f) return i;
    return decoded.frames;
  };
  EXPECT_LT(onset(0), 16u);
  // Beat 4 (an accent) at 4 * 20000 samples, after the quiet between clicks.
  const size_t accent = onset(80000 - 4000);
  EXPECT_GE(accent + 64, 80000u);
  EXPECT_LE(accent, 80000u + 64);
}

TEST(FixtureTest, ForgeWritesTheSameBytesAgain) {
  for (uint32_t scene : {1u, 2u, 26u, 42u}) {
    SCOPED_TRACE("scene " + std::to_string(scene));
    const std::string number = std::to_string(scene);
    const std::span<const uint8_t> stream = resourceBytes("IDR_SCEN" + number + "KANTSMART");
    const std::vector<uint8_t> again = fixtureStream(scene);
    EXPECT_TRUE(std::equal(again.begin(), again.end(), stream.begin(), stream.end()));
    const std::span<const uint8_t> colours = resourceBytes("IDR_SCEN" + number + "COLOR");
    const std::vector<uint8_t> coloursAgain = encodeColourList(fixtureColours(scene));
    EXPECT_TRUE(std::equal(coloursAgain.begin(), coloursAgain.end(), colours.begin(), colours.end()));
  }
  const std::span<const uint8_t> points = resourceBytes("IDR_SCEN42FRAME");
  const std::vector<uint8_t> pointsAgain = fixturePointSet();
  EXPECT_TRUE(std::equal(pointsAgain.begin(), pointsAgain.end(), points.begin(), points.end()));
}

}  // namespace
