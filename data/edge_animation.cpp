// EdgeAnimation: loading state of one scene's stream. buildFrameIndex reads
// the header and indexes the frames with two linear scans; every read is
// checked against the end of the stream, so a stream that breaks the format
// is left undrawable (frameCount 0) instead of being read past its end.
#include "data/edge_animation.h"

#include <bit>
#include <cstring>
#include <limits>
#include <optional>

EdgeAnimation edgeAnimations[kSceneCount];

namespace {

// The little-endian int32 at byte offset `at`, if all four bytes lie inside
// `bytes`. Offsets are 64-bit so that at + 4 cannot wrap.
std::optional<int32_t> readInt32(const std::vector<uint8_t>& bytes, uint64_t at) {
  if (at > bytes.size() || bytes.size() - at < sizeof(int32_t)) return std::nullopt;
  uint32_t raw = 0;
  std::memcpy(&raw, bytes.data() + at, sizeof raw);
  if constexpr (std::endian::native == std::endian::big) raw = __builtin_bswap32(raw);
  return static_cast<int32_t>(raw);
}

// One pass over the point stream from `start`: every value equal to
// kFrameEnd is a frame end unless the value after it is kFrameEnd too, which
// closes the stream. Coordinates and markers are not told apart, exactly as
// the data is written (coordinates are never negative). Calls
// onFrameStart(offset) for the first value of every frame after the first,
// and returns the offset of the closing kFrameEnd, or nothing when the data
// ends before it.
template <typename OnFrameStart>
std::optional<uint32_t> scanFrames(const std::vector<uint8_t>& bytes, uint32_t start,
                                   OnFrameStart onFrameStart) {
  uint64_t at = start;
  for (;;) {
    const std::optional<int32_t> value = readInt32(bytes, at);
    if (!value) return std::nullopt;
    at += 4;
    if (*value != kFrameEnd) continue;
    const std::optional<int32_t> next = readInt32(bytes, at);
    if (!next) return std::nullopt;
    // at + 4 <= bytes.size() <= UINT32_MAX here, so the offset fits.
    if (*next == kFrameEnd) return static_cast<uint32_t>(at);
    onFrameStart(static_cast<uint32_t>(at));
  }
}

}  // namespace

void EdgeAnimation::reset() {
  stream.clear();
  cursor = 0;
  width = 0;
  height = 0;
  frameCount = 0;
  jitter.clear();
  renewJitter.clear();
  jitterCountdown = 0.0;
  frameStarts.clear();
}

void EdgeAnimation::buildFrameIndex() {
  cursor = 0;
  frameCount = 0;
  frameStarts.clear();
  jitter.clear();
  renewJitter.clear();
  jitterCountdown = 0.0;

  // Offsets are stored as uint32, so a larger stream cannot be indexed.
  if (stream.size() < kStreamHeaderSize || stream.size() > std::numeric_limits<uint32_t>::max())
    return;
  const int32_t dataOffset = *readInt32(stream, 0);
  width = *readInt32(stream, 4);
  height = *readInt32(stream, 8);
  if (dataOffset < 0) return;
  const auto start = static_cast<uint32_t>(dataOffset);

  // First scan: count the frames; a stream without its closing pair of
  // kFrameEnd values is left with nothing to draw.
  uint32_t frames = 0;
  if (!scanFrames(stream, start, [&frames](uint32_t) { ++frames; })) return;
  // A single frame leaves nothing drawable: keep the object empty.
  if (frames == 0) return;

  // Second scan: the frame starts, then the offset of the final kFrameEnd.
  frameStarts.resize(static_cast<size_t>(frames) + 2);
  frameStarts[0] = start;
  size_t next = 1;
  const std::optional<uint32_t> end =
      scanFrames(stream, start, [this, &next](uint32_t at) { frameStarts[next++] = at; });
  frameStarts[static_cast<size_t>(frames) + 1] = *end;
  frameCount = frames;

  // One jitter entry per value of each drawable frame, its closing
  // kFrameEnd included; the last stream frame is never drawn and gets none.
  jitter.assign(static_cast<size_t>(frameCount) + 1, {});
  renewJitter.assign(static_cast<size_t>(frameCount) + 1, false);
  for (uint32_t k = 0; k < frameCount; ++k) {
    renewJitter[k] = true;
    const uint32_t values = (frameStarts[k + 1] - frameStarts[k]) / 4;
    jitter[k].assign(values, JitterOffset{});
  }
}
