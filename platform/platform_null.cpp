// Null platform backend: the whole show runs without a display. Each step
// succeeds unless a test asks it to fail; the state it would change on a
// real system is kept in nullPlatform for tests to inspect.
#include "platform/platform_null.h"

#include "platform/stop_signal.h"

// Keeps one global state object that the platform functions write and tests read or script. Set-up
// and tear-down calls append their name to calls and then flip flags, while swaps, sleeps and
// empty-queue waits only add to counters. Events pushed by a test and quits posted by the show
// share one queue, which platformPollEvent drains from the front. The order of set-up calls is
// recorded but not enforced, so a test has to check it through calls and the flags.
NullPlatformState nullPlatform;

namespace {
// The name is recorded before the fail bit is looked at, so a failed step still appears in calls.
// With failSteps = 17 (kFailInitVideo | kFailLoadGl), the "loadGl" step tests 17 & 16 = 16 and
// returns false.
bool step(const char* name, uint32_t failBit) {
  nullPlatform.calls.emplace_back(name);
  return (nullPlatform.failSteps & failBit) == 0;
}
}  // namespace

// Replaces the whole state, so fail bits, queued events and both hooks go too; script a test after
// this call, not before.
void nullPlatformReset() { nullPlatform = NullPlatformState{}; }

void nullPlatformPush(const PlatformEvent& event) { nullPlatform.queue.push_back(event); }

void nullPlatformPushKey(Key key, bool down) {
  PlatformEvent event;
  event.kind = down ? EventKind::KeyDown : EventKind::KeyUp;
  event.key = key;
  nullPlatform.queue.push_back(event);
}

BoxAnswer platformMessageBox(const char* text, const char* caption, BoxButtons buttons,
                             BoxIcon icon) {
  // A stopping show shows no box (platform.h).
  if (platformStopSignal() != 0) return BoxAnswer::Failed;
  // Recorded only past the stop check, so a box refused by a stop signal leaves no trace in calls
  // or boxes.
  nullPlatform.calls.emplace_back("messageBox");
  nullPlatform.boxes.push_back({text, caption, buttons, icon});
  return buttons == BoxButtons::YesNo ? nullPlatform.questionAnswer : BoxAnswer::Ok;
}

bool platformInitVideo() {
  if (!step("initVideo", kFailInitVideo)) return false;
  nullPlatform.videoUp = true;
  return true;
}

bool platformQuitVideo() {
  if (!step("quitVideo", kFailQuitVideo)) return false;
  nullPlatform.videoUp = false;
  return true;
}

bool platformSelectDisplayMode(int width, int height, int bitsPerPixel) {
  if (!step("selectDisplayMode", kFailDisplayMode)) return false;
  // Any size but 1024 x 600 at 32 bits fails and clears the flag, whereas a failure forced by
  // kFailDisplayMode returns earlier and leaves it as it was.
  nullPlatform.displayModeChanged = width == 1024 && height == 600 && bitsPerPixel == 32;
  return nullPlatform.displayModeChanged;
}

void platformRestoreDisplayMode() {
  nullPlatform.calls.emplace_back("restoreDisplayMode");
  nullPlatform.displayModeChanged = false;
}

void platformShowCursor(bool visible) {
  nullPlatform.calls.emplace_back(visible ? "showCursor" : "hideCursor");
  nullPlatform.cursorVisible = visible;
}

bool platformCreateWindow(const char* /*title*/, int width, int height, bool fullscreen) {
  if (!step("createWindow", kFailCreateWindow)) return false;
  nullPlatform.windowExists = true;
  nullPlatform.windowShown = false;
  nullPlatform.windowFullscreen = fullscreen;
  nullPlatform.windowWidth = width;
  nullPlatform.windowHeight = height;
  return true;
}

bool platformDestroyWindow() {
  if (!step("destroyWindow", kFailDestroyWindow)) return false;
  nullPlatform.windowExists = false;
  nullPlatform.windowShown = false;
  return true;
}

void platformShowWindow() {
  nullPlatform.calls.emplace_back("showWindow");
  nullPlatform.windowShown = true;
}

void platformDrawableSize(int& width, int& height) {
  // A 1024 x 600 window with drawableScale 2 gives 2048 x 1200; before any window is created the
  // result is 0 x 0.
  width = nullPlatform.windowWidth * nullPlatform.drawableScale;
  height = nullPlatform.windowHeight * nullPlatform.drawableScale;
}

bool platformSetDesktopFullscreen(bool on) {
  nullPlatform.calls.emplace_back(on ? "desktopFullscreen" : "windowed");
  if (!nullPlatform.windowExists) return false;
  nullPlatform.desktopFullscreen = on;
  // Going windowed ends both kinds of fullscreen, so the changed display mode is given up as well.
  if (!on) {
    nullPlatform.windowFullscreen = false;
    nullPlatform.displayModeChanged = false;
  }
  return true;
}

bool platformOpenDrawable() {
  if (!step("openDrawable", kFailOpenDrawable)) return false;
  nullPlatform.drawableOpen = true;
  return true;
}

bool platformCloseDrawable() {
  if (!step("closeDrawable", kFailCloseDrawable)) return false;
  nullPlatform.drawableOpen = false;
  return true;
}

bool platformLoadGl() {
  if (!step("loadGl", kFailLoadGl)) return false;
  nullPlatform.glLoaded = true;
  return true;
}

bool platformCheckPixelFormat() { return step("checkPixelFormat", kFailPixelFormat); }

bool platformCreateGlContext() {
  if (!step("createGlContext", kFailCreateContext)) return false;
  nullPlatform.contextExists = true;
  return true;
}

bool platformMakeGlContextCurrent() {
  if (!step("makeGlContextCurrent", kFailMakeCurrent)) return false;
  nullPlatform.contextCurrent = true;
  return true;
}

bool platformClearGlContextCurrent() {
  if (!step("clearGlContextCurrent", kFailClearCurrent)) return false;
  nullPlatform.contextCurrent = false;
  return true;
}

bool platformDeleteGlContext() {
  if (!step("deleteGlContext", kFailDeleteContext)) return false;
  nullPlatform.contextExists = false;
  // The library flag falls with the context, so platformLoadGl must run again before glLoaded
  // reads true.
  nullPlatform.glLoaded = false;
  return true;
}

VerticalSync platformRequestVerticalSync() {
  nullPlatform.calls.emplace_back("requestVerticalSync");
  return nullPlatform.verticalSync;
}

void platformSwapBuffers() {
  // Counted before the hook runs, so onSwap sees 1 during the first swap.
  ++nullPlatform.swaps;
  if (nullPlatform.onSwap != nullptr) nullPlatform.onSwap();
}

bool platformPollEvent(PlatformEvent& event) {
  if (nullPlatform.queue.empty()) return false;
  event = nullPlatform.queue.front();
  nullPlatform.queue.pop_front();
  return true;
}

void platformWaitEvent(uint32_t milliseconds) {
  // Nothing arrives while the show waits: an empty queue costs the whole wait.
  if (nullPlatform.queue.empty()) nullPlatform.waitedMs += milliseconds;
}

void platformPostQuit(int exitCode) {
  PlatformEvent quit;
  quit.kind = EventKind::Quit;
  quit.exitCode = exitCode;
  // Joins the back of the queue: events already waiting are polled before the quit.
  nullPlatform.queue.push_back(quit);
}

void platformSleepMs(uint32_t milliseconds) { nullPlatform.sleptMs += milliseconds; }

int64_t platformCalendarTime() {
  // Runs before the value is read, so a time set by the hook is the one returned.
  if (nullPlatform.onCalendarTime != nullptr) nullPlatform.onCalendarTime();
  return nullPlatform.calendarTime;
}
