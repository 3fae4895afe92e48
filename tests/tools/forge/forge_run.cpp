// The forge run through popen; exit code -1 when it could not be started
// or did not exit normally.
#include "tests/tools/forge/forge_run.h"

#include <sys/wait.h>

#include <cstdio>

RunResult runForge(const std::string& arguments) {
  RunResult result;
  const std::string command = std::string(WIREFOLK_FORGE_PATH) + " " + arguments + " 2>&1";
  std::FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return result;
  char chunk[512];
  while (size_t n = std::fread(chunk, 1, sizeof chunk, pipe)) result.output.append(chunk, n);
  const int status = pclose(pipe);
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  return result;
}
