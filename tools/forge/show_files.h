// Encoding and safe writing of the show's data files, shared by every
// content tool: edge-animation streams, colour lists, point sets.
#pragma once

#include <cstdint>
#include <filesystem>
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
// zero bytes, F0 3F), the frames, the final -1. Empty frames get a single
// point so that the grammar holds; at least two frames are expected.
std::vector<uint8_t> encodeStream(int32_t width, int32_t height,
                                  const std::vector<EdgeFrame>& frames);
// float32 red, green, blue per colour.
std::vector<uint8_t> encodeColourList(const std::vector<Vec3>& colours);
// int32 width, height, then the (x, y) pairs.
std::vector<uint8_t> encodePointSet(int32_t width, int32_t height,
                                    const std::vector<PixelPoint>& points);

// Writes bytes to path through a temporary file in the same folder and a
// rename, so a reader never sees a half-written file. On failure returns
// false with a message naming the path and the cause.
bool writeFileAtomically(const std::filesystem::path& path, const std::vector<uint8_t>& bytes,
                         std::string& error);
