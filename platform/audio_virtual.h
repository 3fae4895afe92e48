// Controls of the virtual music clock, the audio backend of the capture
// program: nothing is heard, and the playing position is whatever the
// program says has been played, in sample frames at the output rate.
#pragma once

#include <cstdint>

// Moves a playing stream to output frame `frame`, as if it had played up to
// there; a stream that reaches its length stops there, like a heard one.
// A paused or stopped stream does not move.
void virtualAudioPlayTo(uint64_t frame);
// Length of the stream in output frames; 0 without a stream.
uint64_t virtualAudioLengthFrames();
// The output rate asked for by audioInit, Hz; 0 before.
uint32_t virtualAudioRate();
