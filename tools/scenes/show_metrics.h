// Measurements of a show's line art as the show plays it: how much of it is
// small marks, how much runs as doubled (tube-like) outlines, how bright the
// line colours are once normalised, and how well the finale's points cover
// the last picture's subject; plus loading a show-data folder for them.
// Pure functions over decoded data; only the loader touches the file system.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "clock/timetable.h"
#include "data/show_types.h"
#include "tools/forge/show_files.h"

// The measures below are in pixels of a picture 354 rows high, the height
// the show's pictures are painted at. A stream stored on a finer grid (the
// generator stores its outlines at twice that) passes its grid scale,
// stream pixels per measuring pixel, so a line is judged by what it looks
// like, whatever grid holds it.
inline constexpr int32_t kMeasuringHeight = 354;
// The grid scale of a stream or point set height pixels high: its height
// over kMeasuringHeight, and 1 for anything no taller.
double gridScaleOf(int32_t height);

// A polyline whose bounding box covers at most this many pixels in both
// directions is a small mark (filler rather than outline).
inline constexpr int32_t kSmallMarkPixels = 16;

// A line sample is doubled when another line runs parallel to it at a
// normal distance of 2..4 px. The band is widened by half a pixel each way
// because traced points sit on the pixel grid.
inline constexpr double kDoubledNearPixels = 1.5;
inline constexpr double kDoubledFarPixels = 4.5;
// Directions closer than this to parallel (either way round) count as parallel.
inline constexpr double kParallelDegrees = 20.0;
// Samples of the same polyline nearer than this along the arc are its own
// neighbourhood (a corner or a tight bend), not a second line.
inline constexpr double kOwnArcPixels = 10.0;

// Relative luminance below which a shown line colour is too dark: a CIE
// lightness L* of 65 (viewers called lines of 0.30 faint).
inline constexpr double kMinShownLuminance = 0.34;
// A finale point within this distance of the subject still lies on it.
inline constexpr double kFinaleOutlinePixels = 2.0;

struct SmallMarkCount {
  uint64_t points = 0;       // every point of the frames, as stored
  uint64_t smallPoints = 0;  // points of polylines that are small marks
  double share = 0.0;        // smallPoints / points; 0 without points
};

struct DoubledLineCount {
  uint64_t samples = 0;  // 1-px samples along every polyline
  uint64_t doubled = 0;  // samples with a parallel neighbour line
  double share = 0.0;    // doubled / samples; 0 without samples
};

struct FinaleCoverage {
  uint64_t points = 0;
  uint64_t covered = 0;  // on the subject or within kFinaleOutlinePixels of it
  double share = 0.0;    // covered / points; 0 without points
};

// Whether polyline's bounding box spans at most kSmallMarkPixels pixels
// (max - min + 1, in grid pixels, over gridScale) in x and in y.
bool isSmallMark(const Polyline& polyline, double gridScale = 1.0);

// Share of the points of frames that belong to small marks.
SmallMarkCount smallMarkShare(std::span<const EdgeFrame> frames, double gridScale = 1.0);

// Walks every polyline at steps of at most 1 px (each segment split into
// ceil(length) equal steps, plus the polyline's last point); a sample's
// direction is that of the chord from 2 px before it to 2 px after it along
// the polyline (clamped to its ends), which smooths the grid steps of
// traced lines. Counts the
// samples that have, on either side along their normal at a distance in
// [kDoubledNearPixels, kDoubledFarPixels) and within half a step
// along their tangent, a sample of another polyline of the same frame, or
// of the same polyline more than kOwnArcPixels away along its arc, whose
// direction is within kParallelDegrees of theirs. A one-point polyline is one
// sample without direction: counted, never doubled, never a neighbour.
// Points are divided by gridScale first, so all of this is in measuring
// pixels.
DoubledLineCount doubledLineShare(std::span<const EdgeFrame> frames, double gridScale = 1.0);

// Relative luminance of a colour as the GL shows it: components clamped to
// 0..1, linearised with the sRGB transfer curve, weighted 0.2126, 0.7152,
// 0.0722.
double relativeLuminance(const Vec3& colour);

// The line colours as the show draws them: every list normalised together
// the way the show does at start-up, then for scene i and row r in
// 0..drawableRows[i]-1 the frame colour of that row. Element i of the result
// holds scene i's rows; lists and drawableRows have the same length.
std::vector<std::vector<Vec3>> shownLineColours(std::span<const ScenePalette> lists,
                                                std::span<const uint32_t> drawableRows);
// Relative luminance of every shown row, laid out like shownLineColours.
std::vector<std::vector<double>> shownLineLuminance(std::span<const ScenePalette> lists,
                                                    std::span<const uint32_t> drawableRows);

// Share of points that lie on the subject of mask (CV_8UC1, non-zero =
// subject) or within kFinaleOutlinePixels of it. Points outside the mask's
// bounds are not covered; an empty or non-CV_8UC1 mask covers nothing. The
// mask may be coarser than the points' grid: a point (x, y) lies in mask
// pixel (x / gridScale, y / gridScale), rounded down.
FinaleCoverage finaleCoverage(std::span<const PixelPoint> points, const cv::Mat& mask,
                              double gridScale = 1.0);

// On a pure black background, pixels whose brightest channel is above this
// (0..255) belong to the subject.
inline constexpr int kSubjectBrightness = 24;
// The subject of an 8-bit picture (any channel count) as a CV_8UC1 mask:
// 255 where the brightest channel exceeds kSubjectBrightness, else 0. Empty
// for an empty or non-8-bit picture.
cv::Mat brightSubjectMask(const cv::Mat& picture);

// One scene of a show-data folder, decoded.
struct SceneData {
  int32_t width = 0;   // source pixels
  int32_t height = 0;  // source pixels
  // Every stream frame; the first drawableFrames are the ones the show draws.
  std::vector<EdgeFrame> frames;
  uint32_t drawableFrames = 0;
  ScenePalette colours;  // as stored, before the show's normalisation
  // The frames the show draws.
  std::span<const EdgeFrame> drawn() const {
    return std::span<const EdgeFrame>(frames).first(drawableFrames);
  }
};

struct ShowData {
  std::array<SceneData, kSceneCount> scenes;  // element i is scene i + 1
  int32_t finaleWidth = 0;
  int32_t finaleHeight = 0;
  std::vector<PixelPoint> finalePoints;
};

// Reads IDR_SCEN<n>KANTSMART and IDR_SCEN<n>COLOR for n = 1..42 and
// IDR_SCEN42FRAME from folder. Every file must pass its format's validator;
// on a missing or invalid file returns false with a message naming it, and
// `show` is left unspecified.
bool loadShowData(const std::filesystem::path& folder, ShowData& show, std::string& error);

// Decodes one stream. Returns false with a message when it breaks the format.
bool decodeStreamFrames(std::span<const uint8_t> bytes, SceneData& scene, std::string& error);
