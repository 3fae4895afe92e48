// Source pictures for a scene: a folder of PNG/JPEG pictures, a single
// picture or a video file, cropped and scaled to the scene's size and
// resampled in time to the scene's frame count.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

// Which input frame feeds each of outputCount scene frames: spread evenly
// from the first input frame to the last (rounded to the nearest, halves
// up); frames repeat when the input is shorter. Empty when either count is 0.
std::vector<size_t> pickSourceFrames(size_t inputCount, size_t outputCount);

// The largest centred rectangle of source with the aspect width : height.
cv::Rect sceneCropRect(cv::Size source, int32_t width, int32_t height);

// Crops picture to the scene's aspect, scales it to width x height and
// returns it as 8-bit BGR.
cv::Mat fitToScene(const cv::Mat& picture, int32_t width, int32_t height);

// True for the file names the tracer reads as pictures (.png, .jpg, .jpeg,
// in any case).
bool isPictureName(const std::filesystem::path& path);

// The pictures of folder, sorted by file name. Fails with a message when the
// folder cannot be read or holds no picture.
bool listPictures(const std::filesystem::path& folder, std::vector<std::filesystem::path>& pictures,
                  std::string& error);

// Called once per scene frame, in order: its index and the fitted picture.
using SceneFrameVisitor = std::function<void(size_t index, const cv::Mat& picture)>;

// Reads frameCount scene frames from input (a folder of pictures, one
// picture, or a video), fits each to width x height and hands it to visit.
// Fails with a message naming the input and the cause; visit may have been
// called for earlier frames by then.
bool readSceneFrames(const std::filesystem::path& input, int32_t width, int32_t height,
                     size_t frameCount, const SceneFrameVisitor& visit, std::string& error);
