// The scene renderer: each call clears the frame and, while the music plays,
// draws the scene and animation frame that musicTime lies in, or hands the
// frame to the finale; every call ends with the end-of-show test.
#include "render/scene_renderer.h"

#include <GL/gl.h>

#include "app/show_loop.h"
#include "clock/music.h"
#include "clock/timetable.h"
#include "data/edge_animation.h"
#include "data/palette.h"
#include "finale/particle_field.h"

namespace {

// Every picture's height fills the screen's 600 units.
constexpr float kPictureSize = 600.0f;
constexpr float kJitterAmplitude = 1.0f;  // source pixels
constexpr float kJitterPeriod = 40.0f;    // milliseconds of music

const ScenePalette kNoPalette;

// The row of scene `scene` for a fraction f of the scene played. A music time
// before the scene's start gives row 0; a fraction that rounds up to 1 just
// before the scene's end stays on the last drawable row.
uint32_t frameRow(double fraction, uint32_t frameCount) {
  const double row = fraction * frameCount;
  if (!(row > 0.0)) return 0;
  if (row >= static_cast<double>(frameCount)) return frameCount - 1;
  return static_cast<uint32_t>(row);
}

void drawScene(uint32_t scene, double elapsedSeconds) {
  EdgeAnimation& animation = edgeAnimations[scene];
  if (animation.frameCount == 0) return;
  const uint32_t row = frameRow(sceneFraction(scene, musicTime), animation.frameCount);
  const Vec3 rgb = pickFrameColour(scenePalette(scene), row);
  const Rgba colour{rgb.x, rgb.y, rgb.z, 1.0f};

  pushScreenProjection();
  glTranslatef(512.0f, 300.0f, -1.0f);
  animation.drawFrame(row, kPictureSize, colour, kJitterAmplitude, kJitterPeriod,
                      static_cast<float>(elapsedSeconds * 1000.0), 1.0f);
  popScreenProjection();
}

}  // namespace

void renderFrame(double elapsedSeconds) {
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glLoadIdentity();

  // Several scenes may pass in one call (after a stall); the playing state
  // is asked again before every step.
  while (musicPlaying()) {
    if (sceneIndex == kSceneCount) {
      drawFinale(elapsedSeconds);
      break;
    }
    if (sceneIndex > kSceneCount) break;
    if (musicTime < sceneStartSeconds(sceneIndex + 1)) {
      drawScene(sceneIndex, elapsedSeconds);
      break;
    }
    ++sceneIndex;
  }

  // Runs whatever was drawn, also while the music does not play.
  if (showEndReached(musicTime)) ++sceneIndex;
  glFlush();
}

const ScenePalette& scenePalette(uint32_t scene) {
  return scene < palettes.size() ? palettes[scene] : kNoPalette;
}

Vec3 pickFrameColour(const ScenePalette& palette, uint32_t row) {
  if (palette.empty()) return {1.0f, 1.0f, 1.0f};
  const size_t last = palette.size() - 1;
  const Vec3& b = palette[row < last ? row : last];
  if (row == 0) return b;
  const Vec3& a = palette[row - 1 < last ? row - 1 : last];
  // The mean is formed in double and rounded once.
  auto mean = [](float p, float q) {
    return static_cast<float>((static_cast<double>(p) + static_cast<double>(q)) * 0.5);
  };
  return {mean(a.x, b.x), mean(a.y, b.y), mean(a.z, b.z)};
}

void pushScreenProjection() {
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glOrtho(0.0, 1024.0, 0.0, 600.0, 1.0, 100.0);
  glMatrixMode(GL_MODELVIEW);
}

void popScreenProjection() {
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
}
