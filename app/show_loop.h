// The entry point's work and the frame loop: one message or one frame per
// pass, the playback keys, the music position as the show's clock.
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

// Moves the music and sceneIndex to the start of scene s.
void seekToScene(uint32_t s);

enum class PassResult {
  Continue,  // go on with the next pass
  Quit,      // the quit message was taken
  Done,      // Esc or the end of the show
};

// One pass of the loop.
PassResult runLoopPass();
// The whole program: open, loop, stop the music, close. Returns the exit code.
int runShow();
