// Fuzz target: a colour list of arbitrary bytes is decoded, brought to the
// common lightness together with a second list cut from the same bytes, and
// every frame colour is picked from it.
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "data/palette.h"
#include "render/scene_renderer.h"

namespace {

void require(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "fuzz_colours: broken invariant: %s\n", what);
  std::abort();
}

bool inUnitRange(float v) { return v >= 0.0f && v <= 1.0f; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> bytes(data, data + size);
  const ScenePalette whole = decodeColourList(bytes);
  require(whole.size() == size / 12, "one colour per whole 12 bytes");

  // A second list from the back half, so that the mean spans two palettes.
  const std::vector<uint8_t> tail(data + size / 2, data + size);
  palettes.clear();
  palettes.push_back(whole);
  palettes.push_back(decodeColourList(tail));
  bool allOrdinary = true;  // every component a number in 0..1
  for (const ScenePalette& p : palettes)
    for (const Vec3& c : p) allOrdinary = allOrdinary && inUnitRange(c.x) && inUnitRange(c.y) && inUnitRange(c.z);

  normalisePaletteLightness();
  require(palettes.size() == 2 && palettes[0].size() == whole.size(), "normalising keeps the lists");
  for (const ScenePalette& p : palettes) {
    for (uint32_t row = 0; row <= p.size() + 1; ++row) {
      const Vec3 c = pickFrameColour(p, row);
      // Ordinary colours stay numbers: no NaN may come out of the HSL round trip.
      if (allOrdinary) require(!std::isnan(c.x) && !std::isnan(c.y) && !std::isnan(c.z), "NaN colour");
    }
  }
  palettes.clear();
  return 0;
}
