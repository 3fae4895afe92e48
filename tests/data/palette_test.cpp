// Colour conversions with their float32 hue constants, colour-list
// decoding, and the lightness normalisation over all palettes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "data/palette.h"
#include "data/resource.h"
#include "tests/data/test_bytes.h"

namespace {

// Checks the RGB/HSL conversions against hand-worked tables, then the decoding of raw colour
// lists, lightness normalisation, scene palette loading and the choice of a frame's colour. The
// conversion, decoding and picking tests pass values in and compare what comes back. The
// normalisation and loading tests work on the shared `palettes` instead: they set or clear it,
// make the call, inspect it in place and clear it again, so no colours carry over to the next
// test.
constexpr float kTolerance = 2e-6f;  // a few float32 steps around 0.5

// Serves both tables: `rgb` is the input and `hsl` the expectation in the first, and the reverse
// in the second. Lightness sits in y and saturation in z, so the argument order of hslToRgb is
// hue, lightness, saturation.
struct HslCase {
  const char* what;
  Vec3 rgb;
  Vec3 hsl;  // hue, lightness, saturation
};

// Expected values from the conversion's formulas worked by hand; the hue
// offsets are the float32 constants 0.33 and 0.66.
const HslCase kRgbToHslCases[] = {
    {"red", {1, 0, 0}, {0.0f, 0.5f, 1.0f}},
    {"green", {0, 1, 0}, {0.33f, 0.5f, 1.0f}},
    {"blue", {0, 0, 1}, {0.66f, 0.5f, 1.0f}},
    {"grey", {0.5f, 0.5f, 0.5f}, {0.0f, 0.5f, 0.0f}},
    {"yellow takes the red formula", {1, 1, 0}, {1.0f / 6.0f, 0.5f, 1.0f}},
    {"cyan takes the green formula", {0, 1, 1}, {0.33f + 1.0f / 6.0f, 0.5f, 1.0f}},
    {"blue-ish, hue 0.66 + (0.2 - 0.4) / 2.4", {0.2f, 0.4f, 0.6f}, {0.576666667f, 0.4f, 0.5f}},
    {"magenta wraps below 0", {1, 0, 0.5f}, {1.0f - 1.0f / 12.0f, 0.5f, 1.0f}},
    {"light colour uses 2 - max - min", {1.0f, 0.8f, 0.6f}, {1.0f / 12.0f, 0.8f, 1.0f}},
};

// Worked row {0.2, 0.4, 0.6}: max 0.6 and min 0.2 give lightness 0.4 and saturation 0.4 / 0.8 =
// 0.5; the hue divisor 2.4 is 6 * (max - min). When two channels tie for the maximum, red wins
// over green and green over blue, which the yellow and cyan rows pin down.
TEST(PaletteTest, RgbToHslFollowsTheFormulas) {
  for (const HslCase& c : kRgbToHslCases) {
    SCOPED_TRACE(c.what);
    const Vec3 hsl = rgbToHsl(c.rgb.x, c.rgb.y, c.rgb.z);
    EXPECT_NEAR(hsl.x, c.hsl.x, kTolerance);
    EXPECT_NEAR(hsl.y, c.hsl.y, kTolerance);
    EXPECT_NEAR(hsl.z, c.hsl.z, kTolerance);
  }
  // The primaries land exactly on the float32 constants.
  EXPECT_EQ(rgbToHsl(0, 1, 0).x, 0.33f);
  // Exact equality is possible because the other two channels are equal, so their difference adds
  // nothing to the offset.
  EXPECT_EQ(rgbToHsl(0, 0, 1).x, 0.66f);
}

// Here `hsl` is the input. The two hues near the thirds expect slightly negative channels, so a
// clamp to 0..1 inside hslToRgb would fail these rows.
const HslCase kHslToRgbCases[] = {
    {"red", {1, 0, 0}, {0.0f, 0.5f, 1.0f}},
    {"green", {0, 1, 0}, {0.33f, 0.5f, 1.0f}},
    {"blue", {0, 0, 1}, {0.66f, 0.5f, 1.0f}},
    {"grey, any hue", {0.3f, 0.3f, 0.3f}, {0.7f, 0.3f, 0.0f}},
    {"white", {1, 1, 1}, {0.2f, 1.0f, 0.0f}},
    // Just below 2/3: green = (0.66 - 0.6666) * 6 falls below p = 0.
    {"hue 0.6666", {0.0f, (0.66f - 0.6666f) * 6.0f, 1.0f}, {0.6666f, 0.5f, 1.0f}},
    // Just above 0.33: red = (0.66 - 0.6633) * 6 and blue = 6 * 0.0033.
    {"hue 0.3333", {(0.66f - (0.3333f + 0.33f)) * 6.0f, 1.0f, 6.0f * (0.3333f - 0.33f)},
     {0.3333f, 0.5f, 1.0f}},
    // L < 0.5: q = L(1 + S) = 0.375, p = 2L - q = 0.125.
    {"dark half-saturated red", {0.375f, 0.125f, 0.125f}, {0.0f, 0.25f, 0.5f}},
};

// The tolerance is wider than for the other direction because the ramps multiply the hue by 6, and
// its rounding error with it.
TEST(PaletteTest, HslToRgbFollowsTheFormulas) {
  for (const HslCase& c : kHslToRgbCases) {
    SCOPED_TRACE(c.what);
    const Vec3 rgb = hslToRgb(c.hsl.x, c.hsl.y, c.hsl.z);
    EXPECT_NEAR(rgb.x, c.rgb.x, 1e-5f);
    EXPECT_NEAR(rgb.y, c.rgb.y, 1e-5f);
    EXPECT_NEAR(rgb.z, c.rgb.z, 1e-5f);
  }
  // The worked values, to four places.
  EXPECT_NEAR(hslToRgb(0.6666f, 0.5f, 1.0f).y, -0.0396f, 5e-5f);
  // 0.3333 + 0.33 = 0.6633, which is 0.0033 past 0.66; times 6 that is -0.0198 for red, and blue
  // gets the same amount with a positive sign.
  EXPECT_NEAR(hslToRgb(0.3333f, 0.5f, 1.0f).x, -0.0198f, 5e-5f);
  EXPECT_NEAR(hslToRgb(0.3333f, 0.5f, 1.0f).z, 0.0198f, 5e-5f);
}

// Both directions must use the same hue offsets. If one used 0.33 and the other 1/3, a channel
// would come back about 0.02 off.
TEST(PaletteTest, PrimariesSurviveARoundTripExactly) {
  const Vec3 primaries[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (const Vec3& colour : primaries) {
    const Vec3 hsl = rgbToHsl(colour.x, colour.y, colour.z);
    const Vec3 back = hslToRgb(hsl.x, hsl.y, hsl.z);
    EXPECT_EQ(back.x, colour.x);
    EXPECT_EQ(back.y, colour.y);
    EXPECT_EQ(back.z, colour.z);
  }
}

TEST(PaletteTest, DecodesWholeColoursAndIgnoresAPartialOne) {
  const std::vector<uint8_t> two = floatBytes({0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f});
  // Covers each possible remainder, 0 to 11 bytes, after two 12-byte colours.
  for (size_t extra = 0; extra < 12; ++extra) {
    SCOPED_TRACE("extra bytes " + std::to_string(extra));
    std::vector<uint8_t> bytes = two;
    bytes.resize(two.size() + extra, 0x3F);
    // Asks for the spare capacity to be dropped, so that a read past the last byte can leave the
    // allocation and be noticed by a memory checker.
    bytes.shrink_to_fit();
    const ScenePalette palette = decodeColourList(bytes);
    ASSERT_EQ(palette.size(), 2u);
    EXPECT_EQ(palette[1].x, 0.4f);
    EXPECT_EQ(palette[1].y, 0.5f);
    EXPECT_EQ(palette[1].z, 0.6f);
  }
  // Fewer than 12 bytes hold no whole colour, so the result is empty, for an empty input too.
  for (size_t size = 0; size < 12; ++size)
    EXPECT_TRUE(decodeColourList(std::vector<uint8_t>(size, 0)).empty()) << size << " bytes";
}

// A small set: red and grey at lightness 0.5, an empty palette, and a dark
// blue at 0.25. Mean 1.25 / 3, target 2 * mean = 5/6. At L = 5/6 and S = 1,
// q = 1 and p = 2/3.
TEST(PaletteTest, NormalisesToTwiceTheMeanLightness) {
  // The mean runs over colours, not palettes: averaging per palette would give (0.5 + 0.25) / 2 =
  // 0.375 and a target of 0.75 instead of 5/6.
  palettes = {{{1, 0, 0}, {0.5f, 0.5f, 0.5f}}, {}, {{0, 0, 0.5f}}};
  normalisePaletteLightness();
  const float target = 5.0f / 6.0f;
  const float p = 2.0f / 3.0f;
  // Hue and saturation are kept: red and blue have one channel at q and two at p, while grey has
  // saturation 0 and stays grey at the target itself.
  const Vec3 expected[3] = {{1.0f, p, p}, {target, target, target}, {p, p, 1.0f}};
  ASSERT_EQ(palettes.size(), 3u);
  ASSERT_EQ(palettes[0].size(), 2u);
  EXPECT_TRUE(palettes[1].empty());
  ASSERT_EQ(palettes[2].size(), 1u);
  // The size checks above must pass before these elements are addressed, and the pointers hold
  // only until `palettes` is cleared.
  const Vec3* got[3] = {&palettes[0][0], &palettes[0][1], &palettes[2][0]};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE("colour " + std::to_string(i));
    EXPECT_NEAR(got[i]->x, expected[i].x, 1e-6f);
    EXPECT_NEAR(got[i]->y, expected[i].y, 1e-6f);
    EXPECT_NEAR(got[i]->z, expected[i].z, 1e-6f);
  }
  palettes.clear();
}

// With no colours there is nothing to average, and the number of palettes must still stay as it
// was.
TEST(PaletteTest, NormalisationWithoutColoursChangesNothing) {
  palettes = {{}, {}};
  normalisePaletteLightness();
  EXPECT_EQ(palettes.size(), 2u);
  EXPECT_TRUE(palettes[0].empty() && palettes[1].empty());
  palettes.clear();
}

// Every colour of the embedded fixture, as its bytes say, in order.
TEST(PaletteTest, LoadsTheEmbeddedColourListsVerbatim) {
  palettes.clear();
  for (uint32_t scene : {1u, 26u, 42u}) {
    SCOPED_TRACE("scene " + std::to_string(scene));
    const EmbeddedResource* list = findResource("IDR_SCEN" + std::to_string(scene) + "COLOR");
    ASSERT_NE(list, nullptr);
    loadScenePalette(scene);
    // Relies on the load having put the new palette last. The reference is taken afresh for each
    // scene, since growing `palettes` may move its elements.
    const ScenePalette& palette = palettes.back();
    // Three 4-byte floats per colour; equality also shows that the list has no leftover bytes.
    ASSERT_EQ(palette.size() * 12, list->size);
    for (size_t k = 0; k < palette.size(); ++k) {
      // Copying into a local array avoids reading floats through a byte pointer that may not be
      // aligned for them.
      float rgb[3];
      std::memcpy(rgb, list->data + 12 * k, 12);  // the test host is little-endian
      EXPECT_EQ(palette[k].x, rgb[0]);
      EXPECT_EQ(palette[k].y, rgb[1]);
      EXPECT_EQ(palette[k].z, rgb[2]);
    }
  }
  palettes.clear();
}

// Adds and halves in double and rounds to float once at the end, because the results are compared
// for exact equality.
float meanOf(float a, float b) {
  return static_cast<float>((static_cast<double>(a) + static_cast<double>(b)) / 2.0);
}

struct ColourCase {
  const char* name;
  ScenePalette palette;
  uint32_t row;
  Vec3 expected;
};

// Row n mixes colours n - 1 and n, so with three colours row 2 is the mean of c1 and c2. Row 0 has
// no predecessor and takes colour 0 alone; from row 3 on, the last colour is used unmixed.
TEST(PickFrameColour, RowsPickTheMeanOfTheirTwoColours) {
  const Vec3 c0{0.1f, 0.2f, 0.3f};
  const Vec3 c1{0.3f, 0.7f, 0.9f};
  const Vec3 c2{1.0f, 0.0f, 0.55f};
  const ScenePalette three = {c0, c1, c2};
  const ColourCase cases[] = {
      {"row 0 is colour 0 unchanged", three, 0, c0},
      {"row 1", three, 1, {meanOf(0.1f, 0.3f), meanOf(0.2f, 0.7f), meanOf(0.3f, 0.9f)}},
      {"last row", three, 2, {meanOf(0.3f, 1.0f), meanOf(0.7f, 0.0f), meanOf(0.9f, 0.55f)}},
      {"one past the end takes the last colour", three, 3, c2},
      {"far past the end takes the last colour", three, 1000, c2},
      {"single colour", {c1}, 4, c1},
      {"empty palette draws white", {}, 0, {1.0f, 1.0f, 1.0f}},
      {"empty palette, any row", {}, 7, {1.0f, 1.0f, 1.0f}},
  };
  for (const ColourCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Vec3 got = pickFrameColour(c.palette, c.row);
    EXPECT_EQ(got.x, c.expected.x);
    EXPECT_EQ(got.y, c.expected.y);
    EXPECT_EQ(got.z, c.expected.z);
  }
}

}  // namespace
