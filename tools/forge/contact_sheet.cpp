// The contact sheet: reads and checks a show-data folder, indexes each
// stream with the show's own EdgeAnimation, colours the frames with the
// show's own palette code (the global `palettes` is filled and normalised
// here, as the show does at start-up) and draws the tiles with OpenCV.
#include "tools/forge/contact_sheet.h"

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

#include "data/edge_animation.h"
#include "data/palette.h"
#include "tools/forge/check.h"

namespace {

constexpr uint32_t kScenes = 42;
constexpr uint32_t kSubpixelBits = 4;  // cv::line's `shift`: coordinates in 1/16 pixel
constexpr double kSubpixelScale = 1 << kSubpixelBits;
constexpr int kCaptionMargin = 6;      // pixels from the cell's left edge to the caption
constexpr int kCaptionBaseline = 15;   // pixels from the strip's top to the text's baseline
constexpr double kCaptionScale = 0.45;  // Hershey simplex: capitals about 10 px tall
constexpr int kDotSize = 2;            // pixels, as the finale's GL points
const cv::Scalar kBorderColour(64, 64, 64);
const cv::Scalar kCaptionColour(200, 200, 200);

// One scene's stream, indexed, and where its picture goes in its tile.
struct SceneTile {
  EdgeAnimation animation;
  double scale = 0.0;  // tile pixels per picture pixel
  cv::Size size;       // the scaled picture
};

bool readFile(const std::filesystem::path& path, std::vector<uint8_t>& bytes, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path.string() + ": cannot read: " + std::strerror(errno);
    return false;
  }
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (in.bad()) {
    error = path.string() + ": cannot read: read error";
    return false;
  }
  return true;
}

// Reads the file `name` of the folder and checks it as `kind`; nothing is
// decoded from a file that breaks its format.
bool readCheckedFile(const std::filesystem::path& showDir, const std::string& name, DataKind kind,
                     std::vector<uint8_t>& bytes, std::string& error) {
  const std::filesystem::path path = showDir / name;
  if (!readFile(path, bytes, error)) return false;
  const CheckResult check = checkData(kind, bytes);
  if (!check.ok) {
    error = path.string() + ": offset " + std::to_string(check.offset) + ": " + check.rule;
    return false;
  }
  return true;
}

// Scale that fits a picture of width x height into kTileWidth x
// kMaxTileHeight, keeping its aspect; sizes are checked to be positive.
double tileScale(int32_t width, int32_t height) {
  return std::min(static_cast<double>(kTileWidth) / width, static_cast<double>(kMaxTileHeight) / height);
}

cv::Size scaledSize(int32_t width, int32_t height, double scale) {
  return {static_cast<int>(std::lround(width * scale)), static_cast<int>(std::lround(height * scale))};
}

// 8-bit BGR of a show colour; the show's GL clamps components to 0..1.
cv::Scalar toScalar(const Vec3& colour) {
  auto byte = [](float c) { return std::lround(std::clamp(static_cast<double>(c), 0.0, 1.0) * 255.0); };
  return cv::Scalar(static_cast<double>(byte(colour.z)), static_cast<double>(byte(colour.y)),
                    static_cast<double>(byte(colour.x)));
}

int32_t valueAt(const std::vector<uint8_t>& stream, uint32_t at) {
  int32_t value = 0;
  std::memcpy(&value, stream.data() + at, sizeof value);
  return value;
}

// Draws drawable frame `row` of the animation into `picture` (the scaled
// picture's pixels). The stream was checked, so the frame holds polylines of
// in-range points separated by kPolylineEnd and closed by kFrameEnd; a
// one-point polyline draws nothing, as a one-vertex GL line strip.
void drawFrameLines(const SceneTile& tile, uint32_t row, const cv::Scalar& colour, cv::Mat& picture) {
  const EdgeAnimation& a = tile.animation;
  const uint32_t end = a.frameStarts[row + 1];
  auto toPixel = [&tile](int32_t x, int32_t y) {
    return cv::Point(static_cast<int>(std::lround(x * tile.scale * kSubpixelScale)),
                     static_cast<int>(std::lround(y * tile.scale * kSubpixelScale)));
  };
  bool havePrevious = false;
  cv::Point previous;
  for (uint32_t at = a.frameStarts[row]; end - at >= 8;) {
    const int32_t x = valueAt(a.stream, at);
    if (x == kPolylineEnd || x == kFrameEnd) {
      havePrevious = false;
      at += 4;
      continue;
    }
    const cv::Point point = toPixel(x, valueAt(a.stream, at + 4));
    if (havePrevious) cv::line(picture, previous, point, colour, 1, cv::LINE_AA, kSubpixelBits);
    previous = point;
    havePrevious = true;
    at += 8;
  }
}

// The point set's (x, y) pairs as dots, in the picture's orientation (y
// down), so that the tile lines up with scene 42's.
void drawPointDots(const std::vector<uint8_t>& pointSet, double scale, const cv::Scalar& colour,
                   cv::Mat& picture) {
  for (uint32_t at = 8; pointSet.size() - at >= 8; at += 8) {
    const auto x = static_cast<int>(std::lround(valueAt(pointSet, at) * scale));
    const auto y = static_cast<int>(std::lround(valueAt(pointSet, at + 4) * scale));
    cv::rectangle(picture, cv::Rect(x, y, kDotSize, kDotSize), colour, cv::FILLED);
  }
}

// Fills cell `index`'s picture area and caption strip with black, writes the
// caption and returns the picture rectangle of a picture of `size`, centred
// in the picture area.
cv::Rect prepareCell(cv::Mat& sheet, int index, int pictureHeight, cv::Size size,
                     const std::string& caption) {
  const int cellX = kTileBorder + (index % kSheetColumns) * (kTileWidth + kTileBorder);
  const int cellY = kTileBorder + (index / kSheetColumns) * (pictureHeight + kCaptionHeight + kTileBorder);
  sheet(cv::Rect(cellX, cellY, kTileWidth, pictureHeight + kCaptionHeight)).setTo(cv::Scalar(0, 0, 0));
  cv::Mat strip = sheet(cv::Rect(cellX, cellY + pictureHeight, kTileWidth, kCaptionHeight));
  cv::putText(strip, caption, cv::Point(kCaptionMargin, kCaptionBaseline), cv::FONT_HERSHEY_SIMPLEX,
              kCaptionScale, kCaptionColour, 1, cv::LINE_AA);
  return {cellX + (kTileWidth - size.width) / 2, cellY + (pictureHeight - size.height) / 2, size.width,
          size.height};
}

bool drawSheet(std::vector<SceneTile>& tiles, const std::vector<uint8_t>& pointSet, double share,
               std::vector<uint8_t>& png, std::string& error) {
  int32_t pointsWidth = 0;
  int32_t pointsHeight = 0;
  std::memcpy(&pointsWidth, pointSet.data(), 4);
  std::memcpy(&pointsHeight, pointSet.data() + 4, 4);
  const double pointsScale = tileScale(pointsWidth, pointsHeight);
  const cv::Size pointsSize = scaledSize(pointsWidth, pointsHeight, pointsScale);

  int pictureHeight = pointsSize.height;
  for (const SceneTile& tile : tiles) pictureHeight = std::max(pictureHeight, tile.size.height);
  const int rows = (kSheetTiles + kSheetColumns - 1) / kSheetColumns;
  const int sheetWidth = kSheetColumns * (kTileWidth + kTileBorder) + kTileBorder;
  const int sheetHeight = rows * (pictureHeight + kCaptionHeight + kTileBorder) + kTileBorder;
  cv::Mat sheet(sheetHeight, sheetWidth, CV_8UC3, kBorderColour);

  for (uint32_t scene = 0; scene < kScenes; ++scene) {
    const SceneTile& tile = tiles[scene];
    const uint32_t row = sheetFrameRow(share, tile.animation.frameCount);
    const cv::Rect where = prepareCell(sheet, static_cast<int>(scene), pictureHeight, tile.size,
                                       std::to_string(scene + 1));
    cv::Mat picture = sheet(where);
    drawFrameLines(tile, row, toScalar(sheetFrameColour(palettes[scene], row)), picture);
  }

  // The finale starts on scene 42's last drawable frame and colours its
  // points with that frame's colour.
  const uint32_t lastRow = tiles[kScenes - 1].animation.frameCount - 1;
  const cv::Scalar dotColour = toScalar(sheetFrameColour(palettes[kScenes - 1], lastRow));
  cv::Mat points = sheet(prepareCell(sheet, kSheetTiles - 1, pictureHeight, pointsSize, "finale points"));
  drawPointDots(pointSet, pointsScale, dotColour, points);

  if (!cv::imencode(".png", sheet, png)) {
    error = "encoding the sheet as PNG failed";
    return false;
  }
  return true;
}

}  // namespace

uint32_t sheetFrameRow(double share, uint32_t frameCount) {
  if (frameCount == 0 || !(share > 0.0)) return 0;
  if (share >= 1.0) return frameCount - 1;
  return static_cast<uint32_t>(std::lround(share * (frameCount - 1)));
}

Vec3 sheetFrameColour(const ScenePalette& palette, uint32_t row) {
  if (palette.empty()) return {1.0f, 1.0f, 1.0f};
  const size_t last = palette.size() - 1;
  const Vec3& current = palette[std::min<size_t>(row, last)];
  if (row == 0) return current;
  const Vec3& before = palette[std::min<size_t>(row - 1, last)];
  // Formed in double and rounded once, as the show does.
  auto mean = [](float p, float q) {
    return static_cast<float>((static_cast<double>(p) + static_cast<double>(q)) * 0.5);
  };
  return {mean(before.x, current.x), mean(before.y, current.y), mean(before.z, current.z)};
}

bool renderContactSheet(const std::filesystem::path& showDir, double share,
                        std::vector<uint8_t>& png, std::string& error) {
  std::error_code code;
  if (!std::filesystem::is_directory(showDir, code)) {
    error = showDir.string() + (code ? ": cannot open the folder: " + code.message() : ": not a folder");
    return false;
  }

  std::vector<SceneTile> tiles(kScenes);
  palettes.clear();
  std::vector<uint8_t> bytes;
  for (uint32_t scene = 1; scene <= kScenes; ++scene) {
    const std::string prefix = "IDR_SCEN" + std::to_string(scene);
    SceneTile& tile = tiles[scene - 1];
    if (!readCheckedFile(showDir, prefix + "KANTSMART", DataKind::Stream, tile.animation.stream, error))
      return false;
    tile.animation.buildFrameIndex();
    // The check accepts only streams the index can take; this guards the
    // two against drifting apart.
    if (tile.animation.frameCount == 0) {
      error = (showDir / (prefix + "KANTSMART")).string() + ": no drawable frame";
      return false;
    }
    tile.scale = tileScale(tile.animation.width, tile.animation.height);
    tile.size = scaledSize(tile.animation.width, tile.animation.height, tile.scale);
    if (!readCheckedFile(showDir, prefix + "COLOR", DataKind::ColourList, bytes, error)) return false;
    palettes.push_back(decodeColourList(bytes));
  }
  std::vector<uint8_t> pointSet;
  if (!readCheckedFile(showDir, "IDR_SCEN42FRAME", DataKind::PointSet, pointSet, error)) return false;
  // As at the show's start-up: one lightness over all 42 lists.
  normalisePaletteLightness();

  // OpenCV reports some failures (allocation, the PNG encoder) by exception;
  // they end here as one message like every other failure.
  try {
    return drawSheet(tiles, pointSet, share, png, error);
  } catch (const cv::Exception& e) {
    error = "drawing the sheet failed: " + e.msg;
  }
  return false;
}
