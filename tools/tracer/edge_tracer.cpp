// Edge detection (OpenCV) and our linking of edge pixels into polylines.
#include "tools/tracer/edge_tracer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include <opencv2/imgproc.hpp>

namespace {

constexpr int kBlurSize = 5;          // pixels, the kernel of the light blur
constexpr double kBlurSigma = 1.0;    // pixels
// Gradients are 3x3 Sobel L1 magnitudes, |dx| + |dy|, of the blurred 8-bit
// picture: at most 4 * 255 per axis.
constexpr int kMaxGradient = 2 * 4 * 255;
// The strongest 6% of the picture's gradients may start an edge; weaker ones
// only continue one (hysteresis). Adapts to the picture's contrast; more
// seeds mostly add texture fragments, not outlines.
constexpr double kSeedShare = 0.06;
// Never start an edge below this gradient, so a flat or faintly noisy
// picture stays blank (a clean step of about 30 grey levels still counts).
constexpr double kMinHighThreshold = 60.0;
constexpr double kLowRatio = 0.5;  // low threshold as a share of the high one

cv::Mat greyOf(const cv::Mat& picture) {
  cv::Mat eightBit = picture;
  if (picture.depth() == CV_16U) {
    picture.convertTo(eightBit, CV_8U, 1.0 / 257.0);
  } else if (picture.depth() != CV_8U) {
    picture.convertTo(eightBit, CV_8U);
  }
  cv::Mat grey;
  switch (eightBit.channels()) {
    case 1: return eightBit;
    case 3: cv::cvtColor(eightBit, grey, cv::COLOR_BGR2GRAY); break;
    case 4: cv::cvtColor(eightBit, grey, cv::COLOR_BGRA2GRAY); break;
    default: cv::extractChannel(eightBit, grey, 0); break;
  }
  return grey;
}

// Cells of the padded edge grid: a one-pixel frame of empty cells around the
// picture lets every pixel look at its eight neighbours without bounds
// tests. The low two bits hold the state; once thinning is done the bits
// above hold the pixel's neighbour count, which no longer changes.
constexpr uint8_t kEmpty = 0;
constexpr uint8_t kEdge = 1;
constexpr uint8_t kVisited = 2;
constexpr uint8_t kStateMask = 3;
constexpr unsigned kCountShift = 2;

// Neighbour bit k of a pixel, k = 0..7: E, NE, N, NW, W, SW, S, SE
// (counter-clockwise from east).
struct NeighbourTables {
  std::array<uint8_t, 256> count{};
  // true when removing the pixel leaves its neighbours 8-connected to each
  // other exactly as before (Yokoi's 8-connectivity number equals 1)
  std::array<bool, 256> simple{};
  // true when two side neighbours at a right angle are set: the pixel is the
  // inner corner of a staircase step or of a two-pixel-thick run
  std::array<bool, 256> corner{};
};

constexpr NeighbourTables makeNeighbourTables() {
  NeighbourTables tables;
  for (unsigned bits = 0; bits < 256; ++bits) {
    int set[8] = {};
    uint8_t count = 0;
    for (unsigned k = 0; k < 8; ++k) {
      set[k] = static_cast<int>((bits >> k) & 1u);
      count = static_cast<uint8_t>(count + set[k]);
    }
    int connectivity = 0;
    for (unsigned k = 0; k < 8; k += 2) {
      const int a = 1 - set[k];
      const int b = 1 - set[(k + 1) % 8];
      const int c = 1 - set[(k + 2) % 8];
      connectivity += a - a * b * c;
    }
    tables.count[bits] = count;
    tables.simple[bits] = connectivity == 1;
    tables.corner[bits] = (set[0] & set[2]) | (set[2] & set[4]) | (set[4] & set[6]) | (set[6] & set[0]);
  }
  return tables;
}

constexpr NeighbourTables kNeighbours = makeNeighbourTables();

// Walk preference: the four side neighbours before the diagonals, so that a
// chain that could cut a corner visits the corner pixel instead of
// stranding it.
constexpr std::array<unsigned, 8> kWalkOrder = {0, 6, 4, 2, 7, 5, 3, 1};

struct EdgeGrid {
  ptrdiff_t stride = 0;  // padded width
  std::vector<uint8_t> cells;
  std::array<ptrdiff_t, 8> offsets{};
  std::vector<ptrdiff_t> pixels;  // padded indices of the edge pixels, raster order

  uint8_t& at(ptrdiff_t p) { return cells[static_cast<size_t>(p)]; }
  uint8_t at(ptrdiff_t p) const { return cells[static_cast<size_t>(p)]; }
  unsigned state(ptrdiff_t p) const { return at(p) & kStateMask; }
  void setState(ptrdiff_t p, uint8_t newState) {
    at(p) = static_cast<uint8_t>((at(p) & ~kStateMask) | newState);
  }
  unsigned neighbourBits(ptrdiff_t p) const {
    const uint8_t* c = cells.data() + p;
    return static_cast<unsigned>(c[offsets[0]] != kEmpty) |
           static_cast<unsigned>(c[offsets[1]] != kEmpty) << 1 |
           static_cast<unsigned>(c[offsets[2]] != kEmpty) << 2 |
           static_cast<unsigned>(c[offsets[3]] != kEmpty) << 3 |
           static_cast<unsigned>(c[offsets[4]] != kEmpty) << 4 |
           static_cast<unsigned>(c[offsets[5]] != kEmpty) << 5 |
           static_cast<unsigned>(c[offsets[6]] != kEmpty) << 6 |
           static_cast<unsigned>(c[offsets[7]] != kEmpty) << 7;
  }
  // Valid after storeNeighbourCounts.
  unsigned neighbourCount(ptrdiff_t p) const { return at(p) >> kCountShift; }
  PixelPoint pointOf(ptrdiff_t p) const {
    return {static_cast<int32_t>(p % stride - 1), static_cast<int32_t>(p / stride - 1)};
  }
};

EdgeGrid makeGrid(const cv::Mat& edges) {
  EdgeGrid grid;
  const ptrdiff_t width = edges.cols;
  const ptrdiff_t height = edges.rows;
  grid.stride = width + 2;
  grid.cells.assign(static_cast<size_t>(grid.stride * (height + 2)), kEmpty);
  const ptrdiff_t s = grid.stride;
  grid.offsets = {1, -s + 1, -s, -s - 1, -1, s - 1, s, s + 1};
  // Edge pixels are sparse: test eight at a time and visit only the
  // non-zero bytes of a word, in raster order (byte i of a little-endian
  // word is bits 8i..8i+7).
  static_assert(std::endian::native == std::endian::little);
  constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
  for (ptrdiff_t y = 0; y < height; ++y) {
    const uint8_t* row = edges.ptr<uint8_t>(static_cast<int>(y));
    const ptrdiff_t base = (y + 1) * s + 1;
    ptrdiff_t x = 0;
    for (; x + 8 <= width; x += 8) {
      uint64_t word = 0;
      std::memcpy(&word, row + x, sizeof word);
      if (word == 0) continue;
      // High bit of each byte set where that byte is non-zero.
      uint64_t nonZero = (((word & kLow7) + kLow7) | word) & ~kLow7;
      while (nonZero != 0) {
        const ptrdiff_t p = base + x + (std::countr_zero(nonZero) >> 3);
        grid.at(p) = kEdge;
        grid.pixels.push_back(p);
        nonZero &= nonZero - 1;
      }
    }
    for (; x < width; ++x) {
      if (row[x] == 0) continue;
      grid.at(base + x) = kEdge;
      grid.pixels.push_back(base + x);
    }
  }
  return grid;
}

void storeNeighbourCounts(EdgeGrid& grid) {
  for (const ptrdiff_t p : grid.pixels)
    if (grid.at(p) != kEmpty)
      grid.at(p) = static_cast<uint8_t>(kEdge | (kNeighbours.count[grid.neighbourBits(p)] << kCountShift));
}

// Removes the inner corner pixels of staircases (and of two-pixel-thick
// runs) whose removal keeps their neighbours connected. Afterwards a pixel
// in the middle of a curve has exactly two neighbours, so a count of three
// or more marks a real junction. Only corners go: removing every such
// "simple" pixel would eat a staircase from its end.
bool removableCorner(const EdgeGrid& grid, ptrdiff_t p) {
  const unsigned bits = grid.neighbourBits(p);
  return kNeighbours.count[bits] >= 2 && kNeighbours.simple[bits] && kNeighbours.corner[bits];
}

void thinEdges(EdgeGrid& grid) {
  for (const ptrdiff_t p : grid.pixels)
    if (grid.at(p) != kEmpty && removableCorner(grid, p)) grid.at(p) = kEmpty;
}

// Drops one-pixel spurs: an end pixel whose only neighbour is a junction.
// Such spurs are noise of the detector and would split a long outline in
// three. A junction that loses its spur may become a corner of a staircase,
// so the spur's neighbours are thinned again.
void pruneSpurs(EdgeGrid& grid) {
  std::vector<ptrdiff_t> pruned;
  for (const ptrdiff_t p : grid.pixels) {
    if (grid.at(p) == kEmpty) continue;
    const unsigned bits = grid.neighbourBits(p);
    if (kNeighbours.count[bits] != 1) continue;
    unsigned k = 0;
    while (((bits >> k) & 1u) == 0) ++k;
    if (kNeighbours.count[grid.neighbourBits(p + grid.offsets[k])] >= 3) {
      grid.at(p) = kEmpty;
      pruned.push_back(p);
    }
  }
  for (const ptrdiff_t p : pruned)
    for (const ptrdiff_t offset : grid.offsets) {
      const ptrdiff_t q = p + offset;
      if (grid.at(q) != kEmpty && removableCorner(grid, q)) grid.at(q) = kEmpty;
    }
}

bool adjacent(const PixelPoint& a, const PixelPoint& b) {
  return std::abs(a.x - b.x) <= 1 && std::abs(a.y - b.y) <= 1;
}

// Follows unvisited pixels from start until a junction (which is included
// and ends the chain) or a dead end. A branch leaving an already traced
// junction starts at that junction (from), and a chain that dies next to a
// traced junction ends on it, so branches meet where the picture joins them;
// a junction pixel is thus the end of several polylines, never the inside of
// one. A chain that comes back next to its start is closed by repeating the
// start.
void walkChain(EdgeGrid& grid, ptrdiff_t start, ptrdiff_t from, EdgeFrame& out) {
  Polyline line;
  if (from >= 0) line.push_back(grid.pointOf(from));
  grid.setState(start, kVisited);
  line.push_back(grid.pointOf(start));
  ptrdiff_t previous = from;
  ptrdiff_t current = start;
  for (;;) {
    if (current != start && grid.neighbourCount(current) >= 3) break;
    ptrdiff_t next = -1;
    for (const unsigned k : kWalkOrder) {
      const ptrdiff_t q = current + grid.offsets[k];
      if (grid.state(q) == kEdge) {
        next = q;
        break;
      }
    }
    if (next < 0) {
      for (const unsigned k : kWalkOrder) {
        const ptrdiff_t q = current + grid.offsets[k];
        // Back to the junction it left: only a loop of four pixels or more
        // closes there; a smaller one is a knot of the junction itself.
        if (q == from && line.size() < 4) continue;
        if (q != previous && grid.state(q) == kVisited && grid.neighbourCount(q) >= 3) {
          line.push_back(grid.pointOf(q));
          break;
        }
      }
      break;
    }
    grid.setState(next, kVisited);
    line.push_back(grid.pointOf(next));
    previous = current;
    current = next;
  }
  // Four points at least: a smaller loop is a detector blob, not an outline.
  if (line.size() >= 4 && !(line.back() == line.front()) && adjacent(line.back(), line.front()))
    line.push_back(line.front());
  out.push_back(std::move(line));
}

// Pieces this short (pixels passed through) are dropped when every pixel of
// them touches another polyline: they are the knots of junction clusters,
// which add nothing to the drawing but a stub.
constexpr size_t kRedundantPieceLength = 4;

size_t piecePixelLength(const Polyline& line) {
  size_t length = 1;
  for (size_t i = 1; i < line.size(); ++i)
    length += static_cast<size_t>(std::max(std::abs(line[i].x - line[i - 1].x),
                                           std::abs(line[i].y - line[i - 1].y)));
  return length;
}

// Runs after the walk, when the grid's cells are no longer needed: they
// become the count of polylines through each pixel.
void dropRedundantPieces(EdgeGrid& grid, EdgeFrame& polylines) {
  bool anyShort = false;
  for (const Polyline& line : polylines) anyShort = anyShort || piecePixelLength(line) <= kRedundantPieceLength;
  if (!anyShort) return;

  for (const ptrdiff_t p : grid.pixels) grid.at(p) = 0;
  auto indexOf = [&](const PixelPoint& point) { return (point.y + 1) * grid.stride + point.x + 1; };
  auto addUses = [&](const Polyline& line, int delta) {
    for (size_t i = 0; i < line.size(); ++i) {
      if (i + 1 == line.size() && line.size() > 1 && line.back() == line.front()) break;
      uint8_t& uses = grid.at(indexOf(line[i]));
      // Saturates: "many" is all that matters.
      if (uses != 255 || delta < 0) uses = static_cast<uint8_t>(uses + delta);
    }
  };
  for (const Polyline& line : polylines) addUses(line, 1);

  std::vector<uint8_t> dropped(polylines.size(), 0);
  for (size_t n = 0; n < polylines.size(); ++n) {
    const Polyline& line = polylines[n];
    if (piecePixelLength(line) > kRedundantPieceLength) continue;
    bool covered = true;
    for (const PixelPoint& point : line) {
      bool touches = false;
      // Neighbours of a picture pixel lie inside the padded grid.
      for (int dy = -1; dy <= 1 && !touches; ++dy) {
        for (int dx = -1; dx <= 1 && !touches; ++dx) {
          const PixelPoint q = {point.x + dx, point.y + dy};
          const bool own = std::find(line.begin(), line.end(), q) != line.end();
          touches = grid.at(indexOf(q)) > (own ? 1 : 0);
        }
      }
      if (!touches) {
        covered = false;
        break;
      }
    }
    if (!covered) continue;
    dropped[n] = 1;
    addUses(line, -1);
  }
  size_t kept = 0;
  for (size_t n = 0; n < polylines.size(); ++n) {
    if (dropped[n] != 0) continue;
    if (kept != n) polylines[kept] = std::move(polylines[n]);
    ++kept;
  }
  polylines.resize(kept);
}

ptrdiff_t firstUnvisitedNeighbour(EdgeGrid& grid, ptrdiff_t p) {
  for (const unsigned k : kWalkOrder) {
    const ptrdiff_t q = p + grid.offsets[k];
    if (grid.state(q) == kEdge) return q;
  }
  return -1;
}

double squaredDistanceToSegment(const PixelPoint& p, const PixelPoint& a, const PixelPoint& b) {
  const double abx = b.x - a.x;
  const double aby = b.y - a.y;
  const double apx = p.x - a.x;
  const double apy = p.y - a.y;
  const double length2 = abx * abx + aby * aby;
  double t = 0.0;
  if (length2 > 0.0) {
    t = (apx * abx + apy * aby) / length2;
    t = t < 0.0 ? 0.0 : (t > 1.0 ? 1.0 : t);
  }
  const double dx = apx - t * abx;
  const double dy = apy - t * aby;
  return dx * dx + dy * dy;
}

}  // namespace

cv::Mat detectEdges(const cv::Mat& picture) {
  if (picture.empty()) return {};
  const cv::Mat grey = greyOf(picture);
  // BORDER_ISOLATED: a picture that is a view into a larger image must not
  // see the pixels around it, so the result depends only on the picture.
  constexpr int kBorder = cv::BORDER_REPLICATE | cv::BORDER_ISOLATED;
  cv::Mat blurred;
  cv::GaussianBlur(grey, blurred, cv::Size(kBlurSize, kBlurSize), kBlurSigma, kBlurSigma, kBorder);
  cv::Mat dx;
  cv::Mat dy;
  cv::Sobel(blurred, dx, CV_16S, 1, 0, 3, 1.0, 0.0, kBorder);
  cv::Sobel(blurred, dy, CV_16S, 0, 1, 3, 1.0, 0.0, kBorder);

  // Every other pixel of every other row is plenty for a percentile.
  std::vector<uint32_t> histogram(kMaxGradient + 1, 0);
  uint32_t sampled = 0;
  for (int y = 0; y < dx.rows; y += 2) {
    const int16_t* gx = dx.ptr<int16_t>(y);
    const int16_t* gy = dy.ptr<int16_t>(y);
    for (int x = 0; x < dx.cols; x += 2) {
      int magnitude = std::abs(gx[x]) + std::abs(gy[x]);
      if (magnitude > kMaxGradient) magnitude = kMaxGradient;
      ++histogram[static_cast<size_t>(magnitude)];
      ++sampled;
    }
  }
  // The smallest magnitude that at most kSeedShare of the samples exceed.
  const double total = static_cast<double>(sampled);
  double above = 0.0;
  int seed = kMaxGradient;
  while (seed > 0 && above + histogram[static_cast<size_t>(seed)] <= kSeedShare * total) {
    above += histogram[static_cast<size_t>(seed)];
    --seed;
  }
  const double high = seed > kMinHighThreshold ? static_cast<double>(seed) : kMinHighThreshold;

  cv::Mat edges;
  cv::Canny(dx, dy, edges, high * kLowRatio, high, false);
  return edges;
}

EdgeFrame linkEdges(const cv::Mat& edges) {
  EdgeFrame polylines;
  if (edges.empty()) return polylines;
  cv::Mat mask = edges;
  if (edges.type() != CV_8UC1) {
    cv::Mat single = edges;
    if (edges.channels() > 1) cv::extractChannel(edges, single, 0);
    cv::compare(single, 0, mask, cv::CMP_NE);
  }
  EdgeGrid grid = makeGrid(mask);
  thinEdges(grid);
  pruneSpurs(grid);
  storeNeighbourCounts(grid);

  // Open chains first, from their free ends.
  for (const ptrdiff_t p : grid.pixels)
    if (grid.state(p) == kEdge && grid.neighbourCount(p) <= 1) walkChain(grid, p, -1, polylines);
  // Then the branches between junctions, each from its junction.
  for (const ptrdiff_t p : grid.pixels) {
    if (grid.at(p) == kEmpty || grid.neighbourCount(p) < 3) continue;
    if (grid.state(p) == kEdge) walkChain(grid, p, -1, polylines);
    for (ptrdiff_t q = firstUnvisitedNeighbour(grid, p); q >= 0; q = firstUnvisitedNeighbour(grid, p))
      walkChain(grid, q, p, polylines);
  }
  // What is left has two neighbours everywhere: closed outlines.
  for (const ptrdiff_t p : grid.pixels)
    if (grid.state(p) == kEdge) walkChain(grid, p, -1, polylines);
  dropRedundantPieces(grid, polylines);
  return polylines;
}

void simplifyPolyline(Polyline& polyline, double tolerance) {
  const size_t n = polyline.size();
  if (tolerance <= 0.0 || n < 3) return;
  const double limit = tolerance * tolerance;
  std::vector<uint8_t> keep(n, 0);
  keep[0] = 1;
  keep[n - 1] = 1;
  std::vector<std::pair<size_t, size_t>> ranges = {{0, n - 1}};
  while (!ranges.empty()) {
    const auto [first, last] = ranges.back();
    ranges.pop_back();
    if (last <= first + 1) continue;
    double farthest = -1.0;
    size_t farthestIndex = first;
    for (size_t i = first + 1; i < last; ++i) {
      const double d = squaredDistanceToSegment(polyline[i], polyline[first], polyline[last]);
      if (d > farthest) {
        farthest = d;
        farthestIndex = i;
      }
    }
    if (farthest <= limit) continue;
    keep[farthestIndex] = 1;
    ranges.emplace_back(first, farthestIndex);
    ranges.emplace_back(farthestIndex, last);
  }
  size_t kept = 0;
  for (size_t i = 0; i < n; ++i)
    if (keep[i] != 0) polyline[kept++] = polyline[i];
  polyline.resize(kept);
}

EdgeFrame tracePicture(const cv::Mat& picture, double tolerance) {
  EdgeFrame polylines = linkEdges(detectEdges(picture));
  for (Polyline& line : polylines) simplifyPolyline(line, tolerance);
  return polylines;
}
