// The show window: display mode, window, GL context, the event handler
// with its key table, and the show's start-up sequence.
#pragma once

#include <cstdint>

#include "platform/platform.h"

// True while the window is not minimised.
extern bool active;
// True when the display mode was changed for a fullscreen window; decides
// whether the mode is restored at exit.
extern bool fullscreen;
// True while the window is a borderless window over the whole display
// (Alt+Enter), the display mode untouched.
extern bool desktopFullscreen;
// One flag per Key, true while the key is down.
extern bool keys[kKeyCount];
// One flag per Key, set when the key goes down and cleared by the loop once
// it has read the keys: a tap whose press and release both arrive between
// two frames (a slow frame, a quick finger) still counts once.
extern bool keyTapped[kKeyCount];
// What has been made so far, released by closeShowWindow.
extern bool windowMade;
extern bool drawableOpen;
extern bool glContextMade;

// What start-up is making, in words for the viewer ("Scene 12"), for the
// message when memory runs out; set without allocating.
extern char startupStep[48];
void copyStartupStep(const char* what);

// Opens window, display mode and context while the show's data loads on a
// second thread, then sets the GL state and starts the music. On failure it
// has shown its message box and released what it made, and returns false.
bool openShowWindow();
// Restores the display mode and releases context, drawable, window and
// video, in that order; each failure is told and the rest still runs.
void closeShowWindow();
// Viewport and the base perspective projection for a drawable of that size
// in pixels: the 1024 x 600 picture scaled to fit, aspect kept, centred.
void resizeView(int width, int height);
// Alt+Enter: between a window and a borderless window over the display;
// the cursor is hidden while the display is covered.
void toggleFullscreen();
// Handles one event: keeps keys and active, asks to quit on close, resizes
// the view.
void windowProc(const PlatformEvent& event);
// The show's fixed GL state (shading, clear values, blending).
void setGlState();
// Seed, scenes and palettes, particles, lightness normalisation: all that
// the show loads without GL, naming what it makes in `step` (a buffer of
// sizeof startupStep). Empties whatever it fills first, so it can run again
// in the same process. False when a stop signal came meanwhile; it is
// checked between the scenes. Safe on a thread of its own while nothing
// else touches the show's data.
bool loadShowData(char* step);
// setGlState, loadShowData and the music, in one go on this thread; the
// same start-up as openShowWindow's, for callers that make their own GL
// context.
bool initShow();
