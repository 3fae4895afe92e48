// How the show ends on a stop signal or when memory runs out, through the
// null platform: a real signal raised in the test process reaches the
// show's own handler, and the show must end in order with the signal's
// exit code, whatever state it is in.
#include <gtest/gtest.h>

#include <csignal>
#include <new>

#include "platform/stop_signal.h"
#include "tests/app/shell_test_support.h"

namespace {

class StopSignalTest : public ::testing::Test {
 protected:
  void SetUp() override { resetShellState(); }
  // Forgets the signal a test raised, so that later tests start afresh.
  void TearDown() override { resetShellState(); }
};

int swapsUntilSignal = 0;
int signalToRaise = 0;

void raiseAfterSomeFrames() {
  if (--swapsUntilSignal == 0) std::raise(signalToRaise);
}

void runOutOfMemory() { throw std::bad_alloc(); }

void expectAllReleased() {
  EXPECT_FALSE(nullPlatform.displayModeChanged);
  EXPECT_TRUE(nullPlatform.cursorVisible);
  EXPECT_FALSE(nullPlatform.windowExists);
  EXPECT_FALSE(nullPlatform.contextExists);
  EXPECT_FALSE(nullPlatform.videoUp);
  EXPECT_EQ(nullAudio.freeCalls, 1);
}

TEST_F(StopSignalTest, EachStopSignalEndsThePlayingShowInOrderWithItsExitCode) {
  struct Case {
    int signalNumber;
    int exitCode;  // what a shell reports for that signal
  };
  for (const Case c : {Case{SIGINT, 130}, Case{SIGTERM, 143}, Case{SIGHUP, 129}}) {
    SCOPED_TRACE(c.signalNumber);
    resetShellState();
    swapsUntilSignal = 3;
    signalToRaise = c.signalNumber;
    nullPlatform.onSwap = raiseAfterSomeFrames;
    EXPECT_EQ(runShow(), c.exitCode);
    // The pass after the signal ends the show: no frame is drawn after it.
    EXPECT_EQ(nullPlatform.swaps, 3);
    EXPECT_TRUE(nullPlatform.boxes.empty());
    expectAllReleased();
  }
}

TEST_F(StopSignalTest, ASignalEndsThePausedAndTheMinimisedShowAtTheNextPass) {
  struct Case {
    const char* state;
    void (*enter)();
  };
  const Case cases[] = {
      {"paused",
       [] {
         keys[static_cast<int>(Key::Space)] = true;
         ASSERT_EQ(runLoopPass(), PassResult::Continue);
         keys[static_cast<int>(Key::Space)] = false;
         ASSERT_EQ(nullAudio.pauseCalls, 1);
       }},
      {"minimised",
       [] {
         nullPlatformPush({.kind = EventKind::Activate, .minimised = true});
         ASSERT_EQ(runLoopPass(), PassResult::Continue);
         ASSERT_FALSE(active);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    resetShellState();
    ASSERT_TRUE(openShowWindow());
    c.enter();
    // Without a signal the state lasts.
    for (int i = 0; i < 3; ++i) ASSERT_EQ(runLoopPass(), PassResult::Continue);
    const int swaps = nullPlatform.swaps;
    const uint64_t waited = nullPlatform.waitedMs;
    std::raise(SIGTERM);
    EXPECT_EQ(runLoopPass(), PassResult::Quit);
    // Ended before drawing or waiting once more.
    EXPECT_EQ(nullPlatform.swaps, swaps);
    EXPECT_EQ(nullPlatform.waitedMs, waited);
    stopMusic();
    closeShowWindow();
  }
}

TEST_F(StopSignalTest, ASignalDuringStartUpEndsItWithoutABoxAndReleasesWhatWasMade) {
  struct Case {
    const char* screen;
    uint32_t failSteps;
  };
  // With the show's mode the signal is seen while loading; without it the
  // question is not asked (the signal answers it) and nothing is made.
  for (const Case c : {Case{"mode", 0}, Case{"no mode", kFailDisplayMode}}) {
    SCOPED_TRACE(c.screen);
    resetShellState();
    nullPlatform.failSteps = c.failSteps;
    std::raise(SIGHUP);
    EXPECT_FALSE(openShowWindow());
    // Not "Initialization Failed.", not the question, not "Program Will Now Close.".
    EXPECT_TRUE(nullPlatform.boxes.empty());
    EXPECT_FALSE(nullPlatform.displayModeChanged);
    EXPECT_FALSE(nullPlatform.windowExists);
    EXPECT_FALSE(nullPlatform.contextExists);
    EXPECT_EQ(nullAudio.playCalls, 0);  // loading stopped before the music
  }
}

TEST_F(StopSignalTest, NoBoxIsShownOnceAStopSignalCame) {
  // The question on a screen without the show's mode, answered by a signal:
  // the show ends with the signal's code and asks nothing more.
  platformCatchStopSignals();
  std::raise(SIGINT);
  EXPECT_EQ(platformMessageBox("Use Windowed Mode Instead?", "Orvo GL", BoxButtons::YesNo,
                               BoxIcon::Exclamation),
            BoxAnswer::Failed);
  EXPECT_TRUE(nullPlatform.boxes.empty());
}

TEST_F(StopSignalTest, RunningOutOfMemoryIsToldAndTheDisplayGivenBack) {
  nullPlatform.onSwap = runOutOfMemory;
  EXPECT_EQ(runShow(), kOutOfMemoryExitCode);
  ASSERT_EQ(nullPlatform.boxes.size(), 1u);
  EXPECT_EQ(nullPlatform.boxes[0].text, "Not Enough Memory For The Show's Frames.");
  EXPECT_EQ(nullPlatform.boxes[0].caption, "ERROR");
  expectAllReleased();
}

TEST_F(StopSignalTest, RunningOutOfMemoryWhileTheDataLoadsBesideTheWindowIsTold) {
  // The data loads on a thread of its own while the window opens; memory
  // that runs out there is told on the show's thread, naming the step.
  nullPlatform.onCalendarTime = runOutOfMemory;
  EXPECT_EQ(runShow(), kOutOfMemoryExitCode);
  ASSERT_EQ(nullPlatform.boxes.size(), 1u);
  EXPECT_EQ(nullPlatform.boxes[0].text, "Not Enough Memory For The Show's Data.");
  EXPECT_EQ(nullAudio.playCalls, 0);
  EXPECT_FALSE(nullPlatform.displayModeChanged);
  EXPECT_TRUE(nullPlatform.cursorVisible);
  EXPECT_FALSE(nullPlatform.windowExists);
  EXPECT_FALSE(nullPlatform.contextExists);
  EXPECT_FALSE(nullPlatform.videoUp);
}

}  // namespace
