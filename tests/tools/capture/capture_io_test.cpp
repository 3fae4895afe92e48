// The capture program's command line and progress line, tested in-process
// (its WAV comes from the tools' shared writer, tested with it).
#include <gtest/gtest.h>

#include "tools/capture/capture_options.h"
#include "tools/capture/capture_output.h"
#include "tools/capture/progress_bar.h"

namespace {

// Checks the capture tool's option parser and progress text by calling parseCaptureOptions and
// progressLine directly, without starting the program. Both are driven by tables that pair an
// input with its full expected result, so a new case is usually one more row.
struct AcceptedCase {
  std::vector<std::string> args;
  double from;
  bool hasTo;
  // Compared only when hasTo is true; the other rows hold a placeholder 0.0.
  double to;
  uint32_t fps;
  CaptureSize size;
  uint32_t seed;
  std::string out;
};

TEST(CaptureOptions, AcceptedCommandLines) {
  // The rows mix "--name value" with "--name=value", put the output before or after the options,
  // use the largest 32-bit seed, and use "--" so that an output may begin with a dash.
  const AcceptedCase cases[] = {
      {{"show.mp4"}, 0.0, false, 0.0, 60, CaptureSize::Native, kDefaultCaptureSeed, "show.mp4"},
      {{"--from", "1.5", "--to=3", "--fps", "30", "frames"}, 1.5, true, 3.0, 30,
       CaptureSize::Native, kDefaultCaptureSeed, "frames"},
      {{"--size", "1080p", "--seed", "4294967295", "a.MP4"}, 0.0, false, 0.0, 60,
       CaptureSize::Hd1080, 4294967295u, "a.MP4"},
      {{"--fps=240", "--size=720p", "--seed=0", "--", "-odd.mp4"}, 0.0, false, 0.0, 240,
       CaptureSize::Hd720, 0, "-odd.mp4"},
      {{"out", "--fps", "1"}, 0.0, false, 0.0, 1, CaptureSize::Native, kDefaultCaptureSeed, "out"},
  };
  for (const AcceptedCase& c : cases) {
    const ParsedOptions parsed = parseCaptureOptions(c.args);
    // A rejected row ends the test here, since its options would mean nothing; args[0] exists
    // because each row has at least one argument.
    ASSERT_TRUE(parsed.ok) << c.args[0] << ": " << parsed.error;
    EXPECT_DOUBLE_EQ(parsed.options.fromSeconds, c.from);
    EXPECT_EQ(parsed.options.hasTo, c.hasTo);
    if (c.hasTo) {
      EXPECT_DOUBLE_EQ(parsed.options.toSeconds, c.to);
    }
    EXPECT_EQ(parsed.options.fps, c.fps);
    EXPECT_EQ(parsed.options.size, c.size);
    EXPECT_EQ(parsed.options.seed, c.seed);
    EXPECT_EQ(parsed.options.out, c.out);
  }
}

TEST(CaptureOptions, HelpAndVersionNeedNoOutput) {
  // The option stands alone, so ok must be true without an output path.
  ParsedOptions parsed = parseCaptureOptions({"--help"});
  ASSERT_TRUE(parsed.ok);
  EXPECT_TRUE(parsed.options.help);
  parsed = parseCaptureOptions({"--version"});
  ASSERT_TRUE(parsed.ok);
  EXPECT_TRUE(parsed.options.version);
}

TEST(CaptureProgress, LineShowsCountSpeedAndTimeLeft) {
  struct Case {
    uint64_t done, total;
    double elapsed;
    const char* expected;
  };
  // The bar has 10 cells and rounds down: 50/150 fills 3 (3.33), 10/260 fills none (0.38). At zero
  // elapsed time the speed reads 0.0 and the time left is dashes.
  const Case cases[] = {
      // 50 frames in 10 s: 5 fps, 100 frames left take 20 s.
      {50, 150, 10.0, "[###.......] 50/150 frames  5.0 fps  0:20 left"},
      {0, 150, 0.0, "[..........] 0/150 frames  0.0 fps  --:-- left"},
      // 125 s at 2 fps left.
      {10, 260, 5.0, "[..........] 10/260 frames  2.0 fps  2:05 left"},
      {150, 150, 75.0, "[##########] 150/150 frames  2.0 fps  done in 1:15"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(progressLine(c.done, c.total, c.elapsed, 10), c.expected);
}

}  // namespace
