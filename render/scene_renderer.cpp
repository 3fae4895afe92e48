// The scene renderer: the frame row and colour of a scene at a music time,
// drawn through EdgeAnimation::drawFrame in the screen projection.
#include "render/scene_renderer.h"

#include <GL/gl.h>

#include "clock/timetable.h"
#include "data/edge_animation.h"
#include "data/palette.h"
#include "render/screen_view.h"

namespace {

// The row of scene `scene` for a fraction f of the scene played. A music time
// before the scene's start gives row 0; a fraction that rounds up to 1 just
// before the scene's end stays on the last drawable row.
uint32_t frameRow(double fraction, uint32_t frameCount) {
  const double row = fraction * frameCount;
  if (!(row > 0.0)) return 0;
  if (row >= static_cast<double>(frameCount)) return frameCount - 1;
  return static_cast<uint32_t>(row);
}

}  // namespace

void clearFrame() {
  // The whole drawable is cleared, bars included; drawing is then held to
  // the picture's rectangle (the view sets the scissor box to it), so that
  // a wide line at the picture's edge does not spill into a bar.
  glDisable(GL_SCISSOR_TEST);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_SCISSOR_TEST);
  glLoadIdentity();
}

void drawScene(uint32_t scene, double musicSeconds, double elapsedSeconds) {
  if (scene >= kSceneCount) return;
  EdgeAnimation& animation = edgeAnimations[scene];
  if (animation.frameCount == 0) return;
  const uint32_t row = frameRow(sceneFraction(scene, musicSeconds), animation.frameCount);
  const Vec3 rgb = pickFrameColour(scenePalette(scene), row);
  const Rgba colour{rgb.x, rgb.y, rgb.z, 1.0f};

  pushScreenProjection();
  moveToScreenCentre();
  animation.drawFrame(row, kPictureSize, colour, kJitterAmplitude, kJitterPeriod,
                      static_cast<float>(elapsedSeconds * 1000.0), 1.0f);
  popScreenProjection();
}

void finishFrame() { glFlush(); }
