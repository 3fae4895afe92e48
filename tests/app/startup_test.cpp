// Opening and closing the show window through the null platform: every
// start-up failure shows its own box after releasing what was made, and
// every shutdown failure is told while the rest of the shutdown goes on.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include "tests/app/shell_test_support.h"

namespace {

class StartupTest : public ::testing::Test {
 protected:
  void SetUp() override { resetShellState(); }
};

// Nothing the show made is left behind.
void expectAllReleased() {
  EXPECT_FALSE(nullPlatform.displayModeChanged);
  EXPECT_TRUE(nullPlatform.cursorVisible);
  EXPECT_FALSE(nullPlatform.windowExists);
  EXPECT_FALSE(nullPlatform.deviceContext);
  EXPECT_FALSE(nullPlatform.contextExists);
  EXPECT_FALSE(nullPlatform.contextCurrent);
  EXPECT_FALSE(nullPlatform.classRegistered);
  EXPECT_FALSE(windowHandle);
  EXPECT_FALSE(deviceContext);
  EXPECT_FALSE(renderingContext);
}

size_t callIndex(const std::string& name) {
  const auto it = std::find(nullPlatform.calls.begin(), nullPlatform.calls.end(), name);
  return static_cast<size_t>(it - nullPlatform.calls.begin());
}

TEST_F(StartupTest, EachFailingStepShowsItsBoxAndReleasesEverything) {
  struct Case {
    uint32_t failStep;
    const char* text;
  };
  const Case cases[] = {
      {kFailRegisterClass, "Failed To Register The Window Class."},
      {kFailCreateWindow, "Window Creation Error."},
      {kFailDeviceContext, "Can't Create A GL Device Context."},
      {kFailChoosePixelFormat, "Can't Find A Suitable PixelFormat."},
      {kFailSetPixelFormat, "Can't Set The PixelFormat."},
      {kFailCreateContext, "Can't Create A GL Rendering Context."},
      {kFailMakeCurrent, "Can't Activate The GL Rendering Context."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    resetShellState();
    nullPlatform.failSteps = c.failStep;
    EXPECT_EQ(runShow(), 0);
    ASSERT_EQ(nullPlatform.boxes.size(), 1u);
    EXPECT_EQ(nullPlatform.boxes[0].text, c.text);
    EXPECT_EQ(nullPlatform.boxes[0].caption, "ERROR");
    EXPECT_EQ(nullPlatform.boxes[0].buttons, BoxButtons::Ok);
    EXPECT_EQ(nullPlatform.boxes[0].icon, BoxIcon::Exclamation);
    expectAllReleased();
    // The desktop mode is back before the viewer reads the box.
    if (c.failStep != kFailRegisterClass) {
      EXPECT_LT(callIndex("restoreDisplayMode"), callIndex("messageBox"));
    }
    EXPECT_FALSE(nullAudio.initialised);  // no audio call on a failed start
    EXPECT_FALSE(nullPlatform.windowShown);
  }
}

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
  for (BoxAnswer answer : {BoxAnswer::No, BoxAnswer::Failed}) {
    resetShellState();
    nullPlatform.failSteps = kFailDisplayMode;
    nullPlatform.questionAnswer = answer;
    EXPECT_EQ(runShow(), 0);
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
  const std::vector<std::string> order = {"registerClass",   "changeDisplayMode",
                                          "hideCursor",      "createWindow",
                                          "getDeviceContext", "choosePixelFormat",
                                          "setPixelFormat",  "createGlContext",
                                          "makeGlContextCurrent", "showWindow"};
  EXPECT_EQ(std::vector<std::string>(nullPlatform.calls.begin(),
                                     nullPlatform.calls.begin() + static_cast<long>(order.size())),
            order);
  EXPECT_TRUE(nullAudio.initialised);  // the music is started by the show's set-up
  closeShowWindow();
  expectAllReleased();
}

TEST_F(StartupTest, InitShowSetsTheFixedGlStateInOrder) {
  initShow();
  std::vector<GlCall> state;
  for (const GlCall& call : glCalls)
    if (call.name != "glMatrixMode" && call.name != "glLoadIdentity" && call.name != "glViewport" &&
        call.name != "gluPerspective")
      state.push_back(call);
  ASSERT_GE(state.size(), 8u);
  const std::vector<std::pair<std::string, std::vector<double>>> expected = {
      {"glShadeModel", {GL_SMOOTH}},
      {"glClearColor", {0, 0, 0, 0.5}},
      {"glClearDepth", {1.0}},
      {"glDisable", {GL_DEPTH_TEST}},
      {"glDepthFunc", {GL_LEQUAL}},
      {"glBlendFunc", {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}},
      {"glEnable", {GL_BLEND}},
      {"glHint", {GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST}},
  };
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(state[i].name, expected[i].first);
    EXPECT_EQ(state[i].args, expected[i].second);
  }
}

TEST_F(StartupTest, ShutdownFailuresAreToldAndTheRestStillRuns) {
  struct Case {
    uint32_t failStep;
    const char* text;
  };
  const Case cases[] = {
      {kFailClearCurrent, "Release Of DC And RC Failed."},
      {kFailDeleteContext, "Release Rendering Context Failed."},
      {kFailReleaseDeviceContext, "Release Device Context Failed."},
      {kFailDestroyWindow, "Could Not Release hWnd."},
      {kFailUnregisterClass, "Could Not Unregister Class."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    resetShellState();
    ASSERT_TRUE(openShowWindow());
    nullPlatform.failSteps = c.failStep;
    closeShowWindow();
    ASSERT_EQ(nullPlatform.boxes.size(), 1u);
    EXPECT_EQ(nullPlatform.boxes[0].text, c.text);
    EXPECT_EQ(nullPlatform.boxes[0].caption, "SHUTDOWN ERROR");
    EXPECT_EQ(nullPlatform.boxes[0].icon, BoxIcon::Information);
    // Every later release still ran.
    EXPECT_FALSE(nullPlatform.displayModeChanged);
    EXPECT_LT(callIndex("unregisterClass"), nullPlatform.calls.size());
    if (c.failStep != kFailDestroyWindow) {
      EXPECT_FALSE(nullPlatform.windowExists);
    }
    EXPECT_FALSE(windowHandle);
    EXPECT_FALSE(renderingContext);
  }
}

TEST_F(StartupTest, ClosingTheWindowEndsTheShowWithCodeZeroAfterStoppingTheMusic) {
  nullPlatform.queue.push_back({kMsgClose, 0, 0});
  EXPECT_EQ(runShow(), 0);
  EXPECT_EQ(nullAudio.stopCalls, 1);
  EXPECT_EQ(nullAudio.freeCalls, 1);
  expectAllReleased();
}

TEST_F(StartupTest, QuitCarriesItsExitCode) {
  nullPlatform.queue.push_back({kMsgQuit, 3, 0});
  EXPECT_EQ(runShow(), 3);
  expectAllReleased();
}

TEST_F(StartupTest, EscapeEndsAfterFinishingThePass) {
  keys[kVkEscape] = true;
  ASSERT_TRUE(openShowWindow());
  const int swapsBefore = nullPlatform.swaps;
  EXPECT_EQ(runLoopPass(), PassResult::Done);
  EXPECT_EQ(nullPlatform.swaps, swapsBefore + 1);  // the pass still presents its frame
  EXPECT_EQ(nullPlatform.sleptMs, 1u);
  closeShowWindow();
}

TEST_F(StartupTest, MinimisedWindowPumpsMessagesButDrawsNothing) {
  ASSERT_TRUE(openShowWindow());
  windowProc(kMsgActivate, 0x00010000, 0);
  glRecorderReset();
  keys[kVkEscape] = true;  // not even Esc is handled while minimised
  for (int i = 0; i < 5; ++i) EXPECT_EQ(runLoopPass(), PassResult::Continue);
  EXPECT_EQ(nullPlatform.swaps, 0);
  EXPECT_EQ(nullPlatform.sleptMs, 0u);
  EXPECT_TRUE(glCalls.empty());
  windowProc(kMsgActivate, 0x00000001, 0);
  EXPECT_EQ(runLoopPass(), PassResult::Done);
  closeShowWindow();
}

}  // namespace
