// Show frames rendered by real Mesa (OSMesa, offscreen, 1024 x 600 RGBA)
// after the show's own start-up (view and fixed GL state): the lines of a
// 474 x 354 picture land in its rectangle, x 110..914, in the scene colour,
// and nothing outside it; lines are smooth and as wide, relative to the
// picture, at any size; the finale's fading lines blend with the black.
#include <GL/gl.h>
#include <GL/osmesa.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "app/show_loop.h"
#include "app/show_window.h"
#include "clock/music.h"
#include "clock/timetable.h"
#include "data/palette.h"
#include "finale/particle_field.h"
#include "platform/audio_null.h"
#include "platform/platform_null.h"
#include "render/random.h"
#include "render/screen_view.h"
#include "tests/render/animation_fixture.h"

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 600;

class MesaFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    context = OSMesaCreateContextExt(OSMESA_RGBA, 16, 0, 0, nullptr);
    ASSERT_NE(context, nullptr) << "OSMesa could not create a context";
    pixels.assign(static_cast<size_t>(kWidth) * kHeight * 4, 0);
    ASSERT_TRUE(OSMesaMakeCurrent(context, pixels.data(), GL_UNSIGNED_BYTE, kWidth, kHeight));
    // The show's own start-up over the fixture show and the null backends.
    nullPlatformReset();
    nullAudioReset();
    resizeView(kWidth, kHeight);
    ASSERT_TRUE(initShow());
    ASSERT_NE(musicChannel, 0u);
    nullAudio.activity = kAudioPlaying;
    glGetDoublev(GL_PROJECTION_MATRIX, projectionAfterStartUp);
  }
  void TearDown() override {
    if (context != nullptr) OSMesaDestroyContext(context);
    for (EdgeAnimation& a : edgeAnimations) a.reset();
    palettes.clear();
    nullAudioReset();
    musicChannel = 0;
  }
  const uint8_t* pixel(int x, int y) const {
    return &pixels[(static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)) * 4];
  }

  // Lit pixels, each checked against `expected` (red, green, blue, +-1),
  // and the leftmost and rightmost columns they were found in.
  struct Lit {
    int count = 0;
    int minX = kWidth;
    int maxX = -1;
  };
  // Smoothed edges are the colour at part strength, so each lit pixel must
  // be `expected` (red, green, blue) times one factor up to 1, to within a
  // level or two.
  Lit litPixels(const uint8_t (&expected)[3]) const {
    Lit lit;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const uint8_t* p = pixel(x, y);
        if (p[0] == 0 && p[1] == 0 && p[2] == 0) continue;
        ++lit.count;
        lit.minX = std::min(lit.minX, x);
        lit.maxX = std::max(lit.maxX, x);
        const double strength = static_cast<double>(p[0]) / expected[0];
        EXPECT_LE(strength, 1.0 + 1.5 / expected[0]) << x << "," << y;
        for (int c = 1; c < 3; ++c) EXPECT_NEAR(p[c], strength * expected[c], 2) << x << "," << y << " " << c;
      }
    }
    return lit;
  }
  // A finale frame one beat in, its lines at alpha 0.5: the last scene's
  // last drawable frame is two lines that never cross, so that no pixel is
  // blended twice, coloured (1, 0.5, 0).
  void drawFinaleOneBeatIn() {
    const fixture::Frame sides = {{{0, 0}, {0, 353}}, {{473, 0}, {473, 353}}};
    edgeAnimations[kSceneCount - 1] = fixture::animation(474, 354, {sides});
    palettes[kSceneCount - 1] = ScenePalette{{1.0f, 0.5f, 0.0f}, {1.0f, 0.5f, 0.0f}};
    seedRandom(1);
    sceneIndex = kSceneCount;
    musicTime = (kSceneStartBeat[kSceneCount] + 1.0) * kSecondsPerBeat;
    showFrame(0.0);
    glFinish();
  }
  // The drawing leaves the projection as the start-up set it.
  void expectProjectionUnchanged() const {
    double now[16];
    glGetDoublev(GL_PROJECTION_MATRIX, now);
    for (int k = 0; k < 16; ++k) EXPECT_EQ(now[k], projectionAfterStartUp[k]) << k;
  }

  OSMesaContext context = nullptr;
  std::vector<uint8_t> pixels;
  double projectionAfterStartUp[16] = {};
};

// The picture's outline at its outermost pixels, plus a diagonal.
const fixture::Frame kOutline = {{{0, 0}, {473, 0}, {473, 353}, {0, 353}, {0, 0}},
                                 {{0, 0}, {473, 353}}};

TEST_F(MesaFrameTest, PictureLinesLandInsideItsRectangle) {
  edgeAnimations[0] = fixture::animation(474, 354, {kOutline});
  palettes[0] = ScenePalette{{1.0f, 0.5f, 0.0f}, {1.0f, 0.5f, 0.0f}};
  seedRandom(1);
  sceneIndex = 0;
  musicTime = 0.5;
  showFrame(0.0167);
  glFinish();

  // Opaque lines in the scene colour over black.
  const Lit lit = litPixels({255, 128, 0});
  // Both vertical edges are there, at the picture's sides (110.3 and, with
  // up to 1.5 source pixels of jitter, at most 914.5), kLineWidth wide with
  // a smoothed fringe, and nothing beyond.
  EXPECT_GT(lit.count, 2 * 2 * 500);
  EXPECT_GE(lit.minX, 107);
  EXPECT_LE(lit.minX, 112);
  EXPECT_LE(lit.maxX, 917);
  EXPECT_GE(lit.maxX, 911);
  expectProjectionUnchanged();
}

TEST_F(MesaFrameTest, FinaleLinesHalfwayThroughTheirFadeAreHalfAsBright) {
  particles.clear();  // only the lines
  drawFinaleOneBeatIn();
  const Lit lit = litPixels({128, 64, 0});
  EXPECT_GT(lit.count, 2 * 300);
  EXPECT_GE(lit.minX, 107);
  EXPECT_LE(lit.maxX, 917);
  expectProjectionUnchanged();
}

TEST_F(MesaFrameTest, FinaleParticlesAreOpaqueTwoPixelPointsOverTheFadingLines) {
  // One particle at rest at view (300, 200), which a zero step leaves there.
  particles = {{{300.0f, 200.0f, -1.5f}, {300.0f, 200.0f, -1.5f}, {}}};
  drawFinaleOneBeatIn();
  // The point is a round dot 2 px across at (300, 200) in the full colour:
  // its pixels' coverage adds up to about its area, pi, and it lights
  // nothing farther than its radius and a pixel of smoothing away.
  double coverage = 0.0;
  for (int y = 190; y < 210; ++y) {
    for (int x = 290; x < 310; ++x) {
      const uint8_t* p = pixel(x, y);
      if (p[0] == 0 && p[1] == 0 && p[2] == 0) continue;
      coverage += p[0] / 255.0;
      EXPECT_NEAR(p[1], p[0] * 128.0 / 255.0, 2) << x << "," << y;
      EXPECT_EQ(p[2], 0) << x << "," << y;
      EXPECT_LE(std::hypot(x + 0.5 - 300.0, y + 0.5 - 200.0), 2.5) << x << "," << y;
    }
  }
  EXPECT_NEAR(coverage, 3.14, 1.0);
  // The lines are still there, half faded.
  int brightest = 0;
  for (int x = 105; x < 116; ++x) brightest = std::max(brightest, static_cast<int>(pixel(x, 300)[0]));
  EXPECT_NEAR(brightest, 128, 3);
}

// A vertical and a slanted line drawn at the show's size and on a full HD
// screen: the vertical one is kLineWidth wide times the picture's scale
// (its pixels' coverage across a row adds up to its width), and the slanted
// one has pixels of part strength along it, as smoothing gives.
TEST_F(MesaFrameTest, LinesAreSmoothAndAsWideRelativeToThePictureAtAnySize) {
  struct Case {
    const char* what;
    int width, height;
    double scale;  // the picture's: view height / 600
  };
  const Case cases[] = {
      {"1024 x 600", 1024, 600, 1.0},
      {"1920 x 1080", 1920, 1080, 1.8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> screen(static_cast<size_t>(c.width) * static_cast<size_t>(c.height) * 4, 0);
    ASSERT_TRUE(OSMesaMakeCurrent(context, screen.data(), GL_UNSIGNED_BYTE, c.width, c.height));
    resizeView(c.width, c.height);
    // The jitter moves the vertical line's two ends sideways by a few
    // pixels at most, which tilts it by under a degree: across a row it is
    // as wide as upright.
    // A picture of the screen's shape: a vertical line in the middle, a
    // slanted one, and one along the picture's left edge, half of whose
    // width would fall outside the picture.
    edgeAnimations[0] = fixture::animation(
        604, 354, {{{{302, 20}, {302, 330}}, {{40, 40}, {250, 300}}, {{0, 20}, {0, 330}}}});
    palettes[0] = ScenePalette{{1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f}};
    seedRandom(1);
    sceneIndex = 0;
    musicTime = 0.5;
    showFrame(0.0167);
    glFinish();
    auto red = [&](int x, int y) {
      return screen[(static_cast<size_t>(y) * static_cast<size_t>(c.width) + static_cast<size_t>(x)) * 4] / 255.0;
    };
    const double scale = c.scale;
    const int centreX = c.width / 2;
    for (int y : {c.height / 3, c.height / 2, 2 * c.height / 3}) {
      double across = 0.0;
      for (int x = centreX - 20; x < centreX + 20; ++x) across += red(x, y);
      EXPECT_NEAR(across, kLineWidth * scale, 0.35 * scale) << "row " << y;
    }
    // Along the slanted line (the picture's left part, clear of its edge
    // line), pixels neither black nor full: its smoothed edges.
    int partial = 0;
    int full = 0;
    for (int y = 0; y < c.height; ++y) {
      for (int x = centreX / 8; x < centreX - 40; ++x) {
        const double v = red(x, y);
        if (v > 0.1 && v < 0.9) ++partial;
        if (v >= 0.9) ++full;
      }
    }
    // On the wide screen the picture starts behind a black bar, which the
    // line along its edge must leave black.
    const int barWidth = (c.width - static_cast<int>(std::lround(1024.0 * scale))) / 2;
    double spilled = 0.0;
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < barWidth; ++x) spilled += red(x, y);
    EXPECT_EQ(spilled, 0.0) << "the bar left of the picture is lit";
    EXPECT_GT(full, 0);
    // Each row across the line has a part-strength pixel or two on either
    // side of its full core; drawn with hard steps it would have none.
    EXPECT_GT(partial, full / 4) << "a slanted line with hard steps has no part-strength pixels";
  }
  ASSERT_TRUE(OSMesaMakeCurrent(context, pixels.data(), GL_UNSIGNED_BYTE, kWidth, kHeight));
  resizeView(kWidth, kHeight);
}

TEST_F(MesaFrameTest, PausedMusicLeavesTheFrameBlack) {
  edgeAnimations[0] = fixture::animation(474, 354, {{{{0, 0}, {473, 353}}}});
  palettes[0] = ScenePalette{{1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f}};
  std::fill(pixels.begin(), pixels.end(), uint8_t{200});
  nullAudio.activity = kAudioPaused;
  sceneIndex = 0;
  musicTime = 0.5;
  showFrame(0.0167);
  glFinish();
  size_t lit = 0;
  for (size_t k = 0; k < pixels.size(); k += 4)
    if (pixels[k] != 0 || pixels[k + 1] != 0 || pixels[k + 2] != 0) ++lit;
  EXPECT_EQ(lit, 0u);
}

// FNV-1a over the whole RGBA buffer.
uint64_t pictureHash(const std::vector<uint8_t>& bytes) {
  uint64_t hash = 14695981039346656037ull;
  for (uint8_t b : bytes) hash = (hash ^ b) * 1099511628211ull;
  return hash;
}

TEST_F(MesaFrameTest, FixtureShowFramesAreThePicturesRecordedForThem) {
  // The fixture show played at a fixed seed through scenes, a cut, the
  // finale's particles and its fade: any change to how the show draws, down
  // to a single pixel, changes a hash. The hashes were recorded from the
  // show's smooth lines, kLineWidth wide at this size, with their round dots.
  struct Shot {
    double musicSeconds;
    uint64_t hash;
  };
  const Shot shots[] = {
      {0.50, 0x6c265bad46f33d55ull},  {1.70, 0x485f203b974602b2ull},
      {12.00, 0x8c048fdb86415b04ull},  {29.00, 0xcba766332714cca2ull},
      {50.00, 0xcd69fb236b6b7372ull},  {69.90, 0x70fc01ff23383840ull},
      {70.10, 0x6ca178572547a9b5ull},  {70.40, 0x65dd282b1ac0f818ull},
      {70.75, 0x6edd4f8580436bb0ull},  {71.20, 0x5ebde24817307dcdull},
  };
  seedRandom(7);
  double previous = 0.0;
  std::string recorded;
  for (const Shot& shot : shots) {
    musicTime = shot.musicSeconds;
    showFrame(musicTime - previous);
    previous = musicTime;
    glFinish();
    const uint64_t hash = pictureHash(pixels);
    char line[64];
    std::snprintf(line, sizeof line, "{%.2f, 0x%016llxull},\n", shot.musicSeconds,
                  static_cast<unsigned long long>(hash));
    recorded += line;
    EXPECT_EQ(hash, shot.hash) << "at " << shot.musicSeconds << " s";
  }
  if (HasFailure()) std::printf("the pictures drawn now:\n%s", recorded.c_str());
}

}  // namespace
