// Scene palettes: one colour per stream frame, read from IDR_SCEN<n>COLOR
// (float32 red, green, blue per colour, no header), brought at start-up to
// one common lightness: twice the mean lightness of every colour.
#pragma once

#include <cstdint>
#include <vector>

#include "data/show_types.h"

// Hue offsets of green and blue, as single-precision constants.
inline constexpr float kHueGreen = 0.33f;
inline constexpr float kHueBlue = 0.66f;

// Entry i belongs to scene i; filled in scene order at start-up.
extern std::vector<ScenePalette> palettes;

// The colours of a colour list, 12 bytes each; a trailing partial colour is
// ignored.
ScenePalette decodeColourList(const std::vector<uint8_t>& bytes);
// Reads scene n's (1..42) colour list and appends it to palettes.
void loadScenePalette(uint32_t sceneNumber);
// palettes[scene], or an empty palette when the scene has none.
const ScenePalette& scenePalette(uint32_t scene);
// Colour of frame row `row`: colour 0 for row 0, else the mean of colours
// row - 1 and row. A row past the palette's end takes its last colour; an
// empty palette gives white.
Vec3 pickFrameColour(const ScenePalette& palette, uint32_t row);
// Returns (hue, lightness, saturation).
Vec3 rgbToHsl(float red, float green, float blue);
// Returns (red, green, blue).
Vec3 hslToRgb(float hue, float lightness, float saturation);
// Brings every colour of palettes to twice the mean lightness of all of
// them, keeping hue and saturation; with no colour at all, changes nothing.
void normalisePaletteLightness();
