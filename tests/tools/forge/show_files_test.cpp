// Encoding of the data files and the write-then-rename.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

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

class WriteFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("forge_write_" + std::to_string(static_cast<long>(getpid())));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::vector<uint8_t> read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  size_t entries() {
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(dir_),
                                             std::filesystem::directory_iterator()));
  }
  std::filesystem::path dir_;
};

TEST_F(WriteFileTest, WritesAndReplacesWithoutLeavingTemporaries) {
  const std::filesystem::path path = dir_ / "IDR_SCEN1COLOR";
  std::string error;
  for (const std::vector<uint8_t>& bytes : {std::vector<uint8_t>{1, 2, 3, 4, 5}, std::vector<uint8_t>{9},
                                            std::vector<uint8_t>{}}) {
    ASSERT_TRUE(writeFileAtomically(path, bytes, error)) << error;
    EXPECT_EQ(read(path), bytes);
    EXPECT_EQ(entries(), 1u);
  }
}

TEST_F(WriteFileTest, ReportsAFailureNamingThePath) {
  const std::filesystem::path path = dir_ / "missing" / "IDR_MUSIC";
  std::string error;
  EXPECT_FALSE(writeFileAtomically(path, {1, 2, 3}, error));
  EXPECT_NE(error.find((dir_ / "missing").string()), std::string::npos) << error;
  // The target is a folder: the rename fails and the temporary is removed.
  std::filesystem::create_directories(dir_ / "taken");
  error.clear();
  EXPECT_FALSE(writeFileAtomically(dir_ / "taken", {1}, error));
  EXPECT_NE(error.find("taken"), std::string::npos) << error;
  EXPECT_EQ(entries(), 1u);
}

}  // namespace
