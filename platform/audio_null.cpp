// Null audio backend: one stream whose position a test moves by hand.
#include "platform/audio.h"
#include "platform/audio_null.h"

#include <cmath>

// Answers the audio calls from one shared state record, without decoding or playing anything. The
// position moves forward only through nullAudioAdvance, and only while the stream plays. Calls
// that take a handle are refused until audioStreamFromMemory has made the stream. The rate given
// to audioInit scales both the advance and the conversions between bytes and seconds.
NullAudioState nullAudio;

namespace {
constexpr AudioStream kNullStream = 1;
constexpr uint64_t kBytesPerFrame = 4;

bool valid(AudioStream stream) { return nullAudio.streamMade && stream == kNullStream; }
}  // namespace

void nullAudioReset() { nullAudio = NullAudioState{}; }

void nullAudioAdvance(double seconds) {
  if (nullAudio.activity != kAudioPlaying || seconds <= 0) return;
  // Rounds to the nearest whole frame: 1/60 s at 44100 Hz adds 735 frames, 2940 bytes. No length
  // is kept, so playing never ends by itself.
  nullAudio.positionBytes +=
      static_cast<uint64_t>(std::llround(seconds * nullAudio.sampleRate)) * kBytesPerFrame;
}

bool audioInit(uint32_t sampleRate) {
  nullAudio.initialised = true;
  nullAudio.sampleRate = sampleRate;
  return true;
}

bool audioSilentOutput() { return true; }

AudioStream audioStreamFromMemory(const void* data, size_t size) {
  if (nullAudio.failStream || data == nullptr || size == 0) return 0;
  nullAudio.streamMade = true;
  nullAudio.activity = kAudioStopped;
  nullAudio.positionBytes = 0;
  return kNullStream;
}

bool audioPlay(AudioStream stream, bool restart) {
  if (!valid(stream)) return false;
  ++nullAudio.playCalls;
  if (restart) nullAudio.positionBytes = 0;
  nullAudio.activity = kAudioPlaying;
  return true;
}

bool audioPause(AudioStream stream) {
  if (!valid(stream)) return false;
  ++nullAudio.pauseCalls;
  nullAudio.activity = kAudioPaused;
  return true;
}

int audioActivity(AudioStream stream) { return valid(stream) ? nullAudio.activity : kAudioStopped; }

uint64_t audioPositionBytes(AudioStream stream) { return valid(stream) ? nullAudio.positionBytes : 0; }

double audioBytesToSeconds(AudioStream stream, uint64_t bytes) {
  if (!valid(stream)) return 0.0;
  return static_cast<double>(bytes / kBytesPerFrame) / nullAudio.sampleRate;
}

uint64_t audioSecondsToBytes(AudioStream stream, double seconds) {
  if (!valid(stream) || !(seconds > 0)) return 0;
  // Rounds down, unlike nullAudioAdvance: 0.00002 s at 44100 Hz is 0.882 frames and gives 0 bytes
  // here, but 4 there.
  return static_cast<uint64_t>(std::floor(seconds * nullAudio.sampleRate)) * kBytesPerFrame;
}

bool audioSetPositionBytes(AudioStream stream, uint64_t bytes) {
  if (!valid(stream)) return false;
  ++nullAudio.seekCalls;
  // Drops a partial frame, so byte 10 becomes 8.
  nullAudio.positionBytes = bytes - bytes % kBytesPerFrame;
  return true;
}

bool audioStop() {
  ++nullAudio.stopCalls;
  if (nullAudio.activity == kAudioPlaying || nullAudio.activity == kAudioPaused)
    nullAudio.activity = kAudioStopped;
  return true;
}

bool audioFree() {
  ++nullAudio.freeCalls;
  // The handle is invalid from here until a stream is made again; initialised stays set, so a
  // repeated call returns the same result.
  nullAudio.streamMade = false;
  nullAudio.activity = kAudioStopped;
  return nullAudio.initialised;
}
