// EdgeAnimation loading: the frame index and jitter sizing of well-formed
// streams, and streams that break the format, which must be left undrawable
// without a read outside the stream (run under AddressSanitizer).
#include <gtest/gtest.h>

#include <string>

#include "data/edge_animation.h"
#include "data/palette.h"
#include "data/resource.h"
#include "tests/data/test_bytes.h"

namespace {

// First frame 10 20 30 40 -2 50 60 -1, second frame 1 2 3 4 -1, final -1.
std::vector<uint8_t> exampleStream(int32_t dataOffset = 26) {
  // With the default offset this is 26 bytes before the data plus 14 values of 4 bytes, 82 in all.
  // A -2 parts two polylines, a -1 closes a frame, and one more -1 closes the stream.
  return makeStream(dataOffset, 474, 354, {10, 20, 30, 40, -2, 50, 60, -1, 1, 2, 3, 4, -1, -1});
}

// The stream has to be in place before buildFrameIndex, which reads it. Taking the bytes by value
// and moving them keeps a temporary's buffer as it was allocated, which the truncation test relies
// on to catch overreads.
EdgeAnimation loaded(std::vector<uint8_t> bytes) {
  EdgeAnimation animation;
  animation.stream = std::move(bytes);
  animation.buildFrameIndex();
  return animation;
}

// Undrawable means no frames, no index and no jitter, with cursor and countdown at zero. The
// stream, width and height are left out, so a rejected stream may still have set them.
void expectUndrawable(const EdgeAnimation& animation) {
  EXPECT_EQ(animation.frameCount, 0u);
  EXPECT_TRUE(animation.frameStarts.empty());
  EXPECT_TRUE(animation.jitter.empty());
  EXPECT_TRUE(animation.renewJitter.empty());
  EXPECT_EQ(animation.cursor, 0u);
  EXPECT_EQ(animation.jitterCountdown, 0.0);
}

void expectSameState(const EdgeAnimation& a, const EdgeAnimation& b) {
  EXPECT_EQ(a.stream, b.stream);
  EXPECT_EQ(a.cursor, b.cursor);
  EXPECT_EQ(a.width, b.width);
  EXPECT_EQ(a.height, b.height);
  EXPECT_EQ(a.frameStarts, b.frameStarts);
  // Stops this helper when the sizes differ, because the loop below indexes both blocks with the
  // first one's size.
  ASSERT_EQ(a.jitter.size(), b.jitter.size());
  for (size_t k = 0; k < a.jitter.size(); ++k) {
    EXPECT_EQ(a.jitter[k].dx, b.jitter[k].dx) << k;
    EXPECT_EQ(a.jitter[k].dy, b.jitter[k].dy) << k;
  }
  EXPECT_EQ(a.renewJitter, b.renewJitter);
  EXPECT_EQ(a.jitterCountdown, b.jitterCountdown);
  EXPECT_EQ(a.frameCount, b.frameCount);
}

TEST(EdgeAnimationTest, IndexesTheTwoFrameExample) {
  const std::vector<uint8_t> bytes = exampleStream();
  ASSERT_EQ(bytes.size(), 82u);
  const EdgeAnimation animation = loaded(bytes);
  EXPECT_EQ(animation.width, 474);
  EXPECT_EQ(animation.height, 354);
  EXPECT_EQ(animation.frameCount, 1u);
  // Byte positions in the stream: frame 0 has 8 values, so frame 1 starts at 26 + 32 = 58; its 5
  // values lead to 78, where the final -1 stands. The last frame has a start but is not drawable,
  // hence a frameCount of 1.
  EXPECT_EQ(animation.frameStarts, (std::vector<uint32_t>{26, 58, 78}));
  // Markers get a jitter slot too: six coordinates, the -2 and the -1 make 8. An offset can
  // therefore be found by the value's own place in the frame.
  ASSERT_EQ(animation.jitter.size(), 8u);  // the drawable frame's values, one block
  ASSERT_EQ(animation.frameJitter(0).size(), 8u);
  for (const JitterOffset& offset : animation.frameJitter(0)) {
    EXPECT_EQ(offset.dx, 0.0f);
    EXPECT_EQ(offset.dy, 0.0f);
  }
  EXPECT_TRUE(animation.frameJitter(1).empty());
  EXPECT_EQ(animation.renewJitter, (std::vector<bool>{true, false}));
  EXPECT_EQ(animation.jitterCountdown, 0.0);
  EXPECT_EQ(animation.cursor, 0u);
  // Indexing only reads the stream; the bytes must come out unchanged.
  EXPECT_EQ(animation.stream, bytes);
}

// The header's dataOffset is honoured wherever it points, aligned or not.
TEST(EdgeAnimationTest, ReadsFromTheHeadersDataOffset) {
  // Values may start at any byte, so they cannot be assumed to lie on multiples of four. Offset
  // 31, for example, gives the starts 31, 63 and 83.
  for (int32_t dataOffset : {26, 27, 28, 31, 40}) {
    SCOPED_TRACE("dataOffset " + std::to_string(dataOffset));
    const auto start = static_cast<uint32_t>(dataOffset);
    const EdgeAnimation animation = loaded(exampleStream(dataOffset));
    EXPECT_EQ(animation.frameCount, 1u);
    // Frame 0 is 8 values (32 bytes), frame 1 is 5 values (20 bytes).
    EXPECT_EQ(animation.frameStarts, (std::vector<uint32_t>{start, start + 32, start + 52}));
  }
}

TEST(EdgeAnimationTest, SizesJitterPerValueOfEachDrawableFrame) {
  // Three frames: one single-point polyline; two polylines; then the last.
  const EdgeAnimation animation = loaded(makeStream(
      26, 480, 360, {5, 6, -1, 1, 2, -2, 3, 4, 5, 6, -1, 7, 8, -1, -1}));
  EXPECT_EQ(animation.width, 480);
  EXPECT_EQ(animation.height, 360);
  EXPECT_EQ(animation.frameCount, 2u);
  // Frames of 3, 8 and 3 values take 12, 32 and 12 bytes, so the starts run 26, 38, 70 and 82, the
  // last being the final -1.
  EXPECT_EQ(animation.frameStarts, (std::vector<uint32_t>{26, 38, 70, 82}));
  ASSERT_EQ(animation.jitter.size(), 11u);  // both drawable frames, one block
  EXPECT_EQ(animation.frameJitter(0).size(), 3u);  // 5 6 -1
  EXPECT_EQ(animation.frameJitter(1).size(), 8u);  // 1 2 -2 3 4 5 6 -1
  EXPECT_TRUE(animation.frameJitter(2).empty());
  // One flag per frame, the last included; only drawable frames ask for new jitter.
  EXPECT_EQ(animation.renewJitter, (std::vector<bool>{true, true, false}));
}

TEST(EdgeAnimationTest, ReloadAfterResetGivesTheFirstLoadsState) {
  EdgeAnimation animation = loaded(exampleStream());
  // A full copy, so the changes made to the object below do not reach it.
  const EdgeAnimation firstLoad = animation;
  // What drawing does to a loaded object.
  animation.cursor = 42;
  animation.frameJitter(0)[3] = {1.5f, -2.5f};
  animation.renewJitter[0] = false;
  animation.jitterCountdown = 17.0;

  // Must bring back the default state, stream and size included; anything left over would make the
  // second load differ from the first.
  animation.reset();
  expectSameState(animation, EdgeAnimation{});
  EXPECT_EQ(animation.width, 0);
  EXPECT_TRUE(animation.stream.empty());

  animation.stream = exampleStream();
  animation.buildFrameIndex();
  expectSameState(animation, firstLoad);
}

struct BrokenStream {
  const char* what;
  std::vector<uint8_t> bytes;
};

std::vector<uint8_t> withDataOffset(int32_t dataOffset) {
  std::vector<uint8_t> bytes = exampleStream();
  const auto raw = static_cast<uint32_t>(dataOffset);
  // Overwrites only the offset, low byte first, and leaves the length at 82: 1000 becomes E8 03 00
  // 00 and -4 becomes FC FF FF FF. The unsigned copy gives the shifts a defined bit pattern for
  // negative offsets.
  for (int i = 0; i < 4; ++i) bytes[static_cast<size_t>(i)] = static_cast<uint8_t>(raw >> (8 * i));
  return bytes;
}

TEST(EdgeAnimationTest, LeavesStreamsThatBreakTheFormatUndrawable) {
  // Offset 82 equals the stream's size, so not one value fits behind it. Near INT32_MAX, adding a
  // value's 4 bytes would overflow a signed 32-bit sum. A single frame is well closed, but it is
  // also the last frame, which is not drawn, so nothing drawable remains.
  const BrokenStream cases[] = {
      {"empty", {}},
      {"shorter than the header", [] {
         std::vector<uint8_t> b = exampleStream();
         // One byte less than the 26 that stand before the data.
         b.resize(25);
         b.shrink_to_fit();
         return b;
       }()},
      {"negative dataOffset", withDataOffset(-4)},
      {"dataOffset at the end", withDataOffset(82)},
      {"dataOffset beyond the end", withDataOffset(1000)},
      {"dataOffset near INT32_MAX", withDataOffset(0x7FFFFFFE)},
      {"no final -1", makeStream(26, 474, 354, {1, 2, -1, 3, 4, -1})},
      {"no frame end at all", makeStream(26, 474, 354, {1, 2, 3, 4})},
      {"a single frame", makeStream(26, 474, 354, {1, 2, -1, -1})},
      {"no frame at all", makeStream(26, 474, 354, {-1, -1})},
      {"trailing partial value", [] {
         std::vector<uint8_t> b = makeStream(26, 474, 354, {1, 2, -1, 3, 4, -1});
         // Two bytes of FF are half of a -1; they must not be taken for the missing final one.
         b.push_back(0xFF);
         b.push_back(0xFF);
         return b;
       }()},
  };
  for (const BrokenStream& c : cases) {
    SCOPED_TRACE(c.what);
    expectUndrawable(loaded(c.bytes));
  }
}

// Every prefix of a valid stream lacks its final -1: none may be read past
// its end, and none is drawable.
TEST(EdgeAnimationTest, EveryTruncationOfAStreamIsUndrawable) {
  const std::vector<uint8_t> whole = exampleStream();
  // Runs from 0 to 81 bytes. At 78 both frames are closed and only the final -1 is missing; at 79
  // to 81 that value is there in part.
  for (size_t length = 0; length < whole.size(); ++length) {
    SCOPED_TRACE("length " + std::to_string(length));
    // A fresh vector of exactly `length` bytes, so any overread hits the
    // allocator's red zone.
    expectUndrawable(loaded(std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length))));
  }
}

// The embedded fixture show, loaded the way start-up does it.
TEST(EdgeAnimationTest, LoadsEveryEmbeddedSceneWithItsFrameCount) {
  constexpr uint32_t kExpectedFrameCounts[kSceneCount] = {
      30, 20, 18, 22, 20, 31, 28, 38, 43, 17, 21, 16, 29, 25, 50, 117, 62, 21, 42, 36, 34,
      31, 49, 25, 47, 141, 30, 32, 31, 25, 30, 40, 27, 32, 50, 36, 18, 21, 16, 18, 13, 37};
  // Palettes are appended to a shared list, so it must start empty for palettes[i] to be that of
  // scene i + 1. It is emptied again at the end so that no other test finds these entries.
  palettes.clear();
  for (uint32_t i = 0; i < kSceneCount; ++i) {
    SCOPED_TRACE("scene " + std::to_string(i + 1));
    EdgeAnimation& animation = edgeAnimations[i];
    // The animations are shared globals; the reset drops whatever an earlier load left in them.
    animation.reset();
    ASSERT_TRUE(loadResource("IDR_SCEN" + std::to_string(i + 1) + "KANTSMART", animation.stream));
    animation.buildFrameIndex();
    loadScenePalette(i + 1);
    EXPECT_EQ(animation.frameCount, kExpectedFrameCounts[i]);
    EXPECT_EQ(animation.width, i == 0 ? 480 : 474);
    EXPECT_EQ(animation.height, i == 0 ? 360 : 354);
    // The first scene, with 30 drawable frames, has 32 starts: those 30, the last frame's and the
    // final -1's.
    ASSERT_EQ(animation.frameStarts.size(), kExpectedFrameCounts[i] + 2);
    EXPECT_EQ(animation.frameStarts.front(), 26u);
    // The final -1 is the stream's last value.
    EXPECT_EQ(animation.frameStarts.back() + 4, animation.stream.size());
    ASSERT_EQ(palettes.size(), i + 1);
    // The last frame has a palette entry although it is not drawn, so the first scene has 31.
    EXPECT_EQ(palettes[i].size(), kExpectedFrameCounts[i] + 1);
  }
  palettes.clear();
}

}  // namespace
