// The scene timetable: start beats, the scene at a music time, the scene
// fraction, the seek targets and the end of the show.
#include "clock/timetable.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Checks the timetable's functions against values worked out by hand from the beat length.
// Expected positions use this constant, while cases that sit exactly on a boundary use the
// timetable's own kSecondsPerBeat, so that rounding cannot push them to the wrong side. The table
// has one entry more than there are scenes: the last, beat 168 or 70 s, is where the finale
// begins.
constexpr double kBeat = 5.0 / 12.0;  // seconds, 144 beats per minute

// The table is made by the compiler: usable in constant expressions.
static_assert(kSceneStartBeat[kSceneCount] == 168.0);

TEST(TimetableTest, StartBeatsAddUpTheDurations) {
  const double expected[kSceneCount + 1] = {
      0,   4,   6,   8,   11,  14,  17,  20,  23.5, 29.5,  32,  34,  36,  40,  43,
      48,  60,  67,  69,  73,  78,  82,  86,  91.5, 94,    100, 116, 119, 122, 126,
      129, 132, 136.5, 140, 144, 150, 154, 156, 158, 160, 162, 164, 168};
  for (uint32_t i = 0; i <= kSceneCount; ++i) {
    // Exact comparison works because whole and half beats have exact binary values; the seconds
    // below are rounded, so they get a tolerance.
    EXPECT_EQ(kSceneStartBeat[i], expected[i]) << "scene " << i;
    EXPECT_NEAR(sceneStartSeconds(i), expected[i] * kBeat, 1e-12) << "scene " << i;
  }
}

TEST(TimetableTest, SeekTargetsOfTheFunctionKeys) {
  struct Target {
    uint32_t scene;
    double beat;
    double seconds;  // rounded to ms
  };
  const Target targets[] = {{0, 0, 0},          {4, 11, 4.583},     {8, 23.5, 9.792},
                            {12, 36, 15.0},     {16, 60, 25.0},     {20, 78, 32.5},
                            {24, 94, 39.167},   {28, 122, 50.833},  {32, 136.5, 56.875},
                            {36, 154, 64.167}};
  for (uint32_t k = 1; k <= 10; ++k) {
    const Target& t = targets[k - 1];
    SCOPED_TRACE("F" + std::to_string(k));
    // The keys are four scenes apart: F9 gives 4 * 8 = scene 32, which starts at beat 136.5, or
    // 56.875 s.
    EXPECT_EQ(t.scene, 4 * (k - 1));
    EXPECT_EQ(kSceneStartBeat[t.scene], t.beat);
    EXPECT_NEAR(sceneStartSeconds(t.scene), t.seconds, 0.0005);
  }
}

TEST(TimetableTest, AdvanceFindsTheSceneOfAMusicTime) {
  struct AdvanceCase {
    const char* what;
    uint32_t from;
    double seconds;
    uint32_t expected;
  };
  // A start beat belongs to the scene it opens, so the time 1e-9 s earlier still gives the scene
  // before. 30 s is beat 72, between the starts of scene 18 (69) and scene 19 (73); 48.3 s is beat
  // 115.92, just inside scene 25, which lasts until 116.
  const AdvanceCase cases[] = {
      {"the start", 0, 0.0, 0},
      {"beat 11 belongs to the later scene", 0, 11 * kSecondsPerBeat, 4},
      {"just before beat 11", 0, 11 * kSecondsPerBeat - 1e-9, 3},
      {"30 s is scene 18", 0, 30.0, 18},
      {"several scenes passed in one frame", 12, 30.0, 18},
      {"the longest scene, 16 beats", 24, 48.3, 25},
      {"never backwards", 20, 1.0, 20},
      {"the last scene ends at 70 s: finale", 41, 70.0, 42},
      {"just before the finale", 41, 70.0 - 1e-9, 41},
      {"no further than the finale", 0, 500.0, 42},
      {"the finale compares no time", 42, 1.0, 42},
      {"past the finale stays", 43, 80.0, 43},
  };
  for (const AdvanceCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(advanceScene(c.from, c.seconds), c.expected);
  }
}

TEST(TimetableTest, FractionOfTheScenePlayed) {
  struct FractionCase {
    uint32_t scene;
    double seconds;
    double expected;
  };
  // Scene 18 starts at beat 69, or 28.75 s, so at 30 s it has played 1.25 s. The last row differs
  // from 1 by about 6e-7, which the 1e-9 tolerance can still tell apart.
  const FractionCase cases[] = {
      {18, 30.0, 0.75},                                // 1.25 s of 4 beats (1.6667 s)
      {0, 0.0, 0.0},
      {25, 100 * kBeat + 8 * kBeat, 0.5},              // half of 16 beats
      {41, 70.0 - 1e-6, 1.0 - 1e-6 / (4 * kBeat)},     // approaches 1 at the end
  };
  for (const FractionCase& c : cases) {
    SCOPED_TRACE(c.scene);
    EXPECT_NEAR(sceneFraction(c.scene, c.seconds), c.expected, 1e-9);
  }
}

TEST(TimetableTest, TheShowEndsAtBeat172) {
  struct EndCase {
    double seconds;
    double beatsPast;
    bool ends;
  };
  // Beats past the last scene count from 168, so 71 s, beat 170.4, gives 2.4. The end is
  // inclusive: beat 172 itself ends the show, a microsecond earlier does not.
  const EndCase cases[] = {
      {70.0, 0.0, false},
      {71.0, 71.0 / kBeat - 168, false},
      {172 * kSecondsPerBeat, 4.0, true},
      {172 * kSecondsPerBeat - 1e-6, 4.0 - 1e-6 / kBeat, false},
      {72.4, 72.4 / kBeat - 168, true},
  };
  for (const EndCase& c : cases) {
    SCOPED_TRACE(c.seconds);
    EXPECT_NEAR(beatsPastLastScene(c.seconds), c.beatsPast, 1e-9);
    EXPECT_EQ(showEndReached(c.seconds), c.ends);
  }
}

}  // namespace
