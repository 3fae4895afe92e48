// `trace` end to end: a generated video and a folder of pictures become
// checked scene files; every kind of bad input gives one message, a
// non-zero exit and no data file.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include "picture_maker.h"
#include "tools/forge/check.h"
#include "tools/tracer/scene_sizes.h"
#include "tools/tracer/trace_command.h"

namespace fs = std::filesystem;

namespace {

// Extra braces around the iterator pair pick the vector's range constructor, so the whole file is
// copied byte for byte. A file that cannot be opened gives an empty vector, not an error, because
// a failed stream's iterator already equals the end.
std::vector<uint8_t> readBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Copies with memcpy because a byte buffer promises no alignment for an int32_t. The value is read
// in the host's byte order, and the caller must make sure that offset + 4 stays within the buffer.
int32_t int32At(const std::vector<uint8_t>& bytes, size_t offset) {
  int32_t value = 0;
  std::memcpy(&value, bytes.data() + offset, 4);
  return value;
}

// Frames of a stream: values from the header's data offset, every -1 ends a
// frame, the last -1 ends the stream.
size_t streamFrames(const std::vector<uint8_t>& bytes) {
  // Counts every -1, including the closing one, which the return takes off again: 14 frames leave
  // 15 markers. The stream must hold at least one -1, since otherwise the unsigned subtraction
  // wraps to a huge number.
  size_t ends = 0;
  for (size_t offset = static_cast<size_t>(int32At(bytes, 0)); offset + 4 <= bytes.size(); offset += 4)
    if (int32At(bytes, offset) == -1) ++ends;
  return ends - 1;
}

struct RunResult {
  int exitCode = 0;
  std::string errors;
};

// Calls the command in-process with the words as its argv. There is no program name in front:
// argv[0] is already the first option.
RunResult runTrace(const std::vector<std::string>& words) {
  // argv needs writable char pointers, so the words are copied first. The copies must not be
  // resized afterwards, or the pointers taken from them would dangle.
  std::vector<std::string> copies = words;
  std::vector<char*> argv;
  for (std::string& word : copies) argv.push_back(word.data());
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  RunResult result;
  result.exitCode = runTraceCommand(static_cast<int>(argv.size()), argv.data());
  // The captured normal output is fetched just to end the capture, and is dropped. Tests judge the
  // exit code and the error stream.
  testing::internal::GetCapturedStdout();
  result.errors = testing::internal::GetCapturedStderr();
  return result;
}

// Gives each test its own folder under the temp directory, with inputs and output side by side, so
// that removing root_ cleans up both.
class TraceCommandTest : public testing::Test {
 protected:
  void SetUp() override {
    // For a parameterised test the name contains a slash, as in
    // "OneClearMessageNonZeroExitNoDataFile/scene_zero", so root_ is then two levels deep. That is
    // why create_directories is used and not create_directory.
    root_ = fs::path(testing::TempDir()) /
            ("tracer_command_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Clears what an interrupted earlier run may have left, since stale output files would upset
    // the checks on the folder's contents.
    fs::remove_all(root_);
    fs::create_directories(root_);
    // The path is set but the folder is not created: a successful run has to make it itself.
    out_ = root_ / "out";
  }
  void TearDown() override { fs::remove_all(root_); }

  // Moving shapes, 160 x 120 (a 4:3 source, cropped to the scene's aspect).
  fs::path writeVideo(int frames) {
    const fs::path path = root_ / "clip.avi";
    cv::VideoWriter writer(path.string(), cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), 25.0,
                           cv::Size(160, 120));
    // EXPECT and not ASSERT, because ASSERT returns without a value and this function must return
    // a path.
    EXPECT_TRUE(writer.isOpened());
    for (int i = 0; i < frames; ++i) {
      cv::Mat frame(120, 160, CV_8UC3, cv::Scalar(30, 30, 30));
      // The disc moves 4 pixels right per frame and the rectangle 1 down. With 20 frames the
      // disc's centre ends at x = 30 + 4 * 19 = 106, so its right edge at 126 is still inside the
      // 160 columns.
      cv::circle(frame, cv::Point(30 + 4 * i, 60), 20, cv::Scalar(40, 200, 240), cv::FILLED);
      cv::rectangle(frame, cv::Rect(90, 20 + i, 40, 30), cv::Scalar(220, 80, 40), cv::FILLED);
      writer.write(frame);
    }
    // The writer is destroyed on return, which finishes the file before the command opens it.
    return path;
  }

  // Seeds run from 1 to count, so the pictures differ from one another but are the same on every
  // call. SameInputGivesTheSameBytes and the error cases build on that.
  fs::path writePictures(int count) {
    const fs::path folder = root_ / "pictures";
    fs::create_directories(folder);
    for (int i = 0; i < count; ++i)
      cv::imwrite((folder / ("frame" + std::to_string(i) + ".png")).string(),
                  makeShapesPicture(320, 240, static_cast<uint64_t>(i + 1), 2.0));
    return folder;
  }

  // Names of everything in the output folder (none when it does not exist).
  std::vector<std::string> outputNames() const {
    std::vector<std::string> names;
    if (!fs::exists(out_)) return names;
    for (const auto& entry : fs::directory_iterator(out_)) names.push_back(entry.path().filename().string());
    // Directory iteration has no fixed order, so the names are sorted to compare with a literal
    // list, which must itself be in sorted order.
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path root_;
  fs::path out_;
};

TEST_F(TraceCommandTest, VideoBecomesACheckedScene) {
  const fs::path video = writeVideo(20);
  const RunResult run = runTrace({"--scene", "41", "--out", out_.string(), video.string()});
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  // Progress goes to the error stream even on success, so the tests cannot expect that stream to
  // be empty.
  EXPECT_NE(run.errors.find("frame 14/14"), std::string::npos) << run.errors;
  EXPECT_EQ(outputNames(), (std::vector<std::string>{"IDR_SCEN41COLOR", "IDR_SCEN41KANTSMART"}));

  const std::vector<uint8_t> stream = readBytes(out_ / "IDR_SCEN41KANTSMART");
  const CheckResult streamCheck = checkStream(stream);
  EXPECT_TRUE(streamCheck.ok) << streamCheck.offset << ": " << streamCheck.rule;
  // Footage takes the screen's shape, like the default show's pictures.
  EXPECT_EQ(int32At(stream, 4), 604);
  EXPECT_EQ(int32At(stream, 8), 354);
  EXPECT_EQ(streamFrames(stream), 14u);  // 13 drawable frames + 1

  const std::vector<uint8_t> colours = readBytes(out_ / "IDR_SCEN41COLOR");
  const CheckResult colourCheck = checkColourList(colours);
  EXPECT_TRUE(colourCheck.ok) << colourCheck.offset << ": " << colourCheck.rule;
  // One 12-byte entry per stream frame: 14 * 12 = 168 bytes.
  EXPECT_EQ(colours.size(), 14u * 12u);
}

// Also covers the --option=value spelling; the other tests pass the value as a separate word.
TEST_F(TraceCommandTest, PictureFolderForTheLastSceneAlsoGivesThePointSet) {
  const fs::path folder = writePictures(4);
  const RunResult run = runTrace({"--scene=42", "--out=" + out_.string(), folder.string()});
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_EQ(outputNames(),
            (std::vector<std::string>{"IDR_SCEN42COLOR", "IDR_SCEN42FRAME", "IDR_SCEN42KANTSMART"}));
  const std::vector<uint8_t> stream = readBytes(out_ / "IDR_SCEN42KANTSMART");
  EXPECT_TRUE(checkStream(stream).ok);
  EXPECT_EQ(streamFrames(stream), sceneShape(42).frameCount + 1);
  EXPECT_TRUE(checkColourList(readBytes(out_ / "IDR_SCEN42COLOR")).ok);
  const std::vector<uint8_t> points = readBytes(out_ / "IDR_SCEN42FRAME");
  const CheckResult pointCheck = checkPointSet(points);
  EXPECT_TRUE(pointCheck.ok) << pointCheck.offset << ": " << pointCheck.rule;
  // Two 4-byte sizes, then 8 bytes for each of the 5500 points: 44008 bytes in all.
  EXPECT_EQ(points.size(), 8u + 8u * 5500u);
  EXPECT_EQ(int32At(points, 0), 604);
  EXPECT_EQ(int32At(points, 4), 354);
}

TEST_F(TraceCommandTest, FirstSceneHasTheScreensShapeToo) {
  const fs::path folder = writePictures(2);
  const RunResult run = runTrace({"--out", out_.string(), "--scene", "1", folder.string()});
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  const std::vector<uint8_t> stream = readBytes(out_ / "IDR_SCEN1KANTSMART");
  EXPECT_TRUE(checkStream(stream).ok);
  EXPECT_EQ(int32At(stream, 4), 604);
  EXPECT_EQ(int32At(stream, 8), 354);
  // Two pictures are enough for 31 frames: the length comes from the scene, not from the number of
  // inputs.
  EXPECT_EQ(streamFrames(stream), 31u);
}

TEST_F(TraceCommandTest, SameInputGivesTheSameBytes) {
  const fs::path folder = writePictures(3);
  ASSERT_EQ(runTrace({"--scene", "41", "--out", out_.string(), folder.string()}).exitCode, 0);
  // Both files are read into memory before the second run, which writes to the same names. The
  // test thereby also shows that existing output files do not stop a run.
  const std::vector<uint8_t> first = readBytes(out_ / "IDR_SCEN41KANTSMART");
  const std::vector<uint8_t> firstColours = readBytes(out_ / "IDR_SCEN41COLOR");
  ASSERT_EQ(runTrace({"--scene", "41", "--out", out_.string(), folder.string()}).exitCode, 0);
  EXPECT_EQ(readBytes(out_ / "IDR_SCEN41KANTSMART"), first);
  EXPECT_EQ(readBytes(out_ / "IDR_SCEN41COLOR"), firstColours);
}

// One row of the error table. Exit code 2 goes with a wrong command line, 1 with input or output
// that fails once the words have been understood.
struct BadInput {
  const char* name;
  std::vector<std::string> words;  // "IN" and "OUT" stand for prepared paths
  const char* input;               // what IN is: see prepare()
  int exitCode;
  const char* message;             // part of the one error line
};

// Adds the parameter through WithParamInterface because TraceCommandTest already derives from
// testing::Test; TestWithParam would bring in a second copy of that base.
class BadInputTest : public TraceCommandTest, public testing::WithParamInterface<BadInput> {
 protected:
  // Builds the input a row asks for and returns its path. A kind not matched here falls through to
  // two good pictures, which is how "pictures" works, so a misspelt kind would silently get valid
  // input.
  fs::path prepare(const std::string& kind) {
    if (kind == "missing") return root_ / "nothing-here";
    if (kind == "empty folder") {
      fs::create_directories(root_ / "empty");
      // The folder holds a file, just not a picture, so the command has to judge by kind of file
      // and not by whether the folder is empty.
      std::ofstream(root_ / "empty" / "readme.txt") << "no pictures";
      return root_ / "empty";
    }
    if (kind == "corrupt picture") {
      const fs::path folder = writePictures(2);
      // Two readable pictures sit beside the broken one, so a single bad file must fail the whole
      // run.
      std::ofstream(folder / "frame5.png") << "not a png at all";
      return folder;
    }
    if (kind == "oversized picture") {
      // A BMP whose header claims 100000 x 100000 pixels: the decoder refuses
      // it by throwing, which must end as an ordinary bad-picture message.
      const fs::path folder = writePictures(2);
      std::string bmp = "BM";
      // BMP fields are little-endian, so the low byte goes first: 100000 (0x186A0) becomes A0 86
      // 01 00.
      auto put32 = [&bmp](uint32_t v) {
        for (int i = 0; i < 4; ++i) bmp.push_back(static_cast<char>((v >> (8 * i)) & 0xFFu));
      };
      auto put16 = [&bmp](uint16_t v) {
        bmp.push_back(static_cast<char>(v & 0xFFu));
        bmp.push_back(static_cast<char>(v >> 8));
      };
      // The claimed file size is consistent: 14 bytes of file header, 40 of picture header and 16
      // of pixel data make 70, with the pixels starting at 54. Only the dimensions are absurd.
      put32(70);
      put32(0);
      put32(54);
      put32(40);
      put32(100000);
      put32(100000);
      put16(1);
      put16(24);
      for (int i = 0; i < 6; ++i) put32(0);
      bmp.append(16, '\x7f');
      // The .png name gets the file past the folder's choice of pictures, while OpenCV picks its
      // decoder by content and so still treats it as a BMP.
      std::ofstream(folder / "frame5.png", std::ios::binary) << bmp;
      return folder;
    }
    if (kind == "junk video") {
      std::ofstream(root_ / "junk.avi") << std::string(4096, 'j');
      return root_ / "junk.avi";
    }
    if (kind == "empty video") {
      const fs::path path = root_ / "empty.avi";
      cv::VideoWriter writer(path.string(), cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), 25.0,
                             cv::Size(64, 48));
      // Closes the file without a single frame written. The table only looks for "video" in the
      // message, so it accepts a failure to open as well as a lack of frames.
      writer.release();
      return path;
    }
    return writePictures(2);
  }
};

TEST_P(BadInputTest, OneClearMessageNonZeroExitNoDataFile) {
  const BadInput& c = GetParam();
  const fs::path input = prepare(c.input);
  // These set-ups are chosen by the row's name, so renaming such a row in the table silently turns
  // its set-up off.
  if (std::string(c.name) == "output_is_a_file") std::ofstream(out_) << "a file";
  if (std::string(c.name) == "output_under_a_file") {
    std::ofstream(root_ / "plain") << "a file";
    // out_ must change before the words are built below, because OUT is replaced by its current
    // value. TearDown still cleans up, as it works from root_.
    out_ = root_ / "plain" / "out";
  }
  // This also creates out_ itself, and the folder standing in the stream's place is why the last
  // check lets folders remain.
  if (std::string(c.name) == "stream_name_taken") fs::create_directories(out_ / "IDR_SCEN41KANTSMART");
  std::vector<std::string> words;
  for (const std::string& w : c.words) words.push_back(w == "IN" ? input.string() : w == "OUT" ? out_.string() : w);

  const RunResult run = runTrace(words);
  EXPECT_EQ(run.exitCode, c.exitCode);
  EXPECT_NE(run.errors.find("trace: "), std::string::npos) << run.errors;
  EXPECT_NE(run.errors.find(c.message), std::string::npos) << run.errors;
  // Progress lines aside, exactly one line says what went wrong.
  size_t errorLines = 0;
  // The 13 characters compared are the length of "trace: frame ", so a line like "trace: frame
  // 3/14" is skipped and any other "trace: " counts as an error.
  for (size_t at = run.errors.find("trace: "); at != std::string::npos; at = run.errors.find("trace: ", at + 1))
    if (run.errors.compare(at, 13, "trace: frame ") != 0) ++errorLines;
  EXPECT_EQ(errorLines, 1u) << run.errors;
  // Skipped when out_ was never created or is a plain file. Otherwise no regular file may remain,
  // including a colour list written before the stream failed.
  if (fs::is_directory(out_)) {
    for (const auto& entry : fs::directory_iterator(out_))
      EXPECT_TRUE(fs::is_directory(entry.path())) << "left behind: " << entry.path();
  }
}

// The names become part of the test names, so they must be unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Inputs, BadInputTest,
    testing::Values(
        BadInput{"no_arguments", {}, "pictures", 2, "--scene is missing"},
        BadInput{"scene_zero", {"--scene", "0", "--out", "OUT", "IN"}, "pictures", 2, "scene must be a number from 1 to 42"},
        BadInput{"scene_43", {"--scene", "43", "--out", "OUT", "IN"}, "pictures", 2, "scene must be a number from 1 to 42"},
        BadInput{"scene_not_a_number", {"--scene", "4x", "--out", "OUT", "IN"}, "pictures", 2, "scene must be a number"},
        BadInput{"scene_without_value", {"--out", "OUT", "IN", "--scene"}, "pictures", 2, "--scene needs a value"},
        BadInput{"no_output", {"--scene", "41", "IN"}, "pictures", 2, "--out is missing"},
        BadInput{"no_input", {"--scene", "41", "--out", "OUT"}, "pictures", 2, "INPUT is missing"},
        BadInput{"two_inputs", {"--scene", "41", "--out", "OUT", "IN", "IN"}, "pictures", 2, "more than one INPUT"},
        BadInput{"unknown_option", {"--scene", "41", "--frames", "9", "--out", "OUT", "IN"}, "pictures", 2, "unknown option '--frames'"},
        BadInput{"missing_input", {"--scene", "41", "--out", "OUT", "IN"}, "missing", 1, "cannot open input"},
        BadInput{"folder_without_pictures", {"--scene", "41", "--out", "OUT", "IN"}, "empty folder", 1, "no PNG or JPEG pictures"},
        BadInput{"unreadable_picture", {"--scene", "41", "--out", "OUT", "IN"}, "corrupt picture", 1, "cannot read picture"},
        BadInput{"oversized_picture", {"--scene", "41", "--out", "OUT", "IN"}, "oversized picture", 1, "cannot read picture"},
        BadInput{"not_a_video", {"--scene", "41", "--out", "OUT", "IN"}, "junk video", 1, "as a video"},
        BadInput{"video_without_frames", {"--scene", "41", "--out", "OUT", "IN"}, "empty video", 1, "video"},
        BadInput{"output_is_a_file", {"--scene", "41", "--out", "OUT", "IN"}, "pictures", 1, "is not a folder"},
        BadInput{"output_under_a_file", {"--scene", "41", "--out", "OUT", "IN"}, "pictures", 1, "cannot create output folder"},
        // The stream's name is taken by a folder: the write itself fails.
        BadInput{"stream_name_taken", {"--scene", "41", "--out", "OUT", "IN"}, "pictures", 1, "IDR_SCEN41KANTSMART"}),
    [](const testing::TestParamInfo<BadInput>& param) { return std::string(param.param.name); });

// Captures normal output itself because runTrace drops it. Help has to work without --scene, --out
// or an input.
TEST_F(TraceCommandTest, HelpPrintsUsageAndSucceeds) {
  testing::internal::CaptureStdout();
  std::string help = "--help";
  char* argv[] = {help.data()};
  EXPECT_EQ(runTraceCommand(1, argv), 0);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("usage: wirefolk-forge trace --scene N --out DIR INPUT"),
            std::string::npos);
}

}  // namespace
