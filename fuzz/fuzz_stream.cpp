// Fuzz target: an edge-animation stream of arbitrary bytes is indexed the way
// start-up indexes it and every frame is drawn through the recording GL.
// Checks, besides the sanitizers, that the frame index stays inside the
// stream and that every stream the validator accepts has a drawable frame.
#include <cstddef>
#include <cstdio>
#include <cstdint>
#include <cstdlib>

#include "data/edge_animation.h"
#include "tests/support/gl_recorder.h"
#include "tools/forge/check.h"

namespace {

void require(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "fuzz_stream: broken invariant: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  glRecording = false;  // only the reads and writes matter here
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  EdgeAnimation& animation = edgeAnimations[0];
  animation.reset();
  animation.stream.assign(data, data + size);
  animation.buildFrameIndex();

  if (animation.frameCount > 0) {
    const auto& starts = animation.frameStarts;
    require(starts.size() == static_cast<size_t>(animation.frameCount) + 2, "frameStarts size");
    for (size_t k = 1; k < starts.size(); ++k) require(starts[k - 1] < starts[k], "frame order");
    require(static_cast<size_t>(starts.back()) + 4 <= size, "final -1 inside the stream");
    require(animation.jitter.size() == (starts[animation.frameCount] - starts[0]) / 4,
            "one offset per value of the drawable frames");
  }
  if (checkStream({data, size}).ok) require(animation.frameCount > 0, "valid stream not drawable");

  // Every drawable frame, one past the last, and a huge index; elapsed times
  // that keep, run out and overshoot the jitter countdown; reveal outside
  // 0..1 on both sides.
  const float elapsed[] = {16.7f, 40.0f, 0.0f, 1000.0f};
  const float reveal[] = {1.0f, 0.5f, -1.0f, 2.0f};
  const Rgba colour{0.5f, 0.7f, 0.9f, 1.0f};
  for (uint32_t frame = 0; frame < animation.frameCount + 1; ++frame)
    animation.drawFrame(frame, 600.0f, colour, 1.0f, 40.0f, elapsed[frame % 4], reveal[frame % 4]);
  animation.drawFrame(0xFFFFFFFFu, 600.0f, colour, 1.0f, 40.0f, 16.7f, 1.0f);
  animation.reset();
  return 0;
}
