// Encoding and decoding of the show's data files (little-endian, as the
// show reads them), through the one definition of their formats.
#include "tools/forge/show_files.h"

#include "data/show_format.h"
#include "tools/forge/check.h"

std::vector<uint8_t> encodeStream(int32_t width, int32_t height,
                                  const std::vector<EdgeFrame>& frames) {
  size_t values = 1;
  for (const EdgeFrame& frame : frames) {
    values += 3;  // a frame's end, and room for the point of an empty frame
    for (const Polyline& line : frame) values += 2 * line.size() + 1;
  }
  std::vector<uint8_t> out;
  out.reserve(size_t{kStreamHeaderSize} + 4 * values);
  appendUint32(out, kStreamHeaderSize);
  appendInt32(out, width);
  appendInt32(out, height);
  // Reserved: twelve zero bytes, then F0 3F, so that bytes 18..25 read as
  // the double 1.0.
  out.insert(out.end(), 12, uint8_t{0});
  out.push_back(0xF0);
  out.push_back(0x3F);
  for (const EdgeFrame& frame : frames) {
    bool first = true;
    for (const Polyline& line : frame) {
      if (line.empty()) continue;
      if (!first) appendInt32(out, kPolylineEnd);
      first = false;
      for (const PixelPoint& point : line) {
        appendInt32(out, point.x);
        appendInt32(out, point.y);
      }
    }
    // A frame needs one polyline of at least one point.
    if (first) {
      appendInt32(out, 0);
      appendInt32(out, 0);
    }
    appendInt32(out, kFrameEnd);
  }
  appendInt32(out, kFrameEnd);
  return out;
}

std::vector<uint8_t> encodeColourList(const std::vector<Vec3>& colours) {
  std::vector<uint8_t> out;
  out.reserve(colours.size() * kColourSize);
  for (const Vec3& colour : colours) {
    appendFloat32(out, colour.x);
    appendFloat32(out, colour.y);
    appendFloat32(out, colour.z);
  }
  return out;
}

std::vector<uint8_t> encodePointSet(int32_t width, int32_t height,
                                    const std::vector<PixelPoint>& points) {
  std::vector<uint8_t> out;
  out.reserve(kPointSetHeaderSize + points.size() * kPointPairSize);
  appendInt32(out, width);
  appendInt32(out, height);
  for (const PixelPoint& point : points) {
    appendInt32(out, point.x);
    appendInt32(out, point.y);
  }
  return out;
}

namespace {

bool refuse(const CheckResult& check, std::string& error) {
  error = "offset " + std::to_string(check.offset) + ": " + check.rule;
  return false;
}

}  // namespace

bool decodeStream(std::span<const uint8_t> bytes, DecodedStream& out, std::string& error) {
  out = DecodedStream{};
  if (const CheckResult check = checkStream(bytes); !check.ok) return refuse(check, error);
  // The check has walked the grammar: every value below exists, points
  // come in whole pairs, and two kFrameEnd in a row close the stream.
  out.width = readInt32(bytes, 4).value_or(0);
  out.height = readInt32(bytes, 8).value_or(0);
  uint64_t at = readUint32(bytes, 0).value_or(kStreamHeaderSize);
  EdgeFrame frame(1);
  for (std::optional<int32_t> value; (value = readInt32(bytes, at)); ) {
    at += 4;
    if (*value == kFrameEnd) {
      if (frame.back().empty()) break;  // the stream's closing kFrameEnd
      out.frames.push_back(std::move(frame));
      frame.assign(1, {});
    } else if (*value == kPolylineEnd) {
      frame.emplace_back();
    } else {
      frame.back().push_back({*value, readInt32(bytes, at).value_or(0)});
      at += 4;
    }
  }
  return true;
}

bool decodePointSet(std::span<const uint8_t> bytes, DecodedPointSet& out, std::string& error) {
  out = DecodedPointSet{};
  if (const CheckResult check = checkPointSet(bytes); !check.ok) return refuse(check, error);
  out.width = readInt32(bytes, 0).value_or(0);
  out.height = readInt32(bytes, 4).value_or(0);
  for (uint64_t at = kPointSetHeaderSize; bytes.size() - at >= kPointPairSize; at += kPointPairSize)
    out.points.push_back({readInt32(bytes, at).value_or(0), readInt32(bytes, at + 4).value_or(0)});
  return true;
}
