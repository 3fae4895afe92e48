// The heard position of a callback-driven output: queue latency, the
// interpolation between callbacks and its cap, and that it never runs back.
#include "platform/heard_clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

constexpr int64_t kMs = 1'000'000;  // ns

HeardClock makeClock() {
  HeardClock clock;
  clock.rate = 48000;
  clock.periodFrames = 1024;
  clock.queuedFrames = 2048;
  return clock;
}

struct Step {
  const char* what;
  bool callback;      // the output takes one period at timeNs, then a read
  int64_t timeNs;
  uint64_t expected;  // heard frames read at timeNs
};

TEST(HeardClock, FollowsHandOversLessTheQueue) {
  // 48 frames per ms; 1024 frames a period; 2048 frames queued. Expected
  // values: handed + frames played since the callback (at most a period)
  // - queued.
  const Step steps[] = {
      {"nothing handed yet", false, 5 * kMs, 0},
      {"first period still queued", true, 10 * kMs, 0},
      {"the queue hides it while it plays", false, 20 * kMs, 0},
      {"second period: the first starts to be heard", true, 30 * kMs, 2048 - 2048},
      {"10 ms later", false, 40 * kMs, 2048 + 480 - 2048},
      {"20 ms later", false, 50 * kMs, 2048 + 960 - 2048},
      {"late callback: held at the next one's position", false, 70 * kMs, 2048 + 1024 - 2048},
      {"still late", false, 90 * kMs, 2048 + 1024 - 2048},
      {"the late callback continues without a jump", true, 95 * kMs, 3072 - 2048},
      {"and moves on", false, 96 * kMs, 3072 + 48 - 2048},
      {"a read at an earlier time does not go back", false, 94 * kMs, 3072 + 48 - 2048},
  };
  HeardClock clock = makeClock();
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    if (step.callback) heardClockHandOver(clock, 1024, step.timeNs);
    EXPECT_EQ(heardClockRead(clock, step.timeNs), step.expected);
  }
  heardClockRestart(clock);
  EXPECT_EQ(heardClockRead(clock, 100 * kMs), 0u);
}

TEST(HeardClock, JitteryCallbacksNeverRunBackOrAhead) {
  HeardClock clock = makeClock();
  std::mt19937 random(7);
  std::uniform_int_distribution<int64_t> jitter(-8 * kMs, 8 * kMs);
  const int64_t periodNs = 1024 * 1'000'000'000LL / 48000;
  std::vector<int64_t> callbacks;
  for (int k = 0; k < 400; ++k)
    callbacks.push_back(std::max<int64_t>(callbacks.empty() ? 0 : callbacks.back() + kMs,
                                          k * periodNs + jitter(random)));
  uint64_t previous = 0;
  for (size_t k = 0; k + 1 < callbacks.size(); ++k) {
    heardClockHandOver(clock, 1024, callbacks[k]);
    // After the next callback the base is what was handed, less the queue.
    const uint64_t nextBase = (k + 2) * 1024 > 2048 ? (k + 2) * 1024 - 2048 : 0;
    for (int64_t t = callbacks[k]; t < callbacks[k + 1]; t += kMs) {
      const uint64_t heard = heardClockRead(clock, t);
      ASSERT_GE(heard, previous) << "callback " << k;
      ASSERT_LE(heard, nextBase) << "callback " << k;
      previous = heard;
    }
  }
  EXPECT_GT(previous, 0u);
}

}  // namespace
