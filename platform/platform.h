// The show's platform layer: video, the display mode, the window, the GL
// context, events, message boxes, buffer swap, sleep and calendar time.
//
// Free functions, one backend linked into each program:
//   platform_sdl.cpp        the real show: SDL2 over X11 or Wayland
//   platform_null.cpp       unit tests: no display, scripted failures and answers
//   platform_offscreen.cpp  wirefolk-capture and pixel tests: OSMesa into memory
// Nothing outside platform/ includes SDL. The start-up steps are separate
// calls so that the show can tell the viewer exactly which one failed.
#pragma once

#include <cstdint>

// The keys the show knows by name. Everything else arrives as Key::Other.
// F1..F12 are consecutive, so the show can count through them.
enum class Key : uint8_t {
  Other = 0,
  Escape,
  Space,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
};
inline constexpr int kKeyCount = static_cast<int>(Key::F12) + 1;

enum class EventKind : uint8_t {
  None,       // nothing the show reacts to
  Activate,   // the window was minimised or restored: see `minimised`
  Close,      // the viewer asked to close the window
  KeyDown,    // `key` went down (auto-repeat sends it again)
  KeyUp,      // `key` went up
  Resize,     // the drawable is now `width` x `height` pixels
  ToggleFullscreen,  // the viewer pressed Alt+Enter
  Quit,       // the show asked to end, with `exitCode`
};

struct PlatformEvent {
  EventKind kind = EventKind::None;
  Key key = Key::Other;   // KeyDown, KeyUp
  bool minimised = false;  // Activate
  int width = 0;           // Resize, pixels
  int height = 0;          // Resize, pixels
  int exitCode = 0;        // Quit
};

enum class BoxButtons { Ok, YesNo };
enum class BoxIcon { Exclamation, Error, Information };
enum class BoxAnswer { Ok, Yes, No, Failed };

// Modal message box without an owner window. Returns the button pressed;
// Failed when no box could be shown at all (the text then goes to stderr).
// Once a stop signal has been noted (stop_signal.h) no box is shown and a
// box that is up is taken down: Failed, nothing on stderr.
BoxAnswer platformMessageBox(const char* text, const char* caption, BoxButtons buttons,
                             BoxIcon icon);

// Starts the video subsystem and keeps the screen saver off while it runs.
bool platformInitVideo();
// Stops it again; false when it was not running.
bool platformQuitVideo();

// Looks for a width x height display mode of bitsPerPixel for the
// fullscreen window to come (the switch itself happens when that window is
// made). False when the display has no such mode.
bool platformSelectDisplayMode(int width, int height, int bitsPerPixel);
// Returns the display to the desktop mode.
void platformRestoreDisplayMode();
void platformShowCursor(bool visible);

// Creates the hidden show window with a GL-capable drawable of the given
// size, fullscreen in the selected mode or as an ordinary decorated window.
// The pixel request is fixed: double buffer, RGBA 8-8-8-8, 16 depth bits.
bool platformCreateWindow(const char* title, int width, int height, bool fullscreen);
bool platformDestroyWindow();
// Shows the window, raises it and gives it the keyboard focus.
void platformShowWindow();
// Size of the window's drawable in pixels; on a HiDPI screen it is larger
// than the window's size in screen units.
void platformDrawableSize(int& width, int& height);
// Makes the window a borderless window covering its display, without
// changing the display mode (true), or an ordinary resizable window again
// (false); the latter also leaves a changed display mode. False when the
// window could not be changed.
bool platformSetDesktopFullscreen(bool on);

// The window's GL drawable: true when the window was made for GL.
bool platformOpenDrawable();
bool platformCloseDrawable();
// Loads the system's GL library that will serve the drawable.
bool platformLoadGl();
// True when the drawable carries the requested pixel format.
bool platformCheckPixelFormat();

// Legacy (compatibility) profile OpenGL context for the window; deleting
// it also unloads the GL library.
bool platformCreateGlContext();
bool platformMakeGlContextCurrent();
bool platformClearGlContextCurrent();
bool platformDeleteGlContext();
void platformSwapBuffers();

// How presented frames wait for the display's refresh.
enum class VerticalSync { Adaptive, On, Off };
// For the current context: adaptive vertical sync where the driver offers
// it, else ordinary vertical sync, else none. Returns what was had.
VerticalSync platformRequestVerticalSync();

// Takes one waiting event without blocking; false when none is waiting.
bool platformPollEvent(PlatformEvent& event);
// Waits until an event is waiting or `milliseconds` have passed, without
// taking the event.
void platformWaitEvent(uint32_t milliseconds);
// Queues a Quit event with the exit code.
void platformPostQuit(int exitCode);

void platformSleepMs(uint32_t milliseconds);
// Calendar time in whole seconds since the epoch.
int64_t platformCalendarTime();
