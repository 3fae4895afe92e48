// Controls of the offscreen platform backend used by the capture program:
// no display, an OSMesa context over a 1024 x 600 RGBA buffer in memory, a
// calendar time that the program chooses (it seeds the jitter), and message
// boxes that become lines on stderr.
#pragma once

#include <cstdint>
#include <string>

inline constexpr int kOffscreenWidth = 1024;  // pixels, the show's screen
inline constexpr int kOffscreenHeight = 600;

// What platformCalendarTime returns; the show seeds its random generator
// with it at start-up, so it is the capture's seed.
void offscreenSetCalendarTime(int64_t seconds);
// The colour buffer, RGBA 8-8-8-8, kOffscreenHeight rows of kOffscreenWidth
// pixels, bottom row first (GL's origin). Complete after platformSwapBuffers;
// nullptr before the context was made current.
const uint8_t* offscreenPixels();
// Text of the last message box shown, empty when none was.
const std::string& offscreenLastMessage();
