// A captured frame is the picture the live show draws at the same music
// time with the same seed and the same frame history: here the show runs
// its own loop pass on the null platform and null audio with a real Mesa
// context, the clock moved by hand as the music would move it, and its
// pictures are compared pixel for pixel with the capture program's PNGs.
#include <GL/gl.h>
#include <fcntl.h>
#include <GL/osmesa.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <string>
#include <vector>

#include "app/show_loop.h"
#include "app/show_window.h"
#include "platform/audio.h"
#include "platform/audio_null.h"
#include "platform/platform_null.h"

namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 600;
constexpr uint64_t kSamplesPerFrame = 2000;  // 48000 Hz / 24 fps
constexpr uint64_t kFirstFrame = 1692;       // 70.5 s: the finale, lines fading
constexpr uint64_t kFrames = 4;
constexpr int64_t kSeed = 5;

TEST(CaptureMatchesLiveShow, FinaleFramesAfterTheWholeShowAreIdentical) {
  std::string pattern = (fs::temp_directory_path() / "wirefolk-live-match-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const fs::path dir = pattern;
  const fs::path out = dir / "frames";

  // The capture program: frames 1692..1695 at 24 fps.
  const pid_t pid = fork();
  if (pid == 0) {
    static char program[] = WIREFOLK_CAPTURE_PROGRAM;
    const int devNull = open("/dev/null", O_WRONLY);
    if (devNull >= 0) dup2(devNull, 2);
    setenv("LSAN_OPTIONS", "suppressions=" WIREFOLK_CAPTURE_LEAKS, 1);
    const std::string to = "70.65";
    const std::string outText = out.string();
    char* argv[] = {program, const_cast<char*>("--from"), const_cast<char*>("70.5"),
                    const_cast<char*>("--to"), const_cast<char*>(to.c_str()),
                    const_cast<char*>("--fps"), const_cast<char*>("24"),
                    const_cast<char*>("--seed"), const_cast<char*>("5"),
                    const_cast<char*>(outText.c_str()), nullptr};
    execv(program, argv);
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  // The live show, started at calendar second kSeed.
  OSMesaContext context = OSMesaCreateContextExt(OSMESA_RGBA, 16, 0, 0, nullptr);
  ASSERT_NE(context, nullptr);
  std::vector<uint8_t> pixels(static_cast<size_t>(kWidth) * kHeight * 4);
  ASSERT_TRUE(OSMesaMakeCurrent(context, pixels.data(), GL_UNSIGNED_BYTE, kWidth, kHeight));
  nullPlatformReset();
  nullAudioReset();
  nullPlatform.calendarTime = kSeed;
  ASSERT_TRUE(openShowWindow());
  ASSERT_EQ(nullAudio.activity, kAudioPlaying);

  for (uint64_t k = 0; k < kFirstFrame + kFrames; ++k) {
    nullAudio.positionBytes = k * kSamplesPerFrame * 4;
    ASSERT_EQ(runLoopPass(), PassResult::Continue) << "frame " << k;
    if (k < kFirstFrame) continue;
    glFinish();
    char name[32];
    std::snprintf(name, sizeof name, "frame_%06llu.png",
                  static_cast<unsigned long long>(k - kFirstFrame));
    const cv::Mat captured = cv::imread((out / name).string(), cv::IMREAD_COLOR);
    ASSERT_FALSE(captured.empty()) << name;
    size_t differing = 0;
    size_t lit = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        // GL's rows run up from the bottom; the PNG's run down, in BGR.
        const uint8_t* live = &pixels[(static_cast<size_t>(kHeight - 1 - y) * kWidth +
                                       static_cast<size_t>(x)) * 4];
        const cv::Vec3b png = captured.at<cv::Vec3b>(y, x);
        if (live[0] != png[2] || live[1] != png[1] || live[2] != png[0]) ++differing;
        if (live[0] != 0 || live[1] != 0 || live[2] != 0) ++lit;
      }
    EXPECT_EQ(differing, 0u) << name;
    EXPECT_GT(lit, 1000u) << name;
  }
  closeShowWindow();
  OSMesaDestroyContext(context);
  fs::remove_all(dir);
}

}  // namespace
