// `wirefolk-forge trace`: pictures or footage in, one scene's data files out.
#pragma once

// args: the words after "trace". Returns the process exit code.
int runTraceCommand(int argc, char** argv);
