// The show run offline: started like the live show (same start-up, same
// loop pass), with the offscreen platform and the virtual music clock linked
// in, and moved frame by frame to music time k / fps.
#pragma once

#include <csignal>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/capture/capture_options.h"
#include "tools/capture/capture_output.h"

// Set by a signal handler to stop a capture between two frames.
extern volatile std::sig_atomic_t captureInterrupted;

// The frames of a capture: k from firstFrame up to (not including) endFrame,
// frame k at output sample frameSample(k). Frames before firstFrame are run
// through the show but not kept.
struct CapturePlan {
  uint32_t fps = 0;
  uint32_t rate = 0;         // Hz of the music clock
  uint64_t firstFrame = 0;
  uint64_t endFrame = 0;     // the first frame not produced
};

// Sample of the music clock at which frame k is shown: k * rate / fps,
// rounded to the nearest sample (exact when fps divides the rate).
uint64_t frameSample(uint64_t k, uint32_t fps, uint32_t rate);
// The plan for the options; the timetable must be built. Frames run from the
// first one at or after --from to the last one before --to and before the
// show's end (the first frame whose music time ends the show is not made).
CapturePlan planCapture(const CaptureOptions& options, uint32_t rate);

// Starts the show as the live program does, with the calendar time (and so
// the jitter's seed) set to `seed`. False with the show's own message.
bool startCaptureShow(uint32_t seed, std::string& error);
// One pass of the show's loop at frame k's music time. False when the pass
// ended the show, so that frame is not produced.
bool runCaptureFrame(uint64_t k, uint32_t fps);
// The finished picture as RGB, top row first, 1024 x 600.
void readCaptureFrame(std::vector<uint8_t>& rgb);
// Stops the music and closes the offscreen window.
void stopCaptureShow();
// The soundtrack from sample `begin` to `end` (output rate), silence where
// the MP3 has none.
CapturedSound captureSound(uint64_t begin, uint64_t end, uint32_t rate, std::string& warning);

// The whole capture; returns the exit status (0 done, 1 failed, 2 usage) and
// has printed its one-line error.
int runCapture(const CaptureOptions& options);
