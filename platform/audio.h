// The show's audio engine: plays an MP3 held in memory and reports its
// playing position, which is the show's clock.
//
// Backends, one linked into each program:
//   audio_engine.cpp  the real engine: libmpg123 decoding, SDL2 output at the
//                     requested rate, or a silent output timed by the
//                     monotonic clock where no output device opens
//   audio_null.cpp    unit tests: a clock that the test moves by hand
//   audio_virtual.cpp wirefolk-capture: the real decoder, and a clock that
//                     the program moves frame by frame
// All calls come from the show's one thread; the engine may play on its own.
#pragma once

#include <cstddef>
#include <cstdint>

// Handle of a stream; 0 is no stream.
using AudioStream = uint32_t;

// Activity states of a stream; only kAudioPlaying means that it is heard.
enum AudioActivity : int {
  kAudioStopped = 0,
  kAudioPlaying = 1,
  kAudioStalled = 2,
  kAudioPaused = 3,
};

// Opens the default output at sampleRate Hz. Without any output device the
// engine falls back to its silent output and still returns true.
bool audioInit(uint32_t sampleRate);
// True when the engine plays into its silent output (no device opened),
// whose time is the monotonic clock.
bool audioSilentOutput();
// Creates a stream over MP3 bytes that stay valid and unchanged for the
// stream's life (nothing is copied). The whole MP3 is scanned first so that
// positions and seeks are exact. Returns 0 for data that cannot be decoded.
AudioStream audioStreamFromMemory(const void* data, size_t size);
// Starts or resumes playing; with restart true from the start.
bool audioPlay(AudioStream stream, bool restart);
bool audioPause(AudioStream stream);
// One of AudioActivity; kAudioStopped for an invalid handle.
int audioActivity(AudioStream stream);
// Playing position in bytes of decoded 16-bit PCM at the output rate
// (4 bytes per stereo sample frame). Follows what is heard.
uint64_t audioPositionBytes(AudioStream stream);
double audioBytesToSeconds(AudioStream stream, uint64_t bytes);
uint64_t audioSecondsToBytes(AudioStream stream, double seconds);
bool audioSetPositionBytes(AudioStream stream, uint64_t bytes);
// Stops the output (every stream stops playing).
bool audioStop();
// Frees every stream and closes the output.
bool audioFree();
