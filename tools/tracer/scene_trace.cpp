// One scene from source pictures to checked data files.
#include "tools/tracer/scene_trace.h"

#include <unistd.h>

#include <cstdio>
#include <system_error>
#include <utility>
#include <vector>

#include "tools/common/atomic_write.h"
#include "tools/common/scene_files.h"
#include "tools/forge/show_files.h"
#include "tools/tracer/edge_tracer.h"
#include "tools/tracer/frame_colour.h"
#include "tools/tracer/frame_source.h"
#include "tools/tracer/point_sampler.h"
#include "tools/tracer/scene_sizes.h"

namespace fs = std::filesystem;

namespace {

// Turns one scene's pictures into its data files in stages, stopping at the first that fails with
// the reason in the shared error string. traceScene looks up the scene's size and frame count,
// prepares the output folder, then traces and colours pictures one by one as the reader hands them
// over. Colour smoothing and file assembly need the whole list, so they wait until reading has
// ended. Files are built in memory and written last, so an earlier failure leaves existing files
// alone.
std::string quoted(const fs::path& path) { return "'" + path.string() + "'"; }

bool prepareOutputFolder(const fs::path& folder, std::string& error) {
  std::error_code code;
  const fs::file_status status = fs::status(folder, code);
  if (fs::exists(status)) {
    if (!fs::is_directory(status)) {
      error = "output " + quoted(folder) + " is not a folder";
      return false;
    }
  } else if (!fs::create_directories(folder, code) && code) {
    // create_directories also returns false without an error when the folder already exists by
    // now, so only false together with an error code is a failure.
    error = "cannot create output folder " + quoted(folder) + ": " + code.message();
    return false;
  }
  // Creating a file in a folder takes both write and search permission. Asking now avoids tracing
  // a whole scene that could not be stored.
  if (access(folder.c_str(), W_OK | X_OK) != 0) {
    error = "output folder " + quoted(folder) + " is not writable";
    return false;
  }
  return true;
}

// Per-frame progress on stderr: one line rewritten in place on a terminal,
// one line per frame otherwise (logs, pipes).
struct Progress {
  bool enabled = false;
  bool terminal = false;
  bool lineOpen = false;  // a terminal line waits for its newline
  size_t total = 0;
};

void reportFrame(Progress& progress, size_t done) {
  if (!progress.enabled) return;
  // The count only grows, so each rewritten line covers the one before it without clearing.
  std::fprintf(stderr, progress.terminal ? "\rtrace: frame %zu/%zu" : "trace: frame %zu/%zu\n",
               done, progress.total);
  std::fflush(stderr);
  progress.lineOpen = progress.terminal;
}

// Must run before an error message is printed, or the message would continue the open progress
// line. A second call does nothing.
void endProgress(Progress& progress) {
  if (progress.lineOpen) std::fputc('\n', stderr);
  progress.lineOpen = false;
}

}  // namespace

bool traceScene(const TraceRequest& request, std::string& error) {
  const SceneShape shape = sceneShape(request.sceneNumber);
  if (shape.frameCount == 0) {
    error = "scene must be a number from 1 to " + std::to_string(kSceneCount) + ", not " +
            std::to_string(request.sceneNumber);
    return false;
  }
  if (!prepareOutputFolder(request.outputFolder, error)) return false;

  // One picture more than the frame count: 60 frames would need indices 0 to 60. Widening first
  // keeps the sum in size_t.
  const size_t streamFrames = size_t{shape.frameCount} + 1;
  const bool finale = request.sceneNumber == kFinaleSceneNumber;
  std::vector<EdgeFrame> frames(streamFrames);
  std::vector<FrameColour> colours(streamFrames);
  cv::Mat lastPicture;
  Progress progress{request.showProgress, isatty(fileno(stderr)) != 0, false, streamFrames};
  const bool read = readSceneFrames(
      request.input, shape.width, shape.height, streamFrames,
      [&](size_t index, const cv::Mat& picture) {
        frames[index] = tracePicture(picture);
        colours[index] = dominantColour(picture);
        // Copying a cv::Mat shares its pixels, so clone keeps this picture intact whatever the
        // reader does with its buffer afterwards.
        if (finale && index + 1 == streamFrames) lastPicture = picture.clone();
        reportFrame(progress, index + 1);
      },
      error);
  endProgress(progress);
  if (!read) return false;

  std::vector<PixelPoint> points;
  if (finale) {
    // The finale samples the outline at full detail, not the simplified
    // stream, so the points follow the edges pixel by pixel.
    const EdgeFrame outline = linkEdges(detectEdges(lastPicture));
    if (!samplePointSet(outline, shape.width, shape.height, kFinalePointCount, points, error))
      return false;
  }
  std::vector<SceneFile> files;
  if (!assembleSceneFiles(request.sceneNumber, shape.width, shape.height, frames,
                          smoothFrameColours(colours), finale ? &points : nullptr, files, error)) {
    error += "; nothing written";
    return false;
  }

  // Each file is atomic by itself, not the set: if the second write fails, the first stays
  // replaced.
  for (const SceneFile& file : files) {
    const fs::path path = request.outputFolder / file.name;
    if (!writeFileAtomically(path, file.bytes, error)) return false;
    if (request.showProgress)
      std::printf("trace: wrote %s (%zu bytes)\n", path.c_str(), file.bytes.size());
  }
  std::fflush(stdout);
  return true;
}
