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

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
constexpr double kMinHighThreshold = kMinEdgeGradient;
constexpr double kLowRatio = 0.5;  // low threshold as a share of the high one

cv::Mat greyOf(const cv::Mat& picture) {
  cv::Mat eightBit = picture;
  if (picture.depth() == CV_16U) {
    picture.convertTo(eightBit, CV_8U, 1.0 / 257.0);
  } else if (picture.depth() != CV_8U) {
    picture.convertTo(eightBit, CV_8U);
  }
  // Kept between calls, like the detector's other intermediate pictures.
  thread_local cv::Mat grey;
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

// Neighbour bits of a pixel: its eight neighbours in raster order, bit 0
// NW, 1 N, 2 NE, 3 W, 4 E, 5 SW, 6 S, 7 SE (the opposite of bit k is bit
// 7 - k). The tables below are indexed by them.
constexpr unsigned kNeighbourCombinations = 256;
constexpr std::array<unsigned, 8> kRingToRaster = {4, 2, 1, 0, 3, 5, 6, 7};  // E, NE, N, NW, W, SW, S, SE
constexpr unsigned kNoNeighbour = 8;

struct NeighbourTables {
  std::array<uint8_t, kNeighbourCombinations> count{};
  // true for the inner corner of a staircase step or of a two-pixel-thick
  // run that thinning removes: two side neighbours at a right angle, and
  // removing the pixel leaves its neighbours 8-connected to each other
  // exactly as before (Yokoi's 8-connectivity number equals 1)
  std::array<bool, kNeighbourCombinations> removableCorner{};
  // the bit of the first set neighbour in walk order (see kWalkOrder),
  // kNoNeighbour when none is set
  std::array<uint8_t, kNeighbourCombinations> firstToWalk{};
};

// Walk preference: the four side neighbours before the diagonals, so that a
// chain that could cut a corner visits the corner pixel instead of
// stranding it. Ring indices (E, S, W, N, SE, SW, NW, NE).
constexpr std::array<unsigned, 8> kWalkOrder = {0, 6, 4, 2, 7, 5, 3, 1};

constexpr NeighbourTables makeNeighbourTables() {
  NeighbourTables tables;
  for (unsigned bits = 0; bits < kNeighbourCombinations; ++bits) {
    // set[k]: the neighbour k steps counter-clockwise from east
    int set[8] = {};
    uint8_t count = 0;
    for (unsigned k = 0; k < 8; ++k) {
      set[k] = static_cast<int>((bits >> kRingToRaster[k]) & 1u);
      count = static_cast<uint8_t>(count + set[k]);
    }
    int connectivity = 0;
    for (unsigned k = 0; k < 8; k += 2) {
      const int a = 1 - set[k];
      const int b = 1 - set[(k + 1) % 8];
      const int c = 1 - set[(k + 2) % 8];
      connectivity += a - a * b * c;
    }
    const bool simple = connectivity == 1;
    const bool corner = ((set[0] & set[2]) | (set[2] & set[4]) | (set[4] & set[6]) | (set[6] & set[0])) != 0;
    tables.count[bits] = count;
    tables.removableCorner[bits] = count >= 2 && simple && corner;
    tables.firstToWalk[bits] = kNoNeighbour;
    for (const unsigned k : kWalkOrder) {
      if (set[k] != 0) {
        tables.firstToWalk[bits] = static_cast<uint8_t>(kRingToRaster[k]);
        break;
      }
    }
  }
  return tables;
}

constexpr NeighbourTables kNeighbours = makeNeighbourTables();

// Three cells in a row, each 0 or 1, read as one little-endian word: bytes
// 0, 1 and 2 become bits 0, 1 and 2 (the products of the three bytes with
// 1, 2^7 and 2^14 never overlap, so nothing carries into bits 14..16).
inline unsigned gatherThree(const uint8_t* cells) {
  uint32_t word = 0;
  std::memcpy(&word, cells, sizeof word);
  return ((word & 0x010101u) * 0x4081u) >> 14 & 7u;
}

// Steps to the neighbours in the order of the neighbour bits.
constexpr std::array<int32_t, 8> kStepX = {-1, 0, 1, -1, 1, -1, 0, 1};
constexpr std::array<int32_t, 8> kStepY = {-1, -1, -1, 0, 0, 1, 1, 1};

struct EdgeGrid {
  ptrdiff_t stride = 0;  // padded width
  std::vector<uint8_t> cells;
  std::array<ptrdiff_t, 8> offsets{};        // E, NE, N, NW, W, SW, S, SE
  std::array<ptrdiff_t, 8> rasterOffsets{};  // the order of the neighbour bits
  std::vector<ptrdiff_t> pixels;  // padded indices of the edge pixels, raster order
  // Neighbour bits of each edge pixel, kept up to date as pixels are
  // removed; read only for edge pixels, so never cleared.
  std::vector<uint8_t> links;
  size_t remaining = 0;  // edge pixels left after thinning and pruning
  size_t walked = 0;     // of them, the ones the walk has visited

  uint8_t& at(ptrdiff_t p) { return cells[static_cast<size_t>(p)]; }
  uint8_t at(ptrdiff_t p) const { return cells[static_cast<size_t>(p)]; }
  unsigned state(ptrdiff_t p) const { return at(p) & kStateMask; }
  void setState(ptrdiff_t p, uint8_t newState) {
    at(p) = static_cast<uint8_t>((at(p) & ~kStateMask) | newState);
  }
  // Raster-order bits of the edge neighbours, read from the cells. Valid
  // before the walk, while empty cells are 0 and edge cells 1.
  unsigned neighbourBits(ptrdiff_t p) const {
    const uint8_t* c = cells.data() + p;
    const unsigned middle = gatherThree(c - 1);  // W, the pixel itself, E
    return gatherThree(c - stride - 1) | (middle & 1u) << 3 | (middle >> 2) << 4 | gatherThree(c + stride - 1) << 5;
  }
  // Valid once thinning has read them from the cells.
  unsigned linked(ptrdiff_t p) const { return links[static_cast<size_t>(p)]; }
  // Empties an edge pixel and drops it from its neighbours' links (the bit
  // of the opposite direction is 7 - k).
  void remove(ptrdiff_t p) {
    at(p) = kEmpty;
    for (unsigned bits = linked(p); bits != 0; bits &= bits - 1) {
      const auto k = static_cast<unsigned>(std::countr_zero(bits));
      links[static_cast<size_t>(p + rasterOffsets[k])] &= static_cast<uint8_t>(~(1u << (7 - k)));
    }
  }
  unsigned neighbourCount(ptrdiff_t p) const { return at(p) >> kCountShift; }
  // Neighbour bits of the neighbours still to walk. Reads single cells:
  // reading a word that spans a cell written a moment ago would have to
  // wait for that write.
  // skip: neighbour bits known to be walked already.
  unsigned openNeighbours(ptrdiff_t p, unsigned skip = 0) const {
    unsigned open = 0;
    for (unsigned bits = linked(p) & ~skip; bits != 0; bits &= bits - 1) {
      const auto k = static_cast<unsigned>(std::countr_zero(bits));
      if (state(p + rasterOffsets[k]) == kEdge) open |= 1u << k;
    }
    return open;
  }
  PixelPoint pointOf(ptrdiff_t p) const {
    return {static_cast<int32_t>(p % stride - 1), static_cast<int32_t>(p / stride - 1)};
  }
};

// Fills grid from the edge image. The grid's cells must all be empty; they
// are kept (not cleared again) when the size is the same as last time.
void makeGrid(const cv::Mat& edges, EdgeGrid& grid) {
  const ptrdiff_t width = edges.cols;
  const ptrdiff_t height = edges.rows;
  grid.stride = width + 2;
  // One cell more than the padded grid: reading three neighbours as a word
  // touches one cell past them.
  const size_t cellCount = static_cast<size_t>(grid.stride * (height + 2) + 1);
  grid.pixels.clear();
  grid.remaining = 0;
  grid.walked = 0;
  if (grid.cells.size() != cellCount) {
    grid.cells.assign(cellCount, kEmpty);
    grid.links.resize(cellCount);
  }
  const ptrdiff_t s = grid.stride;
  grid.offsets = {1, -s + 1, -s, -s - 1, -1, s - 1, s, s + 1};
  grid.rasterOffsets = {-s - 1, -s, -s + 1, -1, 1, s - 1, s, s + 1};
  grid.pixels.reserve(static_cast<size_t>(width * height / 16));
  // Edge pixels are sparse: test 32 at a time and visit only the non-zero
  // bytes, in raster order; the rest of a row eight at a time (byte i of a
  // little-endian word is bits 8i..8i+7). The pixels are listed first and
  // the cells set afterwards, so that the list's stores and the cells'
  // byte stores do not wait on each other.
  std::vector<ptrdiff_t>& pixels = grid.pixels;
  static_assert(std::endian::native == std::endian::little);
  constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
  auto addWord = [&pixels](uint64_t word, ptrdiff_t first) {
    // High bit of each byte set where that byte is non-zero.
    uint64_t nonZero = (((word & kLow7) + kLow7) | word) & ~kLow7;
    for (; nonZero != 0; nonZero &= nonZero - 1) pixels.push_back(first + (std::countr_zero(nonZero) >> 3));
  };
  for (ptrdiff_t y = 0; y < height; ++y) {
    const uint8_t* row = edges.ptr<uint8_t>(static_cast<int>(y));
    const ptrdiff_t base = (y + 1) * s + 1;
    ptrdiff_t x = 0;
#if defined(__SSE2__)
    // Bit i of nonZero: byte x + i is non-zero.
    const __m128i zero = _mm_setzero_si128();
    for (; x + 32 <= width; x += 32) {
      const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
      const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x + 16));
      const auto zeroLow = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(low, zero)));
      const auto zeroHigh = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(high, zero)));
      for (uint32_t nonZero = ~(zeroLow | zeroHigh << 16); nonZero != 0; nonZero &= nonZero - 1)
        pixels.push_back(base + x + std::countr_zero(nonZero));
    }
#else
    for (; x + 32 <= width; x += 32) {
      uint64_t words[4];
      std::memcpy(words, row + x, sizeof words);
      if ((words[0] | words[1] | words[2] | words[3]) == 0) continue;
      for (ptrdiff_t k = 0; k < 4; ++k)
        if (words[k] != 0) addWord(words[k], base + x + 8 * k);
    }
#endif
    for (; x + 8 <= width; x += 8) {
      uint64_t word = 0;
      std::memcpy(&word, row + x, sizeof word);
      if (word != 0) addWord(word, base + x);
    }
    for (; x < width; ++x)
      if (row[x] != 0) pixels.push_back(base + x);
  }
  uint8_t* cells = grid.cells.data();
  for (const ptrdiff_t p : pixels) cells[p] = kEdge;
}

// The grid of the last picture, kept for the next one of the same size:
// clearing only the cells that were used is much cheaper than clearing
// them all. Empties its cells again when the linking is done, also when
// it ends early.
class ReusedGrid {
 public:
  ReusedGrid() = default;
  ReusedGrid(const ReusedGrid&) = delete;
  ReusedGrid& operator=(const ReusedGrid&) = delete;
  ~ReusedGrid() {
    for (const ptrdiff_t p : grid().pixels) grid().at(p) = kEmpty;
  }
  static EdgeGrid& grid() {
    thread_local EdgeGrid kept;
    return kept;
  }
};

// Removes the inner corner pixels of staircases (and of two-pixel-thick
// runs) whose removal keeps their neighbours connected. Afterwards a pixel
// in the middle of a curve has exactly two neighbours, so a count of three
// or more marks a real junction. Only corners go: removing every such
// "simple" pixel would eat a staircase from its end.
bool removableCorner(const EdgeGrid& grid, ptrdiff_t p) {
  return kNeighbours.removableCorner[grid.linked(p)];
}

// Also fills the links: each pixel's are read from the cells when its turn
// comes (the cells then hold every removal so far), and removals keep the
// links of pixels already passed up to date.
void thinEdges(EdgeGrid& grid) {
  for (const ptrdiff_t p : grid.pixels) {
    grid.links[static_cast<size_t>(p)] = static_cast<uint8_t>(grid.neighbourBits(p));
    if (removableCorner(grid, p)) grid.remove(p);
  }
}

// Drops one-pixel spurs: an end pixel whose only neighbour is a junction.
// Such spurs are noise of the detector and would split a long outline in
// three. The junction stays, even where it is now a staircase corner that
// thinning would have taken: it is the pixel that keeps the spur within a
// pixel of a polyline.
//
// The same pass stores every remaining pixel's neighbour count and lists, in
// raster order, the chain ends (at most one neighbour) and the junctions
// (three or more). Dropping a spur changes only its junction's count, so a
// junction counted before its spur's turn is counted again afterwards.
void pruneSpursAndCount(EdgeGrid& grid, std::vector<ptrdiff_t>& ends, std::vector<ptrdiff_t>& junctions) {
  std::vector<ptrdiff_t> recount;
  for (const ptrdiff_t p : grid.pixels) {
    if (grid.at(p) == kEmpty) continue;
    const unsigned bits = grid.linked(p);
    const unsigned count = kNeighbours.count[bits];
    if (count == 1) {
      const ptrdiff_t neighbour = p + grid.rasterOffsets[static_cast<size_t>(std::countr_zero(bits))];
      if (kNeighbours.count[grid.linked(neighbour)] >= 3) {
        grid.remove(p);
        if (neighbour < p) recount.push_back(neighbour);
        continue;
      }
    }
    grid.at(p) = static_cast<uint8_t>(kEdge | (count << kCountShift));
    ++grid.remaining;
    if (count <= 1) ends.push_back(p);
    if (count >= 3) junctions.push_back(p);
  }
  // A spur goes only while its junction has three neighbours or more, so a
  // junction keeps two at least and never becomes an end.
  for (const ptrdiff_t p : recount)
    grid.at(p) = static_cast<uint8_t>(kEdge | (kNeighbours.count[grid.linked(p)] << kCountShift));
  if (!recount.empty())
    std::erase_if(junctions, [&grid](ptrdiff_t p) { return grid.neighbourCount(p) < 3; });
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
  // Walked into scratch space, then copied once at its final size.
  thread_local Polyline line;
  line.clear();
  if (from >= 0) line.push_back(grid.pointOf(from));
  grid.setState(start, kVisited);
  ++grid.walked;
  line.push_back(grid.pointOf(start));
  ptrdiff_t previous = from;
  ptrdiff_t current = start;
  PixelPoint point = line.back();
  unsigned cameFrom = 0;  // the neighbour bit of the pixel walked from
  bool endsOnJunction = false;
  for (;;) {
    // A junction ends the chain, unless the chain starts there on its own:
    // a branch that leaves a junction straight into another is just the
    // step between the two, and the second junction's branches are its own.
    if (grid.neighbourCount(current) >= 3 && (current != start || from >= 0)) {
      endsOnJunction = true;
      break;
    }
    const unsigned k = kNeighbours.firstToWalk[grid.openNeighbours(current, cameFrom)];
    if (k == kNoNeighbour) {
      for (const unsigned ring : kWalkOrder) {
        const ptrdiff_t q = current + grid.offsets[ring];
        // Back to the junction it left: only a loop of four pixels or more
        // closes there; a smaller one is a knot of the junction itself.
        if (q == from && line.size() < 4) continue;
        if (q != previous && grid.state(q) == kVisited && grid.neighbourCount(q) >= 3) {
          line.push_back(grid.pointOf(q));
          endsOnJunction = true;
          break;
        }
      }
      break;
    }
    const ptrdiff_t next = current + grid.rasterOffsets[k];
    point = {point.x + kStepX[k], point.y + kStepY[k]};
    cameFrom = 1u << (7 - k);
    grid.setState(next, kVisited);
    ++grid.walked;
    line.push_back(point);
    previous = current;
    current = next;
  }
  // A chain that dies next to its start is a loop; four points at least, a
  // smaller one is a detector blob, not an outline. One that ends on a
  // junction ends there: closing it would pass through the junction.
  if (!endsOnJunction && line.size() >= 4 && !(line.back() == line.front()) &&
      adjacent(line.back(), line.front()))
    line.push_back(line.front());
  out.emplace_back(line.begin(), line.end());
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
// become the count of polylines through each pixel (low seven bits,
// saturating) and a mark on the pixels a dropped piece relied on (the high
// bit). A piece holding a marked pixel stays, so that whatever a dropped
// piece touched is still drawn: dropping never leaves an edge pixel more
// than one pixel from a polyline.
constexpr uint8_t kUsesMask = 0x7F;
constexpr uint8_t kReliedOn = 0x80;

void dropRedundantPieces(EdgeGrid& grid, EdgeFrame& polylines) {
  bool anyShort = false;
  // A walked piece steps one pixel at a time, so its length is at least its
  // point count.
  auto isShort = [](const Polyline& line) {
    return line.size() <= kRedundantPieceLength && piecePixelLength(line) <= kRedundantPieceLength;
  };
  for (const Polyline& line : polylines) anyShort = anyShort || isShort(line);
  if (!anyShort) return;

  for (const ptrdiff_t p : grid.pixels) grid.at(p) = 0;
  auto indexOf = [&](const PixelPoint& point) { return (point.y + 1) * grid.stride + point.x + 1; };
  auto usesAt = [&](const PixelPoint& point) { return static_cast<unsigned>(grid.at(indexOf(point)) & kUsesMask); };
  auto addUses = [&](const Polyline& line, int delta) {
    for (size_t i = 0; i < line.size(); ++i) {
      if (i + 1 == line.size() && line.size() > 1 && line.back() == line.front()) break;
      uint8_t& cell = grid.at(indexOf(line[i]));
      const unsigned uses = cell & kUsesMask;
      // Saturates: "many" is all that matters.
      if (delta > 0 && uses < kUsesMask) ++cell;
      if (delta < 0 && uses > 0) --cell;
    }
  };
  for (const Polyline& line : polylines) addUses(line, 1);

  std::vector<uint8_t> dropped(polylines.size(), 0);
  for (size_t n = 0; n < polylines.size(); ++n) {
    const Polyline& line = polylines[n];
    if (!isShort(line)) continue;
    bool covered = true;
    for (const PixelPoint& point : line) {
      bool touches = false;
      // Neighbours of a picture pixel lie inside the padded grid.
      for (int dy = -1; dy <= 1 && !touches; ++dy) {
        for (int dx = -1; dx <= 1 && !touches; ++dx) {
          const PixelPoint q = {point.x + dx, point.y + dy};
          const bool own = std::find(line.begin(), line.end(), q) != line.end();
          touches = usesAt(q) > (own ? 1u : 0u);
        }
      }
      if (!touches || (grid.at(indexOf(point)) & kReliedOn) != 0) {
        covered = false;
        break;
      }
    }
    if (!covered) continue;
    dropped[n] = 1;
    addUses(line, -1);
    for (const PixelPoint& point : line)
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          uint8_t& cell = grid.at(indexOf({point.x + dx, point.y + dy}));
          if ((cell & kUsesMask) != 0) cell |= kReliedOn;
        }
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
  const unsigned k = kNeighbours.firstToWalk[grid.openNeighbours(p)];
  return k == kNoNeighbour ? -1 : p + grid.rasterOffsets[k];
}

// The point of polyline[first + 1 .. last - 1] farthest from the segment
// between polyline[first] and polyline[last], and its squared distance.
// Points are whole pixels, so the work is done on integers: times the
// segment's squared length L, a point's squared distance is the square of
// its cross product with the segment when it projects onto the segment,
// and L times its squared distance to the nearer end otherwise. Equal
// distances keep the first point.
std::pair<double, size_t> farthestFromSegment(const Polyline& polyline, size_t first, size_t last) {
  const PixelPoint a = polyline[first];
  const int64_t abx = int64_t{polyline[last].x} - a.x;
  const int64_t aby = int64_t{polyline[last].y} - a.y;
  const int64_t length2 = abx * abx + aby * aby;
  // For a closed polyline (a == b) the distance is the one to a.
  const double scale = length2 > 0 ? static_cast<double>(length2) : 1.0;
  double farthest = -1.0;  // squared distance times scale
  size_t farthestIndex = first;
  for (size_t i = first + 1; i < last; ++i) {
    const int64_t apx = int64_t{polyline[i].x} - a.x;
    const int64_t apy = int64_t{polyline[i].y} - a.y;
    const int64_t along = apx * abx + apy * aby;
    double d = 0.0;
    if (length2 == 0 || along <= 0) {
      d = static_cast<double>(apx * apx + apy * apy) * scale;
    } else if (along >= length2) {
      const int64_t bpx = apx - abx;
      const int64_t bpy = apy - aby;
      d = static_cast<double>(bpx * bpx + bpy * bpy) * scale;
    } else {
      const double cross = static_cast<double>(abx * apy - aby * apx);
      d = cross * cross;
    }
    if (d > farthest) {
      farthest = d;
      farthestIndex = i;
    }
  }
  return {farthest / scale, farthestIndex};
}

// Douglas-Peucker on a polyline of at least three points.
void simplifyCorners(Polyline& polyline, double tolerance) {
  const size_t n = polyline.size();
  const double limit = tolerance * tolerance;
  // Scratch space kept between calls: a frame has dozens of polylines.
  thread_local std::vector<uint8_t> keep;
  thread_local std::vector<std::pair<size_t, size_t>> ranges;
  keep.assign(n, 0);
  keep[0] = 1;
  keep[n - 1] = 1;
  ranges.assign(1, {0, n - 1});
  while (!ranges.empty()) {
    const auto [first, last] = ranges.back();
    ranges.pop_back();
    if (last <= first + 1) continue;
    const auto [farthest, farthestIndex] = farthestFromSegment(polyline, first, last);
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

// Edge detection into `edges`. The intermediate pictures are kept between
// calls: fresh buffers of this size cost more than the filters that fill
// them.
// highThreshold 0: taken from the picture's own gradients.
void detectEdgesInto(const cv::Mat& picture, cv::Mat& edges, double highThreshold = 0.0) {
  if (picture.empty()) {
    edges.release();
    return;
  }
  const cv::Mat grey = greyOf(picture);
  // BORDER_ISOLATED: a picture that is a view into a larger image must not
  // see the pixels around it, so the result depends only on the picture.
  constexpr int kBorder = cv::BORDER_REPLICATE | cv::BORDER_ISOLATED;
  thread_local cv::Mat blurred;
  cv::GaussianBlur(grey, blurred, cv::Size(kBlurSize, kBlurSize), kBlurSigma, kBlurSigma, kBorder);
  // The 3x3 Sobel derivatives in one pass. The blurred picture is a matrix
  // of its own, so replicating its border sees nothing around it.
  thread_local cv::Mat dx;
  thread_local cv::Mat dy;
  cv::spatialGradient(blurred, dx, dy, 3, cv::BORDER_REPLICATE);

  // Every other pixel of every other row is plenty for a percentile. Four
  // interleaved histograms keep runs of equal magnitudes (flat areas) from
  // waiting on each other's counts.
  if (highThreshold > 0.0) {
    cv::Canny(dx, dy, edges, highThreshold * kLowRatio, highThreshold, false);
    return;
  }
  std::vector<uint32_t> histograms(4 * (kMaxGradient + 1), 0);
  uint32_t sampled = 0;
  for (int y = 0; y < dx.rows; y += 2) {
    const int16_t* gx = dx.ptr<int16_t>(y);
    const int16_t* gy = dy.ptr<int16_t>(y);
    for (int x = 0; x < dx.cols; x += 2) {
      const int magnitude = std::min(std::abs(gx[x]) + std::abs(gy[x]), kMaxGradient);
      ++histograms[static_cast<size_t>(4 * magnitude + ((x >> 1) & 3))];
    }
    sampled += static_cast<uint32_t>((dx.cols + 1) / 2);
  }
  std::vector<uint32_t> histogram(kMaxGradient + 1, 0);
  for (size_t m = 0; m < histogram.size(); ++m)
    histogram[m] = histograms[4 * m] + histograms[4 * m + 1] + histograms[4 * m + 2] + histograms[4 * m + 3];
  // The smallest magnitude that at most kSeedShare of the samples exceed.
  const double total = static_cast<double>(sampled);
  double above = 0.0;
  int seed = kMaxGradient;
  while (seed > 0 && above + histogram[static_cast<size_t>(seed)] <= kSeedShare * total) {
    above += histogram[static_cast<size_t>(seed)];
    --seed;
  }
  const double high = seed > kMinHighThreshold ? static_cast<double>(seed) : kMinHighThreshold;

  cv::Canny(dx, dy, edges, high * kLowRatio, high, false);
}

}  // namespace

cv::Mat detectEdges(const cv::Mat& picture) {
  cv::Mat edges;
  detectEdgesInto(picture, edges);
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
  const ReusedGrid lease;
  EdgeGrid& grid = ReusedGrid::grid();
  makeGrid(mask, grid);
  thinEdges(grid);
  std::vector<ptrdiff_t> ends;
  std::vector<ptrdiff_t> junctions;
  pruneSpursAndCount(grid, ends, junctions);

  // Open chains first, from their free ends.
  for (const ptrdiff_t p : ends)
    if (grid.state(p) == kEdge) walkChain(grid, p, -1, polylines);
  // Then the branches between junctions, each from its junction.
  for (const ptrdiff_t p : junctions) {
    if (grid.state(p) == kEdge) walkChain(grid, p, -1, polylines);
    for (ptrdiff_t q = firstUnvisitedNeighbour(grid, p); q >= 0; q = firstUnvisitedNeighbour(grid, p))
      walkChain(grid, q, p, polylines);
  }
  // What is left has two neighbours everywhere: closed outlines.
  if (grid.walked < grid.remaining)
    for (const ptrdiff_t p : grid.pixels)
      if (grid.state(p) == kEdge) walkChain(grid, p, -1, polylines);
  dropRedundantPieces(grid, polylines);
  return polylines;
}

void simplifyPolyline(Polyline& polyline, double tolerance) {
  const size_t n = polyline.size();
  if (tolerance <= 0.0 || n < 3) return;
  // Points inside a straight run (the same step before and after them)
  // can go first: the distance to a segment is convex along a run, so the
  // farthest point of a run is one of its ends, and an earlier end wins a
  // tie; the points kept below are the same with or without them.
  size_t corners = 1;
  PixelPoint before = polyline[0];
  for (size_t i = 1; i + 1 < n; ++i) {
    const PixelPoint here = polyline[i];
    const PixelPoint after = polyline[i + 1];
    if (here.x - before.x != after.x - here.x || here.y - before.y != after.y - here.y) polyline[corners++] = here;
    before = here;
  }
  polyline[corners++] = polyline[n - 1];
  polyline.resize(corners);
  if (corners < 3) return;
  simplifyCorners(polyline, tolerance);
}


EdgeFrame tracePicture(const cv::Mat& picture, double tolerance, double highThreshold) {
  thread_local cv::Mat edges;
  detectEdgesInto(picture, edges, highThreshold);
  EdgeFrame polylines = linkEdges(edges);
  for (Polyline& line : polylines) simplifyPolyline(line, tolerance);
  return polylines;
}
