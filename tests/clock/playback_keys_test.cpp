// The loop's music steps through the null platform and the null audio,
// whose clock moves only when a test moves it: pause and resume, the seek
// keys, F10, Esc, the end of the show and the catch-up past it.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>

#include "app/show_loop.h"
#include "app/show_window.h"
#include "clock/music.h"
#include "clock/timetable.h"
#include "platform/audio_null.h"
#include "platform/platform_null.h"
#include "tests/support/gl_recorder.h"

namespace {

// Each test puts the music at a known position, sets the shared key table by hand and calls
// runLoopPass, then reads the result from the null audio, the null platform and the show's
// globals. SetUp rebuilds that state and startAt clears the engine call counts, so what is counted
// afterwards comes from the passes alone. Positions are compared to within one step of the output
// rate, since the music stands on whole steps while beats, at 5/12 s each, mostly fall between
// them.
constexpr double kBeat = 5.0 / 12.0;

double positionSeconds() {
  // The division by 4 is done on integers, before the cast, so a position inside a group of four
  // bytes counts as the start of that group.
  return static_cast<double>(nullAudio.positionBytes / 4) / nullAudio.sampleRate;
}

class PlaybackKeysTest : public ::testing::Test {
 protected:
  void SetUp() override {
    nullPlatformReset();
    nullAudioReset();
    glRecorderReset();
    glRecording = false;
    std::fill(std::begin(keys), std::end(keys), false);
    std::fill(std::begin(keyTapped), std::end(keyTapped), false);
    active = true;
    sceneIndex = 0;
    musicTime = 0.0;
    previousMusicTime = 0.0;
    static const uint8_t kSomeBytes[] = {1, 2, 3};
    ASSERT_TRUE(audioInit(kOutputRate));
    musicChannel = audioStreamFromMemory(kSomeBytes, sizeof kSomeBytes);
    ASSERT_NE(musicChannel, 0u);
    ASSERT_TRUE(audioPlay(musicChannel, false));
  }
  void TearDown() override {
    std::fill(std::begin(keys), std::end(keys), false);
    std::fill(std::begin(keyTapped), std::end(keyTapped), false);
    musicChannel = 0;
    glRecording = true;
  }
  // Puts the music at `seconds`, playing or paused.
  void startAt(double seconds, bool playing) {
    ASSERT_TRUE(audioSetPositionBytes(musicChannel, audioSecondsToBytes(musicChannel, seconds)));
    if (!playing) {
      ASSERT_TRUE(audioPause(musicChannel));
    }
    musicTime = previousMusicTime = seconds;
    nullAudio.playCalls = nullAudio.pauseCalls = 0;
  }
  void hold(std::initializer_list<Key> held) {
    for (Key key : held) keys[static_cast<int>(key)] = true;
  }
};

TEST_F(PlaybackKeysTest, KeysActOnTheMusicInOnePass) {
  struct KeyCase {
    const char* what;
    std::initializer_list<Key> held;
    bool playing;          // before the pass
    int activity;          // after the pass
    double seconds;        // music position after the pass
    int scene;             // sceneIndex after the pass, -1: not looked at
    bool presented;        // a frame was swapped
    int pauses, plays;     // engine calls made
    PassResult result;
  };
  // Seek positions are start beats of scenes: F5 goes to scene 16 at beat 60, which is 60 * 5/12 =
  // 25 s. The rows with several keys fix the order within a pass: Space pauses before F11 resumes,
  // hence one pause and one play, and F10 leaves the pass before Space is looked at, hence no
  // pause.
  const KeyCase cases[] = {
      {"Space pauses while playing", {Key::Space}, true, kAudioPaused, 3.0, -1, true, 1, 0, PassResult::Continue},
      {"Space while paused does nothing", {Key::Space}, false, kAudioPaused, 3.0, -1, true, 0, 0, PassResult::Continue},
      {"F11 resumes while paused", {Key::F11}, false, kAudioPlaying, 3.0, -1, true, 0, 1, PassResult::Continue},
      {"F11 while playing does nothing", {Key::F11}, true, kAudioPlaying, 3.0, -1, true, 0, 0, PassResult::Continue},
      {"Space and F11 together keep playing", {Key::Space, Key::F11}, true, kAudioPlaying, 3.0, -1, true, 1, 1, PassResult::Continue},
      {"a seek while paused stays paused", {Key::F5}, false, kAudioPaused, 60 * kBeat, 16, true, 0, 0, PassResult::Continue},
      {"a seek while playing plays on", {Key::F3}, true, kAudioPlaying, 23.5 * kBeat, 8, true, 0, 0, PassResult::Continue},
      {"several seek keys: the highest wins", {Key::F2, Key::F9, Key::F7}, true, kAudioPlaying, 136.5 * kBeat, 32, true, 0, 0, PassResult::Continue},
      {"F10 seeks and skips the frame and Space", {Key::F10, Key::Space}, true, kAudioPlaying, 154 * kBeat, 36, false, 0, 0, PassResult::Continue},
      {"F10 beats the other seek keys", {Key::F10, Key::F9}, false, kAudioPaused, 154 * kBeat, 36, false, 0, 0, PassResult::Continue},
      {"Esc still finishes the pass", {Key::Escape, Key::Space}, true, kAudioPaused, 3.0, -1, true, 1, 0, PassResult::Done},
      {"Esc with F10", {Key::Escape, Key::F10}, true, kAudioPlaying, 154 * kBeat, 36, false, 0, 0, PassResult::Done},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Called by hand because the framework runs it once per test, not once per row; without it,
    // keys, music state and scene would carry over from the row before.
    SetUp();
    startAt(3.0, c.playing);
    hold(c.held);
    const int swaps = nullPlatform.swaps;
    EXPECT_EQ(runLoopPass(), c.result);
    EXPECT_EQ(audioActivity(musicChannel), c.activity);
    EXPECT_NEAR(positionSeconds(), c.seconds, 1.0 / kOutputRate);
    // The guard also keeps the -1 marker from being cast to a huge unsigned scene number.
    if (c.scene >= 0) {
      EXPECT_EQ(sceneIndex, static_cast<uint32_t>(c.scene));
    }
    EXPECT_EQ(nullPlatform.swaps - swaps, c.presented ? 1 : 0);
    EXPECT_EQ(nullAudio.pauseCalls, c.pauses);
    EXPECT_EQ(nullAudio.playCalls, c.plays);
    // A frame took the position as the new previous time; a skipped frame
    // leaves the seek's lead behind it.
    if (c.presented) {
      EXPECT_NEAR(previousMusicTime, c.seconds, 1.0 / kOutputRate);
    } else {
      EXPECT_NEAR(previousMusicTime, c.seconds - kSeekLead, 1.0 / kOutputRate);
    }
    TearDown();
  }
}

TEST_F(PlaybackKeysTest, PausedMusicHoldsTheClockUntilF11) {
  startAt(10.0, true);
  keys[static_cast<int>(Key::Space)] = true;
  runLoopPass();
  // Released before F11 is tried: a Space still held would pause the music again in the pass after
  // the resume.
  keys[static_cast<int>(Key::Space)] = false;
  ASSERT_EQ(audioActivity(musicChannel), kAudioPaused);
  // The three passes let 1.5 s go by in all. None of it may be made up later: after the resume,
  // 0.25 s more must give 10.25 s, not 11.75 s.
  for (int pass = 0; pass < 3; ++pass) {
    nullAudioAdvance(0.5);  // time passes, the paused music does not
    runLoopPass();
    EXPECT_NEAR(musicTime, 10.0, 1.0 / kOutputRate);
    EXPECT_DOUBLE_EQ(musicTime, previousMusicTime);
  }
  keys[static_cast<int>(Key::F11)] = true;
  runLoopPass();
  keys[static_cast<int>(Key::F11)] = false;
  EXPECT_EQ(audioActivity(musicChannel), kAudioPlaying);
  nullAudioAdvance(0.25);
  runLoopPass();
  EXPECT_NEAR(musicTime, 10.25, 1.0 / kOutputRate);
}

TEST_F(PlaybackKeysTest, HeldSeekKeyRestartsTheSceneEveryPass) {
  startAt(20.0, true);
  // Never released, so each pass seeks again. F4 means scene 12 at beat 36, or 15 s; the 0.3 s
  // played between passes is thrown away every time.
  keys[static_cast<int>(Key::F4)] = true;
  for (int pass = 0; pass < 3; ++pass) {
    runLoopPass();
    EXPECT_EQ(sceneIndex, 12u);
    EXPECT_NEAR(musicTime, 15.0, 1.0 / kOutputRate);
    nullAudioAdvance(0.3);
  }
}

// A slow frame lets a quick tap's press and release both wait in the
// queue: the passes that take them draw nothing, and by the drawing pass the
// key is up again. The tap still acts, once.
TEST_F(PlaybackKeysTest, ATapWhosePressAndReleaseWaitedTogetherActsOnce) {
  struct TapCase {
    const char* what;
    Key key;
    PassResult result;  // of the drawing pass
    int pauses;         // engine pauses after two drawing passes
    int scene;          // sceneIndex after them, -1: not looked at
  };
  const TapCase cases[] = {
      {"Esc ends the show", Key::Escape, PassResult::Done, 0, -1},
      {"Space pauses", Key::Space, PassResult::Continue, 1, -1},
      {"F5 seeks, and only once", Key::F5, PassResult::Continue, 0, 16},
  };
  for (const TapCase& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    startAt(3.0, true);
    nullPlatformPush({EventKind::KeyDown, c.key});
    nullPlatformPush({EventKind::KeyUp, c.key});
    EXPECT_EQ(runLoopPass(), PassResult::Continue);  // takes the press
    EXPECT_EQ(runLoopPass(), PassResult::Continue);  // takes the release
    ASSERT_FALSE(keys[static_cast<int>(c.key)]);
    const int swaps = nullPlatform.swaps;
    EXPECT_EQ(runLoopPass(), c.result);
    EXPECT_EQ(nullPlatform.swaps - swaps, 1);
    if (c.result == PassResult::Continue) {
      // The next frame, a while later, finds no key: nothing acts again.
      nullAudioAdvance(0.5);
      EXPECT_EQ(runLoopPass(), PassResult::Continue);
      if (c.scene >= 0) {
        EXPECT_EQ(sceneIndex, static_cast<uint32_t>(c.scene));
        EXPECT_NEAR(musicTime, 60 * kBeat + 0.5, 1.0 / kOutputRate);
      }
    }
    EXPECT_EQ(nullAudio.pauseCalls, c.pauses);
    TearDown();
  }
}

TEST_F(PlaybackKeysTest, TheShowEndsFourBeatsAfterTheLastScene) {
  startAt(171.5 * kBeat, true);
  // Set by hand, as the test begins inside the finale: scene 42, from beat 168 on. Half a beat
  // after 171.5 the music reaches beat 172, and the pass that ends the show also moves the index
  // on to 43.
  sceneIndex = 42;
  EXPECT_EQ(runLoopPass(), PassResult::Continue);
  nullAudioAdvance(0.5 * kBeat);
  EXPECT_EQ(runLoopPass(), PassResult::Done);
  EXPECT_EQ(sceneIndex, 43u);
}

TEST_F(PlaybackKeysTest, PastTheEndWithoutMusicEachFrameMovesOneScene) {
  // Restored after the soundtrack stopped beyond beat 172 with scene 39 on.
  startAt(173 * kBeat, false);
  sceneIndex = 39;
  // The clock is past beat 172 from the first pass on, yet that alone does not end the show here:
  // scenes 40, 41 and 42 each get a pass of their own, and only the step to 43 returns Done.
  for (uint32_t expected = 40; expected <= 43; ++expected) {
    const PassResult result = runLoopPass();
    EXPECT_EQ(sceneIndex, expected);
    EXPECT_EQ(result, expected > 42 ? PassResult::Done : PassResult::Continue);
  }
}

TEST_F(PlaybackKeysTest, MinimisedPassesLeaveTheMusicAlone) {
  startAt(5.0, true);
  active = false;
  // Either key would show if it were read: Space would pause the music and F5 would move it from 5
  // s to 25 s.
  keys[static_cast<int>(Key::Space)] = true;
  keys[static_cast<int>(Key::F5)] = true;
  EXPECT_EQ(runLoopPass(), PassResult::Continue);
  EXPECT_EQ(audioActivity(musicChannel), kAudioPlaying);
  EXPECT_NEAR(positionSeconds(), 5.0, 1.0 / kOutputRate);
  EXPECT_EQ(nullPlatform.swaps, 0);
}

}  // namespace
