// The show's platform layer: window, display mode, GL context, messages,
// message boxes, buffer swap, sleep and calendar time.
//
// The show calls these free functions the way it would call the operating
// system; exactly one backend is linked into each program:
//   platform_sdl.cpp   the real show (SDL2, X11 or Wayland)
//   platform_null.cpp  unit tests: no display, scripted failures and answers
// Nothing outside platform/ includes SDL.
#pragma once

#include <cstdint>

// Messages delivered to windowProc, one per loop pass.
enum PlatformMessageId : uint32_t {
  kMsgNone = 0,
  kMsgActivate,    // wParam high 16 bits: 1 when minimised, 0 otherwise
  kMsgSysCommand,  // wParam: the command (kScScreenSave, kScMonitorPower, ...)
  kMsgClose,       // the viewer asked to close the window
  kMsgKeyDown,     // wParam: virtual-key code (may lie outside 0..255)
  kMsgKeyUp,       // wParam: virtual-key code
  kMsgSize,        // lParam: client width in bits 0..15, height in bits 16..31
  kMsgQuit,        // wParam: exit code; ends the main loop
};

using WParam = uint64_t;
using LParam = int64_t;
using LResult = int64_t;

struct PlatformMessage {
  uint32_t message = kMsgNone;
  WParam wParam = 0;
  LParam lParam = 0;
};

// System commands that would start the screen saver or power the monitor down.
inline constexpr WParam kScScreenSave = 0xF140;
inline constexpr WParam kScMonitorPower = 0xF170;

// Virtual-key codes the show reacts to (letters and digits are their ASCII
// upper-case codes).
inline constexpr uint32_t kVkEscape = 27;
inline constexpr uint32_t kVkSpace = 32;
inline constexpr uint32_t kVkF1 = 112;  // F1..F12 are 112..123
inline constexpr uint32_t kVkF10 = 121;
inline constexpr uint32_t kVkF11 = 122;

enum class BoxButtons { Ok, YesNo };
enum class BoxIcon { Exclamation, Error, Information };
enum class BoxAnswer { Ok, Yes, No, Failed };

// Modal message box without owner window. Returns the button pressed;
// Failed when no box could be shown at all.
BoxAnswer platformMessageBox(const char* text, const char* caption, BoxButtons buttons,
                             BoxIcon icon);

// Window "class": initialises the video subsystem. Both return false on failure.
bool platformRegisterClass();
bool platformUnregisterClass();

// Switches the display to width x height at bitsPerPixel for the fullscreen
// window to come. False when no such mode exists or it cannot be set.
bool platformChangeDisplayMode(int width, int height, int bitsPerPixel);
// Returns the display to the desktop mode.
void platformRestoreDisplayMode();
void platformShowCursor(bool visible);

// Creates the hidden show window with the given client size, fullscreen in
// the changed mode or as an ordinary decorated window.
bool platformCreateWindow(const char* title, int clientWidth, int clientHeight, bool fullscreen);
bool platformDestroyWindow();
// Shows the window, raises it and gives it the keyboard focus.
void platformShowWindow();

// GL surface of the window ("device context") and its pixel format:
// double buffer, 32 colour bits (RGBA 8-8-8-8), 16 depth bits.
bool platformGetDeviceContext();
bool platformReleaseDeviceContext();
int platformChoosePixelFormat();  // 0 when none fits
bool platformSetPixelFormat(int format);

// Legacy-profile OpenGL context for the window.
bool platformCreateGlContext();
bool platformMakeGlContextCurrent();
bool platformClearGlContextCurrent();
bool platformDeleteGlContext();
void platformSwapBuffers();

// Takes one waiting message without blocking; false when none is waiting.
bool platformPeekMessage(PlatformMessage& message);
// Default handling of a message windowProc does not handle itself.
LResult platformDefaultWindowProc(const PlatformMessage& message);
// Queues kMsgQuit with the exit code.
void platformPostQuit(int exitCode);

void platformSleepMs(uint32_t milliseconds);
// Calendar time in whole seconds since the epoch.
int64_t platformCalendarTime();
