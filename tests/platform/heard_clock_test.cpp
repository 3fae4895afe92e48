// The heard position of a callback-driven output: queue latency, the even
// line through uneven callbacks and its cap, and that it never runs back.
#include "platform/heard_clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

constexpr int64_t kMs = 1'000'000;  // ns

// 48 frames per ms, a period of 960 frames (20 ms), 1920 frames queued.
HeardClock makeClock() {
  HeardClock clock;
  clock.rate = 48000;
  clock.periodFrames = 960;
  clock.queuedFrames = 1920;
  return clock;
}

struct Step {
  const char* what;
  bool callback;      // the output takes one period at timeNs, then a read
  int64_t timeNs;
  uint64_t expected;  // heard frames read at timeNs
};

TEST(HeardClock, FollowsHandOversLessTheQueueAndStallsWithTheOutput) {
  const Step steps[] = {
      {"nothing handed yet", false, 5 * kMs, 0},
      {"first period still queued", true, 10 * kMs, 0},
      {"the queue hides it while it plays", false, 20 * kMs, 0},
      {"second period: the first starts to be heard", true, 30 * kMs, 0},
      {"10 ms later", false, 40 * kMs, 480},
      {"20 ms later", false, 50 * kMs, 960},
      {"a callback on time changes nothing", true, 50 * kMs, 960},
      {"the output stops taking samples: two periods on", false, 90 * kMs, 960 + 2 * 960},
      {"and no further", false, 150 * kMs, 960 + 2 * 960},
      {"the output takes samples again: no jump back", true, 160 * kMs, 960 + 2 * 960},
      {"it waits there until the sound catches up", false, 175 * kMs, 960 + 2 * 960},
      {"then moves on from the new hand-over", false, 190 * kMs, 1920 + 30 * 48},
      {"a read at an earlier time does not go back", false, 180 * kMs, 1920 + 30 * 48},
  };
  HeardClock clock = makeClock();
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    if (step.callback) heardClockHandOver(clock, 960, step.timeNs);
    EXPECT_EQ(heardClockRead(clock, step.timeNs), step.expected);
  }
  heardClockRestart(clock);
  EXPECT_EQ(heardClockRead(clock, 200 * kMs), 0u);
  heardClockHandOver(clock, 960, 210 * kMs);
  heardClockHandOver(clock, 960, 230 * kMs);
  EXPECT_EQ(heardClockRead(clock, 240 * kMs), 480u) << "a restart starts a new line";
}

// Callbacks that come up to 8 ms early or late, as a sound server's do,
// around an output that plays evenly: the position stays near the even
// line (a clock that followed each callback would be off by the jitter),
// never runs back, and never passes its cap.
TEST(HeardClock, JitteryCallbacksGiveAnEvenPosition) {
  HeardClock clock = makeClock();
  std::mt19937 random(7);
  std::uniform_int_distribution<int64_t> jitter(-8 * kMs, 8 * kMs);
  constexpr int64_t kPeriodNs = 20 * kMs;
  constexpr int kCallbacks = 600;
  std::vector<int64_t> callbacks;
  for (int k = 0; k < kCallbacks; ++k)
    callbacks.push_back(std::max<int64_t>(callbacks.empty() ? 0 : callbacks.back() + kMs,
                                          k * kPeriodNs + jitter(random)));
  uint64_t previous = 0;
  double largestOff = 0.0;
  for (size_t k = 0; k + 1 < callbacks.size(); ++k) {
    heardClockHandOver(clock, 960, callbacks[k]);
    const uint64_t cap = (k + 1 + kHeardCapPeriods) * 960 - 1920;
    for (int64_t t = callbacks[k]; t < callbacks[k + 1]; t += kMs) {
      const uint64_t heard = heardClockRead(clock, t);
      ASSERT_GE(heard, previous) << "callback " << k;
      ASSERT_LE(heard, cap) << "callback " << k;
      previous = heard;
      // The even line: callback k is nominally at k periods, after it
      // (k + 1) periods are handed over and two queued.
      const double even = static_cast<double>(t - kPeriodNs) * 48.0 / kMs;
      if (k >= 100 && even > 0.0) largestOff = std::max(largestOff, std::fabs(static_cast<double>(heard) - even));
    }
  }
  EXPECT_GT(previous, 0u);
  EXPECT_LT(largestOff, 3.0 * 48) << "frames off the even line once settled (3 ms)";
}

}  // namespace
