// Definitions of the GL and GLU entry points the show calls. Each one only
// appends itself to glCalls.
#include "tests/support/gl_recorder.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <initializer_list>

std::vector<GlCall> glCalls;
bool glRecording = true;

void glRecorderReset() {
  glCalls.clear();
  glRecording = true;
}

std::vector<GlCall> glCallsNamed(const std::string& name) {
  std::vector<GlCall> found;
  for (const GlCall& call : glCalls)
    if (call.name == name) found.push_back(call);
  return found;
}

namespace {
// Nothing is allocated while recording is off, so code under an allocation
// count can run against this GL.
void record(const char* name, std::initializer_list<double> args = {}) {
  if (glRecording) glCalls.push_back({name, std::vector<double>(args)});
}
}  // namespace

extern "C" {
void glClear(GLbitfield mask) { record("glClear", {static_cast<double>(mask)}); }
void glLoadIdentity() { record("glLoadIdentity"); }
void glFlush() { record("glFlush"); }
void glMatrixMode(GLenum mode) { record("glMatrixMode", {static_cast<double>(mode)}); }
void glPushMatrix() { record("glPushMatrix"); }
void glPopMatrix() { record("glPopMatrix"); }
void glOrtho(GLdouble l, GLdouble r, GLdouble b, GLdouble t, GLdouble n, GLdouble f) {
  record("glOrtho", {l, r, b, t, n, f});
}
void glTranslatef(GLfloat x, GLfloat y, GLfloat z) { record("glTranslatef", {x, y, z}); }
void glColor4f(GLfloat r, GLfloat g, GLfloat b, GLfloat a) { record("glColor4f", {r, g, b, a}); }
void glBegin(GLenum mode) { record("glBegin", {static_cast<double>(mode)}); }
void glEnd() { record("glEnd"); }
void glVertex3f(GLfloat x, GLfloat y, GLfloat z) { record("glVertex3f", {x, y, z}); }
void glPointSize(GLfloat size) { record("glPointSize", {size}); }
void glViewport(GLint x, GLint y, GLsizei w, GLsizei h) {
  record("glViewport", {static_cast<double>(x), static_cast<double>(y), static_cast<double>(w),
                        static_cast<double>(h)});
}
void glShadeModel(GLenum mode) { record("glShadeModel", {static_cast<double>(mode)}); }
void glClearColor(GLfloat r, GLfloat g, GLfloat b, GLfloat a) { record("glClearColor", {r, g, b, a}); }
void glClearDepth(GLclampd depth) { record("glClearDepth", {depth}); }
void glEnable(GLenum cap) { record("glEnable", {static_cast<double>(cap)}); }
void glDisable(GLenum cap) { record("glDisable", {static_cast<double>(cap)}); }
void glDepthFunc(GLenum func) { record("glDepthFunc", {static_cast<double>(func)}); }
void glBlendFunc(GLenum s, GLenum d) { record("glBlendFunc", {static_cast<double>(s), static_cast<double>(d)}); }
void glHint(GLenum target, GLenum mode) {
  record("glHint", {static_cast<double>(target), static_cast<double>(mode)});
}
void gluPerspective(GLdouble fovy, GLdouble aspect, GLdouble zNear, GLdouble zFar) {
  record("gluPerspective", {fovy, aspect, zNear, zFar});
}
}
