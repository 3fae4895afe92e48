// The capture run: the show's own start-up and loop pass, driven by the
// virtual music clock, with each finished picture read from the offscreen
// buffer and handed to the output.
#include "tools/capture/capture_session.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "app/show_loop.h"
#include "app/show_window.h"
#include "clock/music.h"
#include "clock/timetable.h"
#include "data/resource.h"
#include "platform/audio_virtual.h"
#include "platform/mp3_decoder.h"
#include "platform/platform_offscreen.h"
#include "tools/capture/progress_bar.h"

volatile std::sig_atomic_t captureInterrupted = 0;

namespace {

// Seconds given on the command line are matched to the frame grid with this
// slack, so that "--from 15" finds frame 900 at 60 fps despite rounding.
constexpr double kGridSlack = 1e-6;  // frames

// Frame numbers beyond this lie far past any show; times that large are
// held here so that the conversion to an integer stays defined.
constexpr double kFrameCeiling = 1e12;

uint64_t firstFrameAtOrAfter(double seconds, uint32_t fps) {
  const double k = std::ceil(seconds * fps - kGridSlack);
  if (!(k > 0.0)) return 0;
  return static_cast<uint64_t>(std::min(k, kFrameCeiling));
}

double frameSeconds(uint64_t k, uint32_t fps, uint32_t rate) {
  // The same conversion the show applies to the position it reads.
  return static_cast<double>(frameSample(k, fps, rate)) / rate;
}

void fail(const std::string& message) {
  std::fprintf(stderr, "wirefolk-capture: %s\n", message.c_str());
}

}  // namespace

uint64_t frameSample(uint64_t k, uint32_t fps, uint32_t rate) {
  // Called for frames up to the show's end (under 2^20), so k * rate fits.
  return (k * rate + fps / 2) / fps;
}

CapturePlan planCapture(const CaptureOptions& options, uint32_t rate) {
  CapturePlan plan;
  plan.fps = options.fps;
  plan.rate = rate;
  plan.firstFrame = firstFrameAtOrAfter(options.fromSeconds, options.fps);
  // The show ends in the pass whose music time passes the finale's end.
  const double endSeconds = (kSceneStartBeat[kSceneCount] + kFinaleBeats) * kSecondsPerBeat;
  uint64_t showEnd = firstFrameAtOrAfter(endSeconds, options.fps);
  showEnd = showEnd > 2 ? showEnd - 2 : 0;
  while (!showEndReached(frameSeconds(showEnd, options.fps, rate))) ++showEnd;
  plan.endFrame = showEnd;
  if (options.hasTo)
    plan.endFrame = std::min(plan.endFrame, firstFrameAtOrAfter(options.toSeconds, options.fps));
  return plan;
}

bool startCaptureShow(uint32_t seed, std::string& error) {
  // initShow seeds the jitter with the calendar time: the capture with seed
  // N is the show started at calendar second N.
  offscreenSetCalendarTime(seed);
  fullscreen = true;
  if (!openShowWindow()) {
    error = "the show could not start: " + offscreenLastMessage();
    return false;
  }
  return true;
}

bool runCaptureFrame(uint64_t k, uint32_t fps) {
  virtualAudioPlayTo(frameSample(k, fps, virtualAudioRate()));
  return runLoopPass() == PassResult::Continue;
}

void readCaptureFrame(std::vector<uint8_t>& rgb) {
  const auto width = static_cast<size_t>(offscreenDrawableWidth());
  const auto height = static_cast<size_t>(offscreenDrawableHeight());
  rgb.resize(width * height * 3);
  const uint8_t* pixels = offscreenPixels();
  if (pixels == nullptr) {
    std::fill(rgb.begin(), rgb.end(), uint8_t{0});
    return;
  }
  // The buffer's first row is the bottom of the picture.
  for (size_t y = 0; y < height; ++y) {
    const uint8_t* from = pixels + (height - 1 - y) * width * 4;
    uint8_t* to = rgb.data() + y * width * 3;
    for (size_t x = 0; x < width; ++x) {
      to[3 * x] = from[4 * x];
      to[3 * x + 1] = from[4 * x + 1];
      to[3 * x + 2] = from[4 * x + 2];
    }
  }
}

void stopCaptureShow() {
  stopMusic();
  closeShowWindow();
}

CapturedSound captureSound(uint64_t begin, uint64_t end, uint32_t rate, std::string& warning) {
  CapturedSound sound;
  sound.rate = rate;
  const uint64_t frames = end > begin ? end - begin : 0;
  sound.samples.assign(frames * 2, 0);
  const EmbeddedResource* music = findResource("IDR_MUSIC");
  if (music == nullptr) {
    warning = "the show has no soundtrack; the capture is silent";
    return sound;
  }
  Mp3Decoder decoder;
  std::string error;
  if (!mp3Open(decoder, music->data, music->size, rate, error)) {
    warning = "the soundtrack cannot be decoded (" + error + "); the capture is silent";
    return sound;
  }
  // Past the MP3's end there is only silence, as in the live show.
  if (frames > 0 && begin < decoder.lengthFrames && mp3Seek(decoder, begin)) {
    const uint64_t available = std::min(frames, decoder.lengthFrames - begin);
    size_t done = 0;
    while (done < available) {
      const size_t got = mp3Read(decoder, sound.samples.data() + 2 * done,
                                 static_cast<size_t>(available) - done);
      if (got == 0) break;
      done += got;
    }
  }
  mp3Close(decoder);
  return sound;
}

int runCapture(const CaptureOptions& options) {
  // The range and the output come first, so that a bad range or an
  // unwritable place is told before the show is started.
  const CapturePlan plan = planCapture(options, kOutputRate);
  if (plan.firstFrame >= plan.endFrame) {
    char text[160];
    std::snprintf(text, sizeof text,
                  "nothing to capture: no frame at %u fps lies in the range asked for "
                  "(the show ends at %.3f s)",
                  options.fps, (kSceneStartBeat[kSceneCount] + kFinaleBeats) * kSecondsPerBeat);
    fail(text);
    return 2;
  }

  std::string warning;
  const CapturedSound sound = captureSound(frameSample(plan.firstFrame, plan.fps, plan.rate),
                                           frameSample(plan.endFrame, plan.fps, plan.rate),
                                           plan.rate, warning);
  if (!warning.empty()) std::fprintf(stderr, "wirefolk-capture: warning: %s\n", warning.c_str());

  std::string error;
  CaptureOutput output;
  if (!openCaptureOutput(output, options, sound, error)) {
    fail(error);
    return 1;
  }
  // The show draws at the output's own size, its lines as wide relative to
  // the picture as on a screen of that size.
  int width = 0;
  int height = 0;
  outputSize(options.size, width, height);
  offscreenSetDrawableSize(width, height);
  if (!startCaptureShow(options.seed, error)) {
    abandonCaptureOutput(output);
    fail(error);
    return 1;
  }
  // The clock the show asked for must be the one the plan assumed.
  if (virtualAudioRate() != plan.rate) {
    stopCaptureShow();
    abandonCaptureOutput(output);
    fail("the music clock runs at an unexpected rate");
    return 1;
  }

  ProgressBar bar;
  progressStart(bar, plan.endFrame, ::isatty(STDERR_FILENO) == 1);
  std::vector<uint8_t> rgb;
  bool ok = true;
  for (uint64_t k = 0; k < plan.endFrame; ++k) {
    if (captureInterrupted != 0) {
      error = "interrupted; nothing was kept";
      ok = false;
      break;
    }
    // Frames before the range still run: jitter, particles and the scene
    // index all carry the history of every frame before.
    if (!runCaptureFrame(k, plan.fps)) break;
    if (k >= plan.firstFrame) {
      readCaptureFrame(rgb);
      if (!writeCaptureFrame(output, rgb.data(), error)) {
        ok = false;
        break;
      }
    }
    progressUpdate(bar, k + 1);
  }
  progressFinish(bar);
  stopCaptureShow();
  if (!ok) {
    abandonCaptureOutput(output);
    // Ctrl-C also reaches ffmpeg, whose end then shows up as a failed write.
    if (captureInterrupted != 0) error = "interrupted; nothing was kept";
    fail(error);
    return captureInterrupted != 0 ? 130 : 1;
  }
  if (!finishCaptureOutput(output, error)) {
    fail(error);
    return 1;
  }
  std::fprintf(stderr, "wirefolk-capture: wrote %llu frames to %s\n",
               static_cast<unsigned long long>(output.framesWritten), output.finalPath.c_str());
  return 0;
}
