// MP3 decoding through libmpg123 over bytes in memory, with exact frame
// positions and a windowed-sinc resampler to the output rate, and the
// whole-file float decode the content tools use.
#include "platform/mp3_decoder.h"

#include <mpg123.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <numeric>

namespace {

constexpr size_t kBytesPerFrame = 4;       // 16-bit stereo
constexpr uint32_t kUpsampleHalfTaps = 24;  // taps per side when the cutoff is the source's Nyquist
constexpr double kCutoff = 0.92;            // fraction of the lower Nyquist frequency kept
constexpr double kKaiserBeta = 8.0;         // about 80 dB stop-band attenuation
constexpr uint64_t kMaxPhases = 4096;       // every pair of MPEG rates needs at most 640
constexpr uint64_t kMaxSourceFrames = uint64_t{1} << 40;  // keeps j * step far from overflow
constexpr size_t kDecodeChunkFrames = 4096;
constexpr int kMaxIdleReads = 64;  // reads that return nothing before we call the source ended

// Reader callbacks: libmpg123 reads and seeks the embedded bytes like a file.
mpg123_ssize_t readMemory(void* handle, void* buffer, size_t bytes) {
  auto* reader = static_cast<Mp3MemoryReader*>(handle);
  const size_t count = std::min(bytes, reader->size - reader->offset);
  if (count > 0) std::memcpy(buffer, reader->data + reader->offset, count);
  reader->offset += count;
  return static_cast<mpg123_ssize_t>(count);
}

off_t seekMemory(void* handle, off_t offset, int whence) {
  auto* reader = static_cast<Mp3MemoryReader*>(handle);
  const auto size = static_cast<long long>(reader->size);
  long long base = 0;
  if (whence == SEEK_CUR) base = static_cast<long long>(reader->offset);
  else if (whence == SEEK_END) base = size;
  else if (whence != SEEK_SET) return -1;
  // Both terms are bounded (size fits a size_t, offset an off_t), but their
  // sum may not be: check before adding.
  const auto delta = static_cast<long long>(offset);
  if ((delta > 0 && base > size - delta) || base + delta < 0) return -1;
  reader->offset = static_cast<size_t>(base + delta);
  return static_cast<off_t>(reader->offset);
}

double besselI0(double x) {
  double sum = 1.0;
  double term = 1.0;
  for (int k = 1; k < 40; ++k) {
    term *= (x / (2.0 * k)) * (x / (2.0 * k));
    sum += term;
    if (term < sum * 1e-17) break;
  }
  return sum;
}

// One row of 2 * halfTaps taps per phase; tap t of phase p weighs source
// frame q - halfTaps + 1 + t for an output lying p / phases after frame q.
void buildKernel(Mp3Decoder& decoder) {
  const double ratio = std::min(1.0, static_cast<double>(decoder.outputRate) / decoder.sourceRate);
  const double cutoff = kCutoff * ratio;  // in units of the source's Nyquist frequency
  decoder.halfTaps = static_cast<uint32_t>(std::ceil(kUpsampleHalfTaps / ratio));
  const uint32_t taps = 2 * decoder.halfTaps;
  decoder.kernel.assign(decoder.phases * taps, 0.0f);
  const double windowNorm = besselI0(kKaiserBeta);
  std::vector<double> row(taps);
  for (uint64_t p = 0; p < decoder.phases; ++p) {
    const double fraction = static_cast<double>(p) / static_cast<double>(decoder.phases);
    double sum = 0.0;
    for (uint32_t t = 0; t < taps; ++t) {
      const double x = static_cast<double>(t) - (decoder.halfTaps - 1) - fraction;
      const double u = x / decoder.halfTaps;  // -1..1 across the window
      const double window = std::fabs(u) >= 1.0
                                ? 0.0
                                : besselI0(kKaiserBeta * std::sqrt(1.0 - u * u)) / windowNorm;
      const double arg = std::numbers::pi * cutoff * x;
      const double sinc = x == 0.0 ? 1.0 : std::sin(arg) / arg;
      row[t] = cutoff * sinc * window;
      sum += row[t];
    }
    // Unity gain at DC for every phase, so silence and steady levels stay
    // exactly what they were.
    for (uint32_t t = 0; t < taps; ++t)
      decoder.kernel[p * taps + t] = static_cast<float>(row[t] / sum);
  }
}

void setError(std::string& error, const char* what, int code) {
  error = std::string(what) + ": " + mpg123_plain_strerror(code);
}

// Decodes source frames into out, at most `frames`, never beyond the
// scanned length. Returns the frames written; 0 means the source has ended.
size_t decodeSource(Mp3Decoder& decoder, int16_t* out, size_t frames) {
  if (decoder.sourceEnded) return 0;
  const uint64_t left = decoder.sourceFrames - decoder.sourceNext;
  frames = static_cast<size_t>(std::min<uint64_t>(frames, left));
  size_t written = 0;
  int idle = 0;
  while (written < frames && !decoder.sourceEnded) {
    size_t bytes = 0;
    const int result = mpg123_read(decoder.handle, out + 2 * written,
                                   (frames - written) * kBytesPerFrame, &bytes);
    // A read may end the stream and still hand over its last samples, so the
    // bytes are taken before the result is looked at.
    written += bytes / kBytesPerFrame;
    if (result == MPG123_NEW_FORMAT) {
      long rate = 0;
      int channels = 0;
      int encoding = 0;
      if (mpg123_getformat(decoder.handle, &rate, &channels, &encoding) != MPG123_OK ||
          rate != static_cast<long>(decoder.sourceRate) || channels != MPG123_STEREO ||
          encoding != MPG123_ENC_SIGNED_16)
        decoder.sourceEnded = true;  // a rate change mid-stream: the rest is silence
    } else if (result != MPG123_OK) {
      decoder.sourceEnded = true;
    }
    idle = bytes == 0 ? idle + 1 : 0;
    if (idle >= kMaxIdleReads) decoder.sourceEnded = true;
  }
  decoder.sourceNext += written;
  if (decoder.sourceNext >= decoder.sourceFrames) decoder.sourceEnded = true;
  return written;
}

bool seekSource(Mp3Decoder& decoder, uint64_t frame) {
  if (frame >= decoder.sourceFrames) {
    decoder.sourceNext = decoder.sourceFrames;
    decoder.sourceEnded = true;
    return true;
  }
  const off_t reached = mpg123_seek(decoder.handle, static_cast<off_t>(frame), SEEK_SET);
  if (reached < 0 || static_cast<uint64_t>(reached) != frame) return false;
  decoder.sourceNext = frame;
  decoder.sourceEnded = false;
  return true;
}

// Makes the history hold source frames up to `last` (exclusive), or up to
// the end of what the source gives.
void fillHistory(Mp3Decoder& decoder, uint64_t last) {
  last = std::min(last, decoder.sourceFrames);
  while (decoder.historyStart + decoder.history.size() / 2 < last && !decoder.sourceEnded) {
    const size_t held = decoder.history.size();
    const uint64_t want = last - (decoder.historyStart + held / 2);
    const size_t chunk = static_cast<size_t>(std::max<uint64_t>(want, kDecodeChunkFrames));
    decoder.history.resize(held + 2 * chunk);
    const size_t got = decodeSource(decoder, decoder.history.data() + held, chunk);
    decoder.history.resize(held + 2 * got);
  }
}

// Source sample (frame, channel); silence outside the decoded range.
float sourceSample(const Mp3Decoder& decoder, int64_t frame, int channel) {
  if (frame < static_cast<int64_t>(decoder.historyStart)) return 0.0f;
  const auto index = static_cast<uint64_t>(frame) - decoder.historyStart;
  if (index >= decoder.history.size() / 2) return 0.0f;
  return decoder.history[2 * index + static_cast<uint64_t>(channel)];
}

int16_t toSample(double value) {
  const double rounded = std::nearbyint(value);
  return static_cast<int16_t>(std::clamp(rounded, -32768.0, 32767.0));
}

// Resampled output: for output frame j, the taps run over source frames
// q - halfTaps + 1 .. q + halfTaps with q = (j * step) / phases.
size_t readResampled(Mp3Decoder& decoder, int16_t* out, size_t frames) {
  const uint32_t taps = 2 * decoder.halfTaps;
  for (size_t i = 0; i < frames; ++i) {
    const uint64_t j = decoder.nextFrame + i;
    const uint64_t position = j * decoder.step;
    const uint64_t q = position / decoder.phases;
    const uint64_t phase = position % decoder.phases;
    fillHistory(decoder, q + decoder.halfTaps + 1);
    const float* row = decoder.kernel.data() + phase * taps;
    const int64_t first = static_cast<int64_t>(q) - static_cast<int64_t>(decoder.halfTaps) + 1;
    double left = 0.0;
    double right = 0.0;
    for (uint32_t t = 0; t < taps; ++t) {
      left += row[t] * sourceSample(decoder, first + t, 0);
      right += row[t] * sourceSample(decoder, first + t, 1);
    }
    out[2 * i] = toSample(left);
    out[2 * i + 1] = toSample(right);
  }
  // Drop history that no later output frame can reach.
  const uint64_t nextQ = (decoder.nextFrame + frames) * decoder.step / decoder.phases;
  const uint64_t keepFrom = nextQ >= decoder.halfTaps ? nextQ - decoder.halfTaps : 0;
  if (keepFrom > decoder.historyStart + kDecodeChunkFrames) {
    const uint64_t held = decoder.history.size() / 2;
    const uint64_t drop = std::min<uint64_t>(keepFrom - decoder.historyStart, held);
    decoder.history.erase(decoder.history.begin(), decoder.history.begin() + static_cast<std::ptrdiff_t>(2 * drop));
    decoder.historyStart += drop;
  }
  return frames;
}

}  // namespace

bool mp3Open(Mp3Decoder& decoder, const void* data, size_t size, uint32_t outputRate,
             std::string& error) {
  mp3Close(decoder);
  if (data == nullptr || size == 0) {
    error = "no MP3 data";
    return false;
  }
  if (outputRate == 0) {
    error = "output rate is 0 Hz";
    return false;
  }
  mpg123_init();  // needed by older libmpg123 releases, harmless in newer ones
  int code = MPG123_OK;
  decoder.handle = mpg123_new(nullptr, &code);
  if (decoder.handle == nullptr) {
    setError(error, "cannot create an MP3 decoder", code);
    return false;
  }
  decoder.reader = std::make_unique<Mp3MemoryReader>(
      Mp3MemoryReader{static_cast<const uint8_t*>(data), size, 0});
  decoder.outputRate = outputRate;

  // Gapless (the encoder's delay and padding are cut), always stereo, never
  // libmpg123's own resampling, which is not position exact; no printing.
  const long flags = MPG123_GAPLESS | MPG123_FORCE_STEREO | MPG123_QUIET;
  const long* rates = nullptr;
  size_t rateCount = 0;
  mpg123_rates(&rates, &rateCount);
  bool ready = mpg123_param(decoder.handle, MPG123_FLAGS, flags, 0.0) == MPG123_OK &&
               mpg123_format_none(decoder.handle) == MPG123_OK;
  for (size_t i = 0; ready && i < rateCount; ++i)
    ready = mpg123_format(decoder.handle, rates[i], MPG123_STEREO, MPG123_ENC_SIGNED_16) == MPG123_OK;
  if (!ready) {
    error = std::string("cannot set up the MP3 decoder: ") + mpg123_strerror(decoder.handle);
    mp3Close(decoder);
    return false;
  }
  code = mpg123_replace_reader_handle(decoder.handle, readMemory, seekMemory, nullptr);
  if (code == MPG123_OK) code = mpg123_open_handle(decoder.handle, decoder.reader.get());
  if (code != MPG123_OK) {
    setError(error, "cannot open the MP3 data", code);
    mp3Close(decoder);
    return false;
  }
  // The scan reads every frame header, so the length and every seek are exact.
  code = mpg123_scan(decoder.handle);
  if (code != MPG123_OK) {
    setError(error, "cannot scan the MP3 data", code);
    mp3Close(decoder);
    return false;
  }
  long rate = 0;
  int channels = 0;
  int encoding = 0;
  code = mpg123_getformat(decoder.handle, &rate, &channels, &encoding);
  if (code != MPG123_OK || rate <= 0) {
    error = "no MPEG audio frame found";
    mp3Close(decoder);
    return false;
  }
  const off_t length = mpg123_length(decoder.handle);
  if (length <= 0) {
    error = "the MP3 data holds no samples";
    mp3Close(decoder);
    return false;
  }
  if (static_cast<uint64_t>(length) > kMaxSourceFrames) {
    error = "the MP3 data is implausibly long";
    mp3Close(decoder);
    return false;
  }
  decoder.sourceRate = static_cast<uint32_t>(rate);
  decoder.sourceFrames = static_cast<uint64_t>(length);

  const uint64_t common = std::gcd(uint64_t{decoder.sourceRate}, uint64_t{outputRate});
  decoder.step = decoder.sourceRate / common;
  decoder.phases = outputRate / common;
  if (decoder.phases > kMaxPhases) {
    error = "cannot resample " + std::to_string(decoder.sourceRate) + " Hz to " +
            std::to_string(outputRate) + " Hz";
    mp3Close(decoder);
    return false;
  }
  // Output frame j exists while it lies before the source's end:
  // j * step < sourceFrames * phases.
  decoder.lengthFrames = (decoder.sourceFrames * decoder.phases + decoder.step - 1) / decoder.step;
  if (decoder.step != decoder.phases) buildKernel(decoder);

  if (!mp3Seek(decoder, 0)) {
    error = "cannot seek in the MP3 data";
    mp3Close(decoder);
    return false;
  }
  return true;
}

void mp3Close(Mp3Decoder& decoder) {
  if (decoder.handle != nullptr) {
    mpg123_close(decoder.handle);
    mpg123_delete(decoder.handle);
  }
  decoder = Mp3Decoder{};
}

bool mp3Seek(Mp3Decoder& decoder, uint64_t frame) {
  if (decoder.handle == nullptr || frame > decoder.lengthFrames) return false;
  if (decoder.step == decoder.phases) {
    if (!seekSource(decoder, frame)) return false;
  } else {
    // The history must start halfTaps - 1 frames before the source position
    // of the first frame to be read, exactly as it would in playing on.
    const uint64_t q = frame * decoder.step / decoder.phases;
    const uint64_t first = q >= decoder.halfTaps - 1 ? q - (decoder.halfTaps - 1) : 0;
    if (!seekSource(decoder, first)) return false;
    decoder.history.clear();
    decoder.historyStart = first;
  }
  decoder.nextFrame = frame;
  return true;
}

size_t mp3Read(Mp3Decoder& decoder, int16_t* out, size_t frames) {
  if (decoder.handle == nullptr) return 0;
  frames = static_cast<size_t>(std::min<uint64_t>(frames, decoder.lengthFrames - decoder.nextFrame));
  if (decoder.step != decoder.phases) {
    readResampled(decoder, out, frames);
  } else {
    const size_t got = decodeSource(decoder, out, frames);
    // Whatever the source could not give is silence: the length is kept.
    std::fill(out + 2 * got, out + 2 * frames, int16_t{0});
  }
  decoder.nextFrame += frames;
  return frames;
}

bool mp3DecodeWhole(const void* data, size_t size, Mp3Samples& out, Mp3Fault& fault) {
  out = Mp3Samples{};
  fault = Mp3Fault{};
  mpg123_init();  // needed by older libmpg123 releases, harmless in newer ones
  Mp3MemoryReader reader{static_cast<const uint8_t*>(data), data == nullptr ? 0 : size, 0};
  int code = MPG123_OK;
  mpg123_handle* handle = mpg123_new(nullptr, &code);
  if (handle == nullptr) {
    fault = {0, std::string("decoder cannot start: ") + mpg123_plain_strerror(code)};
    return false;
  }
  auto fail = [&](const std::string& reason) {
    fault = {reader.offset, reason};
    mpg123_delete(handle);
    return false;
  };
  // Gapless, no printing; float samples at whatever rate and channel count
  // the file has.
  mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_GAPLESS, 0.0);
  mpg123_format_none(handle);
  const long* rates = nullptr;
  size_t rateCount = 0;
  mpg123_rates(&rates, &rateCount);
  for (size_t i = 0; i < rateCount; ++i)
    mpg123_format(handle, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);
  if (mpg123_replace_reader_handle(handle, readMemory, seekMemory, nullptr) != MPG123_OK ||
      mpg123_open_handle(handle, &reader) != MPG123_OK)
    return fail(std::string("not an MPEG audio stream: ") + mpg123_strerror(handle));

  std::vector<unsigned char> chunk(65536);
  for (;;) {
    size_t done = 0;
    const int result = mpg123_read(handle, chunk.data(), chunk.size(), &done);
    if (result == MPG123_NEW_FORMAT) {
      long rate = 0;
      int channels = 0;
      int encoding = 0;
      mpg123_getformat(handle, &rate, &channels, &encoding);
      if (encoding != MPG123_ENC_FLOAT_32) return fail("decoder cannot produce float samples");
      if (out.rate != 0 && (rate != static_cast<long>(out.rate) || channels != static_cast<int>(out.channels)))
        return fail("the format changes within the stream, from " + std::to_string(out.rate) + " Hz " +
                    std::to_string(out.channels) + "-channel to " + std::to_string(rate) + " Hz " +
                    std::to_string(channels) + "-channel");
      out.rate = static_cast<uint32_t>(rate);
      out.channels = static_cast<uint32_t>(channels);
    } else if (result != MPG123_OK && result != MPG123_DONE) {
      return fail(std::string("undecodable MPEG audio: ") + mpg123_strerror(handle));
    }
    // MPG123_DONE can arrive together with the last samples.
    if (done != 0) {
      const size_t count = done / sizeof(float);
      const size_t before = out.samples.size();
      out.samples.resize(before + count);
      std::memcpy(out.samples.data() + before, chunk.data(), count * sizeof(float));
    }
    if (result == MPG123_DONE) break;
  }
  mpg123_close(handle);
  mpg123_delete(handle);
  if (out.channels == 0 || out.samples.empty()) {
    fault = {0, "no decodable MPEG audio frame"};
    return false;
  }
  out.frames = out.samples.size() / out.channels;
  return true;
}
