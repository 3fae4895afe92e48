// wirefolk-forge sheet, run as a program on the fixture show: the sheet's
// layout, that each tile shows the chosen frame's lines in the colour the
// show's own palette code gives it, the finale's points, and that bad input
// fails cleanly without leaving a file behind.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "data/palette.h"
#include "data/resource.h"
#include "render/scene_renderer.h"
#include "tests/tools/forge/forge_run.h"
#include "tools/forge/contact_sheet.h"
#include "tools/forge/fixture.h"

namespace {

namespace fs = std::filesystem;


int32_t int32At(const EmbeddedResource& r, size_t at) {
  int32_t v = 0;
  std::memcpy(&v, r.data + at, 4);  // the test host is little-endian
  return v;
}

const EmbeddedResource& resource(const std::string& name) {
  const EmbeddedResource* r = findResource(name);
  EXPECT_NE(r, nullptr) << name;
  static const EmbeddedResource kNone{"", nullptr, 0};
  return r != nullptr ? *r : kNone;
}

struct Picture {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<std::vector<cv::Point2i>> polylines;  // of the requested frame, in picture pixels
};

// Stream frame `frame` of scene n of the embedded fixture, read with a walk
// of our own over the values.
Picture streamFrame(uint32_t scene, uint32_t frame) {
  const EmbeddedResource& r = resource("IDR_SCEN" + std::to_string(scene) + "KANTSMART");
  Picture picture{int32At(r, 4), int32At(r, 8), {}};
  uint32_t current = 0;
  std::vector<cv::Point2i> line;
  for (size_t at = 26; at + 4 <= r.size && current <= frame;) {
    const int32_t v = int32At(r, at);
    if (v == -1 || v == -2) {
      if (current == frame && !line.empty()) picture.polylines.push_back(line);
      line.clear();
      if (v == -1) ++current;
      at += 4;
    } else {
      line.emplace_back(v, int32At(r, at + 4));
      at += 8;
    }
  }
  return picture;
}

// The fixture's pictures are 480 x 360 (scene 1) and 474 x 354: scaled to
// 316 px wide they are 237 and 236 px tall, so every cell's picture area is
// 237 px tall with a 20 px caption strip under it, cells 2 px apart.
constexpr int kPictureArea = 237;
constexpr int kCellPitchX = 316 + 2;
constexpr int kCellPitchY = kPictureArea + 20 + 2;

// Top-left corner of picture of width x height in tile `index` (0-based).
cv::Point2d pictureOrigin(int index, int32_t width, int32_t height) {
  const double scale = 316.0 / width;
  const double scaledHeight = height * scale;
  return {2.0 + (index % 7) * kCellPitchX, 2.0 + (index / 7) * kCellPitchY + (kPictureArea - scaledHeight) / 2};
}

// The brightest channel within one pixel of `at`.
int litLevel(const cv::Mat& sheet, cv::Point2d at) {
  int best = 0;
  const int cx = static_cast<int>(std::lround(at.x));
  const int cy = static_cast<int>(std::lround(at.y));
  for (int y = cy - 1; y <= cy + 1; ++y)
    for (int x = cx - 1; x <= cx + 1; ++x) {
      const cv::Vec3b p = sheet.at<cv::Vec3b>(y, x);
      best = std::max({best, int{p[0]}, int{p[1]}, int{p[2]}});
    }
  return best;
}

// Share of the points of lines (polylines of two or more points) of
// `picture` that are lit in tile `index`.
double litShare(const cv::Mat& sheet, int index, const Picture& picture) {
  const cv::Point2d origin = pictureOrigin(index, picture.width, picture.height);
  const double scale = 316.0 / picture.width;
  int lit = 0;
  int total = 0;
  for (const auto& line : picture.polylines) {
    if (line.size() < 2) continue;
    for (const cv::Point2i& p : line) {
      ++total;
      if (litLevel(sheet, origin + cv::Point2d(p.x * scale, p.y * scale)) >= 40) ++lit;
    }
  }
  return total == 0 ? 0.0 : static_cast<double>(lit) / total;
}

// The tile's brightest pixel (largest channel sum) in the picture area.
cv::Vec3b brightestPixel(const cv::Mat& sheet, int index) {
  const cv::Mat area = sheet(cv::Rect(2 + (index % 7) * kCellPitchX, 2 + (index / 7) * kCellPitchY, 316, kPictureArea));
  cv::Vec3b best(0, 0, 0);
  for (int y = 0; y < area.rows; ++y)
    for (int x = 0; x < area.cols; ++x) {
      const cv::Vec3b p = area.at<cv::Vec3b>(y, x);
      if (p[0] + p[1] + p[2] > best[0] + best[1] + best[2]) best = p;
    }
  return best;
}

// The show's own colour for a frame: every fixture list loaded and brought
// to the common lightness by the show's start-up code.
Vec3 showColour(uint32_t scene, uint32_t row) {
  palettes.clear();
  for (uint32_t n = 1; n <= 42; ++n) loadScenePalette(n);
  normalisePaletteLightness();
  return pickFrameColour(palettes[scene - 1], row);
}

// A tile's brightest pixel is the colour at nearly full coverage: the same
// proportions of red, green and blue, and a largest channel within 10 % of
// the colour's (anti-aliasing never quite covers a pixel on a slanted line).
void expectPixelIsColour(const cv::Vec3b& bgr, const Vec3& rgb) {
  const double want[3] = {std::clamp(static_cast<double>(rgb.z), 0.0, 1.0),
                          std::clamp(static_cast<double>(rgb.y), 0.0, 1.0),
                          std::clamp(static_cast<double>(rgb.x), 0.0, 1.0)};
  const double wantMax = std::max({want[0], want[1], want[2]});
  const double gotMax = std::max({bgr[0], bgr[1], bgr[2]}) / 255.0;
  EXPECT_GE(gotMax, 0.9 * wantMax) << bgr;
  EXPECT_LE(gotMax, wantMax + 1.0 / 255.0) << bgr;
  for (int c = 0; c < 3; ++c)
    EXPECT_NEAR(bgr[c] / 255.0 / gotMax, want[c] / wantMax, 0.05) << "channel " << c << " (BGR) of " << bgr;
}

class SheetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("forge_sheet_" + std::to_string(static_cast<long>(getpid())));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "out");
  }
  void TearDown() override { fs::remove_all(dir_); }

  cv::Mat render(const std::string& options) {
    const fs::path png = dir_ / "out" / "sheet.png";
    const RunResult run = runForge("sheet --out " + png.string() + " " + options + " " WIREFOLK_FIXTURE_SHOW_DIR);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find(png.string()), std::string::npos) << run.output;
    return cv::imread(png.string(), cv::IMREAD_COLOR);
  }

  // A copy of the fixture show's data files (the sheet needs no music).
  fs::path copyFixture() {
    const fs::path copy = dir_ / "show";
    fs::create_directories(copy);
    for (const fs::directory_entry& e : fs::directory_iterator(WIREFOLK_FIXTURE_SHOW_DIR))
      if (e.path().filename() != "IDR_MUSIC") fs::copy_file(e.path(), copy / e.path().filename());
    return copy;
  }

  fs::path dir_;
};

TEST_F(SheetTest, SevenRowsOfSevenCellsWithBordersAndCaptionStrips) {
  const cv::Mat sheet = render("");
  ASSERT_FALSE(sheet.empty());
  EXPECT_EQ(sheet.cols, 7 * kCellPitchX + 2);
  EXPECT_EQ(sheet.rows, 7 * kCellPitchY + 2);
  // Border lines and the six unused cells after the finale's are dark grey.
  const cv::Vec3b grey = sheet.at<cv::Vec3b>(0, 0);
  EXPECT_TRUE(grey[0] == grey[1] && grey[1] == grey[2] && grey[0] > 20 && grey[0] < 100) << grey;
  EXPECT_EQ(sheet.at<cv::Vec3b>(100, kCellPitchX + 1), grey);
  EXPECT_EQ(sheet.at<cv::Vec3b>(6 * kCellPitchY + 100, 3 * kCellPitchX + 100), grey);
  // Every used caption strip holds light-grey text and nothing coloured.
  for (int index = 0; index < 43; ++index) {
    SCOPED_TRACE("tile " + std::to_string(index + 1));
    const cv::Mat strip = sheet(cv::Rect(2 + (index % 7) * kCellPitchX, 2 + (index / 7) * kCellPitchY + kPictureArea, 316, 20));
    int light = 0;
    int coloured = 0;
    for (int y = 0; y < strip.rows; ++y)
      for (int x = 0; x < strip.cols; ++x) {
        const cv::Vec3b p = strip.at<cv::Vec3b>(y, x);
        if (p[0] != p[1] || p[1] != p[2]) ++coloured;
        if (p[0] > 150) ++light;
      }
    EXPECT_GT(light, 3);
    EXPECT_EQ(coloured, 0);
  }
}

// Drawable frames: scene 1 has 0..29 (and the other picture size), scene 6
// 0..30, scene 16 0..116, scene 42 0..36. `other` is a frame the tile must
// not show: a neighbour where neighbours differ enough to tell apart.
const struct {
  const char* options;
  uint32_t scene;
  uint32_t row;
  uint32_t other;
} kShareCases[] = {
    {"--at 0", 1, 0, 1},
    {"--at 1", 1, 29, 28},
    {"--at 0", 16, 0, 116},
    {"--at 1", 16, 116, 0},
    {"", 6, 15, 14},           // the default, 0.5: the middle of 0..30
    {"--at 0.5", 42, 18, 17},
    {"--at 0.3", 42, 11, 10},  // 0.3 x 36 = 10.8: the nearest frame
    {"--at 0.9", 42, 32, 33},  // 0.9 x 36 = 32.4
    {"--at 1", 42, 36, 35},
};

TEST_F(SheetTest, TilesShowTheChosenFramesLinesInTheShowsNormalisedColour) {
  for (const auto& c : kShareCases) {
    SCOPED_TRACE(std::string("'") + c.options + "' scene " + std::to_string(c.scene));
    const cv::Mat sheet = render(c.options);
    ASSERT_FALSE(sheet.empty());
    const int index = static_cast<int>(c.scene) - 1;
    EXPECT_GE(litShare(sheet, index, streamFrame(c.scene, c.row)), 0.99);
    // The fixture's outlines drift across the picture: another frame's
    // points mostly fall on black.
    EXPECT_LE(litShare(sheet, index, streamFrame(c.scene, c.other)), 0.6);
    // Where a line crosses a pixel's centre it has the frame's full colour,
    // lifted to the common lightness (unlifted, the brightest channel of
    // every fixture colour would be 0.7 x 255).
    expectPixelIsColour(brightestPixel(sheet, index), showColour(c.scene, c.row));
  }
}

TEST_F(SheetTest, FinaleTileShowsThePointSetInScene42sLastColour) {
  const cv::Mat sheet = render("--at 0");
  ASSERT_FALSE(sheet.empty());
  const EmbeddedResource& points = resource("IDR_SCEN42FRAME");
  const int32_t width = int32At(points, 0);
  const int32_t height = int32At(points, 4);
  const cv::Point2d origin = pictureOrigin(42, width, height);
  const double scale = 316.0 / width;
  size_t lit = 0;
  size_t total = 0;
  for (size_t at = 8; at + 8 <= points.size; at += 8, ++total) {
    const cv::Point2d p(int32At(points, at) * scale, int32At(points, at + 4) * scale);
    if (litLevel(sheet, origin + p) >= 40) ++lit;
  }
  ASSERT_EQ(total, kFixturePointCount);
  EXPECT_EQ(lit, total);
  // Dots are drawn solid, whatever frame the scenes show.
  expectPixelIsColour(brightestPixel(sheet, 42), showColour(42, kFixtureFrameCounts[41] - 1));
}

void truncateFile(const fs::path& path) { fs::resize_file(path, fs::file_size(path) / 2); }

void overwriteFloat(const fs::path& path, float value) {
  std::fstream f(path, std::ios::binary | std::ios::in | std::ios::out);
  f.seekp(4);
  f.write(reinterpret_cast<const char*>(&value), sizeof value);
}

TEST_F(SheetTest, BadShowDataFailsNamingTheFileAndWritesNothing) {
  const struct {
    const char* name;
    const char* file;  // the file at fault, named in the message
    std::function<void(const fs::path&)> spoil;
  } cases[] = {
      {"missing folder", "nowhere", [](const fs::path&) {}},
      {"missing stream", "IDR_SCEN5KANTSMART", [](const fs::path& p) { fs::remove(p); }},
      {"truncated stream", "IDR_SCEN7KANTSMART", truncateFile},
      {"stream cut to its header", "IDR_SCEN42KANTSMART", [](const fs::path& p) { fs::resize_file(p, 26); }},
      {"colour out of range", "IDR_SCEN3COLOR", [](const fs::path& p) { overwriteFloat(p, 2.0f); }},
      {"missing colour list", "IDR_SCEN40COLOR", [](const fs::path& p) { fs::remove(p); }},
      {"truncated point set", "IDR_SCEN42FRAME", [](const fs::path& p) { fs::resize_file(p, 13); }},
  };
  const fs::path show = copyFixture();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path spoiled = dir_ / "spoiled";
    fs::remove_all(spoiled);
    fs::copy(show, spoiled);
    c.spoil(spoiled / c.file);
    const std::string folder = std::string(c.name) == "missing folder" ? (dir_ / c.file).string() : spoiled.string();
    const RunResult run = runForge("sheet --out " + (dir_ / "out" / "sheet.png").string() + " " + folder);
    EXPECT_EQ(run.exitCode, 1) << run.output;
    const std::string named = c.file == std::string("nowhere") ? folder : (spoiled / c.file).string();
    EXPECT_NE(run.output.find(named), std::string::npos) << run.output;
    // One line: the message, nothing else.
    EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
    EXPECT_TRUE(fs::is_empty(dir_ / "out"));
  }
}

TEST_F(SheetTest, UsageErrorsExitWithTwoAndWriteNothing) {
  const std::string out = "--out " + (dir_ / "out" / "sheet.png").string();
  const std::string show = WIREFOLK_FIXTURE_SHOW_DIR;
  const std::string argumentLists[] = {
      "sheet",
      "sheet " + show,
      "sheet " + out,
      "sheet --out",
      "sheet " + out + " --at",
      "sheet " + out + " --at 1.5 " + show,
      "sheet " + out + " --at -0.1 " + show,
      "sheet " + out + " --at half " + show,
      "sheet " + out + " --at 0.5x " + show,
      "sheet " + out + " --at nan " + show,
      "sheet " + out + " --at '' " + show,
      "sheet " + out + " --zoom 2 " + show,
      "sheet " + out + " " + show + " " + show,
  };
  for (const std::string& arguments : argumentLists) {
    SCOPED_TRACE("'" + arguments + "'");
    const RunResult run = runForge(arguments);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.output.find("Try 'wirefolk-forge sheet --help'."), std::string::npos) << run.output;
    EXPECT_TRUE(fs::is_empty(dir_ / "out"));
  }
}

}  // namespace
