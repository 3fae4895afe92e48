// Controls of the null audio backend, for tests: the position moves only
// when a test moves it.
#pragma once

#include <cstdint>

struct NullAudioState {
  bool initialised = false;
  bool streamMade = false;
  bool failStream = false;      // make audioStreamFromMemory fail
  int activity = 0;             // AudioActivity of the one stream
  uint64_t positionBytes = 0;   // current position
  uint32_t sampleRate = 48000;  // 4 bytes per sample frame
  int playCalls = 0;
  int pauseCalls = 0;
  int seekCalls = 0;
  int stopCalls = 0;
  int freeCalls = 0;
};

// The one stream's state; tests read and set it freely.
extern NullAudioState nullAudio;

// Moves the position by the given seconds while the stream plays.
void nullAudioAdvance(double seconds);
// Back to the initial state.
void nullAudioReset();
