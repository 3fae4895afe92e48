// The contact sheet: reads and checks a show-data folder, decodes each
// stream and the point set with the tools' format library, colours the
// frames with the show's own palette code (the global `palettes` is filled
// and normalised here, as the show does at start-up) and draws the tiles
// with OpenCV.
#include "tools/forge/contact_sheet.h"

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <system_error>

#include "data/palette.h"
#include "tools/common/whole_file.h"
#include "tools/forge/check.h"
#include "tools/forge/show_files.h"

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

// One scene's stream, decoded, and where its picture goes in its tile.
struct SceneTile {
  DecodedStream stream;
  double scale = 0.0;  // tile pixels per picture pixel
  cv::Size size;       // the scaled picture
};

// Reads the file `name` of the folder and checks it as `kind`; nothing is
// decoded from a file that breaks its format.
bool readCheckedFile(const std::filesystem::path& showDir, const std::string& name, DataKind kind,
                     std::vector<uint8_t>& bytes, std::string& error) {
  const std::filesystem::path path = showDir / name;
  if (!readWholeFile(path, bytes, error)) return false;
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

// Draws drawable frame `row` of the stream into `picture` (the scaled
// picture's pixels); a one-point polyline draws nothing, as a one-vertex GL
// line strip.
void drawFrameLines(const SceneTile& tile, uint32_t row, const cv::Scalar& colour, cv::Mat& picture) {
  auto toPixel = [&tile](const PixelPoint& p) {
    return cv::Point(static_cast<int>(std::lround(p.x * tile.scale * kSubpixelScale)),
                     static_cast<int>(std::lround(p.y * tile.scale * kSubpixelScale)));
  };
  for (const Polyline& line : tile.stream.frames[row])
    for (size_t i = 1; i < line.size(); ++i)
      cv::line(picture, toPixel(line[i - 1]), toPixel(line[i]), colour, 1, cv::LINE_AA, kSubpixelBits);
}

// The point set's (x, y) pairs as dots, in the picture's orientation (y
// down), so that the tile lines up with scene 42's.
void drawPointDots(const DecodedPointSet& pointSet, double scale, const cv::Scalar& colour,
                   cv::Mat& picture) {
  for (const PixelPoint& p : pointSet.points) {
    const auto x = static_cast<int>(std::lround(p.x * scale));
    const auto y = static_cast<int>(std::lround(p.y * scale));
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

bool drawSheet(std::vector<SceneTile>& tiles, const DecodedPointSet& pointSet, double share,
               std::vector<uint8_t>& png, std::string& error) {
  const double pointsScale = tileScale(pointSet.width, pointSet.height);
  const cv::Size pointsSize = scaledSize(pointSet.width, pointSet.height, pointsScale);

  int pictureHeight = pointsSize.height;
  for (const SceneTile& tile : tiles) pictureHeight = std::max(pictureHeight, tile.size.height);
  const int rows = (kSheetTiles + kSheetColumns - 1) / kSheetColumns;
  const int sheetWidth = kSheetColumns * (kTileWidth + kTileBorder) + kTileBorder;
  const int sheetHeight = rows * (pictureHeight + kCaptionHeight + kTileBorder) + kTileBorder;
  cv::Mat sheet(sheetHeight, sheetWidth, CV_8UC3, kBorderColour);

  for (uint32_t scene = 0; scene < kScenes; ++scene) {
    const SceneTile& tile = tiles[scene];
    const uint32_t row = sheetFrameRow(share, tile.stream.drawableFrames());
    const cv::Rect where = prepareCell(sheet, static_cast<int>(scene), pictureHeight, tile.size,
                                       std::to_string(scene + 1));
    cv::Mat picture = sheet(where);
    drawFrameLines(tile, row, toScalar(pickFrameColour(palettes[scene], row)), picture);
  }

  // The finale starts on scene 42's last drawable frame and colours its
  // points with that frame's colour.
  const uint32_t lastRow = tiles[kScenes - 1].stream.drawableFrames() - 1;
  const cv::Scalar dotColour = toScalar(pickFrameColour(palettes[kScenes - 1], lastRow));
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
    if (!readCheckedFile(showDir, prefix + "KANTSMART", DataKind::Stream, bytes, error)) return false;
    std::string fault;
    if (!decodeStream(bytes, tile.stream, fault) || tile.stream.drawableFrames() == 0) {
      error = (showDir / (prefix + "KANTSMART")).string() + ": " + (fault.empty() ? "no drawable frame" : fault);
      return false;
    }
    tile.scale = tileScale(tile.stream.width, tile.stream.height);
    tile.size = scaledSize(tile.stream.width, tile.stream.height, tile.scale);
    if (!readCheckedFile(showDir, prefix + "COLOR", DataKind::ColourList, bytes, error)) return false;
    palettes.push_back(decodeColourList(bytes));
  }
  DecodedPointSet pointSet;
  if (!readCheckedFile(showDir, "IDR_SCEN42FRAME", DataKind::PointSet, bytes, error)) return false;
  if (std::string fault; !decodePointSet(bytes, pointSet, fault)) {
    error = (showDir / "IDR_SCEN42FRAME").string() + ": " + fault;
    return false;
  }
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
