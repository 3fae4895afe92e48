// What `wirefolk-forge info` tells of a data file: its kind, size and the
// figures of its format (picture size, frames and points of a stream, the
// colours of a colour list, the points of a point set, rate, channels and
// length of an MP3), or the first fault when it breaks its format; as JSON
// for scripts, or as text for people.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "tools/forge/check.h"

struct FileInfo {
  std::string path;
  bool readable = true;
  std::string readError;  // when !readable
  DataKind kind = DataKind::Stream;
  uint64_t size = 0;      // bytes
  CheckResult check;      // check.ok: the file keeps its format

  // Stream and point set: the source picture's size in pixels.
  int32_t width = 0;
  int32_t height = 0;
  // Stream.
  uint64_t frames = 0;                  // every stream frame
  uint64_t drawableFrames = 0;          // frames - 1
  std::vector<uint64_t> framePoints;    // points of each stream frame
  std::vector<uint64_t> framePolylines; // polylines of each stream frame
  // Stream and point set: all points.
  uint64_t points = 0;
  // Colour list: red, green, blue per colour.
  std::vector<std::array<float, 3>> colours;
  // MP3.
  uint32_t rate = 0;      // Hz
  uint32_t channels = 0;
  uint64_t samples = 0;   // per channel
  double seconds = 0.0;
};

// Checks and measures the bytes of one file as `kind`.
FileInfo describeFile(const std::string& path, std::span<const uint8_t> bytes, DataKind kind);
// A file that could not be read.
FileInfo unreadableFile(const std::string& path, const std::string& error);

// One JSON array of objects, one per file, each with its path; a file that
// breaks its format has "valid": false and its "fault" (offset, rule).
std::string fileInfoJson(std::span<const FileInfo> files);
// The same as lines of text.
std::string fileInfoText(std::span<const FileInfo> files);
