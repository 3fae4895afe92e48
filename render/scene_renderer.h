// The scene renderer: one picture of the show per call, chosen by the music
// position alone.
#pragma once

#include <cstdint>

#include "data/show_types.h"

// Clears the frame and, while the music plays, advances sceneIndex and draws
// the scene (or the finale) that musicTime lies in; ends with the end-of-show
// test. elapsedSeconds: music seconds since the previous call.
void renderFrame(double elapsedSeconds);
// Colour of frame row `row`: colour 0 for row 0, else the mean of colours
// row - 1 and row.
Vec3 pickFrameColour(const ScenePalette& palette, uint32_t row);
// Pushes the projection matrix and installs the 1024 x 600 screen projection.
void pushScreenProjection();
void popScreenProjection();
