// Sampling of the finale's point set from a traced outline.
#include "tools/tracer/point_sampler.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace {

struct Grid {
  int32_t columns = 0;
  int32_t rows = 0;
  std::vector<uint8_t> taken;  // one flag per grid point, row by row

  size_t indexOf(int32_t column, int32_t row) const {
    return static_cast<size_t>(row) * static_cast<size_t>(columns) + static_cast<size_t>(column);
  }
};

// Nearest grid line to a coordinate, clamped to the grid.
int32_t snap(int32_t coordinate, int32_t lines) {
  // Lines sit at kGridLow + kGridStep * i; halfway between two lines rounds up.
  const int32_t shifted = coordinate - kGridLow + kGridStep / 2;
  const int32_t line = shifted < 0 ? 0 : shifted / kGridStep;
  return std::min(line, lines - 1);
}

PixelPoint pointAt(int32_t column, int32_t row) {
  return {kGridLow + kGridStep * column, kGridLow + kGridStep * row};
}

void visit(Grid& grid, int32_t x, int32_t y, std::vector<std::pair<int32_t, int32_t>>& order) {
  const int32_t column = snap(x, grid.columns);
  const int32_t row = snap(y, grid.rows);
  const size_t i = grid.indexOf(column, row);
  if (grid.taken[i] != 0) return;
  grid.taken[i] = 1;
  order.emplace_back(column, row);
}

// Adds the grid points nearest to those in order, ring by ring, until order
// holds count points (an empty order starts from the grid's centre).
// count must not exceed the grid's size.
void growOutwards(Grid& grid, std::vector<std::pair<int32_t, int32_t>>& order, size_t count) {
  // Ring by ring outwards from the points already taken, nearest first.
  if (order.empty()) {
    const int32_t column = grid.columns / 2;
    const int32_t row = grid.rows / 2;
    grid.taken[grid.indexOf(column, row)] = 1;
    order.emplace_back(column, row);
  }
  for (size_t head = 0; head < order.size() && order.size() < count; ++head) {
    const auto [column, row] = order[head];
    for (int32_t dy = -1; dy <= 1 && order.size() < count; ++dy) {
      for (int32_t dx = -1; dx <= 1 && order.size() < count; ++dx) {
        const int32_t c = column + dx;
        const int32_t r = row + dy;
        if (c < 0 || r < 0 || c >= grid.columns || r >= grid.rows) continue;
        const size_t i = grid.indexOf(c, r);
        if (grid.taken[i] != 0) continue;
        grid.taken[i] = 1;
        order.emplace_back(c, r);
      }
    }
  }
}

bool gridFits(int32_t width, int32_t height, size_t count, Grid& grid, std::string& error) {
  grid.columns = gridLineCount(width);
  grid.rows = gridLineCount(height);
  const size_t capacity = static_cast<size_t>(grid.columns) * static_cast<size_t>(grid.rows);
  if (count > capacity) {
    error = "a " + std::to_string(width) + " x " + std::to_string(height) +
            " picture has room for " + std::to_string(capacity) + " grid points, not " +
            std::to_string(count);
    return false;
  }
  grid.taken.assign(capacity, 0);
  return true;
}

}  // namespace

int32_t gridLineCount(int32_t size) {
  const int32_t last = size - kGridHighMargin;
  if (last < kGridLow) return 0;
  return (last - kGridLow) / kGridStep + 1;
}

bool samplePointSet(const EdgeFrame& outline, int32_t width, int32_t height, size_t count,
                    std::vector<PixelPoint>& points, std::string& error) {
  points.clear();
  Grid grid;
  if (!gridFits(width, height, count, grid, error)) return false;
  if (count == 0) return true;

  // Outline order: along every polyline, one step per pixel on each segment.
  std::vector<std::pair<int32_t, int32_t>> order;
  for (const Polyline& line : outline) {
    if (line.empty()) continue;
    visit(grid, line[0].x, line[0].y, order);
    for (size_t i = 1; i < line.size(); ++i) {
      const PixelPoint a = line[i - 1];
      const PixelPoint b = line[i];
      const int32_t steps = std::max(std::abs(b.x - a.x), std::abs(b.y - a.y));
      for (int32_t s = 1; s <= steps; ++s) {
        // Rounded linear interpolation in integers (steps > 0 here).
        const int64_t x = a.x + (int64_t{2} * (b.x - a.x) * s + (b.x >= a.x ? steps : -steps)) / (2 * steps);
        const int64_t y = a.y + (int64_t{2} * (b.y - a.y) * s + (b.y >= a.y ? steps : -steps)) / (2 * steps);
        visit(grid, static_cast<int32_t>(x), static_cast<int32_t>(y), order);
      }
    }
  }

  if (order.size() >= count) {
    // Even steps along the outline; distinct because order.size() >= count.
    for (size_t k = 0; k < count; ++k) {
      const auto [column, row] = order[k * order.size() / count];
      points.push_back(pointAt(column, row));
    }
    return true;
  }

  growOutwards(grid, order, count);
  for (const auto& [column, row] : order) points.push_back(pointAt(column, row));
  return true;
}

bool sampleFilledPointSet(const cv::Mat& mask, size_t count, std::vector<PixelPoint>& points,
                          std::string& error) {
  points.clear();
  if (mask.type() != CV_8UC1) {
    error = "the silhouette must be a single-channel 8-bit mask";
    return false;
  }
  Grid grid;
  if (!gridFits(mask.cols, mask.rows, count, grid, error)) return false;
  if (count == 0) return true;
  auto inside = [&](int32_t column, int32_t row) {
    if (column < 0 || row < 0 || column >= grid.columns || row >= grid.rows) return false;
    const PixelPoint p = pointAt(column, row);
    return mask.at<uint8_t>(p.y, p.x) != 0;
  };
  // Rim first, then the inner points in four interleaved passes.
  std::vector<std::pair<int32_t, int32_t>> rim;
  std::array<std::vector<std::pair<int32_t, int32_t>>, 4> inner;
  for (int32_t row = 0; row < grid.rows; ++row) {
    for (int32_t column = 0; column < grid.columns; ++column) {
      if (!inside(column, row)) continue;
      const bool onRim = !inside(column - 1, row) || !inside(column + 1, row) ||
                         !inside(column, row - 1) || !inside(column, row + 1);
      if (onRim) {
        rim.emplace_back(column, row);
      } else {
        // Pass 0: even rows and columns; 1: odd both; 2 and 3: the mixed ones.
        const size_t pass = (row % 2 == 0) ? (column % 2 == 0 ? 0 : 2) : (column % 2 == 0 ? 3 : 1);
        inner[pass].emplace_back(column, row);
      }
    }
  }
  std::vector<std::pair<int32_t, int32_t>> order;
  auto take = [&](const std::vector<std::pair<int32_t, int32_t>>& from) {
    if (order.size() >= count) return;
    const size_t wanted = count - order.size();
    // Even steps through a pass that holds more than is still wanted.
    for (size_t k = 0; k < std::min(wanted, from.size()); ++k) {
      const auto [column, row] = from[from.size() > wanted ? k * from.size() / wanted : k];
      grid.taken[grid.indexOf(column, row)] = 1;
      order.emplace_back(column, row);
    }
  };
  take(rim);
  for (const auto& pass : inner) take(pass);
  growOutwards(grid, order, count);
  for (const auto& [column, row] : order) points.push_back(pointAt(column, row));
  return true;
}
