// The recording GL: linked into test programs in place of the system's GL
// and GLU, it records every call the show makes, with its arguments.
#pragma once

#include <string>
#include <vector>

struct GlCall {
  std::string name;          // "glVertex3f", ...
  std::vector<double> args;  // arguments in order; enums as their values
};

// One primitive as drawn: from glBegin to glEnd, or one glDrawArrays over
// the vertex array (its vertices copied when drawn), in the colour current
// at the time.
struct GlPrimitive {
  double mode = 0;                         // GL_LINE_STRIP, GL_POINTS, ...
  std::vector<std::vector<double>> vertices;  // x, y, z each
  std::vector<double> colour;              // red, green, blue, alpha
};

// Every call since the last reset, in order.
extern std::vector<GlCall> glCalls;
// Every primitive drawn since the last reset, in order, however submitted.
extern std::vector<GlPrimitive> glPrimitives;
// When false, calls are not recorded (for long runs that only need to link).
extern bool glRecording;

void glRecorderReset();
// Calls named `name`, in order.
std::vector<GlCall> glCallsNamed(const std::string& name);
// Every vertex of every primitive, in order.
std::vector<std::vector<double>> glDrawnVertices();
// The primitives drawn in `mode` (GL_LINE_STRIP, GL_POINTS, ...), in order,
// and all their vertices.
std::vector<GlPrimitive> glPrimitivesOf(double mode);
std::vector<std::vector<double>> glDrawnVerticesOf(double mode);
