// Scene palettes: loading of the colour lists and the one-time lightness
// normalisation. The HSL conversions compute in double precision and round
// every named intermediate to float32, so that results are reproducible to
// the bit; the hue offsets are the float32 constants 0.33 and 0.66, not 1/3
// and 2/3, in both directions.
#include "data/palette.h"

#include <algorithm>
#include <string>

#include "data/resource.h"
#include "data/show_format.h"

std::vector<ScenePalette> palettes;

namespace {

// One channel of hslToRgb for the shifted hue t.
float channel(float t, float p, float q) {
  if (t < 0.0f) {
    t = static_cast<float>(static_cast<double>(t) + 1.0);
  } else if (t > 1.0f) {
    t = static_cast<float>(static_cast<double>(t) - 1.0);
  }
  const double dp = p;
  const double dq = q;
  const double dt = t;
  if (6.0 * dt < 1.0) return static_cast<float>(dp + (dq - dp) * 6.0 * dt);
  if (2.0 * dt < 1.0) return q;
  if (3.0 * dt < 2.0) return static_cast<float>(dp + (dq - dp) * (static_cast<double>(kHueBlue) - dt) * 6.0);
  return p;
}

}  // namespace

ScenePalette decodeColourList(const std::vector<uint8_t>& bytes) {
  // A trailing partial colour (a size that is not a multiple of 12) is
  // ignored rather than read past the end.
  ScenePalette palette;
  palette.reserve(bytes.size() / kColourSize);
  for (size_t at = 0; bytes.size() - at >= kColourSize; at += kColourSize) {
    palette.push_back({*readFloat32(bytes, at), *readFloat32(bytes, at + 4), *readFloat32(bytes, at + 8)});
  }
  return palette;
}

void loadScenePalette(uint32_t sceneNumber) {
  std::vector<uint8_t> bytes;
  loadResource("IDR_SCEN" + std::to_string(sceneNumber) + "COLOR", bytes);
  palettes.push_back(decodeColourList(bytes));
}

const ScenePalette& scenePalette(uint32_t scene) {
  static const ScenePalette kNoPalette;
  return scene < palettes.size() ? palettes[scene] : kNoPalette;
}

Vec3 pickFrameColour(const ScenePalette& palette, uint32_t row) {
  if (palette.empty()) return {1.0f, 1.0f, 1.0f};
  const size_t last = palette.size() - 1;
  const Vec3& b = palette[row < last ? row : last];
  if (row == 0) return b;
  const Vec3& a = palette[row - 1 < last ? row - 1 : last];
  // The mean is formed in double and rounded once.
  auto mean = [](float p, float q) {
    return static_cast<float>((static_cast<double>(p) + static_cast<double>(q)) * 0.5);
  };
  return {mean(a.x, b.x), mean(a.y, b.y), mean(a.z, b.z)};
}

Vec3 rgbToHsl(float red, float green, float blue) {
  const float maxValue = std::max({red, green, blue});
  const float minValue = std::min({red, green, blue});
  const double dmax = maxValue;
  const double dmin = minValue;
  const auto delta = static_cast<float>(dmax - dmin);
  const auto lightness = static_cast<float>((dmax + dmin) * 0.5);
  if (maxValue == minValue) return {0.0f, lightness, 0.0f};

  const double dd = delta;
  const auto saturation = static_cast<float>(lightness < 0.5f ? dd / (dmax + dmin)
                                                              : dd / (2.0 - dmax - dmin));
  const double r = red;
  const double g = green;
  const double b = blue;
  float hue = 0.0f;
  // Ties for the maximum go to red first, then to green.
  if (red == maxValue) {
    hue = static_cast<float>((g - b) / (6.0 * dd));
  } else if (green == maxValue) {
    hue = static_cast<float>(static_cast<double>(kHueGreen) + (b - r) / (6.0 * dd));
  } else {
    hue = static_cast<float>(static_cast<double>(kHueBlue) + (r - g) / (6.0 * dd));
  }
  if (hue < 0.0f) {
    hue = static_cast<float>(static_cast<double>(hue) + 1.0);
  } else if (hue > 1.0f) {
    hue = static_cast<float>(static_cast<double>(hue) - 1.0);
  }
  return {hue, lightness, saturation};
}

Vec3 hslToRgb(float hue, float lightness, float saturation) {
  if (saturation == 0.0f) return {lightness, lightness, lightness};
  const double l = lightness;
  const double s = saturation;
  const auto q = static_cast<float>(lightness < 0.5f ? l * (1.0 + s) : (l + s) - s * l);
  const auto p = static_cast<float>(2.0 * l - static_cast<double>(q));
  const double h = hue;
  const auto redHue = static_cast<float>(h + static_cast<double>(kHueGreen));
  const auto blueHue = static_cast<float>(h - static_cast<double>(kHueGreen));
  return {channel(redHue, p, q), channel(hue, p, q), channel(blueHue, p, q)};
}

void normalisePaletteLightness() {
  float sum = 0.0f;
  uint32_t count = 0;
  for (const ScenePalette& palette : palettes) {
    for (const Vec3& colour : palette) {
      sum = static_cast<float>(static_cast<double>(sum) +
                               static_cast<double>(rgbToHsl(colour.x, colour.y, colour.z).y));
      ++count;
    }
  }
  // With no colour at all there is nothing to rewrite (and no mean).
  if (count == 0) return;
  // Twice the mean lightness, not the mean: the show's colours are brightened.
  const auto target = static_cast<float>(static_cast<double>(sum) / count * 2.0);
  for (ScenePalette& palette : palettes) {
    for (Vec3& colour : palette) {
      const Vec3 hsl = rgbToHsl(colour.x, colour.y, colour.z);
      colour = hslToRgb(hsl.x, target, hsl.z);
    }
  }
}
