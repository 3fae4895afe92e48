// The shape of every scene as the show plays it: source picture size and the
// number of drawable frames. A scene's stream holds frameCount + 1 frames and
// its colour list as many colours; the last stream frame is never drawn.
// Shared by the tracer and anything else that makes scenes.
#pragma once

#include <array>
#include <cstdint>

#include "clock/timetable.h"

struct SceneShape {
  int32_t width = 0;        // source pixels
  int32_t height = 0;       // source pixels
  uint32_t frameCount = 0;  // drawable frames; the stream holds one more
};

// Drawable frames of scenes 1..42 (element 0 is scene 1).
inline constexpr std::array<uint32_t, kSceneCount> kSceneFrameCounts = {
    30, 20, 18, 22, 20, 31, 28, 38, 43, 17, 21, 16, 29, 25, 50, 117, 62, 21, 42, 36, 34,
    31, 49, 25, 47, 141, 30, 32, 31, 25, 30, 40, 27, 32, 50, 36, 18, 21, 16, 18, 13, 37};

// Every picture has the screen's shape (604 / 354 is 1024 / 600 to within
// 0.03%), so the renderer, which fits a picture's height to the screen's,
// fills the screen from side to side and nothing stops at an edge inside it.
inline constexpr int32_t kSceneWidth = 604;   // source pixels
inline constexpr int32_t kSceneHeight = 354;

// The scene whose last picture also yields the finale's point set.
inline constexpr uint32_t kFinaleSceneNumber = kSceneCount;

// Shape of scene n, n in 1..42 (the resource number, not the index).
// Callers check the range first; anything else yields an all-zero shape.
constexpr SceneShape sceneShape(uint32_t sceneNumber) {
  if (sceneNumber < 1 || sceneNumber > kSceneCount) return {};
  return {kSceneWidth, kSceneHeight, kSceneFrameCounts[sceneNumber - 1]};
}
