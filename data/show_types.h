// Value types shared by the show's subsystems.
#pragma once

#include <vector>

// A point (x, y, z), a colour (red, green, blue, nominally 0..1), or, between
// rgbToHsl and hslToRgb, hue, lightness and saturation in that order.
struct Vec3 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
};

// Line colour with alpha.
struct Rgba {
  float red = 0.0f;
  float green = 0.0f;
  float blue = 0.0f;
  float alpha = 0.0f;
};

// Offset added to one drawn point, in source pixels (dy points down the picture).
struct JitterOffset {
  float dx = 0.0f;
  float dy = 0.0f;
};

// One scene's colours, one per stream frame, in frame order.
using ScenePalette = std::vector<Vec3>;
