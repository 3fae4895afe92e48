// Drawing one frame of an edge animation as jittered GL line strips, and the
// time-driven part of its jitter state (countdown, per-frame renew flags,
// offsets). The frame's points are gathered in one reused buffer and
// handed to GL as a vertex array, one draw per polyline. Touches only the
// animation it is called on, that buffer, randomInt and GL.
#include <GL/gl.h>

#include <optional>
#include <span>
#include <vector>

#include "data/edge_animation.h"
#include "data/show_format.h"
#include "render/edge_frame.h"
#include "render/random.h"
#include "render/screen_view.h"

namespace {

// Stream values are read as unsigned: both markers are then the largest
// values, and everything from kPolylineEndBits up ends a polyline. Values
// from kCountedValueLimit up are never counted as coordinates for the point
// count.
constexpr uint32_t kCountedValueLimit = 0xFFFFFFF0u;

// Reads frame data in [cursor, end). A read at or past the end yields
// kFrameEndBits, so a frame cut short ends where its bytes end instead of
// reading on into the next frame or past the buffer.
struct FrameReader {
  std::span<const uint8_t> bytes;  // the stream up to the frame's end
  uint32_t cursor;                 // byte offset of the next value

  uint32_t next() {
    const std::optional<uint32_t> value = readUint32(bytes, cursor);
    if (!value) return kFrameEndBits;
    cursor += 4;
    return *value;
  }
};

// The frame being drawn: (x, y) per point in drawing units, and the first
// vertex and vertex count of each polyline. Sized once by
// reserveEdgeDrawing, so that drawing allocates nothing.
struct EdgeBatch {
  std::vector<GLfloat> vertices;
  std::vector<GLint> firsts;
  std::vector<GLsizei> counts;
};
EdgeBatch batch;

// True when `frame` can be drawn without any read or write leaving the
// animation's buffers: the frame index, the renew flags and the offset
// array were built for this stream, and the picture has a size.
bool frameDrawable(EdgeAnimation& a, uint32_t frame) {
  if (frame >= a.frameCount || a.width <= 0 || a.height <= 0) return false;
  if (a.frameStarts.size() < static_cast<size_t>(a.frameCount) + 2) return false;
  if (a.renewJitter.size() < a.frameCount) return false;
  const uint32_t start = a.frameStarts[frame];
  const uint32_t end = a.frameStarts[frame + 1];
  if (start > end || end > a.stream.size() || end - start < 4) return false;
  // One offset per value of the frame without its closing kFrameEnd.
  const size_t values = (end - start) / 4 - 1;
  return a.frameJitter(frame).size() >= values;
}

}  // namespace

void EdgeAnimation::drawFrame(uint32_t frame, float size, const Rgba& colour, float jitterAmplitude,
                              float jitterPeriod, float elapsedMs, float reveal) {
  if (!frameDrawable(*this, frame)) return;

  // Aspect fit: the shorter side spans `size`, the other keeps the picture's
  // proportions. Scales are drawing units per picture width / height.
  float xScale;
  float yScale;
  if (width >= height) {
    const float ratio = static_cast<float>(static_cast<double>(width) / height);
    xScale = ratio * size;
    yScale = size;
  } else {
    const float ratio = static_cast<float>(static_cast<double>(height) / width);
    xScale = size;
    yScale = ratio * size;
  }

  // The countdown is float64 milliseconds. The call that finds it run out
  // only re-arms it; the overshoot below zero is dropped on purpose.
  if (jitterCountdown > 0.0) {
    jitterCountdown -= static_cast<double>(elapsedMs);
  } else {
    for (uint32_t k = 0; k < frameCount; ++k) renewJitter[k] = true;
    jitterCountdown = static_cast<double>(jitterPeriod);
  }

  const uint32_t start = frameStarts[frame];
  const uint32_t end = frameStarts[frame + 1];
  JitterOffset* const offsets = frameJitter(frame).data();

  // Lazy renewal: only the frame on screen draws new offsets. The offsets
  // lie in 0 .. 1.5 x amplitude (right and down the picture), one per value
  // without the closing kFrameEnd, which is more than there are points.
  if (renewJitter[frame]) {
    const uint32_t values = (end - start) / 4 - 1;
    const double spread = 2.0 * jitterAmplitude - 0.5 * jitterAmplitude;
    for (uint32_t k = 0; k < values; ++k) {
      const int r1 = randomInt();
      const int r2 = randomInt();
      offsets[k].dx = static_cast<float>(spread * r1 / kRandomMax);
      offsets[k].dy = static_cast<float>(spread * r2 / kRandomMax);
    }
    renewJitter[frame] = false;
  }

  // Point count for the reveal limit: every value below the marker range
  // is a coordinate, two per point.
  FrameReader reader{std::span<const uint8_t>(stream.data(), end), start};
  uint32_t coordinates = 0;
  for (uint32_t value = reader.next();; value = reader.next()) {
    if (value < kCountedValueLimit) ++coordinates;
    if (value == kFrameEndBits) break;
  }
  const uint32_t points = coordinates / 2;
  if (reveal > 1.0f) reveal = 1.0f;
  if (reveal < 0.0f) reveal = 0.0f;
  const float limit = static_cast<float>(static_cast<double>(points) * reveal);

  // Picture centre in source pixels (integer halves), and the turn of y:
  // the stream's y runs down the picture, the drawing's y runs up.
  const double halfWidth = static_cast<double>(width / 2);
  const double halfHeight = static_cast<double>(height / 2);
  const double w = static_cast<double>(width);
  const double h = static_cast<double>(height);
  const double xs = static_cast<double>(xScale);
  const double ys = static_cast<double>(yScale);
  const int64_t flip = height;

  reader.cursor = start;
  batch.vertices.clear();
  batch.firsts.clear();
  batch.counts.clear();
  uint32_t point = 0;  // index of the next point across the frame's polylines
  bool revealed = false;
  for (;;) {
    uint32_t x = reader.next();
    uint32_t y = x < kPolylineEndBits ? reader.next() : 0;
    const auto first = static_cast<GLint>(batch.vertices.size() / 2);
    while (x < kPolylineEndBits) {
      const JitterOffset& d = offsets[point];
      const double up = static_cast<double>(flip - static_cast<int64_t>(y));
      batch.vertices.push_back(static_cast<float>((x + static_cast<double>(d.dx) - halfWidth) / w * xs));
      batch.vertices.push_back(static_cast<float>((up - static_cast<double>(d.dy) - halfHeight) / h * ys));
      x = reader.next();
      if (x < kPolylineEndBits) y = reader.next();
      ++point;
      if (static_cast<float>(point) > limit) {
        revealed = true;
        break;
      }
    }
    const auto count = static_cast<GLsizei>(batch.vertices.size() / 2) - first;
    if (count > 0) {
      batch.firsts.push_back(first);
      batch.counts.push_back(count);
    }
    if (revealed || x == kFrameEndBits) break;
  }
  cursor = reader.cursor;
  if (batch.firsts.empty()) return;

  // z is 0 for every point: two components per vertex.
  glColor4f(colour.red, colour.green, colour.blue, colour.alpha);
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(2, GL_FLOAT, 0, batch.vertices.data());
  for (size_t k = 0; k < batch.firsts.size(); ++k) glDrawArrays(GL_LINE_STRIP, batch.firsts[k], batch.counts[k]);
  // A round dot as wide as the line on every vertex: wide segments meet
  // with a notch at each bend and end square, and the dots round both off.
  // Lines that fade out go without: a translucent dot over its own line
  // would blend twice and bead every bend.
  if (colour.alpha >= 1.0f) {
    glPointSize(kLineWidth * viewScale);
    glDrawArrays(GL_POINTS, 0, static_cast<GLsizei>(batch.vertices.size() / 2));
  }
  glDisableClientState(GL_VERTEX_ARRAY);
}

void reserveEdgeDrawing(uint32_t values) {
  // A frame of V values holds at most V / 2 points, each two coordinates,
  // and at most V / 3 + 1 polylines (a point and a marker each).
  batch.vertices.reserve(values);
  batch.firsts.reserve(values / 3 + 1);
  batch.counts.reserve(values / 3 + 1);
}
