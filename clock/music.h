// The soundtrack and the show's clock: the embedded MP3 played by the audio
// engine, whose playing position is the only time the show knows.
#pragma once

#include "platform/audio.h"

inline constexpr uint32_t kOutputRate = 48000;  // Hz, the output the show asks for

// The soundtrack's stream; 0 until startMusic made it (or when it could not).
extern AudioStream musicChannel;

// Last step of the show initialisation: output, stream over IDR_MUSIC, play.
// Results are not examined: without a stream the music never plays.
void startMusic();
// Playing position in seconds.
double readMusicTime();
// True only while the music is heard (activity exactly "playing").
bool musicPlaying();
void pauseMusic();
// Plays on from the current position.
void resumeMusic();
// Moves the music to the given time; returns the position read back, in seconds.
double seekMusic(double seconds);
// After the main loop: stop the output, then free the engine.
void stopMusic();
