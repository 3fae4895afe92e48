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

// Drawable frames of scenes 1..42 (element 0 is scene 1). The scenes with
// people (2-5, 10-12, 33, 34, 42) have 25 pictures a beat, 60 a second at
// 144 beats a minute: one new picture every frame of a 60 Hz display, and
// steps of exactly 2 or 4 pictures at 30 or 15 frames a second, so a
// planted foot and the ground under it move evenly whatever the frame
// rate; at 20 pictures a second they moved by one picture, then two.
// (Scenes 10 and 33 are a half beat off a whole number: 63 and 88.)
inline constexpr std::array<uint32_t, kSceneCount> kSceneFrameCounts = {
    30, 50, 50, 75, 75, 31, 28, 38, 43, 63, 50, 50, 29, 25, 50, 117, 62, 21, 42, 36, 34,
    31, 49, 25, 47, 141, 30, 32, 31, 25, 30, 40, 88, 100, 50, 36, 18, 21, 16, 18, 13, 100};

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
