// Progress display of the capture program.
#include "tools/capture/progress_bar.h"

#include <cmath>
#include <cstdio>

namespace {

// Turns a frame count and the time since the start into one line of text, and decides when that
// line is worth printing. The bar's state is reset by progressStart, which has to come first
// because progressUpdate measures elapsed time from it; progressFinish then ends a line redrawn in
// place.
constexpr int kBarWidth = 30;  // characters between the brackets
constexpr auto kTerminalInterval = std::chrono::milliseconds(200);

// Rounds to whole seconds before splitting, so 59.6 gives 1:00 and not 0:60. Minutes are not
// carried into hours: 3600 gives 60:00.
std::string clockText(double seconds) {
  const auto whole = static_cast<long long>(std::llround(std::max(seconds, 0.0)));
  char text[32];
  std::snprintf(text, sizeof text, "%lld:%02lld", whole / 60, whole % 60);
  return text;
}

}  // namespace

std::string progressLine(uint64_t done, uint64_t total, double elapsedSeconds, int barWidth) {
  const double fraction =
      total == 0 ? 1.0 : static_cast<double>(std::min(done, total)) / static_cast<double>(total);
  std::string line = "[";
  // Truncation keeps the bar from looking full early: 899 of 900 frames at width 30 is 29.97, so
  // 29 marks.
  const auto filled = static_cast<int>(fraction * barWidth);
  for (int i = 0; i < barWidth; ++i) line += i < filled ? '#' : '.';
  line += "] ";
  char text[128];
  const double speed = elapsedSeconds > 0.0 ? static_cast<double>(done) / elapsedSeconds : 0.0;
  std::snprintf(text, sizeof text, "%llu/%llu frames  %.1f fps  ",
                static_cast<unsigned long long>(done), static_cast<unsigned long long>(total),
                speed);
  line += text;
  if (done >= total)
    line += "done in " + clockText(elapsedSeconds);
  else if (speed > 0.0)
    line += clockText(static_cast<double>(total - done) / speed) + " left";
  else
    line += "--:-- left";
  return line;
}

void progressStart(ProgressBar& bar, uint64_t total, bool terminal) {
  bar = ProgressBar{};
  bar.total = total;
  bar.terminal = terminal;
  bar.start = std::chrono::steady_clock::now();
  bar.lastShown = bar.start;
}

void progressUpdate(ProgressBar& bar, uint64_t done) {
  const auto now = std::chrono::steady_clock::now();
  const bool last = done >= bar.total;
  if (bar.terminal) {
    if (!last && bar.shownAny && now - bar.lastShown < kTerminalInterval) return;
  } else {
    // With a total of 95 the step is 9: lines come at 9, 18 and so on to 90, then at 95. The
    // minimum of 1 covers totals below 10.
    const uint64_t step = std::max<uint64_t>(bar.total / 10, 1);
    if (!last && done < bar.lastShownDone + step) return;
    if (last && bar.shownAny && bar.lastShownDone == done) return;
  }
  const double elapsed = std::chrono::duration<double>(now - bar.start).count();
  const std::string line = progressLine(done, bar.total, elapsed, kBarWidth);
  if (bar.terminal)
    std::fprintf(stderr, "\r%s\033[K", line.c_str());
  else
    std::fprintf(stderr, "%s\n", line.c_str());
  std::fflush(stderr);
  bar.lastShown = now;
  bar.lastShownDone = done;
  bar.shownAny = true;
}

void progressFinish(ProgressBar& bar) {
  if (bar.terminal && bar.shownAny) std::fputc('\n', stderr);
}
