// EdgeAnimation: loading state of one scene's stream. buildFrameIndex reads
// the header and indexes the frames with two linear scans; every read is
// checked against the end of the stream, so a stream that breaks the format
// is left undrawable (frameCount 0) instead of being read past its end.
#include "data/edge_animation.h"

#include <limits>
#include <optional>

#include "data/show_format.h"

EdgeAnimation edgeAnimations[kSceneCount];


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
  if (!scanStreamFrames(stream, start, [&frames](uint64_t) { ++frames; })) return;
  // A single frame leaves nothing drawable: keep the object empty.
  if (frames == 0) return;

  // Second scan: the frame starts, then the offset of the final kFrameEnd.
  frameStarts.resize(static_cast<size_t>(frames) + 2);
  frameStarts[0] = start;
  size_t next = 1;
  // The stream's size fits in uint32 (checked above), so every offset does.
  const std::optional<uint64_t> end = scanStreamFrames(
      stream, start, [this, &next](uint64_t at) { frameStarts[next++] = static_cast<uint32_t>(at); });
  frameStarts[static_cast<size_t>(frames) + 1] = static_cast<uint32_t>(*end);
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
