// The event handler's table, the key table and the base view.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include "render/random.h"
#include "render/screen_view.h"
#include "tests/app/shell_test_support.h"

namespace {

class WindowProcTest : public ::testing::Test {
 protected:
  void SetUp() override { resetShellState(); }
};

PlatformEvent eventOf(EventKind kind) {
  PlatformEvent event;
  event.kind = kind;
  return event;
}

PlatformEvent keyEvent(Key key, bool down) {
  PlatformEvent event = eventOf(down ? EventKind::KeyDown : EventKind::KeyUp);
  event.key = key;
  return event;
}

TEST_F(WindowProcTest, ActivateFollowsTheMinimisedFlagOnly) {
  for (bool minimised : {true, false, true, true, false, false}) {
    PlatformEvent event = eventOf(EventKind::Activate);
    event.minimised = minimised;
    windowProc(event);
    EXPECT_EQ(active, !minimised);
  }
}

TEST_F(WindowProcTest, CloseAsksToQuitWithCodeZeroAndKeepsTheWindow) {
  nullPlatform.windowExists = true;
  windowProc(eventOf(EventKind::Close));
  ASSERT_EQ(nullPlatform.queue.size(), 1u);
  EXPECT_EQ(nullPlatform.queue.front().kind, EventKind::Quit);
  EXPECT_EQ(nullPlatform.queue.front().exitCode, 0);
  EXPECT_TRUE(nullPlatform.windowExists);
}

TEST_F(WindowProcTest, KeyTableTracksDownAndUpOfEachKey) {
  for (int k = 0; k < kKeyCount; ++k) {
    const auto key = static_cast<Key>(k);
    windowProc(keyEvent(key, true));
    EXPECT_TRUE(keys[k]) << k;
    windowProc(keyEvent(key, true));  // auto-repeat changes nothing
    EXPECT_TRUE(keys[k]) << k;
    // Only the key itself is down.
    EXPECT_EQ(std::count(std::begin(keys), std::end(keys), true), 1) << k;
    windowProc(keyEvent(key, false));
    EXPECT_FALSE(keys[k]) << k;
  }
  // Events without a key or a meaning for the show touch no flag.
  windowProc(eventOf(EventKind::None));
  windowProc(eventOf(EventKind::Quit));
  EXPECT_EQ(std::count(std::begin(keys), std::end(keys), true), 0);
  EXPECT_TRUE(nullPlatform.queue.empty());
}

TEST_F(WindowProcTest, ResizeFitsThePictureInTheDrawableWithBars) {
  struct Case {
    const char* what;
    int width, height;
    std::vector<double> viewport;  // x, y, width, height
    double scale;                  // the picture's: view height / 600
  };
  const Case cases[] = {
      {"the show's own size", 1024, 600, {0, 0, 1024, 600}, 1.0},
      {"a full HD screen: bars left and right", 1920, 1080, {38, 0, 1843, 1080}, 1.8},
      {"a tall window: bars above and below", 800, 800, {0, 165, 800, 469}, 469.0 / 600},
      {"twice the size", 2048, 1200, {0, 0, 2048, 1200}, 2.0},
      {"a 4K screen", 3840, 2160, {77, 0, 3686, 2160}, 3.6},
      {"a zero height is taken as 1", 1024, 0, {511, 0, 2, 1}, 1.0 / 600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    glRecorderReset();
    PlatformEvent event = eventOf(EventKind::Resize);
    event.width = c.width;
    event.height = c.height;
    windowProc(event);
    const auto viewport = glCallsNamed("glViewport");
    ASSERT_EQ(viewport.size(), 1u);
    EXPECT_EQ(viewport[0].args, c.viewport);
    // Drawing is held to the picture: nothing spills into the bars.
    const auto scissor = glCallsNamed("glScissor");
    ASSERT_EQ(scissor.size(), 1u);
    EXPECT_EQ(scissor[0].args, c.viewport);
    // Lines keep their width relative to the picture at any size.
    const auto width = glCallsNamed("glLineWidth");
    ASSERT_EQ(width.size(), 1u);
    EXPECT_NEAR(width[0].args[0], kLineWidth * c.scale, 1e-5);
    EXPECT_NEAR(viewScale, c.scale, 1e-6);
    // The perspective keeps the picture's own shape, whatever the window's.
    const auto perspective = glCallsNamed("gluPerspective");
    ASSERT_EQ(perspective.size(), 1u);
    EXPECT_EQ(perspective[0].args[0], 45.0);
    EXPECT_EQ(perspective[0].args[1], c.viewport[2] / c.viewport[3]);
    EXPECT_EQ(perspective[0].args[2], static_cast<double>(0.1f));
    EXPECT_EQ(perspective[0].args[3], 100.0);
  }
}

TEST_F(WindowProcTest, AltEnterTogglesBetweenWindowAndDesktopFullscreen) {
  nullPlatform.windowExists = true;
  struct Step {
    bool covering;       // after the toggle: borderless over the display
    bool cursorVisible;
  };
  // From the windowed answer to the question: cover, back, cover again.
  for (const Step& step : {Step{true, false}, Step{false, true}, Step{true, false}}) {
    windowProc(eventOf(EventKind::ToggleFullscreen));
    EXPECT_EQ(nullPlatform.desktopFullscreen, step.covering);
    EXPECT_EQ(desktopFullscreen, step.covering);
    EXPECT_EQ(nullPlatform.cursorVisible, step.cursorVisible);
    EXPECT_FALSE(nullPlatform.displayModeChanged);  // never a mode change
  }
  EXPECT_EQ(std::count(std::begin(keys), std::end(keys), true), 0);  // no key flag

  // From the changed display mode, the first toggle gives a window.
  resetShellState();
  nullPlatform.windowExists = true;
  nullPlatform.displayModeChanged = true;
  nullPlatform.cursorVisible = false;
  fullscreen = true;
  windowProc(eventOf(EventKind::ToggleFullscreen));
  EXPECT_FALSE(nullPlatform.desktopFullscreen);
  EXPECT_FALSE(nullPlatform.displayModeChanged);
  EXPECT_FALSE(fullscreen);
  EXPECT_TRUE(nullPlatform.cursorVisible);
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
