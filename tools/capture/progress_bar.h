// Progress of a long capture on stderr: frames done of all, speed and time
// left; a bar redrawn in place on a terminal, plain lines otherwise.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

struct ProgressBar {
  uint64_t total = 0;        // frames to make
  bool terminal = false;     // redraw one line in place
  std::chrono::steady_clock::time_point start;
  std::chrono::steady_clock::time_point lastShown;
  uint64_t lastShownDone = 0;
  bool shownAny = false;
};

void progressStart(ProgressBar& bar, uint64_t total, bool terminal);
// Shows the state at most a few times a second (every tenth of the work on
// a non-terminal); always shows the last frame.
void progressUpdate(ProgressBar& bar, uint64_t done);
// Ends the bar's line on a terminal.
void progressFinish(ProgressBar& bar);
// The text of one progress line (without line end), for done of total
// frames after elapsedSeconds.
std::string progressLine(uint64_t done, uint64_t total, double elapsedSeconds, int barWidth);
