// The window procedure's message table, the key table and the base view.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include "render/random.h"
#include "tests/app/shell_test_support.h"

namespace {

class WindowProcTest : public ::testing::Test {
 protected:
  void SetUp() override { resetShellState(); }
};

size_t defaultHandlingCount() {
  return static_cast<size_t>(
      std::count(nullPlatform.calls.begin(), nullPlatform.calls.end(), "defaultWindowProc"));
}

TEST_F(WindowProcTest, ActivateFollowsTheMinimisedWordOnly) {
  struct Case {
    WParam wParam;
    bool active;
  };
  // Low word: activated (1, 2) or deactivated (0); high word: minimised.
  const Case cases[] = {
      {0x00000001, true}, {0x00000000, true}, {0x00000002, true},
      {0x00010000, false}, {0x00010001, false}, {0xFFFF0000, false},
  };
  for (const Case& c : cases) {
    active = !c.active;
    EXPECT_EQ(windowProc(kMsgActivate, c.wParam, 0), 0);
    EXPECT_EQ(active, c.active) << std::hex << c.wParam;
  }
  EXPECT_EQ(defaultHandlingCount(), 0u);
}

TEST_F(WindowProcTest, OnlyTheExactScreenSaverAndMonitorCommandsAreSwallowed) {
  struct Case {
    WParam command;
    bool swallowed;
  };
  const Case cases[] = {
      {0xF140, true},  {0xF170, true},  {0xF141, false}, {0xF171, false},
      {0xF14F, false}, {0xF020, false}, {0xF060, false}, {0x1F140, false},
  };
  for (const Case& c : cases) {
    const size_t before = defaultHandlingCount();
    windowProc(kMsgSysCommand, c.command, 0);
    EXPECT_EQ(defaultHandlingCount() - before, c.swallowed ? 0u : 1u) << std::hex << c.command;
  }
}

TEST_F(WindowProcTest, CloseAsksToQuitWithCodeZeroAndKeepsTheWindow) {
  nullPlatform.windowExists = true;
  EXPECT_EQ(windowProc(kMsgClose, 0, 0), 0);
  ASSERT_EQ(nullPlatform.queue.size(), 1u);
  EXPECT_EQ(nullPlatform.queue.front().message, kMsgQuit);
  EXPECT_EQ(nullPlatform.queue.front().wParam, 0u);
  EXPECT_TRUE(nullPlatform.windowExists);
}

TEST_F(WindowProcTest, KeyTableTracksDownAndUpAndIgnoresCodesOutsideIt) {
  for (WParam code : {WParam{27}, WParam{32}, WParam{112}, WParam{121}, WParam{122}, WParam{'A'},
                      WParam{'7'}, WParam{0}, WParam{255}}) {
    windowProc(kMsgKeyDown, code, 0);
    EXPECT_TRUE(keys[code]) << code;
    windowProc(kMsgKeyDown, code, 0);  // auto-repeat changes nothing
    EXPECT_TRUE(keys[code]) << code;
    windowProc(kMsgKeyUp, code, 0);
    EXPECT_FALSE(keys[code]) << code;
  }
  // Codes beyond the table must neither crash nor touch a flag.
  windowProc(kMsgKeyDown, 256, 0);
  windowProc(kMsgKeyDown, 0x10000 + 27, 0);
  windowProc(kMsgKeyDown, ~WParam{0}, 0);
  EXPECT_EQ(std::count(std::begin(keys), std::end(keys), true), 0);
  EXPECT_EQ(defaultHandlingCount(), 0u);
}

TEST_F(WindowProcTest, SizeMessageResetsViewportAndPerspective) {
  windowProc(kMsgSize, 0, 800 | (480 << 16));
  const auto viewport = glCallsNamed("glViewport");
  ASSERT_EQ(viewport.size(), 1u);
  EXPECT_EQ(viewport[0].args, (std::vector<double>{0, 0, 800, 480}));
  const auto perspective = glCallsNamed("gluPerspective");
  ASSERT_EQ(perspective.size(), 1u);
  EXPECT_EQ(perspective[0].args[0], 45.0);
  EXPECT_EQ(perspective[0].args[1], 800.0 / 480.0);
  EXPECT_EQ(perspective[0].args[2], static_cast<double>(0.1f));
  EXPECT_EQ(perspective[0].args[3], 100.0);
}

TEST_F(WindowProcTest, ResizeViewOrderAndZeroHeight) {
  resizeView(1024, 0);
  std::vector<std::string> names;
  for (const GlCall& call : glCalls) names.push_back(call.name);
  EXPECT_EQ(names, (std::vector<std::string>{"glViewport", "glMatrixMode", "glLoadIdentity",
                                             "gluPerspective", "glMatrixMode", "glLoadIdentity"}));
  EXPECT_EQ(glCalls[0].args, (std::vector<double>{0, 0, 1024, 1}));
  EXPECT_EQ(glCalls[1].args[0], GL_PROJECTION);
  EXPECT_EQ(glCalls[3].args[1], 1024.0);
  EXPECT_EQ(glCalls[4].args[0], GL_MODELVIEW);
}

TEST(RandomTest, GeneratorFollowsItsFormula) {
  // Worked by hand from state := state * 214013 + 2531011 (mod 2^32),
  // value := (state >> 16) & 0x7FFF.
  seedRandom(1);
  for (int expected : {41, 18467, 6334, 26500, 19169}) EXPECT_EQ(randomInt(), expected);
  seedRandom(0);
  for (int expected : {38, 7719, 21238}) EXPECT_EQ(randomInt(), expected);
  // The state wraps modulo 2^32 and values never leave 0..32767.
  seedRandom(0xFFFFFFFFu);
  for (int i = 0; i < 100000; ++i) {
    const int value = randomInt();
    ASSERT_GE(value, 0);
    ASSERT_LE(value, kRandomMax);
  }
}

}  // namespace
