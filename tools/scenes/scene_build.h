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

#include "tools/forge/show_files.h"
#include "tools/tracer/scene_sizes.h"

struct GeneratedFile {
  std::string name;            // the resource name, e.g. IDR_SCEN7KANTSMART
  std::vector<uint8_t> bytes;  // the whole file
};

// Picture `picture` (0..frameCount) of scene n, 8-bit BGR of the scene's
// size. An out-of-range scene or picture gives an empty picture.
cv::Mat renderScenePicture(uint32_t sceneNumber, uint32_t picture);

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
bool generateScene(uint32_t sceneNumber, std::vector<GeneratedFile>& files, std::string& error,
                   SceneStats* stats = nullptr, const PictureVisitor& visit = {});

// Paints traced outlines white on black at the picture's size, so a person
// can compare them with the picture.
cv::Mat drawOutlines(const EdgeFrame& frame, int32_t width, int32_t height);

// 64-bit FNV-1a of bytes: the fingerprint the golden table keeps per file.
uint64_t fnv1a64(std::span<const uint8_t> bytes);
