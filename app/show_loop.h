// The entry point's work and the frame loop: one event or one frame per
// pass, the playback keys, the music position as the show's clock. The
// loop is the only writer of the show's progress (musicTime,
// previousMusicTime, sceneIndex).
#pragma once

#include <cstdint>

// Music position read for the current frame, seconds.
extern double musicTime;
// Music position of the previous frame, or what a seek left, seconds.
extern double previousMusicTime;
// 0..41 a scene, 42 the finale, 43 the show is over.
extern uint32_t sceneIndex;

// How far behind the new position a seek leaves previousMusicTime, seconds,
// so that the next frame sees a small positive step.
inline constexpr double kSeekLead = 0.02;
// Longest wait for an event while the window is minimised, milliseconds: the
// loop notices a restore this soon and does not spin meanwhile.
inline constexpr uint32_t kMinimisedWaitMs = 10;

// Moves the music and sceneIndex to the start of scene s.
void seekToScene(uint32_t s);

// One frame at musicTime: while the music plays, moves sceneIndex past
// every scene that has ended and draws the scene or the finale; then the
// end-of-show test, which moves sceneIndex on once the finale is over (also
// while the music does not play). elapsedSeconds: music seconds since the
// previous frame.
void showFrame(double elapsedSeconds);

enum class PassResult {
  Continue,  // go on with the next pass
  Quit,      // the quit event was taken
  Done,      // Esc or the end of the show
};

// Exit code of a show that ran out of memory.
inline constexpr int kOutOfMemoryExitCode = 1;
// Address space the show needs with Mesa's software renderer on two cores,
// bytes: a whole run peaks at about 712 MB (VmPeak), most of it the
// renderer's threads and code; under ulimit -v 700000 the renderer still
// fails, under 760000 the show runs. A smaller limit is refused up front.
inline constexpr uint64_t kShowAddressSpaceBytes = uint64_t{768} << 20;

// One pass of the loop. A noted stop signal ends it with Quit and the
// signal's exit code (stop_signal.h).
PassResult runLoopPass();
// The whole program: catch the stop signals, open, loop, stop the music,
// close. Returns the exit code: 0, the code of a quit event, 128 + the
// number of a stop signal, or kOutOfMemoryExitCode (also for an
// address-space limit below kShowAddressSpaceBytes).
int runShow();
