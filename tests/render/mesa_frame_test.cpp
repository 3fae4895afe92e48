// One scene frame rendered by real Mesa (OSMesa, offscreen, 1024 x 600 RGBA)
// with the show's fixed GL state: the lines of a 474 x 354 picture land in
// its rectangle, x 110..914, in the scene colour, and nothing outside it.
#include <GL/gl.h>
#include <GL/osmesa.h>
#include <gtest/gtest.h>

#include <vector>

#include "render/random.h"
#include "app/show_loop.h"
#include "clock/music.h"
#include "clock/timetable.h"
#include "data/palette.h"
#include "platform/audio_null.h"
#include "render/scene_renderer.h"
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
    // The show's fixed state, and the shell's viewport.
    glViewport(0, 0, kWidth, kHeight);
    glClearColor(0.0f, 0.0f, 0.0f, 0.5f);
    glClearDepth(1.0);
    glDisable(GL_DEPTH_TEST);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_BLEND);
    glMatrixMode(GL_MODELVIEW);

    buildSceneTimetable();
    nullAudioReset();
    nullAudio.streamMade = true;
    nullAudio.activity = kAudioPlaying;
    musicChannel = 1;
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

  OSMesaContext context = nullptr;
  std::vector<uint8_t> pixels;
};

TEST_F(MesaFrameTest, PictureLinesLandInsideItsRectangle) {
  // The picture's outline at its outermost pixels, plus a diagonal.
  const fixture::Frame frame = {{{0, 0}, {473, 0}, {473, 353}, {0, 353}, {0, 0}},
                                {{0, 0}, {473, 353}}};
  edgeAnimations[0] = fixture::animation(474, 354, {frame});
  palettes = {ScenePalette{{1.0f, 0.5f, 0.0f}, {1.0f, 0.5f, 0.0f}}};
  seedRandom(1);
  sceneIndex = 0;
  musicTime = 0.5;
  renderFrame(0.0167);
  glFinish();

  int lit = 0;
  int minX = kWidth;
  int maxX = -1;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const uint8_t* p = pixel(x, y);
      if (p[0] == 0 && p[1] == 0 && p[2] == 0) continue;
      ++lit;
      minX = std::min(minX, x);
      maxX = std::max(maxX, x);
      // Opaque lines in the scene colour over black.
      EXPECT_EQ(p[0], 255) << x << "," << y;
      EXPECT_NEAR(p[1], 128, 1) << x << "," << y;
      EXPECT_EQ(p[2], 0) << x << "," << y;
    }
  }
  // Both vertical edges are there, at the picture's sides (110.3 and, with
  // up to 1.5 source pixels of jitter, at most 914.5), and nothing beyond.
  EXPECT_GT(lit, 2 * 500);
  EXPECT_GE(minX, 110);
  EXPECT_LE(minX, 112);
  EXPECT_LE(maxX, 914);
  EXPECT_GE(maxX, 911);
}

TEST_F(MesaFrameTest, PausedMusicLeavesTheFrameBlack) {
  edgeAnimations[0] = fixture::animation(474, 354, {{{{0, 0}, {473, 353}}}});
  palettes = {ScenePalette{{1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f}}};
  std::fill(pixels.begin(), pixels.end(), uint8_t{200});
  nullAudio.activity = kAudioPaused;
  sceneIndex = 0;
  musicTime = 0.5;
  renderFrame(0.0167);
  glFinish();
  size_t lit = 0;
  for (size_t k = 0; k < pixels.size(); k += 4)
    if (pixels[k] != 0 || pixels[k + 1] != 0 || pixels[k + 2] != 0) ++lit;
  EXPECT_EQ(lit, 0u);
}

}  // namespace
