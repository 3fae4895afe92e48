// Offscreen platform backend: the show's window becomes a buffer in memory
// rendered by OSMesa, events never arrive, the display mode is never
// touched and sleeping takes no time. Everything the show draws lands in
// the buffer that offscreenPixels hands out.
#include <GL/gl.h>
#include <GL/osmesa.h>

#include <vector>

#include "platform/platform.h"
#include "platform/platform_offscreen.h"
#include "platform/stop_signal.h"

namespace {

struct OffscreenState {
  OSMesaContext context = nullptr;
  std::vector<uint8_t> pixels;  // RGBA, bottom row first
  int width = kOffscreenWidth;  // of the buffer, pixels
  int height = kOffscreenHeight;
  bool current = false;
  int64_t calendarTime = 0;     // seconds, the seed handed to the show
  std::string lastMessage;
};

OffscreenState offscreen;

}  // namespace

void offscreenSetCalendarTime(int64_t seconds) { offscreen.calendarTime = seconds; }

void offscreenSetDrawableSize(int width, int height) {
  if (width < 1 || height < 1) return;
  offscreen.width = width;
  offscreen.height = height;
}
int offscreenDrawableWidth() { return offscreen.width; }
int offscreenDrawableHeight() { return offscreen.height; }

const uint8_t* offscreenPixels() {
  return offscreen.current ? offscreen.pixels.data() : nullptr;
}

const std::string& offscreenLastMessage() { return offscreen.lastMessage; }

BoxAnswer platformMessageBox(const char* text, const char* /*caption*/, BoxButtons buttons,
                             BoxIcon /*icon*/) {
  // Nobody can answer: a question is declined, which makes the show give up
  // rather than carry on in a state nobody chose. The program tells the
  // text as its own error.
  if (platformStopSignal() != 0) return BoxAnswer::Failed;  // a stopping show asks nothing
  offscreen.lastMessage = text;
  return buttons == BoxButtons::YesNo ? BoxAnswer::No : BoxAnswer::Ok;
}

bool platformInitVideo() { return true; }
bool platformQuitVideo() { return true; }

// There is no display whose mode could change; the buffer already has the
// show's size, so the "fullscreen" mode always exists.
bool platformSelectDisplayMode(int width, int height, int bitsPerPixel) {
  return width == kOffscreenWidth && height == kOffscreenHeight && bitsPerPixel == 32;
}
void platformRestoreDisplayMode() {}
void platformShowCursor(bool /*visible*/) {}

bool platformCreateWindow(const char* /*title*/, int width, int height, bool /*fullscreen*/) {
  return width == kOffscreenWidth && height == kOffscreenHeight;
}
bool platformDestroyWindow() { return true; }
void platformShowWindow() {}
void platformDrawableSize(int& width, int& height) {
  width = offscreen.width;
  height = offscreen.height;
}
// The buffer is the whole "screen" already.
bool platformSetDesktopFullscreen(bool /*on*/) { return false; }

bool platformOpenDrawable() {
  offscreen.pixels.assign(static_cast<size_t>(offscreen.width) * static_cast<size_t>(offscreen.height) * 4, 0);
  return true;
}
bool platformCloseDrawable() {
  offscreen.pixels.clear();
  offscreen.pixels.shrink_to_fit();
  return true;
}
bool platformLoadGl() { return true; }
bool platformCheckPixelFormat() { return !offscreen.pixels.empty(); }

bool platformCreateGlContext() {
  // RGBA with 16 depth bits, no stencil or accumulation: the window's format.
  offscreen.context = OSMesaCreateContextExt(OSMESA_RGBA, 16, 0, 0, nullptr);
  return offscreen.context != nullptr;
}

bool platformMakeGlContextCurrent() {
  if (offscreen.context == nullptr || offscreen.pixels.empty()) return false;
  offscreen.current = OSMesaMakeCurrent(offscreen.context, offscreen.pixels.data(),
                                        GL_UNSIGNED_BYTE, offscreen.width,
                                        offscreen.height) == GL_TRUE;
  return offscreen.current;
}

bool platformClearGlContextCurrent() {
  // Unbinding lets OSMesa release the buffer object it made for us.
  if (offscreen.current) OSMesaMakeCurrent(nullptr, nullptr, 0, 0, 0);
  offscreen.current = false;
  return true;
}

bool platformDeleteGlContext() {
  if (offscreen.context == nullptr) return false;
  OSMesaDestroyContext(offscreen.context);
  offscreen.context = nullptr;
  offscreen.current = false;
  return true;
}

// Nothing is shown, so nothing can tear.
VerticalSync platformRequestVerticalSync() { return VerticalSync::On; }

// "Presenting" waits until every command of the frame has reached the
// buffer, so the buffer holds the finished picture afterwards.
void platformSwapBuffers() {
  if (offscreen.current) glFinish();
}

bool platformPollEvent(PlatformEvent& /*event*/) { return false; }
void platformWaitEvent(uint32_t /*milliseconds*/) {}
void platformPostQuit(int /*exitCode*/) {}

void platformSleepMs(uint32_t /*milliseconds*/) {}

int64_t platformCalendarTime() { return offscreen.calendarTime; }
