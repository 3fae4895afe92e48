// Choosing, cropping and scaling a scene's source frames.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <opencv2/imgcodecs.hpp>

#include "tools/tracer/frame_source.h"

namespace fs = std::filesystem;

namespace {

// Checks how a scene's source frames are chosen, cropped and read, in two groups. The first calls
// the pure steps (index spreading, crop rectangle, fitting) with tables of sizes and in-memory
// pictures. The second works on a real temporary folder that a fixture creates before a test and
// deletes after it. The last test runs the steps together, from files on disk to the callback that
// receives the scene frames.
struct PickCase {
  size_t inputs;
  size_t outputs;
  std::vector<size_t> expected;
};

// More outputs than inputs repeat frames: with 3 inputs and 5 outputs the positions 0, 0.5, 1,
// 1.5, 2 round to 0, 1, 1, 2, 2. A single output would make the divisor zero, so {7, 1} pins the
// answer to frame 0.
TEST(FrameSourceTest, SourceFramesSpreadEvenlyFromFirstToLast) {
  // index k = round(k (inputs - 1) / (outputs - 1)), halves up.
  const PickCase cases[] = {
      {5, 3, {0, 2, 4}},
      {10, 4, {0, 3, 6, 9}},
      {4, 4, {0, 1, 2, 3}},
      {3, 5, {0, 1, 1, 2, 2}},
      {1, 4, {0, 0, 0, 0}},
      {7, 1, {0}},
      {0, 3, {}},
      {3, 0, {}},
  };
  for (const PickCase& c : cases)
    EXPECT_EQ(pickSourceFrames(c.inputs, c.outputs), c.expected) << c.inputs << " -> " << c.outputs;
}

struct CropCase {
  cv::Size source;
  cv::Rect expected;
};

TEST(FrameSourceTest, CropKeepsTheLargestCentredRectangleOfTheSceneAspect) {
  const CropCase cases[] = {
      // 540 * 474 / 354 = 723.05: sides cut, (960 - 723) / 2 = 118.
      {{960, 540}, {118, 0, 723, 540}},
      // 400 * 354 / 474 = 298.7: top and bottom cut, (600 - 299) / 2 = 150.
      {{400, 600}, {0, 150, 400, 299}},
      {{474, 354}, {0, 0, 474, 354}},
      {{948, 708}, {0, 0, 948, 708}},
  };
  for (const CropCase& c : cases) EXPECT_EQ(sceneCropRect(c.source, 474, 354), c.expected) << c.source;
}

TEST(FrameSourceTest, FittingDropsTheCroppedSidesAndAlwaysGivesBgr) {
  // Red in the 100 leftmost columns, which the crop (x from 118) removes.
  cv::Mat wide(540, 960, CV_8UC3, cv::Scalar(255, 0, 0));
  // Columns 100 to 117 stay blue, so interpolation at the crop's edge at 118 has no red neighbour
  // to blend in.
  wide(cv::Rect(0, 0, 100, 540)).setTo(cv::Scalar(0, 0, 255));
  const cv::Mat fitted = fitToScene(wide, 474, 354);
  ASSERT_EQ(fitted.size(), cv::Size(474, 354));
  ASSERT_EQ(fitted.type(), CV_8UC3);
  cv::Mat redChannel;
  // Channel 2 is red in BGR and the blue background holds none, so one nonzero pixel proves that
  // cropped columns leaked through.
  cv::extractChannel(fitted, redChannel, 2);
  EXPECT_EQ(cv::countNonZero(redChannel), 0);

  const cv::Mat grey(100, 50, CV_8UC1, cv::Scalar(77));
  const cv::Mat fromGrey = fitToScene(grey, 480, 360);
  EXPECT_EQ(fromGrey.size(), cv::Size(480, 360));
  EXPECT_EQ(fromGrey.type(), CV_8UC3);
}

class PictureFolderTest : public testing::Test {
 protected:
  void SetUp() override {
    // The test's own name is part of the path, so tests of this fixture don't share a folder.
    folder_ = fs::path(testing::TempDir()) /
              ("tracer_pictures_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Clears what an aborted run may have left, since stray pictures would change the listing.
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }
  // The content is one byte and no valid image, so listing has to go by name alone. The temporary
  // stream closes at the end of the statement.
  void touch(const std::string& name) { std::ofstream(folder_ / name) << "x"; }
  fs::path folder_;
};

TEST_F(PictureFolderTest, ListsPicturesByNameAndNothingElse) {
  for (const char* name : {"b.png", "a.jpg", "C.JPEG", "notes.txt", "png", "d.png.bak"}) touch(name);
  fs::create_directories(folder_ / "e.png");  // a folder, not a picture
  std::vector<fs::path> pictures;
  std::string error;
  ASSERT_TRUE(listPictures(folder_, pictures, error)) << error;
  std::vector<std::string> names;
  for (const fs::path& p : pictures) names.push_back(p.filename().string());
  // Upper case sorts before lower case here, and the extension matches in either case.
  EXPECT_EQ(names, (std::vector<std::string>{"C.JPEG", "a.jpg", "b.png"}));
}

TEST_F(PictureFolderTest, FolderWithoutPicturesIsAnError) {
  touch("readme.txt");
  std::vector<fs::path> pictures;
  std::string error;
  EXPECT_FALSE(listPictures(folder_, pictures, error));
  EXPECT_NE(error.find("no PNG or JPEG"), std::string::npos) << error;
  EXPECT_FALSE(listPictures(folder_ / "missing", pictures, error));
  EXPECT_NE(error.find("cannot read folder"), std::string::npos) << error;
}

TEST_F(PictureFolderTest, ReadsTheChosenPicturesInOrder) {
  // Pictures 0..4 of brightness 10, 20, ... 50; seven scene frames take
  // pictures 0, 1, 1, 2, 3, 3, 4.
  for (int i = 0; i < 5; ++i)
    cv::imwrite((folder_ / ("f" + std::to_string(i) + ".png")).string(),
                cv::Mat(30, 40, CV_8UC3, cv::Scalar::all(10.0 * (i + 1))));
  std::vector<int> seen;
  std::string error;
  ASSERT_TRUE(readSceneFrames(folder_, 48, 36, 7,
                              [&](size_t index, const cv::Mat& picture) {
                                // Comparing before the push shows that indices arrive as 0, 1, 2
                                // without gaps or repeats.
                                EXPECT_EQ(index, seen.size());
                                EXPECT_EQ(picture.size(), cv::Size(48, 36));
                                // Row 18, column 24 is the middle. PNG is lossless and each
                                // picture is uniform, so scaling leaves its brightness exact.
                                seen.push_back(picture.at<cv::Vec3b>(18, 24)[0]);
                              },
                              error))
      << error;
  EXPECT_EQ(seen, (std::vector<int>{10, 20, 20, 30, 40, 40, 50}));
}

}  // namespace
