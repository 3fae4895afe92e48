// wirefolk-capture over the fixture show, run as a program: repeatable
// frames, the right scene and colour at a scene's start, the finale's
// points, the end of the show, the MP4 output and every failure path.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <string>
#include <vector>

#include "data/palette.h"
#include "tools/forge/fixture.h"

namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 600;
constexpr double kBeat = 5.0 / 12.0;  // seconds, 144 beats per minute
constexpr uint32_t kRate = 48000;     // Hz of the music clock
// Scene lengths in beats, scene index 0 first, as the show is cut.
constexpr double kSceneBeatsForTest[42] = {4, 2, 2,   3, 3, 3, 3, 3.5, 6, 2.5, 2, 2, 4, 3,
                                           5, 12, 7,  2, 4, 5, 4, 4, 5.5, 2.5, 6, 16, 3, 3,
                                           4, 3, 3, 4.5, 3.5, 4, 6, 4, 2, 2, 2, 2, 2, 4};

struct RunResult {
  int status = -1;  // exit status, or -1 when the program did not exit
  std::string errors;
};

struct RunSetup {
  std::string path;            // PATH for the program; empty: inherited
  rlim_t fileSizeLimit = 0;    // bytes; 0: none
};

// Runs the capture program in `dir` with `args`; its stderr is collected.
RunResult runCapture(const fs::path& dir, const std::vector<std::string>& args,
                     const RunSetup& setup = {}) {
  RunResult result;
  const fs::path errors = dir / "stderr.txt";
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    const int fd = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || dup2(fd, 2) < 0) _exit(126);
    const int devNull = open("/dev/null", O_WRONLY);
    if (devNull >= 0) dup2(devNull, 1);
    if (!setup.path.empty()) setenv("PATH", setup.path.c_str(), 1);
    setenv("LSAN_OPTIONS", "suppressions=" WIREFOLK_CAPTURE_LEAKS, 1);
    if (setup.fileSizeLimit != 0) {
      const rlimit limit{setup.fileSizeLimit, setup.fileSizeLimit};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    std::vector<char*> argv;
    static char program[] = WIREFOLK_CAPTURE_PROGRAM;
    argv.push_back(program);
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program, argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
  std::ifstream in(errors);
  result.errors.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  fs::remove(errors);
  return result;
}

// A fresh folder per test, removed afterwards.
class CaptureProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "wirefolk-capture-test-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  // Names in dir other than the ones a test made itself.
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
  cv::Mat frame(const std::string& folder, int n) const {
    char name[32];
    std::snprintf(name, sizeof name, "frame_%06d.png", n);
    cv::Mat bgr = cv::imread((dir / folder / name).string(), cv::IMREAD_COLOR);
    cv::Mat rgb;
    if (!bgr.empty()) cv::cvtColor(bgr, rgb, cv::COLOR_BGR2RGB);
    return rgb;
  }
  fs::path dir;
};

std::string seconds(double s) {
  char text[32];
  std::snprintf(text, sizeof text, "%.9f", s);
  return text;
}

// A smoothed line or point lights its edge pixels with its colour at part
// strength: the pixel must be `colour` (0..1 per component) times one
// factor of at most 1, to within two levels.
void expectColourAtSomeStrength(const cv::Vec3b& p, const std::array<float, 3>& colour, int x, int y) {
  size_t strongest = 0;
  for (size_t c = 1; c < 3; ++c)
    if (colour[c] > colour[strongest]) strongest = c;
  const double strength = p[static_cast<int>(strongest)] / (colour[strongest] * 255.0);
  EXPECT_LE(strength, 1.0 + 1.5 / (colour[strongest] * 255.0)) << x << "," << y;
  for (size_t c = 0; c < 3; ++c)
    EXPECT_NEAR(p[static_cast<int>(c)], strength * colour[c] * 255.0, 2.0) << x << "," << y << " " << c;
}

cv::Mat litMask(const cv::Mat& rgb) {
  cv::Mat grey;
  cv::cvtColor(rgb, grey, cv::COLOR_RGB2GRAY);
  return grey > 0;
}

// Share of the lit pixels of `a` that have a lit pixel of `b` within
// `radius` pixels.
double litNear(const cv::Mat& a, const cv::Mat& b, int radius) {
  cv::Mat grown;
  cv::dilate(b, grown, cv::getStructuringElement(cv::MORPH_RECT, {2 * radius + 1, 2 * radius + 1}));
  const int lit = cv::countNonZero(a);
  if (lit == 0) return 0.0;
  cv::Mat both;
  cv::bitwise_and(a, grown, both);
  return static_cast<double>(cv::countNonZero(both)) / lit;
}

TEST_F(CaptureProgram, SameSeedRepeatsFramesAndAnotherSeedOnlyMovesTheJitter) {
  const std::vector<std::string> range = {"--from", "20", "--to", "20.25", "--fps", "10"};
  auto args = [&](const char* seed, const char* out) {
    std::vector<std::string> a = range;
    a.insert(a.end(), {"--seed", seed, out});
    return a;
  };
  ASSERT_EQ(runCapture(dir, args("7", "a")).status, 0);
  ASSERT_EQ(runCapture(dir, args("7", "b")).status, 0);
  ASSERT_EQ(runCapture(dir, args("8", "c")).status, 0);
  for (int n = 0; n < 3; ++n) {
    const cv::Mat a = frame("a", n);
    const cv::Mat b = frame("b", n);
    const cv::Mat c = frame("c", n);
    ASSERT_FALSE(a.empty() || b.empty() || c.empty()) << "frame " << n;
    EXPECT_EQ(cv::norm(a, b, cv::NORM_INF), 0.0) << "frame " << n;
    // Other jitter: not the same picture, but the same outline within the
    // jitter's reach (1.5 source pixels, 2.5 screen pixels).
    EXPECT_GT(cv::norm(a, c, cv::NORM_L1), 0.0) << "frame " << n;
    const cv::Mat litA = litMask(a);
    const cv::Mat litC = litMask(c);
    ASSERT_GT(cv::countNonZero(litA), 500) << "frame " << n;
    EXPECT_GT(litNear(litC, litA, 3), 0.97) << "frame " << n;
    EXPECT_GT(litNear(litA, litC, 3), 0.97) << "frame " << n;
  }
  EXPECT_FALSE(fs::exists(dir / "a" / "frame_000003.png"));
}

// Frame 0 of a scene's stream as screen polylines: the picture's height fills
// the 600 rows, centred, y turned over; jitter not included.
std::vector<std::vector<cv::Point2d>> firstFrameOnScreen(uint32_t sceneNumber) {
  const std::vector<uint8_t> stream = fixtureStream(sceneNumber);
  auto value = [&](size_t at) {
    int32_t v = 0;
    std::memcpy(&v, stream.data() + at, 4);
    return v;
  };
  const int32_t dataOffset = value(0);
  const int32_t w = value(4);
  const int32_t h = value(8);
  const double xScale = 600.0 * w / h;
  std::vector<std::vector<cv::Point2d>> lines(1);
  for (size_t at = static_cast<size_t>(dataOffset); at + 4 <= stream.size();) {
    const int32_t x = value(at);
    at += 4;
    if (x == -1) break;
    if (x == -2) {
      lines.emplace_back();
      continue;
    }
    const int32_t y = value(at);
    at += 4;
    const double sx = 512.0 + (x - w / 2) / static_cast<double>(w) * xScale;
    const double sy = 300.0 + (h - y - h / 2) / static_cast<double>(h) * 600.0;
    lines.back().push_back({sx, kHeight - sy});  // image rows run down
  }
  return lines;
}

TEST_F(CaptureProgram, SceneStartShowsItsFirstRowInItsFirstColour) {
  // The normalised palettes of the fixture show, as the show builds them.
  palettes.clear();
  for (uint32_t n = 1; n <= 42; ++n) loadScenePalette(n);
  normalisePaletteLightness();

  for (const uint32_t scene : {12u, 25u}) {
    SCOPED_TRACE("scene index " + std::to_string(scene));
    double start = 0.0;
    for (uint32_t i = 0; i < scene; ++i) start += kSceneBeatsForTest[i];
    const double startSeconds = start * kBeat;
    // The first frame at 60 fps whose music time (a whole sample) is not
    // before the scene's start.
    uint64_t k = 0;
    while (static_cast<double>(k * 800) / kRate < startSeconds) ++k;
    const double t = static_cast<double>(k * 800) / kRate;
    ASSERT_LT((t - startSeconds) / (kSceneBeatsForTest[scene] * kBeat) *
                  kFixtureFrameCounts[scene], 1.0);
    const std::string out = "s" + std::to_string(scene);
    const RunResult run = runCapture(
        dir, {"--from", seconds(t), "--to", seconds(t + 0.5 / 60), "--seed", "3", out});
    ASSERT_EQ(run.status, 0) << run.errors;
    const cv::Mat picture = frame(out, 0);
    ASSERT_FALSE(picture.empty());
    EXPECT_FALSE(fs::exists(dir / out / "frame_000001.png"));

    // Every lit pixel has the scene's colour 0, at full strength along the
    // lines and at part strength on their smoothed edges.
    const Vec3 colour = palettes[scene][0];
    const cv::Mat lit = litMask(picture);
    ASSERT_GT(cv::countNonZero(lit), 300);
    int full = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        if (lit.at<uint8_t>(y, x) == 0) continue;
        expectColourAtSomeStrength(picture.at<cv::Vec3b>(y, x), {colour.x, colour.y, colour.z}, x, y);
        if (std::abs(picture.at<cv::Vec3b>(y, x)[0] - colour.x * 255.0f) <= 1.0f) ++full;
      }
    EXPECT_GT(full, 300);
    // And they trace frame 0 of the stream: drawn here without jitter, the
    // two pictures lie within the jitter's reach of each other.
    cv::Mat expected = cv::Mat::zeros(kHeight, kWidth, CV_8U);
    for (const auto& line : firstFrameOnScreen(scene + 1))
      for (size_t i = 1; i < line.size(); ++i)
        cv::line(expected, {static_cast<int>(std::lround(line[i - 1].x)),
                            static_cast<int>(std::lround(line[i - 1].y))},
                 {static_cast<int>(std::lround(line[i].x)), static_cast<int>(std::lround(line[i].y))},
                 255);
    EXPECT_GT(litNear(lit, expected, 4), 0.98);
    EXPECT_GT(litNear(expected, lit, 4), 0.95);
  }
}

TEST_F(CaptureProgram, FinaleShowsPointsAndTheFrameAfterTheEndIsNotMade) {
  palettes.clear();
  for (uint32_t n = 1; n <= 42; ++n) loadScenePalette(n);
  normalisePaletteLightness();
  // From 170.4 beats on the lines have faded out (alpha 1 - 0.5 per beat)
  // and only the points remain, in the colour of the last row.
  const RunResult run = runCapture(dir, {"--from", "71", "--fps", "10", "end"});
  ASSERT_EQ(run.status, 0) << run.errors;
  // The show ends at beat 172, 71.667 s: frames at 71.0 .. 71.6 only.
  for (int n = 0; n <= 6; ++n) {
    const cv::Mat picture = frame("end", n);
    ASSERT_FALSE(picture.empty()) << "frame " << n;
    const cv::Mat lit = litMask(picture);
    EXPECT_GT(cv::countNonZero(lit), 1500) << "frame " << n;
  }
  EXPECT_FALSE(fs::exists(dir / "end" / "frame_000007.png"));

  const uint32_t r = kFixtureFrameCounts[41] - 1;
  const ScenePalette& last = palettes[41];
  const std::array<float, 3> expected = {(last[r - 1].x + last[r].x) * 0.5f, (last[r - 1].y + last[r].y) * 0.5f,
                             (last[r - 1].z + last[r].z) * 0.5f};
  const cv::Mat picture = frame("end", 3);
  const cv::Mat lit = litMask(picture);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      if (lit.at<uint8_t>(y, x) != 0) expectColourAtSomeStrength(picture.at<cv::Vec3b>(y, x), expected, x, y);
  // Points, not lines: the lit pixels form many small separate specks.
  cv::Mat labels;
  const int specks = cv::connectedComponents(lit, labels, 8) - 1;
  EXPECT_GT(specks, 100);

  // The sound covers the 7 frames exactly: 7 x 4800 stereo samples.
  EXPECT_EQ(fs::file_size(dir / "end" / "audio.wav"), 44u + 7u * 4800u * 4u);
}

TEST_F(CaptureProgram, SoundIsTheSameRangeOfTheSoundtrack) {
  // The fixture's soundtrack clicks for 2400 samples from the first sample
  // of every beat and is silent between. From 20.2 s (sample 969600) the
  // next beat, 49, starts at sample 980000: 10400 samples into the WAV.
  const RunResult run = runCapture(dir, {"--from", "20.2", "--to", "20.6", "--fps", "10", "snd"});
  ASSERT_EQ(run.status, 0) << run.errors;
  std::ifstream in(dir / "snd" / "audio.wav", std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_EQ(bytes.size(), 44u + 4u * 4800u * 4u);
  std::vector<int> left;
  for (size_t at = 44; at + 4 <= bytes.size(); at += 4) {
    int16_t sample = 0;
    std::memcpy(&sample, bytes.data() + at, 2);
    left.push_back(sample);
  }
  constexpr int kLoud = 2000;
  int first = -1;
  int last = -1;
  for (int i = 0; i < static_cast<int>(left.size()); ++i)
    if (std::abs(left[static_cast<size_t>(i)]) > kLoud) {
      if (first < 0) first = i;
      last = i;
    }
  // Beat 49 is an unaccented click of amplitude 0.5 decaying by 0.998 per
  // sample, loud while 0.5 * 32767 * 0.998^i > kLoud. The codec smears
  // onset and tail by a few hundred samples at most.
  const double loudFor = std::log(kLoud / (0.5 * 32767.0)) / std::log(0.998);
  EXPECT_NEAR(first, 10400, 300);
  EXPECT_NEAR(last, 10400 + loudFor, 300);
}

struct BadUsage {
  std::vector<std::string> args;
  const char* says;  // a part of the one-line message
};

TEST_F(CaptureProgram, BadUsageIsRefusedBeforeAnythingIsWritten) {
  const BadUsage cases[] = {
      {{"--fps", "0", "out"}, "--fps"},
      {{"--fps", "241", "out"}, "--fps"},
      {{"--fps", "30x", "out"}, "--fps"},
      {{"--from", "-1", "out"}, "--from"},
      {{"--from", "nan", "out"}, "--from"},
      {{"--to", "", "out"}, "--to"},
      {{"--from", "5", "--to", "4", "out"}, "earlier"},
      {{"--from", "5", "--to", "5", "out"}, "earlier"},
      {{"--size", "4k", "out.mp4"}, "--size"},
      {{"--seed", "-1", "out"}, "--seed"},
      {{"--seed", "4294967296", "out"}, "--seed"},
      {{"--speed", "2", "out"}, "unknown option"},
      {{"--fps"}, "needs a value"},
      {{}, "no output"},
      {{"out", "more"}, "more than one output"},
      {{"--from", "80", "out"}, "nothing to capture"},
      {{"--from", "1e300", "out"}, "nothing to capture"},
  };
  for (const BadUsage& c : cases) {
    const RunResult run = runCapture(dir, c.args);
    std::string shown;
    for (const std::string& a : c.args) shown += a + " ";
    EXPECT_EQ(run.status, 2) << shown;
    EXPECT_NE(run.errors.find(c.says), std::string::npos) << shown << "-> " << run.errors;
    EXPECT_TRUE(entries().empty()) << shown;
  }
}

TEST_F(CaptureProgram, MissingFfmpegFailsAndLeavesNothing) {
  fs::create_directory(dir / "empty-bin");
  const RunResult run =
      runCapture(dir, {"--to", "0.1", "--fps", "10", "show.mp4"}, {(dir / "empty-bin").string()});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.errors.find("ffmpeg was not found"), std::string::npos) << run.errors;
  EXPECT_EQ(entries(), std::vector<std::string>{"empty-bin"});
}

TEST_F(CaptureProgram, UnwritablePlacesFailWithTheReason) {
  std::ofstream(dir / "plain-file") << "not a folder";
  fs::create_directory(dir / "taken");
  std::ofstream(dir / "taken" / "keep.txt") << "user data";
  struct Case {
    std::string out;
    const char* says;
  };
  const Case cases[] = {
      {"plain-file/frames", "Not a directory"},
      {"no-such-folder/frames", "No such file or directory"},
      {"no-such-folder/show.mp4", "No such file or directory"},
      {"taken", "already exists"},
      {"plain-file", "already exists"},
      {"taken.mp4", "is a folder"},
  };
  fs::create_directory(dir / "taken.mp4");
  for (const Case& c : cases) {
    const RunResult run = runCapture(dir, {"--to", "0.1", "--fps", "10", c.out});
    EXPECT_EQ(run.status, 1) << c.out;
    EXPECT_NE(run.errors.find(c.says), std::string::npos) << c.out << " -> " << run.errors;
  }
  // What was there is untouched, and no temporary name is left over.
  EXPECT_EQ(entries(), (std::vector<std::string>{"plain-file", "taken", "taken.mp4"}));
  EXPECT_TRUE(fs::exists(dir / "taken" / "keep.txt"));
}

TEST_F(CaptureProgram, FullDiskFailsAndRemovesThePartialOutput) {
  // A file size limit stands in for a full disk for the folder: writes fail
  // with EFBIG once a file would grow past it. 0.5 s of sound (96 KB) does
  // not fit.
  const RunResult folder =
      runCapture(dir, {"--to", "0.5", "--fps", "10", "frames"}, {"", 64 * 1024});
  EXPECT_EQ(folder.status, 1);
  EXPECT_NE(folder.errors.find("File too large"), std::string::npos) << folder.errors;
  // One frame at 240 fps: its 200 samples of sound (844 bytes) fit, its PNG
  // (a few KB of lines) does not, so the disk fills while the frames are
  // written.
  const RunResult frames =
      runCapture(dir, {"--to", "0.004", "--fps", "240", "frames"}, {"", 1024});
  EXPECT_EQ(frames.status, 1);
  EXPECT_NE(frames.errors.find("frame_000000.png failed: File too large"), std::string::npos)
      << frames.errors;
  // An encoder that runs out of space after a few frames: it takes about
  // three frames from the pipe, complains as ffmpeg does and fails, so the
  // capture meets a broken pipe in the middle of the video.
  const fs::path bin = dir / "bin";
  fs::create_directory(bin);
  {
    std::ofstream script(bin / "ffmpeg");
    script << "#!/bin/sh\nhead -c 5000000 > /dev/null\n"
              "echo 'show.mp4: No space left on device' >&2\nexit 1\n";
  }
  fs::permissions(bin / "ffmpeg", fs::perms::owner_all);
  const std::string path = bin.string() + ":/usr/bin:/bin";
  const RunResult video = runCapture(dir, {"--to", "1", "--fps", "30", "show.mp4"}, {path});
  EXPECT_EQ(video.status, 1);
  EXPECT_NE(video.errors.find("ffmpeg failed (exit status 1): show.mp4: No space left on device"),
            std::string::npos)
      << video.errors;
  fs::remove_all(bin);
  EXPECT_TRUE(entries().empty());
}

// Bounding box of the lit pixels of an RGB picture.
cv::Rect litBox(const cv::Mat& rgb) {
  cv::Mat grey;
  cv::cvtColor(rgb, grey, cv::COLOR_RGB2GRAY);
  std::vector<cv::Point> points;
  cv::findNonZero(grey > 40, points);
  return cv::boundingRect(points);
}

TEST_F(CaptureProgram, Mp4HoldsH264AndAacLetterboxedWithoutDistortion) {
  if (std::system("command -v ffmpeg > /dev/null 2>&1 && command -v ffprobe > /dev/null 2>&1") != 0)
    GTEST_SKIP() << "ffmpeg is not installed";
  const std::vector<std::string> range = {"--from", "20", "--to", "20.5", "--fps", "30"};
  std::vector<std::string> video = range;
  video.insert(video.end(), {"--size", "720p", "show.mp4"});
  const RunResult run = runCapture(dir, video);
  ASSERT_EQ(run.status, 0) << run.errors;
  std::vector<std::string> frames = range;
  frames.push_back("png");
  ASSERT_EQ(runCapture(dir, frames).status, 0);

  const std::string probe = "ffprobe -v error -show_entries stream=codec_name,width,height,"
                            "sample_rate,pix_fmt -show_entries format=duration -of "
                            "default=noprint_wrappers=1 '" + (dir / "show.mp4").string() +
                            "' > '" + (dir / "probe.txt").string() + "'";
  ASSERT_EQ(std::system(probe.c_str()), 0);
  std::ifstream in(dir / "probe.txt");
  const std::string info((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (const char* field : {"codec_name=h264", "width=1280", "height=720", "pix_fmt=yuv420p",
                            "codec_name=aac", "sample_rate=48000"})
    EXPECT_NE(info.find(field), std::string::npos) << field << " in\n" << info;
  const size_t at = info.find("duration=");
  ASSERT_NE(at, std::string::npos);
  EXPECT_NEAR(std::stod(info.substr(at + 9)), 0.5, 0.05);

  // The first video frame against the PNG of the same time: scaled by
  // 720 / 600 on both axes and centred between bars of 26 pixels.
  const std::string extract = "ffmpeg -v error -y -i '" + (dir / "show.mp4").string() +
                              "' -frames:v 1 '" + (dir / "first.png").string() + "'";
  ASSERT_EQ(std::system(extract.c_str()), 0);
  cv::Mat bgr = cv::imread((dir / "first.png").string(), cv::IMREAD_COLOR);
  ASSERT_EQ(bgr.cols, 1280);
  ASSERT_EQ(bgr.rows, 720);
  cv::Mat scaled;
  cv::cvtColor(bgr, scaled, cv::COLOR_BGR2RGB);
  const cv::Rect native = litBox(frame("png", 0));
  const cv::Rect big = litBox(scaled);
  const double s = 720.0 / 600.0;
  const double left = (1280.0 - 1024.0 * s) / 2.0;
  EXPECT_NEAR(big.x, left + native.x * s, 4.0);
  EXPECT_NEAR(big.y, native.y * s, 4.0);
  EXPECT_NEAR(big.width, native.width * s, 6.0);
  EXPECT_NEAR(big.height, native.height * s, 6.0);
}

// A 720p capture is drawn at 720p, not a 1024 x 600 picture scaled up: its
// lines are 1.2 times as long and 1.2 times as wide, so the light they
// give (each pixel's brightness, summed) is 1.44 times the native frame's.
// Scaled up after drawing, lines would stay 1 x 1.2 and give 1.2 times.
TEST_F(CaptureProgram, LargerSizesAreDrawnAtTheirOwnResolution) {
  const std::vector<std::string> range = {"--from", "20", "--to", "20.01", "--fps", "100"};
  std::vector<std::string> big = range;
  big.insert(big.end(), {"--size", "720p", "big"});
  ASSERT_EQ(runCapture(dir, big).status, 0);
  std::vector<std::string> native = range;
  native.push_back("native");
  ASSERT_EQ(runCapture(dir, native).status, 0);
  const cv::Mat large = frame("big", 0);
  const cv::Mat small = frame("native", 0);
  ASSERT_EQ(large.cols, 1280);
  ASSERT_EQ(large.rows, 720);
  ASSERT_EQ(small.cols, 1024);
  auto light = [](const cv::Mat& rgb) {
    cv::Mat grey;
    cv::cvtColor(rgb, grey, cv::COLOR_RGB2GRAY);
    return cv::sum(grey)[0] / 255.0;
  };
  ASSERT_GT(light(small), 1000.0);
  EXPECT_NEAR(light(large) / light(small), 1.44, 0.1);
}

}  // namespace
