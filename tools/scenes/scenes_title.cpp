// The title card: WIRE over FOLK in thick block letters, written on
// letter by letter in the first beat, then held, each letter
// hopping in turn on the beat.
#include "tools/scenes/scenes_title.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

#include "tools/scenes/scene_kit.h"

namespace {

using Stroke = std::vector<P2>;

// A letter's strokes in a cell 1 wide and 1.5 tall, y down: the centre
// lines of pen strokes as thick as kPen of the cell's width.
std::vector<Stroke> letterStrokes(char letter) {
  switch (letter) {
    case 'W': return {{{0.0, 0.0}, {0.22, 1.5}, {0.5, 0.55}, {0.78, 1.5}, {1.0, 0.0}}};
    case 'I': return {{{0.5, 0.0}, {0.5, 1.5}}, {{0.15, 0.0}, {0.85, 0.0}}, {{0.15, 1.5}, {0.85, 1.5}}};
    case 'R': {
      Stroke bowl = {{0.0, 1.5}, {0.0, 0.0}, {0.55, 0.0}};
      // Vertices every few pixels at any letter size: a bowl of a dozen
      // chords showed its corners.
      for (int i = 1; i < 32; ++i) {
        const double a = -kPi / 2 + kPi * i / 32.0;
        bowl.push_back({0.55 + 0.4 * std::cos(a), 0.375 + 0.375 * std::sin(a)});
      }
      bowl.push_back({0.55, 0.75});
      bowl.push_back({0.0, 0.75});
      return {bowl, {{0.45, 0.75}, {1.0, 1.5}}};
    }
    case 'E': return {{{1.0, 0.0}, {0.0, 0.0}, {0.0, 1.5}, {1.0, 1.5}}, {{0.0, 0.75}, {0.75, 0.75}}};
    case 'F': return {{{1.0, 0.0}, {0.0, 0.0}, {0.0, 1.5}}, {{0.0, 0.72}, {0.75, 0.72}}};
    case 'O': {
      Stroke ring;
      for (int i = 0; i <= 96; ++i) {
        const double a = kTau * i / 96.0;
        ring.push_back({0.5 + 0.5 * std::sin(a), 0.75 - 0.75 * std::cos(a)});
      }
      return {ring};
    }
    case 'L': return {{{0.0, 0.0}, {0.0, 1.5}, {1.0, 1.5}}};
    case 'K': return {{{0.0, 0.0}, {0.0, 1.5}}, {{0.95, 0.0}, {0.0, 0.9}}, {{0.3, 0.68}, {1.0, 1.5}}};
    default: return {};
  }
}

double strokeLength(const Stroke& stroke) {
  double total = 0.0;
  for (size_t i = 1; i < stroke.size(); ++i)
    total += std::hypot(stroke[i].x - stroke[i - 1].x, stroke[i].y - stroke[i - 1].y);
  return total;
}

// The first share (0..1) of a stroke's length, in cell units.
Stroke strokeStart(const Stroke& stroke, double share) {
  Stroke drawn = {stroke.front()};
  double left = strokeLength(stroke) * std::clamp(share, 0.0, 1.0);
  for (size_t i = 1; i < stroke.size() && left > 0.0; ++i) {
    const P2 a = stroke[i - 1], b = stroke[i];
    const double length = std::hypot(b.x - a.x, b.y - a.y);
    const double u = length > 0.0 ? std::min(1.0, left / length) : 1.0;
    drawn.push_back({a.x + (b.x - a.x) * u, a.y + (b.y - a.y) * u});
    left -= length;
  }
  return drawn;
}

// Writes one word with its top-left corner at origin; cell width size
// pixels, pen radius pen pixels. reveal[i] is the share of letter i written;
// lift[i] raises letter i by that many pixels.
void writeWord(Canvas& c, std::string_view word, P2 origin, double size, double pen,
               const std::vector<double>& reveal, const std::vector<double>& lift, Rgb colour) {
  for (size_t i = 0; i < word.size(); ++i) {
    if (reveal[i] <= 0.0) continue;
    const double x = origin.x + static_cast<double>(i) * size * 1.35;
    const double y = origin.y - lift[i];
    for (const Stroke& stroke : letterStrokes(word[i])) {
      Stroke drawn = strokeStart(stroke, reveal[i]);
      for (P2& p : drawn) p = {x + p.x * size, y + p.y * size};
      strokePolyline(c, drawn, pen, colour, 0.0);
    }
  }
}

}  // namespace

void titleCard(Canvas& c, double t, double beats) {
  const Rgb gold = tone(0.11, 1.0, 0.85);
  constexpr double kSize = 72.0;   // cell width, pixels
  constexpr double kPen = 10.0;    // pen radius, pixels
  constexpr double kHop = 9.0;     // a letter's hop, pixels
  constexpr double kPitch = 2.0 * kSize;  // from WIRE's top to FOLK's, pixels
  const double wordWidth = 3 * kSize * 1.35 + kSize;
  const double x = (W(c) - wordWidth) / 2.0;
  // The two words stand in the middle, a hopping letter included: letters
  // that nearly touch the picture's top or bottom read as cut by the frame.
  const double blockHeight = kPitch + 1.5 * kSize + 2.0 * kPen + kHop;
  const double top = (H(c) - blockHeight) / 2.0 + kPen + kHop;
  // The eight letters are written one after another in the first two
  // pictures (the W already standing in the first), then held: the title
  // reads at almost any moment of the scene.
  constexpr std::string_view kWords[2] = {"WIRE", "FOLK"};
  constexpr double kWritten = 0.07;
  for (size_t row = 0; row < 2; ++row) {
    std::vector<double> reveal(4), lift(4);
    for (size_t i = 0; i < 4; ++i) {
      const double letter = static_cast<double>(row * 4 + i);
      // The W stands from the first picture on, so no picture is blank.
      reveal[i] = std::clamp((t / kWritten) * 7.0 + 1.0 - letter, 0.0, 1.0);
      // Once written, a hop that runs along the letters once per beat.
      const double phase = beats - letter / 8.0;
      const double hop = std::pow(std::max(0.0, std::cos(kTau * phase)), 12.0);
      lift[i] = t > kWritten ? kHop * hop : 0.0;
    }
    writeWord(c, kWords[row], {x, top + kPitch * static_cast<double>(row)}, kSize, kPen, reveal,
              lift, gold);
  }
}
