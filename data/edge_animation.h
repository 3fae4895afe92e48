// One scene's edge animation: a verbatim copy of its stream resource (the
// format is in data/show_format.h), the byte offsets of its frames and its
// jitter state. drawFrame, the GL half of the class, lives in render/.
#pragma once

#include <cstdint>
#include <vector>

#include "data/show_format.h"
#include "data/show_types.h"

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

  std::vector<uint8_t> stream;      // the whole resource, header included
  uint32_t cursor = 0;              // byte offset of the next value to read
  int32_t width = 0;                // source picture width, pixels
  int32_t height = 0;               // source picture height, pixels
  std::vector<uint32_t> frameStarts;  // frameCount + 2 byte offsets; the last is the final kFrameEnd
  std::vector<std::vector<JitterOffset>> jitter;  // per frame, one entry per value
  std::vector<bool> renewJitter;    // per frame: draw new offsets before the next draw
  double jitterCountdown = 0.0;     // milliseconds until every flag is set again
  uint32_t frameCount = 0;          // stream frames minus one; 0..frameCount-1 drawable
};

// Scene i + 1 of the show (resource IDR_SCEN<i+1>KANTSMART) in element i.
extern EdgeAnimation edgeAnimations[kSceneCount];
