// Show frames rendered by real Mesa (OSMesa, offscreen, 1024 x 600 RGBA)
// after the show's own start-up (view and fixed GL state): the lines of a
// 474 x 354 picture land in its rectangle, x 110..914, in the scene colour,
// and nothing outside it; the finale's fading lines blend with the black.
#include <GL/gl.h>
#include <GL/osmesa.h>
#include <gtest/gtest.h>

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
  Lit litPixels(const uint8_t (&expected)[3]) const {
    Lit lit;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const uint8_t* p = pixel(x, y);
        if (p[0] == 0 && p[1] == 0 && p[2] == 0) continue;
        ++lit.count;
        lit.minX = std::min(lit.minX, x);
        lit.maxX = std::max(lit.maxX, x);
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(p[c], expected[c], 1) << x << "," << y << " " << c;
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
  // up to 1.5 source pixels of jitter, at most 914.5), and nothing beyond.
  EXPECT_GT(lit.count, 2 * 500);
  EXPECT_GE(lit.minX, 110);
  EXPECT_LE(lit.minX, 112);
  EXPECT_LE(lit.maxX, 914);
  EXPECT_GE(lit.maxX, 911);
  expectProjectionUnchanged();
}

TEST_F(MesaFrameTest, FinaleLinesHalfwayThroughTheirFadeAreHalfAsBright) {
  particles.clear();  // only the lines
  drawFinaleOneBeatIn();
  const Lit lit = litPixels({128, 64, 0});
  EXPECT_GT(lit.count, 2 * 300);
  EXPECT_GE(lit.minX, 110);
  EXPECT_LE(lit.maxX, 914);
  expectProjectionUnchanged();
}

TEST_F(MesaFrameTest, FinaleParticlesAreOpaqueTwoPixelPointsOverTheFadingLines) {
  // One particle at rest at view (300, 200), which a zero step leaves there.
  particles = {{{300.0f, 200.0f, -1.5f}, {300.0f, 200.0f, -1.5f}, {}}};
  drawFinaleOneBeatIn();
  // The point covers the 2 x 2 pixels around (300, 200) in the full colour.
  int pointPixels = 0;
  for (int y = 195; y < 205; ++y) {
    for (int x = 295; x < 305; ++x) {
      const uint8_t* p = pixel(x, y);
      if (p[0] == 0 && p[1] == 0 && p[2] == 0) continue;
      ++pointPixels;
      EXPECT_EQ(p[0], 255) << x << "," << y;
      EXPECT_NEAR(p[1], 128, 1) << x << "," << y;
      EXPECT_EQ(p[2], 0) << x << "," << y;
      EXPECT_TRUE(x >= 299 && x <= 300 && y >= 199 && y <= 200) << x << "," << y;
    }
  }
  EXPECT_EQ(pointPixels, 4);
  // The lines are still there, half faded.
  EXPECT_NEAR(pixel(111, 300)[0] + pixel(110, 300)[0] + pixel(112, 300)[0], 128, 2);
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
  // show's drawing with one GL call per vertex.
  struct Shot {
    double musicSeconds;
    uint64_t hash;
  };
  const Shot shots[] = {
      {0.50, 0x74985c396cd3ea1aull},  {1.70, 0x4c0250704d8ee365ull},
      {12.00, 0x79a7647eeb8b1005ull}, {29.00, 0x85fe410d5ee424f1ull},
      {50.00, 0x53cffd679efafb04ull}, {69.90, 0x0d7ea1dea7a1c163ull},
      {70.10, 0xa81bf4e524c08c10ull}, {70.40, 0x1986cf45cd6c0bb7ull},
      {70.75, 0xe030f7521d53af72ull}, {71.20, 0x5ebde24817307dcdull},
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
