// The scene renderer: one picture of the show per call, chosen by the music
// position alone, and the colour and projection helpers the finale shares.
#pragma once

#include <cstdint>

#include "data/show_types.h"

// Clears the frame and, while the music plays, advances sceneIndex and draws
// the scene (or the finale) that musicTime lies in; ends with the end-of-show
// test. elapsedSeconds: music seconds since the previous call.
void renderFrame(double elapsedSeconds);
// Colour of frame row `row`: colour 0 for row 0, else the mean of colours
// row - 1 and row. A row past the palette's end takes its last colour; an
// empty palette gives white.
Vec3 pickFrameColour(const ScenePalette& palette, uint32_t row);
// palettes[scene], or an empty palette when the scene has none.
const ScenePalette& scenePalette(uint32_t scene);
// Pushes the projection matrix and installs the 1024 x 600 screen projection
// (y up, near 1, far 100); leaves the model-view matrix selected.
void pushScreenProjection();
// Restores the projection pushed by pushScreenProjection; leaves the
// model-view matrix selected.
void popScreenProjection();
