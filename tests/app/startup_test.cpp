// Opening and closing the show window through the null platform: every
// start-up failure shows its own box after releasing what was made, and
// every shutdown failure is told while the rest of the shutdown goes on.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include "data/edge_animation.h"
#include "data/palette.h"
#include "finale/particle_field.h"
#include "tests/app/shell_test_support.h"

namespace {

// SetUp runs once per test, not once per case, so the tests that loop over cases call
// resetShellState again at the top of each pass. There is no TearDown: whatever a test leaves open
// is wiped by the reset before the next one.
class StartupTest : public ::testing::Test {
 protected:
  void SetUp() override { resetShellState(); }
};

// Nothing the show made is left behind.
void expectAllReleased() {
  // Checks both sides of the bookkeeping: the null platform's record of what exists, and the
  // shell's own flags further down. Either side can be wrong alone, for example a window destroyed
  // while windowMade stays true. The checks are non-fatal, so one run reports every leftover.
  EXPECT_FALSE(nullPlatform.displayModeChanged);
  EXPECT_TRUE(nullPlatform.cursorVisible);
  EXPECT_FALSE(nullPlatform.windowExists);
  EXPECT_FALSE(nullPlatform.drawableOpen);
  EXPECT_FALSE(nullPlatform.contextExists);
  EXPECT_FALSE(nullPlatform.contextCurrent);
  EXPECT_FALSE(nullPlatform.videoUp);
  EXPECT_FALSE(windowMade);
  EXPECT_FALSE(drawableOpen);
  EXPECT_FALSE(glContextMade);
}

// Position of the first call with this name, or calls.size() when there was none. The tests rely
// on that: equal to the size means never called, below it means called. In an ordering check, a
// missing earlier call gets the largest possible index, so the comparison fails instead of passing
// unnoticed.
size_t callIndex(const std::string& name) {
  const auto it = std::find(nullPlatform.calls.begin(), nullPlatform.calls.end(), name);
  return static_cast<size_t>(it - nullPlatform.calls.begin());
}

// Walks the start-up steps in order and makes one fail per case. The wording of each box is part
// of what is checked, so changing a message in the shell means changing it here too.
TEST_F(StartupTest, EachFailingStepShowsItsBoxAndReleasesEverything) {
  struct Case {
    uint32_t failStep;
    const char* text;
  };
  const Case cases[] = {
      {kFailInitVideo, "Failed To Register The Window Class."},
      {kFailCreateWindow, "Window Creation Error."},
      {kFailOpenDrawable, "Can't Create A GL Device Context."},
      {kFailLoadGl, "Can't Find A Suitable PixelFormat."},
      {kFailPixelFormat, "Can't Set The PixelFormat."},
      {kFailCreateContext, "Can't Create A GL Rendering Context."},
      {kFailMakeCurrent, "Can't Activate The GL Rendering Context."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Without this reset the boxes and calls of the previous case would still be listed, and both
    // the single-box check and the call order would be judged on old entries.
    resetShellState();
    nullPlatform.failSteps = c.failStep;
    // A start that fails still ends with exit code 0, the same as a show closed normally; only the
    // box tells the difference.
    EXPECT_EQ(runShow(), 0);
    // Fatal on purpose, because the next lines index boxes[0].
    ASSERT_EQ(nullPlatform.boxes.size(), 1u);
    EXPECT_EQ(nullPlatform.boxes[0].text, c.text);
    EXPECT_EQ(nullPlatform.boxes[0].caption, "ERROR");
    EXPECT_EQ(nullPlatform.boxes[0].buttons, BoxButtons::Ok);
    EXPECT_EQ(nullPlatform.boxes[0].icon, BoxIcon::Exclamation);
    expectAllReleased();
    // The desktop mode is back before the viewer reads the box.
    if (c.failStep != kFailInitVideo) {
      // The first case is left out because video start-up comes before selectDisplayMode, so at
      // that point there is no changed mode to restore.
      EXPECT_LT(callIndex("restoreDisplayMode"), callIndex("messageBox"));
    }
    EXPECT_FALSE(nullAudio.initialised);  // no audio call on a failed start
    EXPECT_FALSE(nullPlatform.windowShown);
  }
}

// A refused display mode is the one failing step that does not have to end the start: answering
// Yes carries on in a window, and openShowWindow still returns true.
TEST_F(StartupTest, UnsupportedModeAskedAndYesGivesA1024x600Window) {
  nullPlatform.failSteps = kFailDisplayMode;
  nullPlatform.questionAnswer = BoxAnswer::Yes;
  ASSERT_TRUE(openShowWindow());
  ASSERT_EQ(nullPlatform.boxes.size(), 1u);
  EXPECT_EQ(nullPlatform.boxes[0].caption, "Orvo GL");
  EXPECT_EQ(nullPlatform.boxes[0].text,
            "The Requested Fullscreen Mode Is Not Supported By\nYour Video Card. Use Windowed "
            "Mode Instead?");
  EXPECT_EQ(nullPlatform.boxes[0].buttons, BoxButtons::YesNo);
  EXPECT_EQ(nullPlatform.boxes[0].icon, BoxIcon::Exclamation);
  EXPECT_FALSE(fullscreen);
  EXPECT_TRUE(nullPlatform.windowExists);
  EXPECT_TRUE(nullPlatform.windowShown);
  EXPECT_FALSE(nullPlatform.windowFullscreen);
  EXPECT_EQ(nullPlatform.windowWidth, 1024);
  EXPECT_EQ(nullPlatform.windowHeight, 600);
  EXPECT_TRUE(nullPlatform.cursorVisible);
  closeShowWindow();
  expectAllReleased();
  // A windowed show never touched the display mode, so none is restored.
  EXPECT_EQ(callIndex("restoreDisplayMode"), nullPlatform.calls.size());
}

TEST_F(StartupTest, DecliningWindowedModeClosesWithoutAWindow) {
  // A question box that could not be shown counts as a refusal, so the show never falls back to a
  // window without a real Yes.
  for (BoxAnswer answer : {BoxAnswer::No, BoxAnswer::Failed}) {
    resetShellState();
    nullPlatform.failSteps = kFailDisplayMode;
    nullPlatform.questionAnswer = answer;
    EXPECT_EQ(runShow(), 0);
    // Box 0 is the question about windowed mode and box 1 the closing notice, which is why the
    // checks below look at index 1.
    ASSERT_EQ(nullPlatform.boxes.size(), 2u);
    EXPECT_EQ(nullPlatform.boxes[1].text, "Program Will Now Close.");
    EXPECT_EQ(nullPlatform.boxes[1].caption, "ERROR");
    EXPECT_EQ(nullPlatform.boxes[1].icon, BoxIcon::Error);
    EXPECT_EQ(callIndex("createWindow"), nullPlatform.calls.size());
    EXPECT_FALSE(nullAudio.initialised);
  }
}

TEST_F(StartupTest, FullscreenStartHidesTheCursorAndShowsTheWindowLast) {
  ASSERT_TRUE(openShowWindow());
  EXPECT_TRUE(fullscreen);
  EXPECT_TRUE(nullPlatform.displayModeChanged);
  EXPECT_FALSE(nullPlatform.cursorVisible);
  EXPECT_TRUE(nullPlatform.windowFullscreen);
  EXPECT_TRUE(nullPlatform.boxes.empty());
  const std::vector<std::string> order = {"initVideo",       "selectDisplayMode",
                                          "hideCursor",      "createWindow",
                                          "openDrawable",    "loadGl",
                                          "checkPixelFormat", "createGlContext",
                                          "makeGlContextCurrent", "requestVerticalSync",
                                          "showWindow"};
  // Compares only the first eleven calls, the length of the expected list, so calls recorded after
  // showWindow do not matter.
  EXPECT_EQ(std::vector<std::string>(nullPlatform.calls.begin(),
                                     nullPlatform.calls.begin() + static_cast<long>(order.size())),
            order);
  EXPECT_TRUE(nullAudio.initialised);  // the music is started by the show's set-up
  closeShowWindow();
  expectAllReleased();
}

TEST_F(StartupTest, ShutdownFailuresAreToldAndTheRestStillRuns) {
  struct Case {
    uint32_t failStep;
    const char* text;
  };
  const Case cases[] = {
      {kFailClearCurrent, "Release Of DC And RC Failed."},
      {kFailDeleteContext, "Release Rendering Context Failed."},
      {kFailCloseDrawable, "Release Device Context Failed."},
      {kFailDestroyWindow, "Could Not Release hWnd."},
      {kFailQuitVideo, "Could Not Unregister Class."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    resetShellState();
    ASSERT_TRUE(openShowWindow());
    // Set only after the window is open, so the failure hits the shutdown and not the start.
    nullPlatform.failSteps = c.failStep;
    closeShowWindow();
    ASSERT_EQ(nullPlatform.boxes.size(), 1u);
    EXPECT_EQ(nullPlatform.boxes[0].text, c.text);
    EXPECT_EQ(nullPlatform.boxes[0].caption, "SHUTDOWN ERROR");
    EXPECT_EQ(nullPlatform.boxes[0].icon, BoxIcon::Information);
    // Every later release still ran.
    EXPECT_FALSE(nullPlatform.displayModeChanged);
    // This holds for the kFailQuitVideo case as well, so a call is expected in the list even when
    // it fails.
    EXPECT_LT(callIndex("quitVideo"), nullPlatform.calls.size());
    // When destroying the window is the step that fails, the window may still exist on the
    // platform, so only the other cases check it. The shell must clear windowMade in every case,
    // this one included.
    if (c.failStep != kFailDestroyWindow) {
      EXPECT_FALSE(nullPlatform.windowExists);
    }
    EXPECT_FALSE(windowMade);
    EXPECT_FALSE(glContextMade);
  }
}

TEST_F(StartupTest, ClosingTheWindowEndsTheShowWithCodeZeroAfterStoppingTheMusic) {
  // Queued before the show starts, so the event is already waiting when the loop first looks for
  // events.
  nullPlatformPush({.kind = EventKind::Close});
  EXPECT_EQ(runShow(), 0);
  EXPECT_EQ(nullAudio.stopCalls, 1);
  EXPECT_EQ(nullAudio.freeCalls, 1);
  expectAllReleased();
}

TEST_F(StartupTest, QuitCarriesItsExitCode) {
  // Unlike Close, which ends with 0, a Quit event brings its own code, and runShow must return it
  // unchanged.
  nullPlatformPush({.kind = EventKind::Quit, .exitCode = 3});
  EXPECT_EQ(runShow(), 3);
  expectAllReleased();
}

TEST_F(StartupTest, EscapeEndsAfterFinishingThePass) {
  keys[static_cast<int>(Key::Escape)] = true;
  ASSERT_TRUE(openShowWindow());
  // Counted from here so that only the swap made by the pass itself is measured.
  const int swapsBefore = nullPlatform.swaps;
  EXPECT_EQ(runLoopPass(), PassResult::Done);
  EXPECT_EQ(nullPlatform.swaps, swapsBefore + 1);  // the pass still presents its frame
  EXPECT_EQ(nullPlatform.sleptMs, 1u);
  closeShowWindow();
}

TEST_F(StartupTest, TheFirstViewFollowsTheDrawableNotTheWindow) {
  // A HiDPI screen: the 1024 x 600 window has twice as many pixels.
  nullPlatform.drawableScale = 2;
  ASSERT_TRUE(openShowWindow());
  const auto viewport = glCallsNamed("glViewport");
  ASSERT_FALSE(viewport.empty());
  // 1024 x 2 = 2048 and 600 x 2 = 1200: the very first viewport must already be in drawable
  // pixels.
  EXPECT_EQ(viewport.front().args, (std::vector<double>{0, 0, 2048, 1200}));
  closeShowWindow();
}

TEST_F(StartupTest, OnlyAMissingVerticalSyncIsTold) {
  for (VerticalSync offered : {VerticalSync::Adaptive, VerticalSync::On, VerticalSync::Off}) {
    resetShellState();
    nullPlatform.verticalSync = offered;
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(openShowWindow());
    // Ends the capture before the next case starts one, since GoogleTest allows only one capture
    // of a stream at a time.
    const std::string told = ::testing::internal::GetCapturedStderr();
    closeShowWindow();
    if (offered == VerticalSync::Off) {
      EXPECT_EQ(told, "wirefolk: no vertical sync could be had; frames may tear\n");
    } else {
      EXPECT_EQ(told, "");
    }
  }
}

TEST_F(StartupTest, ClosingFromDesktopFullscreenShowsTheCursorAgain) {
  nullPlatform.failSteps = kFailDisplayMode;  // the question, answered Yes
  ASSERT_TRUE(openShowWindow());
  toggleFullscreen();
  // Confirms that the cursor really was hidden; otherwise the check after closing would pass
  // without proving anything.
  ASSERT_FALSE(nullPlatform.cursorVisible);
  closeShowWindow();
  EXPECT_TRUE(nullPlatform.cursorVisible);
  EXPECT_FALSE(desktopFullscreen);
}

TEST_F(StartupTest, MinimisedWindowWaitsForEventsAndDrawsNothing) {
  ASSERT_TRUE(openShowWindow());
  nullPlatformPush({.kind = EventKind::Activate, .minimised = true});
  EXPECT_EQ(runLoopPass(), PassResult::Continue);
  // Drops the GL calls made by the start, so that the empty list checked below covers the
  // minimised passes alone.
  glRecorderReset();
  keys[static_cast<int>(Key::Escape)] = true;  // not even Esc is handled while minimised
  for (int i = 0; i < 5; ++i) EXPECT_EQ(runLoopPass(), PassResult::Continue);
  EXPECT_EQ(nullPlatform.swaps, 0);
  EXPECT_EQ(nullPlatform.sleptMs, 0u);
  EXPECT_TRUE(glCalls.empty());
  // Each pass waited for the next event rather than returning at once, and
  // never for longer than the loop allows.
  EXPECT_EQ(nullPlatform.waitedMs, 5u * kMinimisedWaitMs);
  nullPlatformPush({.kind = EventKind::Activate, .minimised = false});
  EXPECT_EQ(runLoopPass(), PassResult::Continue);  // takes the restore
  // Escape has been held all along, but it takes effect only on the pass after the one that
  // handled the restore.
  EXPECT_EQ(runLoopPass(), PassResult::Done);
  closeShowWindow();
}

TEST_F(StartupTest, StartingTheShowAgainLoadsTheSameShow) {
  ASSERT_TRUE(openShowWindow());
  // A copy, not a reference: the second start fills the same global, and a reference would compare
  // it with itself.
  const std::vector<ScenePalette> first = palettes;
  const size_t particleCount = particles.size();
  std::vector<uint32_t> frameCounts;
  for (const EdgeAnimation& a : edgeAnimations) frameCounts.push_back(a.frameCount);
  ASSERT_EQ(first.size(), kSceneCount);
  // With no particles at all, the later comparison of counts would hold trivially.
  ASSERT_GT(particleCount, 0u);
  stopMusic();
  closeShowWindow();

  ASSERT_TRUE(openShowWindow());
  // Nothing was appended to or normalised twice.
  ASSERT_EQ(palettes.size(), first.size());
  for (size_t s = 0; s < first.size(); ++s) {
    // Fatal, because the inner loop indexes both lists up to the first one's size. The colours are
    // then compared exactly, as the same data put through the same steps must give the same
    // floats.
    ASSERT_EQ(palettes[s].size(), first[s].size()) << s;
    for (size_t i = 0; i < first[s].size(); ++i) {
      EXPECT_EQ(palettes[s][i].x, first[s][i].x);
      EXPECT_EQ(palettes[s][i].y, first[s][i].y);
      EXPECT_EQ(palettes[s][i].z, first[s][i].z);
    }
  }
  EXPECT_EQ(particles.size(), particleCount);
  for (uint32_t s = 0; s < kSceneCount; ++s) EXPECT_EQ(edgeAnimations[s].frameCount, frameCounts[s]);
  // A nonzero channel shows that the second start got its music going again after stopMusic.
  EXPECT_NE(musicChannel, 0u);
  stopMusic();
  closeShowWindow();
}

}  // namespace
