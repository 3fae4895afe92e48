// Placeholder until the real engine lands: no output, no stream, so the
// show never sees its music playing.
#include "platform/audio.h"

bool audioInit(uint32_t) { return false; }
AudioStream audioStreamFromMemory(const void*, size_t) { return 0; }
bool audioPlay(AudioStream, bool) { return false; }
bool audioPause(AudioStream) { return false; }
int audioActivity(AudioStream) { return kAudioStopped; }
uint64_t audioPositionBytes(AudioStream) { return 0; }
double audioBytesToSeconds(AudioStream, uint64_t) { return 0.0; }
uint64_t audioSecondsToBytes(AudioStream, double) { return 0; }
bool audioSetPositionBytes(AudioStream, uint64_t) { return false; }
bool audioStop() { return false; }
bool audioFree() { return false; }
