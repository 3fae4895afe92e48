// The recording GL: linked into test programs in place of the system's GL
// and GLU, it records every call the show makes, with its arguments.
#pragma once

#include <string>
#include <vector>

struct GlCall {
  std::string name;          // "glVertex3f", ...
  std::vector<double> args;  // arguments in order; enums as their values
};

// Every call since the last reset, in order.
extern std::vector<GlCall> glCalls;
// When false, calls are not recorded (for long runs that only need to link).
extern bool glRecording;

void glRecorderReset();
// Calls named `name`, in order.
std::vector<GlCall> glCallsNamed(const std::string& name);
