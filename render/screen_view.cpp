// The screen projection and the scale of the view. Touches only the GL
// matrix stacks and the line width.
#include "render/screen_view.h"

#include <GL/gl.h>

float viewScale = 1.0f;

void setViewScale(float pixelsPerUnit) {
  viewScale = pixelsPerUnit > 0.0f ? pixelsPerUnit : 1.0f;
  glLineWidth(kLineWidth * viewScale);
}

void pushScreenProjection() {
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glOrtho(0.0, kScreenWidth, 0.0, kScreenHeight, 1.0, 100.0);
  glMatrixMode(GL_MODELVIEW);
}

void popScreenProjection() {
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
}

void moveToScreenCentre() { glTranslatef(kScreenWidth / 2.0f, kScreenHeight / 2.0f, -1.0f); }
