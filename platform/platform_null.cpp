// Null platform backend: the whole show runs without a display. Each step
// succeeds unless a test asks it to fail; the state it would change on a
// real system is kept in nullPlatform for tests to inspect.
#include "platform/platform_null.h"

NullPlatformState nullPlatform;

namespace {
bool step(const char* name, uint32_t failBit) {
  nullPlatform.calls.emplace_back(name);
  return (nullPlatform.failSteps & failBit) == 0;
}
}  // namespace

void nullPlatformReset() { nullPlatform = NullPlatformState{}; }

BoxAnswer platformMessageBox(const char* text, const char* caption, BoxButtons buttons,
                             BoxIcon icon) {
  nullPlatform.calls.emplace_back("messageBox");
  nullPlatform.boxes.push_back({text, caption, buttons, icon});
  return buttons == BoxButtons::YesNo ? nullPlatform.questionAnswer : BoxAnswer::Ok;
}

bool platformRegisterClass() {
  if (!step("registerClass", kFailRegisterClass)) return false;
  nullPlatform.classRegistered = true;
  return true;
}

bool platformUnregisterClass() {
  if (!step("unregisterClass", kFailUnregisterClass)) return false;
  nullPlatform.classRegistered = false;
  return true;
}

bool platformChangeDisplayMode(int width, int height, int bitsPerPixel) {
  if (!step("changeDisplayMode", kFailDisplayMode)) return false;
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

bool platformCreateWindow(const char* /*title*/, int clientWidth, int clientHeight,
                          bool fullscreen) {
  if (!step("createWindow", kFailCreateWindow)) return false;
  nullPlatform.windowExists = true;
  nullPlatform.windowShown = false;
  nullPlatform.windowFullscreen = fullscreen;
  nullPlatform.windowWidth = clientWidth;
  nullPlatform.windowHeight = clientHeight;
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

bool platformGetDeviceContext() {
  if (!step("getDeviceContext", kFailDeviceContext)) return false;
  nullPlatform.deviceContext = true;
  return true;
}

bool platformReleaseDeviceContext() {
  if (!step("releaseDeviceContext", kFailReleaseDeviceContext)) return false;
  nullPlatform.deviceContext = false;
  return true;
}

int platformChoosePixelFormat() {
  return step("choosePixelFormat", kFailChoosePixelFormat) ? 1 : 0;
}

bool platformSetPixelFormat(int format) {
  if (!step("setPixelFormat", kFailSetPixelFormat)) return false;
  nullPlatform.pixelFormat = format;
  return true;
}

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
  return true;
}

void platformSwapBuffers() {
  ++nullPlatform.swaps;
  if (nullPlatform.onSwap != nullptr) nullPlatform.onSwap();
}

bool platformPeekMessage(PlatformMessage& message) {
  if (nullPlatform.queue.empty()) return false;
  message = nullPlatform.queue.front();
  nullPlatform.queue.pop_front();
  return true;
}

LResult platformDefaultWindowProc(const PlatformMessage& /*message*/) {
  nullPlatform.calls.emplace_back("defaultWindowProc");
  return 0;
}

void platformPostQuit(int exitCode) {
  nullPlatform.queue.push_back({kMsgQuit, static_cast<WParam>(exitCode), 0});
}

void platformSleepMs(uint32_t milliseconds) { nullPlatform.sleptMs += milliseconds; }

int64_t platformCalendarTime() { return nullPlatform.calendarTime; }
