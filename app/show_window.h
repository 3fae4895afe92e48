// The show window: display mode, window, GL context, the window procedure
// with its key table, and the show's start-up sequence.
#pragma once

#include <cstdint>

#include "platform/platform.h"

// True while the window is not minimised.
extern bool active;
// True when the display mode was changed for a fullscreen window; decides
// whether the mode is restored at exit.
extern bool fullscreen;
// One flag per virtual-key code, true while the key is down.
extern bool keys[256];
// What has been made so far, released by closeShowWindow.
extern bool windowHandle;
extern bool deviceContext;
extern bool renderingContext;

// Opens window, display mode and context, then runs initShow. On failure it
// has shown its message box and released what it made, and returns false.
bool openShowWindow();
// Restores the display mode and releases context, device context, window
// and class, in that order; each failure is told and the rest still runs.
void closeShowWindow();
// Viewport and the base perspective projection for a client area.
void resizeView(int width, int height);
// The window procedure: keeps keys and active, asks to quit on close.
LResult windowProc(uint32_t message, WParam wParam, LParam lParam);
// Seed, timetable, fixed GL state, scenes and palettes, particles,
// lightness normalisation, music. Always true.
bool initShow();
