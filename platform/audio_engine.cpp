// The real audio engine: MP3 streams decoded by libmpg123 from memory and
// played through an SDL2 output device, or, where no device opens, through
// a silent output whose time is the monotonic clock.
//
// Threads: every function here runs on the show's thread. With a device,
// SDL calls outputCallback on its own thread with the device lock held;
// the show's thread takes the same lock (SDL_LockAudioDevice) before it
// touches a stream. The silent output has no thread: its position is
// computed from the clock when it is read.
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/heard_clock.h"
#include "platform/mp3_decoder.h"

namespace {

constexpr uint64_t kBytesPerFrame = 4;      // 16-bit stereo
constexpr uint16_t kPeriodFrames = 1024;    // frames per output callback
constexpr size_t kMaxStreams = 8;
constexpr uint32_t kMaxRate = 384000;       // Hz
// Frames still queued after a callback, in periods: the period just handed
// over plays out during the next one, and a sound server holds one more.
// SDL's disk writer plays nothing ahead, so it holds only the one period.
constexpr uint64_t kQueuedPeriodsDevice = 2;
constexpr uint64_t kQueuedPeriodsDisk = 1;

enum class Output { None, Device, Silent };

struct Stream {
  AudioStream id = 0;          // 0: the slot is free
  Mp3Decoder decoder;
  int activity = kAudioStopped;
  // Where the current play segment began, in stream frames; while not
  // playing, the position itself.
  uint64_t anchorFrame = 0;
  HeardClock heard;            // device output: hand-overs since the anchor
  int64_t segmentStartNs = 0;  // silent output: when playing began at the anchor
};

struct Engine {
  bool initialised = false;
  Output output = Output::None;
  bool sdlAudioStarted = false;       // we initialised SDL's audio subsystem
  SDL_AudioDeviceID device = 0;
  bool deviceRunning = false;         // callbacks are being made
  uint32_t rate = 0;                  // Hz of the output
  uint64_t queuedFrames = 0;          // see kQueuedPeriods*
  uint64_t periodFrames = kPeriodFrames;
  AudioStream nextId = 1;
  Stream streams[kMaxStreams];
  std::vector<int16_t> decodeBuffer;  // callback scratch, one period
  std::vector<int32_t> mixBuffer;     // callback scratch, one period
};

Engine engine;

int64_t nowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Holds the device lock for its scope (a no-op for the silent output).
struct OutputLock {
  OutputLock() {
    if (engine.device != 0) SDL_LockAudioDevice(engine.device);
  }
  ~OutputLock() {
    if (engine.device != 0) SDL_UnlockAudioDevice(engine.device);
  }
  OutputLock(const OutputLock&) = delete;
  OutputLock& operator=(const OutputLock&) = delete;
};

Stream* findStream(AudioStream id) {
  if (id == 0 || !engine.initialised) return nullptr;
  for (Stream& stream : engine.streams)
    if (stream.id == id) return &stream;
  return nullptr;
}

// Frames heard since the anchor while playing, at time now.
uint64_t heardSinceAnchor(Stream& stream, int64_t now) {
  if (engine.output == Output::Silent) {
    const int64_t since = std::clamp<int64_t>(now - stream.segmentStartNs, 0,
                                              int64_t{1} << 50);  // about 13 days
    const auto seconds = static_cast<uint64_t>(since / 1'000'000'000);
    const auto rest = static_cast<uint64_t>(since % 1'000'000'000);
    return seconds * engine.rate + rest * engine.rate / 1'000'000'000;
  }
  return heardClockRead(stream.heard, now);
}

// The stream's position at time now; a playing stream whose last frame has
// been heard stops there. Called with the output lock held.
uint64_t settle(Stream& stream, int64_t now) {
  const uint64_t length = stream.decoder.lengthFrames;
  if (stream.activity != kAudioPlaying) return std::min(stream.anchorFrame, length);
  const uint64_t heard = heardSinceAnchor(stream, now);
  const uint64_t left = length - std::min(stream.anchorFrame, length);
  if (heard >= left) {
    stream.activity = kAudioStopped;
    stream.anchorFrame = length;
    return length;
  }
  return stream.anchorFrame + heard;
}

// A new play segment from the anchor, with the decoder placed there.
bool beginSegment(Stream& stream) {
  if (stream.decoder.nextFrame != stream.anchorFrame &&
      !mp3Seek(stream.decoder, stream.anchorFrame))
    return false;
  heardClockRestart(stream.heard);
  stream.segmentStartNs = nowNs();
  return true;
}

// Runs the device's callbacks only while some stream plays, so an idle
// output neither burns time nor writes silence.
void updateDeviceRun() {
  if (engine.device == 0) return;
  bool anyPlaying = false;
  for (const Stream& stream : engine.streams)
    anyPlaying = anyPlaying || (stream.id != 0 && stream.activity == kAudioPlaying);
  if (anyPlaying != engine.deviceRunning) {
    SDL_PauseAudioDevice(engine.device, anyPlaying ? 0 : 1);
    engine.deviceRunning = anyPlaying;
  }
}

// SDL's audio thread, device lock held: decode every playing stream into
// the period, mix with saturation, and note the hand-over for each.
void outputCallback(void*, Uint8* bytes, int length) {
  const int64_t now = nowNs();
  const size_t frames = static_cast<size_t>(std::max(length, 0)) / kBytesPerFrame;
  size_t done = 0;
  while (done < frames) {
    const size_t chunk = std::min(frames - done, engine.decodeBuffer.size() / 2);
    std::fill(engine.mixBuffer.begin(), engine.mixBuffer.begin() + static_cast<std::ptrdiff_t>(2 * chunk), 0);
    for (Stream& stream : engine.streams) {
      if (stream.id == 0 || stream.activity != kAudioPlaying) continue;
      const size_t got = mp3Read(stream.decoder, engine.decodeBuffer.data(), chunk);
      for (size_t i = 0; i < 2 * got; ++i) engine.mixBuffer[i] += engine.decodeBuffer[i];
    }
    auto* out = reinterpret_cast<int16_t*>(bytes) + 2 * done;
    for (size_t i = 0; i < 2 * chunk; ++i)
      out[i] = static_cast<int16_t>(std::clamp<int32_t>(engine.mixBuffer[i], -32768, 32767));
    done += chunk;
  }
  // Past a stream's end the period is silence, but the output still takes
  // it: counting it lets the heard position reach the end.
  for (Stream& stream : engine.streams)
    if (stream.id != 0 && stream.activity == kAudioPlaying)
      heardClockHandOver(stream.heard, frames, now);
}

bool openDevice(uint32_t sampleRate) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  engine.sdlAudioStarted = true;
  const char* driver = SDL_GetCurrentAudioDriver();
  // SDL's dummy driver runs slower than real time; the silent output keeps
  // true time instead.
  if (driver == nullptr || std::strcmp(driver, "dummy") == 0) return false;
  SDL_AudioSpec want{};
  want.freq = static_cast<int>(sampleRate);
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = kPeriodFrames;
  want.callback = outputCallback;
  SDL_AudioSpec have{};
  // No changes allowed: SDL converts to whatever the device needs, so our
  // frames stay 16-bit stereo at the asked rate.
  engine.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (engine.device == 0) return false;
  engine.periodFrames = have.samples > 0 ? have.samples : kPeriodFrames;
  const uint64_t periods =
      std::strcmp(driver, "disk") == 0 ? kQueuedPeriodsDisk : kQueuedPeriodsDevice;
  engine.queuedFrames = periods * engine.periodFrames;
  engine.decodeBuffer.assign(2 * engine.periodFrames, 0);
  engine.mixBuffer.assign(2 * engine.periodFrames, 0);
  return true;
}

void closeOutput() {
  if (engine.device != 0) SDL_CloseAudioDevice(engine.device);
  engine.device = 0;
  engine.deviceRunning = false;
  if (engine.sdlAudioStarted) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  engine.sdlAudioStarted = false;
}

// A process that ends through exit() without freeing the engine (Xlib ends
// the show so when its display goes away) must not leave the device's
// thread decoding into streams that exit is destroying: the device is
// closed first, which waits for a callback under way to return. Runs
// before the engine's own destructor, being registered after it was made.
void closeOutputAtExit() {
  if (engine.initialised) closeOutput();
}

}  // namespace

bool audioInit(uint32_t sampleRate) {
  if (engine.initialised || sampleRate == 0 || sampleRate > kMaxRate) return false;
  static const bool closesAtExit = std::atexit(closeOutputAtExit) == 0;
  (void)closesAtExit;
  engine = Engine{};
  engine.rate = sampleRate;
  if (openDevice(sampleRate)) {
    engine.output = Output::Device;
  } else {
    closeOutput();
    engine.output = Output::Silent;
  }
  engine.initialised = true;
  return true;
}

bool audioSilentOutput() { return engine.initialised && engine.output == Output::Silent; }

AudioStream audioStreamFromMemory(const void* data, size_t size) {
  if (!engine.initialised) return 0;
  Stream* slot = nullptr;
  for (Stream& stream : engine.streams)
    if (stream.id == 0 && slot == nullptr) slot = &stream;
  if (slot == nullptr) return 0;
  // Opening scans the whole MP3, which needs no lock: the slot is not in
  // use until its id is set below.
  Mp3Decoder decoder;
  std::string error;
  if (!mp3Open(decoder, data, size, engine.rate, error)) return 0;
  OutputLock lock;
  slot->decoder = std::move(decoder);
  slot->activity = kAudioStopped;
  slot->anchorFrame = 0;
  slot->heard = HeardClock{};
  slot->heard.rate = engine.rate;
  slot->heard.periodFrames = engine.periodFrames;
  slot->heard.queuedFrames = engine.queuedFrames;
  slot->id = engine.nextId++;
  if (engine.nextId == 0) engine.nextId = 1;
  return slot->id;
}

bool audioPlay(AudioStream id, bool restart) {
  Stream* stream = findStream(id);
  if (stream == nullptr) return false;
  {
    OutputLock lock;
    const int64_t now = nowNs();
    const uint64_t position = settle(*stream, now);
    if (stream->activity == kAudioPlaying && !restart) return true;
    stream->anchorFrame = restart ? 0 : position;
    if (!beginSegment(*stream)) return false;
    stream->activity = kAudioPlaying;
    if (stream->anchorFrame >= stream->decoder.lengthFrames) stream->activity = kAudioStopped;
  }
  updateDeviceRun();
  return true;
}

bool audioPause(AudioStream id) {
  Stream* stream = findStream(id);
  if (stream == nullptr) return false;
  {
    OutputLock lock;
    const uint64_t position = settle(*stream, nowNs());
    if (stream->activity != kAudioPlaying) return stream->activity == kAudioPaused;
    // What was heard is where playing goes on; frames the output still held
    // are decoded again on resuming.
    stream->anchorFrame = position;
    stream->activity = kAudioPaused;
  }
  updateDeviceRun();
  return true;
}

int audioActivity(AudioStream id) {
  Stream* stream = findStream(id);
  if (stream == nullptr) return kAudioStopped;
  int activity = kAudioStopped;
  {
    OutputLock lock;
    settle(*stream, nowNs());
    activity = stream->activity;
  }
  updateDeviceRun();
  return activity;
}

uint64_t audioPositionBytes(AudioStream id) {
  Stream* stream = findStream(id);
  if (stream == nullptr) return 0;
  OutputLock lock;
  return settle(*stream, nowNs()) * kBytesPerFrame;
}

double audioBytesToSeconds(AudioStream id, uint64_t bytes) {
  if (findStream(id) == nullptr) return 0.0;
  return static_cast<double>(bytes / kBytesPerFrame) / engine.rate;
}

uint64_t audioSecondsToBytes(AudioStream id, double seconds) {
  if (findStream(id) == nullptr || !(seconds > 0.0)) return 0;
  // To the nearest frame, so that a time read back from a position converts
  // to that same position; capped far beyond any stream.
  const double frames = std::min(std::nearbyint(seconds * engine.rate), 0x1p52);
  return static_cast<uint64_t>(frames) * kBytesPerFrame;
}

bool audioSetPositionBytes(AudioStream id, uint64_t bytes) {
  Stream* stream = findStream(id);
  if (stream == nullptr) return false;
  const uint64_t frame = bytes / kBytesPerFrame;
  {
    OutputLock lock;
    settle(*stream, nowNs());
    if (frame > stream->decoder.lengthFrames) return false;
    const uint64_t previous = stream->anchorFrame;
    stream->anchorFrame = frame;
    if (stream->activity == kAudioPlaying && !beginSegment(*stream)) {
      stream->anchorFrame = previous;
      return false;
    }
  }
  updateDeviceRun();
  return true;
}

bool audioStop() {
  if (!engine.initialised) return false;
  {
    OutputLock lock;
    const int64_t now = nowNs();
    for (Stream& stream : engine.streams) {
      if (stream.id == 0) continue;
      const uint64_t position = settle(stream, now);
      if (stream.activity == kAudioPlaying || stream.activity == kAudioPaused) {
        stream.anchorFrame = position;
        stream.activity = kAudioStopped;
      }
    }
  }
  updateDeviceRun();
  return true;
}

bool audioFree() {
  if (!engine.initialised) return false;
  // Closing the device waits for a running callback to return, so the
  // streams can be freed after it without a lock.
  closeOutput();
  for (Stream& stream : engine.streams) mp3Close(stream.decoder);
  engine = Engine{};
  return true;
}
