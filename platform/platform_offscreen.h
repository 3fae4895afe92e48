// Controls of the offscreen platform backend used by the capture program:
// no display, an OSMesa context over an RGBA buffer in memory (the show's
// 1024 x 600, or a larger screen the show letterboxes itself into), a
// calendar time that the program chooses (it seeds the jitter), and message
// boxes that become lines on stderr.
#pragma once

#include <cstdint>
#include <string>

inline constexpr int kOffscreenWidth = 1024;  // pixels, the show's screen
inline constexpr int kOffscreenHeight = 600;

// The size of the buffer the show draws on, in pixels, set before the show
// starts; 1024 x 600 until then. The show's window stays 1024 x 600 and
// draws its picture into this buffer at the buffer's own resolution.
void offscreenSetDrawableSize(int width, int height);
int offscreenDrawableWidth();
int offscreenDrawableHeight();
// What platformCalendarTime returns; the show seeds its random generator
// with it at start-up, so it is the capture's seed.
void offscreenSetCalendarTime(int64_t seconds);
// The colour buffer, RGBA 8-8-8-8, offscreenDrawableHeight rows of
// offscreenDrawableWidth pixels, bottom row first (GL's origin). Complete
// after platformSwapBuffers; nullptr before the context was made current.
const uint8_t* offscreenPixels();
// Text of the last message box shown, empty when none was.
const std::string& offscreenLastMessage();
