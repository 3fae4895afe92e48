// EdgeAnimation: loading state of one scene's stream. buildFrameIndex reads
// the header and indexes the frames in one linear scan; every read is
// checked against the end of the stream, so a stream that breaks the format
// is left undrawable (frameCount 0) instead of being read past its end.
#include "data/edge_animation.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <utility>

#include <sys/mman.h>

#include "data/show_format.h"

EdgeAnimation edgeAnimations[kSceneCount];

void* allocateZeroedPages(size_t bytes) {
  if (bytes == 0) bytes = 1;
  void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) throw std::bad_alloc();
  return memory;
}

void releaseZeroedPages(void* memory, size_t bytes) noexcept {
  if (memory != nullptr) munmap(memory, bytes == 0 ? 1 : bytes);
}

void EdgeAnimation::reset() {
  stream.clear();
  cursor = 0;
  width = 0;
  height = 0;
  frameCount = 0;
  // Released, not only emptied: a later resize must come from zeroed memory.
  decltype(jitter)().swap(jitter);
  renewJitter.clear();
  jitterCountdown = 0.0;
  frameStarts.clear();
}

void EdgeAnimation::buildFrameIndex() {
  cursor = 0;
  frameCount = 0;
  frameStarts.clear();
  decltype(jitter)().swap(jitter);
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

  // One scan: the frame starts, then the offset of the final kFrameEnd. A
  // stream without its closing pair of kFrameEnd values is left with
  // nothing to draw. The stream's size fits in uint32 (checked above), so
  // every offset does.
  frameStarts.push_back(start);
  const std::optional<uint64_t> end = scanStreamFrames(
      stream, start, [this](uint64_t at) { frameStarts.push_back(static_cast<uint32_t>(at)); });
  // A single frame leaves nothing drawable: keep the object empty.
  if (!end || frameStarts.size() < 2) {
    frameStarts.clear();
    return;
  }
  frameStarts.push_back(static_cast<uint32_t>(*end));
  frameCount = static_cast<uint32_t>(frameStarts.size() - 2);

  // One jitter entry per value of each drawable frame, its closing
  // kFrameEnd included; the last stream frame is never drawn and gets none.
  jitter.resize((frameStarts[frameCount] - frameStarts[0]) / 4);
  renewJitter.assign(static_cast<size_t>(frameCount) + 1, true);
  renewJitter[frameCount] = false;
}

std::span<const JitterOffset> EdgeAnimation::frameJitter(uint32_t frame) const {
  if (frame >= frameCount || frameStarts.size() < static_cast<size_t>(frameCount) + 2) return {};
  const size_t first = (frameStarts[frame] - frameStarts[0]) / 4;
  const size_t last = (frameStarts[frame + 1] - frameStarts[0]) / 4;
  if (first > last || last > jitter.size()) return {};
  return {jitter.data() + first, last - first};
}

std::span<JitterOffset> EdgeAnimation::frameJitter(uint32_t frame) {
  const std::span<const JitterOffset> offsets = std::as_const(*this).frameJitter(frame);
  return {jitter.data() + (offsets.data() - jitter.data()), offsets.size()};
}

uint32_t EdgeAnimation::largestFrameValues() const {
  uint32_t largest = 0;
  for (uint32_t k = 0; k < frameCount; ++k)
    largest = std::max(largest, (frameStarts[k + 1] - frameStarts[k]) / 4);
  return largest;
}
