// The WAV header, chunk by chunk, and the little-endian sample data.
#include "tools/common/wav_file.h"

#include <bit>
#include <cstdint>

#include "data/show_format.h"

namespace {

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;

void appendTag(std::vector<uint8_t>& out, const char (&tag)[5]) {
  out.insert(out.end(), tag, tag + 4);
}

void appendUint16(std::vector<uint8_t>& out, uint16_t value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

// Header up to and including the data chunk's size. PCM gets the plain
// 16-byte fmt chunk; float the 18-byte one and a fact chunk, as the format
// asks of every non-PCM file. False when the sizes do not fit 32 bits.
bool appendHeader(std::vector<uint8_t>& out, uint16_t format, uint16_t bytesPerSample, uint32_t rate,
                  uint16_t channels, uint64_t samples) {
  const bool pcm = format == kFormatPcm;
  const uint64_t dataBytes = samples * bytesPerSample;
  const uint32_t fmtBytes = pcm ? 16 : 18;
  const uint64_t riffBytes = 4 + (8 + fmtBytes) + (pcm ? 0 : 8 + 4) + 8 + dataBytes;
  const uint64_t frameBytes = uint64_t{channels} * bytesPerSample;
  if (channels == 0 || riffBytes > UINT32_MAX || uint64_t{rate} * frameBytes > UINT32_MAX) return false;
  out.reserve(static_cast<size_t>(riffBytes) + 8);
  appendTag(out, "RIFF");
  appendUint32(out, static_cast<uint32_t>(riffBytes));
  appendTag(out, "WAVE");
  appendTag(out, "fmt ");
  appendUint32(out, fmtBytes);
  appendUint16(out, format);
  appendUint16(out, channels);
  appendUint32(out, rate);
  appendUint32(out, static_cast<uint32_t>(uint64_t{rate} * frameBytes));
  appendUint16(out, static_cast<uint16_t>(frameBytes));
  appendUint16(out, static_cast<uint16_t>(8 * bytesPerSample));
  if (!pcm) {
    appendUint16(out, 0);  // no extension
    appendTag(out, "fact");
    appendUint32(out, 4);
    appendUint32(out, static_cast<uint32_t>(samples / channels));
  }
  appendTag(out, "data");
  appendUint32(out, static_cast<uint32_t>(dataBytes));
  return true;
}

}  // namespace

std::vector<uint8_t> encodeWavPcm16(std::span<const int16_t> interleaved, uint32_t rate,
                                    uint16_t channels) {
  std::vector<uint8_t> out;
  if (!appendHeader(out, kFormatPcm, 2, rate, channels, interleaved.size())) return {};
  for (int16_t s : interleaved) appendUint16(out, static_cast<uint16_t>(s));
  return out;
}

std::vector<uint8_t> encodeWavFloat32(std::span<const float> interleaved, uint32_t rate,
                                      uint16_t channels) {
  std::vector<uint8_t> out;
  if (!appendHeader(out, kFormatFloat, 4, rate, channels, interleaved.size())) return {};
  for (float s : interleaved) appendFloat32(out, s);
  return out;
}
