// The playing position as heard, for an output that takes its samples in
// periods through a callback: frames handed over, less a fixed amount still
// queued in the output, interpolated with the monotonic clock between
// callbacks. Pure arithmetic on times the caller supplies, so it can be
// driven by the real callback or by a test.
#pragma once

#include <cstdint>

struct HeardClock {
  uint32_t rate = 48000;         // output frames per second
  uint64_t periodFrames = 1024;  // frames the output takes per callback
  uint64_t queuedFrames = 2048;  // frames handed over but not yet heard, right after a callback
  uint64_t handedFrames = 0;     // frames handed over since playing (re)started
  int64_t handedAtNs = 0;        // monotonic time of the latest hand-over, ns
  bool handedAny = false;
  uint64_t lastHeard = 0;        // latest value read; reads never go below it
};

// Starts counting from 0 again (playing starts or restarts after a seek).
void heardClockRestart(HeardClock& clock);
// The output took `frames` frames (sound or silence) at time nowNs.
void heardClockHandOver(HeardClock& clock, uint64_t frames, int64_t nowNs);
// Frames heard since the restart, at time nowNs: never ahead of what the
// next callback will make it, never below an earlier read.
uint64_t heardClockRead(HeardClock& clock, int64_t nowNs);
