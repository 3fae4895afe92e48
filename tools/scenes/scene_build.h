// From a scene's painted clip to its data files: every picture traced into
// a stream frame, coloured, and for the last scene the finale's point set;
// every file checked against its format before it is handed back.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "data/show_types.h"
#include "tools/common/scene_files.h"
#include "tools/forge/show_files.h"
#include "tools/scenes/raster.h"
#include "tools/tracer/scene_sizes.h"

// Stream pixels per picture pixel. The pictures are painted 604 x 354, but
// their outlines are traced finer than that and stored on a grid twice as
// fine (1208 x 708): on a 1920 x 1080 screen a picture pixel is a 3-px step,
// and curves rounded to it turned into lumpy polygons.
inline constexpr int32_t kStreamScale = 2;
inline constexpr int32_t kStreamWidth = kSceneWidth * kStreamScale;
inline constexpr int32_t kStreamHeight = kSceneHeight * kStreamScale;

// How far an outline stops short of a shape that crosses in front of it,
// picture pixels. At 1024 x 600 one is 1.7 screen pixels, so between the
// 3.5-pixel lines a gap of about 3 screen pixels shows.
inline constexpr double kOverlapGapReach = 4.0;

// One painted picture of a scene: what it looks like, the tones the tracer
// reads, and the ink lines that go straight into its outlines.
struct ScenePicture {
  cv::Mat colour;  // 8-bit BGR of the scene's size
  cv::Mat tone;    // 8-bit grey of the same size: each pixel's value
  cv::Mat toneSamples;  // the same tones sample by sample, toneScale times the size
  int32_t toneScale = 1;  // samples per pixel along each axis in toneSamples
  // Per sample of toneSamples (CV_32SC1), the painting order of the shape
  // that shows there (later shapes have larger numbers): what lies in
  // front of what where two outlines meet. Empty for pictures not painted
  // here (footage), which are traced without it.
  cv::Mat stampSamples;
  std::vector<std::vector<P2>> ink;  // visible ink, picture pixels
};

// A painted canvas as the tracer takes it.
ScenePicture scenePictureOf(const Canvas& canvas);
// Picture `picture` (0..frameCount) of scene n. An out-of-range scene or
// picture gives empty pictures.
ScenePicture paintScenePicture(uint32_t sceneNumber, uint32_t picture);
// Just the colour picture of paintScenePicture.
cv::Mat renderScenePicture(uint32_t sceneNumber, uint32_t picture);
// The stream frame of a painted picture: its traced tones, then its ink, on
// the stream's grid (kStreamScale stream pixels per picture pixel). Edges
// are traced on the samples and simplified before they are rounded to
// whole stream pixels, so a straight edge is one segment and a curve a
// polygon whose corners lie on it; an end that stops just short of another
// line is joined to it.
EdgeFrame traceScenePicture(const ScenePicture& picture);
// Non-zero where the picture shows something brighter than its black
// background: the subject the finale dissolves, in scene 42's last picture.
cv::Mat subjectMask(const ScenePicture& picture);
// Colours picked from the pictures as the colour list stores them: each
// hue kept, every colour at one lightness, and each paled just enough that
// the show's normalised line colour is bright enough to see on black.
std::vector<Vec3> storedColours(const std::vector<Vec3>& picked);

// Called for every rendered picture, in order, with its traced outlines.
using PictureVisitor =
    std::function<void(uint32_t picture, const cv::Mat& image, const EdgeFrame& traced)>;

// What a scene's stream holds, summed over all of its frames.
struct SceneStats {
  uint32_t pictures = 0;
  uint64_t points = 0;
  uint64_t polylines = 0;
};

// Renders, traces and colours scene n and appends its files to `files`:
// the stream and the colour list, and for the last scene the point set.
// Fails with a message when the scene number is out of range or a file
// would break its format (nothing is appended then).
bool generateScene(uint32_t sceneNumber, std::vector<SceneFile>& files, std::string& error,
                   SceneStats* stats = nullptr, const PictureVisitor& visit = {});

// Paints traced outlines white on black at the picture's size, so a person
// can compare them with the picture.
cv::Mat drawOutlines(const EdgeFrame& frame, int32_t width, int32_t height);

// 64-bit FNV-1a of bytes: the fingerprint the golden table keeps per file.
uint64_t fnv1a64(std::span<const uint8_t> bytes);
