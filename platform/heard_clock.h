// The playing position as heard, for an output that takes its samples in
// periods through a callback: frames handed over, less a fixed amount still
// queued in the output. Callbacks come unevenly (a sound server asks when it
// likes, several milliseconds early or late), while the sound itself plays
// at an even rate; so the position follows a straight line at the output's
// rate, and each hand-over moves that line only a fraction of the way
// towards where the hand-over says the sound is. An output that stops
// taking samples still stops the position, two periods after its last
// hand-over. Pure arithmetic on times the caller supplies, so it can be driven
// by the real callback or by a test.
#pragma once

#include <cstdint>

struct HeardClock {
  uint32_t rate = 48000;         // output frames per second
  uint64_t periodFrames = 1024;  // frames the output takes per callback
  uint64_t queuedFrames = 2048;  // frames handed over but not yet heard, right after a callback
  uint64_t handedFrames = 0;     // frames handed over since playing (re)started
  bool handedAny = false;
  // The line the position follows: frames heard at time t are
  // (t - lineOriginNs) * rate / 1e9. Set at the first hand-over after a
  // restart, then moved by each hand-over.
  double lineOriginNs = 0.0;
  uint64_t lastHeard = 0;        // latest value read; reads never go below it
};

// The fraction of a hand-over's disagreement with the line that moves the
// line: small enough to even out callbacks that come milliseconds early or
// late, large enough to follow an output whose clock runs a little fast or
// slow (a time constant of about 32 callbacks).
inline constexpr double kHeardLineGain = 1.0 / 32.0;
// How far the position may run past the last hand-over, in periods: one
// for the period just handed over, one more for a callback that comes late.
inline constexpr uint64_t kHeardCapPeriods = 2;
// A disagreement of more than this many periods is no jitter but a stall or
// a jump of the output: the line is set afresh.
inline constexpr double kHeardLineResetPeriods = 2.0;

// Starts counting from 0 again (playing starts or restarts after a seek).
void heardClockRestart(HeardClock& clock);
// The output took `frames` frames (sound or silence) at time nowNs.
void heardClockHandOver(HeardClock& clock, uint64_t frames, int64_t nowNs);
// Frames heard since the restart, at time nowNs: on the line, but at most
// kHeardCapPeriods past the last hand-over, and never below an earlier read.
uint64_t heardClockRead(HeardClock& clock, int64_t nowNs);
