// Encoding and decoding of the show's data files, shared by every content
// tool: edge-animation streams, colour lists, point sets. The layouts and
// the little-endian values are data/show_format.h's.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "data/show_types.h"

struct PixelPoint {
  int32_t x = 0;  // pixels from the left edge
  int32_t y = 0;  // pixels from the top edge
  bool operator==(const PixelPoint&) const = default;
};

using Polyline = std::vector<PixelPoint>;       // at least one point
using EdgeFrame = std::vector<Polyline>;        // at least one polyline

// A complete stream: 26-byte header (dataOffset 26, width, height, twelve
// zero bytes, F0 3F), the frames, the final kFrameEnd. Empty frames get a
// single point so that the grammar holds; at least two frames are expected.
std::vector<uint8_t> encodeStream(int32_t width, int32_t height,
                                  const std::vector<EdgeFrame>& frames);
// float32 red, green, blue per colour.
std::vector<uint8_t> encodeColourList(const std::vector<Vec3>& colours);
// int32 width, height, then the (x, y) pairs.
std::vector<uint8_t> encodePointSet(int32_t width, int32_t height,
                                    const std::vector<PixelPoint>& points);

// A stream as frames of polylines.
struct DecodedStream {
  int32_t width = 0;   // source pixels
  int32_t height = 0;  // source pixels
  // Every stream frame; all but the last are drawn (drawableFrames()).
  std::vector<EdgeFrame> frames;
  uint32_t drawableFrames() const {
    return frames.empty() ? 0 : static_cast<uint32_t>(frames.size() - 1);
  }
};

// A point set's picture size and points.
struct DecodedPointSet {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<PixelPoint> points;
};

// Each decoder checks the bytes against their format first; on a fault it
// returns false with "offset <o>: <rule>" in error and leaves `out` empty.
bool decodeStream(std::span<const uint8_t> bytes, DecodedStream& out, std::string& error);
bool decodePointSet(std::span<const uint8_t> bytes, DecodedPointSet& out, std::string& error);
