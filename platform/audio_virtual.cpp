// Virtual music clock: the audio interface over one stream whose position
// moves only when the capture program moves it. The MP3 is opened and
// scanned like the real engine does, so a stream that the engine would
// refuse is refused here too and the length is the engine's length.
#include <algorithm>
#include <cmath>
#include <string>

#include "platform/audio.h"
#include "platform/audio_virtual.h"
#include "platform/mp3_decoder.h"

namespace {

constexpr AudioStream kVirtualStream = 1;
constexpr uint64_t kBytesPerFrame = 4;  // 16-bit stereo

struct VirtualAudioState {
  uint32_t rate = 0;             // Hz; 0 until audioInit
  bool streamMade = false;
  int activity = kAudioStopped;  // AudioActivity of the one stream
  uint64_t lengthFrames = 0;     // output frames
  uint64_t positionFrames = 0;   // <= lengthFrames
};

VirtualAudioState state;

bool valid(AudioStream stream) { return state.streamMade && stream == kVirtualStream; }

}  // namespace

void virtualAudioPlayTo(uint64_t frame) {
  if (!state.streamMade || state.activity != kAudioPlaying) return;
  state.positionFrames = std::min(frame, state.lengthFrames);
  if (state.positionFrames >= state.lengthFrames) state.activity = kAudioStopped;
}

uint64_t virtualAudioLengthFrames() { return state.streamMade ? state.lengthFrames : 0; }

uint32_t virtualAudioRate() { return state.rate; }

bool audioInit(uint32_t sampleRate) {
  if (sampleRate == 0) return false;
  state = VirtualAudioState{};
  state.rate = sampleRate;
  return true;
}

bool audioSilentOutput() { return true; }

AudioStream audioStreamFromMemory(const void* data, size_t size) {
  if (state.rate == 0 || data == nullptr || size == 0) return 0;
  Mp3Decoder decoder;
  std::string error;
  if (!mp3Open(decoder, data, size, state.rate, error)) return 0;
  state.lengthFrames = decoder.lengthFrames;
  mp3Close(decoder);
  state.streamMade = true;
  state.activity = kAudioStopped;
  state.positionFrames = 0;
  return kVirtualStream;
}

bool audioPlay(AudioStream stream, bool restart) {
  if (!valid(stream)) return false;
  if (restart) state.positionFrames = 0;
  state.activity = state.positionFrames < state.lengthFrames ? kAudioPlaying : kAudioStopped;
  return true;
}

bool audioPause(AudioStream stream) {
  if (!valid(stream)) return false;
  if (state.activity == kAudioPlaying) state.activity = kAudioPaused;
  return true;
}

int audioActivity(AudioStream stream) { return valid(stream) ? state.activity : kAudioStopped; }

uint64_t audioPositionBytes(AudioStream stream) {
  return valid(stream) ? state.positionFrames * kBytesPerFrame : 0;
}

double audioBytesToSeconds(AudioStream stream, uint64_t bytes) {
  if (!valid(stream)) return 0.0;
  return static_cast<double>(bytes / kBytesPerFrame) / state.rate;
}

uint64_t audioSecondsToBytes(AudioStream stream, double seconds) {
  if (!valid(stream) || !(seconds > 0.0)) return 0;
  // Nearest frame, as the engine does, capped far beyond any stream.
  const double frames = std::min(std::nearbyint(seconds * state.rate), 0x1p52);
  return static_cast<uint64_t>(frames) * kBytesPerFrame;
}

bool audioSetPositionBytes(AudioStream stream, uint64_t bytes) {
  if (!valid(stream)) return false;
  const uint64_t frame = bytes / kBytesPerFrame;
  if (frame > state.lengthFrames) return false;
  state.positionFrames = frame;
  return true;
}

bool audioStop() {
  if (state.rate == 0) return false;
  if (state.activity == kAudioPlaying || state.activity == kAudioPaused)
    state.activity = kAudioStopped;
  return true;
}

bool audioFree() {
  if (state.rate == 0) return false;
  state = VirtualAudioState{};
  return true;
}
