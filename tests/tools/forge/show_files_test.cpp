// Encoding and decoding of the data files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/data/test_bytes.h"
#include "tools/forge/show_files.h"

namespace {

TEST(ShowFilesTest, EncodesAStreamInTheShowsLayout) {
  const std::vector<EdgeFrame> frames = {
      {{{10, 20}, {30, 40}}, {{50, 60}}},
      {{{1, 2}, {3, 4}}},
  };
  std::vector<uint8_t> expected = makeStream(26, 474, 354, {10, 20, 30, 40, -2, 50, 60, -1, 1, 2, 3, 4, -1, -1});
  expected[24] = 0xF0;  // reserved: the double 1.0 at offset 18
  expected[25] = 0x3F;
  EXPECT_EQ(encodeStream(474, 354, frames), expected);
}

TEST(ShowFilesTest, GivesAnEmptyFrameOnePoint) {
  const std::vector<EdgeFrame> frames = {{}, {{}, {{7, 8}}}};
  std::vector<uint8_t> expected = makeStream(26, 10, 10, {0, 0, -1, 7, 8, -1, -1});
  expected[24] = 0xF0;
  expected[25] = 0x3F;
  EXPECT_EQ(encodeStream(10, 10, frames), expected);
}

TEST(ShowFilesTest, EncodesColourListsAndPointSets) {
  EXPECT_EQ(encodeColourList({{0.25f, 0.5f, 1.0f}, {0.0f, 0.125f, 0.75f}}),
            floatBytes({0.25f, 0.5f, 1.0f, 0.0f, 0.125f, 0.75f}));
  std::vector<uint8_t> points;
  for (int32_t v : {474, 354, 6, 10, 470, 350}) appendLe32(points, v);
  EXPECT_EQ(encodePointSet(474, 354, {{6, 10}, {470, 350}}), points);
}

// Decoding gives back exactly what was encoded, frame by frame and point by
// point, with every frame but the last one drawable.
TEST(ShowFilesTest, DecodesWhatItEncodes) {
  const std::vector<EdgeFrame> frames = {
      {{{10, 20}, {30, 40}}, {{50, 60}}},
      {{{1, 2}, {3, 4}, {5, 6}}},
      {{{0, 0}}, {{473, 353}, {0, 353}}},
  };
  DecodedStream stream;
  std::string error;
  ASSERT_TRUE(decodeStream(encodeStream(474, 354, frames), stream, error)) << error;
  EXPECT_EQ(stream.width, 474);
  EXPECT_EQ(stream.height, 354);
  EXPECT_EQ(stream.frames, frames);
  EXPECT_EQ(stream.drawableFrames(), 2u);

  DecodedPointSet set;
  ASSERT_TRUE(decodePointSet(encodePointSet(474, 354, {{6, 10}, {470, 350}}), set, error)) << error;
  EXPECT_EQ(set.width, 474);
  EXPECT_EQ(set.height, 354);
  EXPECT_EQ(set.points, (std::vector<PixelPoint>{{6, 10}, {470, 350}}));
}

// A file that breaks its format decodes to nothing and names the fault.
TEST(ShowFilesTest, RefusesBrokenFilesWithTheirFault) {
  std::vector<uint8_t> stream = makeStream(26, 10, 10, {1, 2, -1, 3, 4, -1, -1});
  stream.pop_back();  // the final marker cut short
  DecodedStream decoded;
  std::string error;
  EXPECT_FALSE(decodeStream(stream, decoded, error));
  EXPECT_TRUE(decoded.frames.empty());
  EXPECT_NE(error.find("offset "), std::string::npos) << error;

  std::vector<uint8_t> points;
  for (int32_t v : {10, 10, 3, 4, 3, 4}) appendLe32(points, v);
  DecodedPointSet set;
  error.clear();
  EXPECT_FALSE(decodePointSet(points, set, error));
  EXPECT_TRUE(set.points.empty());
  EXPECT_NE(error.find("offset 16: duplicate point"), std::string::npos) << error;
}

}  // namespace
