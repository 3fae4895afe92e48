// Sampling of the finale's point set from a traced outline.
#include "tools/tracer/point_sampler.h"

#include <algorithm>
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
  grid.columns = gridLineCount(width);
  grid.rows = gridLineCount(height);
  const size_t capacity = static_cast<size_t>(grid.columns) * static_cast<size_t>(grid.rows);
  if (count > capacity) {
    error = "a " + std::to_string(width) + " x " + std::to_string(height) +
            " picture has room for " + std::to_string(capacity) + " grid points, not " +
            std::to_string(count);
    return false;
  }
  if (count == 0) return true;
  grid.taken.assign(capacity, 0);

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

  // Too little outline: keep all of it and grow outwards, nearest first.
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
  for (const auto& [column, row] : order) points.push_back(pointAt(column, row));
  return true;
}
