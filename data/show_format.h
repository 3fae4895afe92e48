// The show's data formats, in one place for the show and every tool that
// writes or checks its files: sizes, markers, and a bounded reader and a
// writer of little-endian values. Header only; includes nothing of the show.
//
// Edge-animation stream (IDR_SCEN<n>KANTSMART), little-endian int32 values,
// unaligned:
//   header  { dataOffset, width, height, 14 reserved bytes } (26 bytes)
//   frames  from dataOffset: polylines of (x, y) pixel points separated by
//           kPolylineEnd, each frame closed by kFrameEnd
//   end     one more kFrameEnd after the last frame
// A stream of F frames has F - 1 drawable frames (the last one is only ever
// the finale's source picture).
//
// Colour list (IDR_SCEN<n>COLOR): float32 red, green, blue per stream frame,
// no header; a trailing partial colour is ignored.
//
// Point set (IDR_SCEN42FRAME): int32 width, height of the source picture,
// then (x, y) int32 pairs, y down the picture.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// The show's scenes: resources IDR_SCEN1... to IDR_SCEN42..., scene i being
// resource number i + 1; the finale's point set belongs to the last.
inline constexpr uint32_t kSceneCount = 42;

inline constexpr uint32_t kStreamHeaderSize = 26;     // bytes
inline constexpr int32_t kFrameEnd = -1;              // closes a frame; twice closes the stream
inline constexpr int32_t kPolylineEnd = -2;           // separates polylines of one frame
// The same markers as the raw unsigned values a reader sees: both are then
// the largest values, and everything from kPolylineEndBits up ends a polyline.
inline constexpr uint32_t kFrameEndBits = static_cast<uint32_t>(kFrameEnd);
inline constexpr uint32_t kPolylineEndBits = static_cast<uint32_t>(kPolylineEnd);
inline constexpr size_t kColourSize = 12;             // bytes: float32 red, green, blue
inline constexpr size_t kPointSetHeaderSize = 8;      // bytes: int32 width, height
inline constexpr size_t kPointPairSize = 8;           // bytes: int32 x, y
inline constexpr int32_t kMaxPictureSide = 65535;     // pixels; the tools' check refuses larger

// The uint32 assembled from the four bytes at `at`, lowest first, or nothing
// when they do not all lie inside `bytes`. Offsets are 64-bit so that at + 4
// cannot wrap; the value is the same on any host.
inline std::optional<uint32_t> readUint32(std::span<const uint8_t> bytes, uint64_t at) {
  if (at > bytes.size() || bytes.size() - at < 4) return std::nullopt;
  const uint8_t* b = bytes.data() + at;
  return static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
         static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24;
}

inline std::optional<int32_t> readInt32(std::span<const uint8_t> bytes, uint64_t at) {
  const std::optional<uint32_t> raw = readUint32(bytes, at);
  if (!raw) return std::nullopt;
  return static_cast<int32_t>(*raw);
}

inline std::optional<float> readFloat32(std::span<const uint8_t> bytes, uint64_t at) {
  const std::optional<uint32_t> raw = readUint32(bytes, at);
  if (!raw) return std::nullopt;
  return std::bit_cast<float>(*raw);
}

inline void appendUint32(std::vector<uint8_t>& out, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

inline void appendInt32(std::vector<uint8_t>& out, int32_t value) {
  appendUint32(out, static_cast<uint32_t>(value));
}

inline void appendFloat32(std::vector<uint8_t>& out, float value) {
  appendUint32(out, std::bit_cast<uint32_t>(value));
}

// One pass over a stream's values from byte `start`: every kFrameEnd is a
// frame end unless the value after it is kFrameEnd too, which closes the
// stream. Coordinates and markers are not told apart beyond that, exactly as
// the files are written (coordinates are never negative). Calls
// onFrameStart(offset) for the first value of every frame after the first,
// and returns the offset of the closing kFrameEnd, or nothing when the bytes
// end before it.
template <typename OnFrameStart>
std::optional<uint64_t> scanStreamFrames(std::span<const uint8_t> stream, uint64_t start,
                                         OnFrameStart onFrameStart) {
  uint64_t at = start;
  for (;;) {
    const std::optional<int32_t> value = readInt32(stream, at);
    if (!value) return std::nullopt;
    at += 4;
    if (*value != kFrameEnd) continue;
    const std::optional<int32_t> next = readInt32(stream, at);
    if (!next) return std::nullopt;
    if (*next == kFrameEnd) return at;
    onFrameStart(at);
  }
}
