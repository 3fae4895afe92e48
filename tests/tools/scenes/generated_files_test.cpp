// The show data the build generated: every file follows its format and the
// show's shape, the colours stay vivid after the show's normalisation, the
// finale's point set keeps its rules, the bytes match the golden table, and
// the line art meets the show's goals (little filler, one outline per edge,
// bright lines, a finale on its subject).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tools/forge/check.h"
#include "tools/scenes/scene_build.h"
#include "tools/scenes/show_metrics.h"
#include "tools/tracer/scene_sizes.h"

namespace fs = std::filesystem;

namespace {

const fs::path kShowData = WIREFOLK_SHOW_DATA;
const fs::path kGoldenTable = WIREFOLK_SCENE_HASHES;

std::vector<uint8_t> readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int32_t int32At(const std::vector<uint8_t>& bytes, size_t offset) {
  int32_t v = 0;
  std::memcpy(&v, bytes.data() + offset, sizeof v);
  return v;
}

float floatAt(const std::vector<uint8_t>& bytes, size_t offset) {
  float v = 0;
  std::memcpy(&v, bytes.data() + offset, sizeof v);
  return v;
}

std::string streamName(uint32_t n) { return "IDR_SCEN" + std::to_string(n) + "KANTSMART"; }
std::string colourName(uint32_t n) { return "IDR_SCEN" + std::to_string(n) + "COLOR"; }
const char* const kPointSetName = "IDR_SCEN42FRAME";

class SceneFilesTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::is_directory(kShowData)) << kShowData << " missing: build wirefolk_scenes";
  }
};

TEST_F(SceneFilesTest, StreamsHaveTheScenesShapeAndPassTheValidator) {
  size_t total = 0;
  for (uint32_t n = 1; n <= kSceneCount; ++n) {
    SCOPED_TRACE("scene " + std::to_string(n));
    const std::vector<uint8_t> bytes = readFile(kShowData / streamName(n));
    ASSERT_GE(bytes.size(), 26u + 8u);
    total += bytes.size();
    const CheckResult check = checkStream(bytes);
    EXPECT_TRUE(check.ok) << check.offset << ": " << check.rule;
    EXPECT_EQ(int32At(bytes, 0), 26);
    // The screen's shape, so that every picture reaches the screen's sides,
    // on a grid twice as fine as the painted pictures.
    EXPECT_EQ(int32At(bytes, 4), 1208);
    EXPECT_EQ(int32At(bytes, 8), 708);
    const uint8_t reserved[14] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F};
    EXPECT_EQ(std::memcmp(bytes.data() + 12, reserved, sizeof reserved), 0);
    // Frames end in -1 and the stream in one more -1: frames = markers - 1.
    size_t frameEnds = 0;
    for (size_t at = 26; at + 4 <= bytes.size(); at += 4) frameEnds += int32At(bytes, at) == -1;
    EXPECT_EQ(frameEnds - 1, size_t{sceneShape(n).frameCount} + 1);
  }
  // The show embeds all 42 streams; they stay under 50 MB together.
  EXPECT_LT(total, size_t{50} * 1000 * 1000);
}

// The show brings every colour to twice the mean lightness of all of them,
// keeping hue and saturation: the colours must be saturated and that target
// must stay clear of white for the lines to stay vivid.
TEST_F(SceneFilesTest, ColourListsMatchTheStreamsAndStayVividAfterNormalising) {
  double lightnessSum = 0.0;
  size_t colours = 0;
  for (uint32_t n = 1; n <= kSceneCount; ++n) {
    SCOPED_TRACE("scene " + std::to_string(n));
    const std::vector<uint8_t> bytes = readFile(kShowData / colourName(n));
    const CheckResult check = checkColourList(bytes);
    EXPECT_TRUE(check.ok) << check.offset << ": " << check.rule;
    ASSERT_EQ(bytes.size(), 12u * (sceneShape(n).frameCount + 1));
    for (size_t at = 0; at < bytes.size(); at += 12) {
      const float r = floatAt(bytes, at), g = floatAt(bytes, at + 4), b = floatAt(bytes, at + 8);
      for (float c : {r, g, b}) {
        EXPECT_TRUE(std::isfinite(c));
        EXPECT_GE(c, 0.0f);
        EXPECT_LE(c, 1.0f);
      }
      const double high = std::max({r, g, b}), low = std::min({r, g, b});
      const double lightness = (high + low) / 2.0;
      const double saturation =
          high == low ? 0.0
                      : (lightness < 0.5 ? (high - low) / (high + low) : (high - low) / (2.0 - high - low));
      EXPECT_GT(saturation, 0.35) << "colour " << at / 12;
      lightnessSum += lightness;
      ++colours;
    }
  }
  ASSERT_GT(colours, 0u);
  const double target = 2.0 * lightnessSum / static_cast<double>(colours);
  EXPECT_GT(target, 0.45);
  EXPECT_LT(target, 0.85);
}

TEST_F(SceneFilesTest, PointSetFollowsTheFinaleRules) {
  const std::vector<uint8_t> bytes = readFile(kShowData / kPointSetName);
  const CheckResult check = checkPointSet(bytes);
  EXPECT_TRUE(check.ok) << check.offset << ": " << check.rule;
  ASSERT_EQ(bytes.size(), 8u + 8u * 5500u);
  EXPECT_EQ(int32At(bytes, 0), 1208);
  EXPECT_EQ(int32At(bytes, 4), 708);
  std::set<std::pair<int32_t, int32_t>> seen;
  for (size_t at = 8; at < bytes.size(); at += 8) {
    const int32_t x = int32At(bytes, at), y = int32At(bytes, at + 4);
    EXPECT_EQ(x % 4, 2) << "point at " << at;
    EXPECT_EQ(y % 4, 2) << "point at " << at;
    EXPECT_TRUE(x >= 6 && x <= 1202) << x;
    EXPECT_TRUE(y >= 6 && y <= 702) << y;
    EXPECT_TRUE(seen.insert({x, y}).second) << "repeated point " << x << ", " << y;
  }
}

// golden_hashes.txt: "NAME HEX" per line, '#' lines are comments. After a
// deliberate change of the scenes, regenerate it with
//   wirefolk-scenes OUTDIR --print-hashes > tests/tools/scenes/golden_hashes.txt
TEST_F(SceneFilesTest, FilesMatchTheGoldenTable) {
  std::ifstream in(kGoldenTable);
  ASSERT_TRUE(in) << "cannot read " << kGoldenTable;
  std::map<std::string, std::string> golden;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string name, hash;
    words >> name >> hash;
    golden[name] = hash;
  }
  std::vector<std::string> names = {kPointSetName};
  for (uint32_t n = 1; n <= kSceneCount; ++n) {
    names.push_back(streamName(n));
    names.push_back(colourName(n));
  }
  EXPECT_EQ(golden.size(), names.size());
  for (const std::string& name : names) {
    const std::vector<uint8_t> bytes = readFile(kShowData / name);
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(fnv1a64(bytes)));
    EXPECT_EQ(golden[name], hex) << name;
  }
}

// The build runs the tool on two threads; one scene made here, on one, must
// give the same bytes.
TEST_F(SceneFilesTest, RegeneratingASceneGivesTheSameBytes) {
  for (uint32_t n : {41u}) {
    std::vector<SceneFile> files;
    std::string error;
    ASSERT_TRUE(generateScene(n, files, error)) << error;
    ASSERT_EQ(files.size(), 2u);
    for (const SceneFile& file : files)
      EXPECT_TRUE(file.bytes == readFile(kShowData / file.name)) << file.name;
  }
}


// The generated show decoded once for the line-art goals below.
struct LoadedShow {
  ShowData data;
  bool ok = false;
  std::string error;
};

const LoadedShow& generatedShow() {
  static const LoadedShow loaded = [] {
    LoadedShow show;
    show.ok = loadShowData(kShowData, show.data, show.error);
    return show;
  }();
  return loaded;
}

class GeneratedLineArtTest : public SceneFilesTest {
 protected:
  void SetUp() override {
    SceneFilesTest::SetUp();
    ASSERT_TRUE(generatedShow().ok) << generatedShow().error;
  }
  const ShowData& show() const { return generatedShow().data; }
};

// Small marks (polylines at most 16 px across) are filler, not outline: on
// average over the scenes they hold at most a tenth of the points drawn.
TEST_F(GeneratedLineArtTest, SmallMarksHoldAtMostATenthOfTheScenesPointsOnAverage) {
  double sum = 0.0;
  std::string worst;
  for (uint32_t n = 1; n <= kSceneCount; ++n) {
    const SceneData& scene = show().scenes[n - 1];
    const SmallMarkCount count = smallMarkShare(scene.drawn(), gridScaleOf(scene.height));
    ASSERT_GT(count.points, 0u) << "scene " << n;
    sum += count.share;
    if (count.share > 0.10) worst += " " + std::to_string(n) + ":" + std::to_string(count.share);
  }
  EXPECT_LE(sum / kSceneCount, 0.10) << "scenes over a tenth:" << worst;
}

// One clean outline per edge: at most 5% of the show's line samples run
// parallel to another line 2..4 px away (a thin part traced as a tube).
TEST_F(GeneratedLineArtTest, AtMostFivePercentOfTheLinesAreDoubled) {
  uint64_t samples = 0;
  uint64_t doubled = 0;
  std::string worst;
  for (uint32_t n = 1; n <= kSceneCount; ++n) {
    const SceneData& scene = show().scenes[n - 1];
    const DoubledLineCount count = doubledLineShare(scene.drawn(), gridScaleOf(scene.height));
    samples += count.samples;
    doubled += count.doubled;
    if (count.share > 0.05) worst += " " + std::to_string(n) + ":" + std::to_string(count.share);
  }
  ASSERT_GT(samples, 0u);
  EXPECT_LE(static_cast<double>(doubled) / static_cast<double>(samples), 0.05)
      << "scenes over 5%:" << worst;
}

// Every row of every scene, in the colour the show draws it after its
// normalisation, is bright enough to read on black: L* 65 or more.
TEST_F(GeneratedLineArtTest, EveryShownLineColourIsBrightOnBlack) {
  std::vector<ScenePalette> lists;
  std::vector<uint32_t> rows;
  for (const SceneData& scene : show().scenes) {
    lists.push_back(scene.colours);
    rows.push_back(scene.drawableFrames);
  }
  const std::vector<std::vector<double>> luminance = shownLineLuminance(lists, rows);
  ASSERT_EQ(luminance.size(), size_t{kSceneCount});
  for (uint32_t n = 1; n <= kSceneCount; ++n) {
    ASSERT_EQ(luminance[n - 1].size(), size_t{sceneShape(n).frameCount}) << "scene " << n;
    size_t dark = 0;
    size_t firstDark = 0;
    double darkest = 1.0;
    for (size_t row = 0; row < luminance[n - 1].size(); ++row) {
      if (luminance[n - 1][row] < kMinShownLuminance && dark++ == 0) firstDark = row;
      darkest = std::min(darkest, luminance[n - 1][row]);
    }
    EXPECT_EQ(dark, 0u) << "scene " << n << ": first dark row " << firstDark << ", darkest "
                        << darkest;
  }
}

// The finale gathers its points into the subject of scene 42's last picture
// (on pure black): at least 80% lie on it or within 2 px of its outline. A
// background bright enough to count as subject would make any point set
// pass, so the subject must leave most of the picture black.
TEST_F(GeneratedLineArtTest, MostFinalePointsLieOnTheLastPicturesSubject) {
  const cv::Mat picture =
      renderScenePicture(kFinaleSceneNumber, sceneShape(kFinaleSceneNumber).frameCount);
  const cv::Mat mask = brightSubjectMask(picture);
  // The points sit on the stream's finer grid.
  ASSERT_EQ(mask.cols * kStreamScale, show().finaleWidth);
  ASSERT_EQ(mask.rows * kStreamScale, show().finaleHeight);
  EXPECT_LT(cv::countNonZero(mask), static_cast<int>(mask.total() / 2))
      << "the last picture's background is not black";
  const FinaleCoverage coverage = finaleCoverage(show().finalePoints, mask, kStreamScale);
  ASSERT_EQ(coverage.points, 5500u);
  EXPECT_GE(coverage.share, 0.80) << coverage.covered << " of " << coverage.points;
}

}  // namespace
