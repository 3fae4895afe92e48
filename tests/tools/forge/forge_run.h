// Running the built wirefolk-forge as a separate process, as a user would,
// for the command-line tests.
#pragma once

#include <string>

struct RunResult {
  int exitCode = -1;
  std::string output;  // stdout and stderr together
};

// Runs wirefolk-forge with the given arguments (passed through the shell).
RunResult runForge(const std::string& arguments);
