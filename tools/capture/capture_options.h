// The capture program's command line: range, frame rate, picture size, seed
// and output, checked completely before anything is rendered.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Picture size of the output: the show's own 1024 x 600, or a 16:9 screen
// the show draws on at that resolution, its picture letterboxed.
enum class CaptureSize { Native, Hd720, Hd1080 };

inline constexpr uint32_t kDefaultCaptureFps = 60;
inline constexpr uint32_t kMaxCaptureFps = 240;
// The seed of a capture without --seed: fixed, so that captures repeat.
inline constexpr uint32_t kDefaultCaptureSeed = 1;

struct CaptureOptions {
  double fromSeconds = 0.0;  // music time of the first frame, seconds
  bool hasTo = false;        // false: up to the end of the show
  double toSeconds = 0.0;    // frames strictly before this music time
  uint32_t fps = kDefaultCaptureFps;
  CaptureSize size = CaptureSize::Native;
  uint32_t seed = kDefaultCaptureSeed;
  std::string out;           // .mp4 file, or a folder of PNG frames
  bool help = false;         // --help: print usage, nothing else
  bool version = false;      // --version: print the version, nothing else
};

struct ParsedOptions {
  bool ok = false;
  CaptureOptions options;
  std::string error;  // one line, when !ok
};

// args: the arguments without the program name.
ParsedOptions parseCaptureOptions(const std::vector<std::string>& args);
// Usage text for --help.
std::string captureUsage(const char* programName);
// True when the output is an MP4 video (a name ending in .mp4, any case).
bool outputIsMp4(const std::string& out);
// Width and height of the frames in the output.
void outputSize(CaptureSize size, int& width, int& height);
