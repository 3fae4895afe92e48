// Making one scene's data files from pictures or footage: every frame traced
// and coloured, then the stream, the colour list and, for the last scene,
// the finale's point set, each written whole or not at all.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

struct TraceRequest {
  uint32_t sceneNumber = 0;            // 1..42, as in the resource names
  std::filesystem::path input;         // folder of pictures, one picture, or a video
  std::filesystem::path outputFolder;  // created when missing
  bool showProgress = true;            // per-frame progress (stderr), files written (stdout)
};

// Traces the scene. Every file is checked against its format before it is
// written; nothing is written unless every frame was read and traced. On
// failure returns false with a one-line message.
bool traceScene(const TraceRequest& request, std::string& error);
