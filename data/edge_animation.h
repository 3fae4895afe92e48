// One scene's edge animation: a verbatim copy of its stream resource (the
// format is in data/show_format.h), the byte offsets of its frames and its
// jitter state. drawFrame, the GL half of the class, lives in render/.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

#include "data/show_format.h"
#include "data/show_types.h"

// Zeroed pages straight from the system (an anonymous mapping): they cost no
// memory until first written, and nothing at all is written to hand them
// out. Throws std::bad_alloc when the system has none to give.
void* allocateZeroedPages(size_t bytes);
void releaseZeroedPages(void* memory, size_t bytes) noexcept;

// Hands out zeroed pages and leaves the elements' default construction
// alone, so that a large array of offsets costs no memory and no start-up
// time until its pages are first written. Only for element types whose
// all-zero bytes are their default value, and for arrays sized once
// (every allocation is whole pages).
template <typename T>
struct ZeroedAllocator {
  static_assert(std::is_trivially_destructible_v<T> && std::is_aggregate_v<T>);
  using value_type = T;
  ZeroedAllocator() = default;
  template <typename U>
  explicit ZeroedAllocator(const ZeroedAllocator<U>&) noexcept {}
  T* allocate(size_t n) {
    if (n > SIZE_MAX / sizeof(T)) throw std::bad_alloc();
    return static_cast<T*>(allocateZeroedPages(n * sizeof(T)));
  }
  void deallocate(T* memory, size_t n) noexcept { releaseZeroedPages(memory, n * sizeof(T)); }
  // Default construction keeps the zeros (the objects begin their lifetime
  // in the zeroed memory); any other construction is the usual.
  template <typename U>
  void construct(U*) noexcept {}
  template <typename U, typename... Args>
  void construct(U* at, Args&&... args) {
    ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
  }
  bool operator==(const ZeroedAllocator&) const = default;
};

class EdgeAnimation {
 public:
  // Empties the object for a new load.
  void reset();
  // Indexes the frames of stream and sizes the jitter state. A stream that
  // breaks the format is left with frameCount 0 (never drawn).
  void buildFrameIndex();
  // Draws drawable frame `frame` as jittered line strips centred on the
  // origin; the picture's shorter side spans `size` drawing units.
  void drawFrame(uint32_t frame, float size, const Rgba& colour, float jitterAmplitude,
                 float jitterPeriod, float elapsedMs, float reveal);
  // The offsets of frame `frame`, one per value of the frame; empty for
  // the last stream frame, which is never drawn, and for a frame past it.
  std::span<JitterOffset> frameJitter(uint32_t frame);
  std::span<const JitterOffset> frameJitter(uint32_t frame) const;
  // The most values any drawable frame holds, its closing kFrameEnd
  // included: what drawing one frame needs room for.
  uint32_t largestFrameValues() const;

  std::vector<uint8_t> stream;      // the whole resource, header included
  uint32_t cursor = 0;              // byte offset of the next value to read
  int32_t width = 0;                // source picture width, pixels
  int32_t height = 0;               // source picture height, pixels
  std::vector<uint32_t> frameStarts;  // frameCount + 2 byte offsets; the last is the final kFrameEnd
  // One offset per value of every drawable frame, frame after frame (frame
  // k's first is at (frameStarts[k] - frameStarts[0]) / 4); zero until the
  // frame is first drawn.
  std::vector<JitterOffset, ZeroedAllocator<JitterOffset>> jitter;
  std::vector<bool> renewJitter;    // per frame: draw new offsets before the next draw
  double jitterCountdown = 0.0;     // milliseconds until every flag is set again
  uint32_t frameCount = 0;          // stream frames minus one; 0..frameCount-1 drawable
};

// Scene i + 1 of the show (resource IDR_SCEN<i+1>KANTSMART) in element i.
extern EdgeAnimation edgeAnimations[kSceneCount];
