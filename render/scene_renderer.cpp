#include "render/scene_renderer.h"

#include <GL/gl.h>

#include "app/show_loop.h"
#include "clock/timetable.h"

void renderFrame(double) {
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glLoadIdentity();
  if (showEndReached(musicTime)) ++sceneIndex;
  glFlush();
}

Vec3 pickFrameColour(const ScenePalette&, uint32_t) { return {}; }
void pushScreenProjection() {}
void popScreenProjection() {}
