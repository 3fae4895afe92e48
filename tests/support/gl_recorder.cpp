// Definitions of the GL and GLU entry points the show calls. Each one only
// appends itself to glCalls.
#include "tests/support/gl_recorder.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <initializer_list>
#include <utility>

// Replaces GL with a log that tests can inspect: calls with their arguments, and primitives with
// their vertices and colour. The entry points pass through record(), and those that shape drawing
// also update drawState, which glBegin and glDrawArrays read when they create a primitive. The
// query helpers return filtered or flattened copies of the two lists. All of this is global state
// that grows until glRecorderReset(), so without a reset one test sees the calls of the test
// before it.
std::vector<GlCall> glCalls;
std::vector<GlPrimitive> glPrimitives;
bool glRecording = true;

namespace {
// The state that decides what a draw call draws.
struct DrawState {
  // Opaque white, the initial current colour in GL.
  std::vector<double> colour{1, 1, 1, 1};
  // While set, glVertex3f appends to the last entry of glPrimitives.
  bool inBegin = false;
  bool vertexArray = false;    // GL_VERTEX_ARRAY enabled
  int arraySize = 0;           // components per vertex, 2..4
  int arrayStride = 0;         // bytes; 0: tightly packed floats
  // Borrowed from the caller and read only in glDrawArrays, so the array must still exist, with
  // its final values, at that point.
  const void* arrayData = nullptr;
};
DrawState drawState;
}  // namespace

void glRecorderReset() {
  glCalls.clear();
  glPrimitives.clear();
  // A fresh state also drops the colour and array pointer left by earlier drawing.
  drawState = DrawState{};
  // Code that wants recording off has to clear the flag after the reset, not before.
  glRecording = true;
}

std::vector<std::vector<double>> glDrawnVertices() {
  std::vector<std::vector<double>> all;
  // Primitive boundaries are lost here: strips of 3 and 2 vertices come back as 5 entries.
  for (const GlPrimitive& p : glPrimitives) all.insert(all.end(), p.vertices.begin(), p.vertices.end());
  return all;
}

// Exact comparison of doubles works because the modes are small integers: GL_LINE_STRIP is stored
// as 3.0.
std::vector<GlPrimitive> glPrimitivesOf(double mode) {
  std::vector<GlPrimitive> found;
  for (const GlPrimitive& p : glPrimitives)
    if (p.mode == mode) found.push_back(p);
  return found;
}

std::vector<std::vector<double>> glDrawnVerticesOf(double mode) {
  std::vector<std::vector<double>> all;
  // The range-for keeps the returned temporary vector alive until the loop ends.
  for (const GlPrimitive& p : glPrimitivesOf(mode)) all.insert(all.end(), p.vertices.begin(), p.vertices.end());
  return all;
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
  // The string and the vector are built inside the branch, which keeps the disabled path free of
  // heap use.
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
// Matrix calls are logged but not applied, so recorded vertices stay in the coordinates the caller
// passed.
void glTranslatef(GLfloat x, GLfloat y, GLfloat z) { record("glTranslatef", {x, y, z}); }
void glColor4f(GLfloat r, GLfloat g, GLfloat b, GLfloat a) {
  record("glColor4f", {r, g, b, a});
  // Floats widen to double, so 0.1f is held as roughly 0.1000000015 and does not equal the double
  // 0.1.
  if (glRecording) drawState.colour = {r, g, b, a};
}
void glBegin(GLenum mode) {
  record("glBegin", {static_cast<double>(mode)});
  if (!glRecording) return;
  // The colour is copied at glBegin; a glColor4f before the matching glEnd affects later
  // primitives only.
  glPrimitives.push_back({static_cast<double>(mode), {}, drawState.colour});
  drawState.inBegin = true;
}
void glEnd() {
  record("glEnd");
  // Cleared even with recording off, so a pair interrupted by switching it off still closes.
  drawState.inBegin = false;
}
void glVertex3f(GLfloat x, GLfloat y, GLfloat z) {
  record("glVertex3f", {x, y, z});
  // Outside a glBegin/glEnd pair a vertex is logged only; inside one, glBegin has already pushed
  // the entry that back() returns.
  if (glRecording && drawState.inBegin) glPrimitives.back().vertices.push_back({x, y, z});
}
void glEnableClientState(GLenum array) {
  record("glEnableClientState", {static_cast<double>(array)});
  // Tracked even with recording off, so the array state is current when recording resumes.
  if (array == GL_VERTEX_ARRAY) drawState.vertexArray = true;
}
void glDisableClientState(GLenum array) {
  record("glDisableClientState", {static_cast<double>(array)});
  if (array == GL_VERTEX_ARRAY) drawState.vertexArray = false;
}
void glVertexPointer(GLint size, GLenum type, GLsizei stride, const GLvoid* pointer) {
  // The log entry has three arguments; the pointer is kept in drawState alone.
  record("glVertexPointer", {static_cast<double>(size), static_cast<double>(type),
                             static_cast<double>(stride)});
  // The show submits floats only; anything else would be a fault the
  // drawing below makes visible as no vertices.
  drawState.arraySize = type == GL_FLOAT ? size : 0;
  drawState.arrayStride = stride;
  drawState.arrayData = pointer;
}
void glDrawArrays(GLenum mode, GLint first, GLsizei count) {
  record("glDrawArrays", {static_cast<double>(mode), static_cast<double>(first),
                          static_cast<double>(count)});
  if (!glRecording) return;
  GlPrimitive primitive{static_cast<double>(mode), {}, drawState.colour};
  if (drawState.vertexArray && drawState.arraySize >= 2 && drawState.arrayData != nullptr) {
    const auto* bytes = static_cast<const unsigned char*>(drawState.arrayData);
    // With stride 0 and size 3 the step is 12 bytes, so vertex 2 starts at byte 24; an explicit
    // stride of 16 puts it at byte 32.
    const size_t step = drawState.arrayStride != 0
                            ? static_cast<size_t>(drawState.arrayStride)
                            : sizeof(float) * static_cast<size_t>(drawState.arraySize);
    // first counts vertices, not bytes: first 4 and count 3 read vertices 4, 5 and 6. A count of 0
    // reads nothing.
    for (GLint k = first; k < first + count; ++k) {
      const auto* v = reinterpret_cast<const float*>(bytes + step * static_cast<size_t>(k));
      // Two-component vertices get z = 0, and a fourth component is dropped, so entries have three
      // values.
      primitive.vertices.push_back({v[0], v[1], drawState.arraySize >= 3 ? v[2] : 0.0});
    }
  }
  // Pushed even if no vertices could be read, so the draw still counts as a primitive.
  glPrimitives.push_back(std::move(primitive));
}
void glPointSize(GLfloat size) { record("glPointSize", {size}); }
void glLineWidth(GLfloat width) { record("glLineWidth", {width}); }
void glViewport(GLint x, GLint y, GLsizei w, GLsizei h) {
  record("glViewport", {static_cast<double>(x), static_cast<double>(y), static_cast<double>(w),
                        static_cast<double>(h)});
}
void glScissor(GLint x, GLint y, GLsizei w, GLsizei h) {
  record("glScissor", {static_cast<double>(x), static_cast<double>(y), static_cast<double>(w),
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
