#include "data/palette.h"

std::vector<ScenePalette> palettes;

void loadScenePalette(uint32_t) {}
Vec3 rgbToHsl(float, float, float) { return {}; }
Vec3 hslToRgb(float, float, float) { return {}; }
void normalisePaletteLightness() {}
