// Capture outputs: PNG frames and a WAV in a folder, or an MP4 encoded by
// ffmpeg. ffmpeg is started with an argument vector (never through a shell),
// so nothing in OUT can change its command; its messages go to a log in the
// temporary folder, whose last line explains a failure.
#include "tools/capture/capture_output.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include "platform/platform_offscreen.h"
#include "tools/common/wav_file.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// Bytes of one RGB frame of the output's size.
size_t frameBytes(const CaptureOutput& output) {
  int width = 0;
  int height = 0;
  outputSize(output.size, width, height);
  return static_cast<size_t>(width) * static_cast<size_t>(height) * 3;
}
constexpr const char* kAudioName = "audio.wav";
constexpr const char* kVideoName = "video.mp4";
constexpr const char* kLogName = "ffmpeg.log";

std::string systemError(const std::string& what, int number) {
  return what + ": " + std::strerror(number);
}

// Writes the whole buffer to a new file; a short write, a full disk or a
// failing close is an error.
bool writeNewFile(const std::string& path, const uint8_t* data, size_t size, std::string& error) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = systemError("cannot create " + path, errno);
    return false;
  }
  size_t done = 0;
  while (done < size) {
    const ssize_t n = ::write(fd, data + done, size - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = systemError("writing " + path + " failed", errno);
      ::close(fd);
      return false;
    }
    done += static_cast<size_t>(n);
  }
  if (::close(fd) != 0) {
    error = systemError("writing " + path + " failed", errno);
    return false;
  }
  return true;
}

bool writeAll(int fd, const uint8_t* data, size_t size, int& failure) {
  size_t done = 0;
  while (done < size) {
    const ssize_t n = ::write(fd, data + done, size - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      failure = errno;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

std::string withoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// The last non-empty line of ffmpeg's log, or a stand-in.
std::string encoderComplaint(const CaptureOutput& output) {
  std::ifstream log(fs::path(output.tempDir) / kLogName);
  std::string line;
  std::string last;
  while (std::getline(log, line))
    if (line.find_first_not_of(" \t\r") != std::string::npos) last = line;
  return last.empty() ? std::string("no message") : last;
}

// Waits for ffmpeg; true when it exited with status 0.
bool reapEncoder(CaptureOutput& output, std::string& error) {
  if (output.encoder <= 0) return true;
  int status = 0;
  pid_t waited;
  do {
    waited = ::waitpid(output.encoder, &status, 0);
  } while (waited < 0 && errno == EINTR);
  output.encoder = -1;
  if (waited < 0) {
    error = systemError("waiting for ffmpeg failed", errno);
    return false;
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
  if (WIFSIGNALED(status))
    error = "ffmpeg was killed by signal " + std::to_string(WTERMSIG(status)) + " (" +
            strsignal(WTERMSIG(status)) + "): " + encoderComplaint(output);
  else
    error = "ffmpeg failed (exit status " + std::to_string(WEXITSTATUS(status)) +
            "): " + encoderComplaint(output);
  return false;
}

std::vector<std::string> encoderArguments(const CaptureOutput& output) {
  const std::string fps = std::to_string(output.fps);
  const std::string dir = output.tempDir + "/";
  // The frames come at the output's size, drawn there by the show itself.
  int width = 0;
  int height = 0;
  outputSize(output.size, width, height);
  const std::string size = std::to_string(width) + "x" + std::to_string(height);
  std::vector<std::string> args = {
      "ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y",
      // The frames on the pipe, then the sound of the same range.
      "-f", "rawvideo", "-pix_fmt", "rgb24", "-s", size, "-framerate", fps,
      "-i", "pipe:0", "-i", dir + kAudioName, "-map", "0:v:0", "-map", "1:a:0"};
  args.insert(args.end(),
              {"-c:v", "libx264", "-preset", "veryfast", "-crf", "18", "-profile:v", "high",
               "-pix_fmt", "yuv420p", "-r", fps, "-c:a", "aac", "-b:a", "256k", "-ar", "48000",
               "-ac", "2", "-movflags", "+faststart", "-f", "mp4", dir + kVideoName});
  return args;
}

bool startEncoder(CaptureOutput& output, std::string& error) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    error = systemError("cannot make a pipe to ffmpeg", errno);
    return false;
  }
  const std::string logPath = output.tempDir + "/" + kLogName;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  // We ignore SIGPIPE and SIGXFSZ to see write errors as values; ffmpeg gets
  // the ordinary dispositions back.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGXFSZ);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);

  const std::vector<std::string> args = encoderArguments(output);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int spawned = posix_spawnp(&pid, "ffmpeg", &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  ::close(fds[0]);
  if (spawned != 0) {
    ::close(fds[1]);
    if (spawned == ENOENT)
      error = "ffmpeg was not found on PATH; install ffmpeg for .mp4 output, "
              "or give a folder name to get PNG frames";
    else
      error = systemError("cannot start ffmpeg", spawned);
    return false;
  }
  output.encoder = pid;
  output.pipeFd = fds[1];
  return true;
}

}  // namespace

std::string frameFileName(uint64_t n) {
  char name[32];
  std::snprintf(name, sizeof name, "frame_%06llu.png", static_cast<unsigned long long>(n));
  return name;
}

bool openCaptureOutput(CaptureOutput& output, const CaptureOptions& options,
                       const CapturedSound& sound, std::string& error) {
  output = CaptureOutput{};
  output.mp4 = outputIsMp4(options.out);
  output.finalPath = withoutTrailingSlashes(options.out);
  output.fps = options.fps;
  output.size = options.size;

  // Never replace something that is not ours to replace: an existing folder
  // is taken only when empty, and an .mp4 only over a file.
  std::error_code ec;
  const fs::file_status status = fs::symlink_status(output.finalPath, ec);
  if (fs::exists(status)) {
    if (output.mp4 && fs::is_directory(status)) {
      error = output.finalPath + " is a folder; give a file name for the video";
      return false;
    }
    if (!output.mp4 && !(fs::is_directory(status) && fs::is_empty(output.finalPath, ec))) {
      error = output.finalPath + " already exists; give a new folder name for the frames";
      return false;
    }
  }

  std::string pattern = output.finalPath + ".part-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) {
    error = systemError("cannot write next to " + output.finalPath, errno);
    return false;
  }
  output.tempDir = pattern;
  // mkdtemp makes the folder private; the finished frames are as readable
  // as any new folder (the umask still applies).
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::chmod(output.tempDir.c_str(), 0777 & ~mask);

  const std::vector<uint8_t> wav = encodeWavPcm16(sound.samples, sound.rate, 2);
  if (wav.empty()) {
    error = "the sound of the range is too long for a WAV file";
    abandonCaptureOutput(output);
    return false;
  }
  if (!writeNewFile(output.tempDir + "/" + kAudioName, wav.data(), wav.size(), error) ||
      (output.mp4 && !startEncoder(output, error))) {
    abandonCaptureOutput(output);
    return false;
  }
  return true;
}

bool writeCaptureFrame(CaptureOutput& output, const uint8_t* rgb, std::string& error) {
  if (output.mp4) {
    int failure = 0;
    if (!writeAll(output.pipeFd, rgb, frameBytes(output), failure)) {
      ::close(output.pipeFd);
      output.pipeFd = -1;
      // A broken pipe means ffmpeg has ended; its own reason is the one to tell.
      if (failure != EPIPE || reapEncoder(output, error))
        error = systemError("sending a frame to ffmpeg failed", failure);
      abandonCaptureOutput(output);
      return false;
    }
  } else {
    const size_t bytes = frameBytes(output);
    output.pngScratch.resize(bytes);
    for (size_t i = 0; i < bytes; i += 3) {
      output.pngScratch[i] = rgb[i + 2];
      output.pngScratch[i + 1] = rgb[i + 1];
      output.pngScratch[i + 2] = rgb[i];
    }
    int width = 0;
    int height = 0;
    outputSize(output.size, width, height);
    const cv::Mat frame(height, width, CV_8UC3, output.pngScratch.data());
    std::vector<uint8_t> png;
    // Run-length coding at a low level: the frames are mostly black, and
    // this is several times faster than the default at a similar size.
    const std::vector<int> settings = {cv::IMWRITE_PNG_COMPRESSION, 1, cv::IMWRITE_PNG_STRATEGY,
                                       cv::IMWRITE_PNG_STRATEGY_RLE};
    if (!cv::imencode(".png", frame, png, settings)) {
      error = "encoding frame " + std::to_string(output.framesWritten) + " as PNG failed";
      abandonCaptureOutput(output);
      return false;
    }
    if (!writeNewFile(output.tempDir + "/" + frameFileName(output.framesWritten), png.data(),
                      png.size(), error)) {
      abandonCaptureOutput(output);
      return false;
    }
  }
  ++output.framesWritten;
  return true;
}

bool finishCaptureOutput(CaptureOutput& output, std::string& error) {
  if (output.mp4) {
    if (output.pipeFd >= 0 && ::close(output.pipeFd) != 0) {
      output.pipeFd = -1;
      error = systemError("closing the pipe to ffmpeg failed", errno);
      abandonCaptureOutput(output);
      return false;
    }
    output.pipeFd = -1;
    if (!reapEncoder(output, error)) {
      abandonCaptureOutput(output);
      return false;
    }
    const std::string video = output.tempDir + "/" + kVideoName;
    if (::rename(video.c_str(), output.finalPath.c_str()) != 0) {
      error = systemError("cannot move the video to " + output.finalPath, errno);
      abandonCaptureOutput(output);
      return false;
    }
    std::error_code ec;
    fs::remove_all(output.tempDir, ec);
    output.tempDir.clear();
    return true;
  }
  if (::rename(output.tempDir.c_str(), output.finalPath.c_str()) != 0) {
    error = systemError("cannot move the frames to " + output.finalPath, errno);
    abandonCaptureOutput(output);
    return false;
  }
  output.tempDir.clear();
  return true;
}

void abandonCaptureOutput(CaptureOutput& output) {
  if (output.pipeFd >= 0) {
    ::close(output.pipeFd);
    output.pipeFd = -1;
  }
  if (output.encoder > 0) {
    ::kill(output.encoder, SIGTERM);
    int status = 0;
    while (::waitpid(output.encoder, &status, 0) < 0 && errno == EINTR) {
    }
    output.encoder = -1;
  }
  if (!output.tempDir.empty()) {
    std::error_code ec;
    fs::remove_all(output.tempDir, ec);
    output.tempDir.clear();
  }
}
