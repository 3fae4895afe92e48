// Reading, fitting and time resampling of a scene's source pictures.
#include "tools/tracer/frame_source.h"

#include <algorithm>
#include <cctype>
#include <system_error>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

namespace fs = std::filesystem;

namespace {

std::string quoted(const fs::path& path) { return "'" + path.string() + "'"; }

// An empty picture when the file cannot be decoded. OpenCV throws for some
// damaged files (a header claiming more pixels than it allows); that is bad
// input like any other, not a reason to stop.
cv::Mat readPicture(const fs::path& path) {
  try {
    return cv::imread(path.string(), cv::IMREAD_COLOR);
  } catch (const cv::Exception&) {
    return {};
  }
}

bool readFromPictures(const std::vector<fs::path>& pictures, int32_t width, int32_t height,
                      size_t frameCount, const SceneFrameVisitor& visit, std::string& error) {
  // The indices never decrease, so repeats of a picture come one after another and remembering the
  // last one loaded is enough to decode each picture once.
  const std::vector<size_t> sources = pickSourceFrames(pictures.size(), frameCount);
  // One past the last valid index, so it matches no source and the first round always loads.
  size_t loadedIndex = pictures.size();  // none yet
  cv::Mat fitted;
  for (size_t k = 0; k < sources.size(); ++k) {
    if (sources[k] != loadedIndex) {
      const fs::path& path = pictures[sources[k]];
      const cv::Mat picture = readPicture(path);
      if (picture.empty()) {
        error = "cannot read picture " + quoted(path) + " (not a PNG or JPEG that can be decoded)";
        return false;
      }
      fitted = fitToScene(picture, width, height);
      loadedIndex = sources[k];
    }
    visit(k, fitted);
  }
  return true;
}

bool openVideo(cv::VideoCapture& capture, const fs::path& path) {
  // FFmpeg only: it reads every common container and codec, and the generic
  // opener would take a '%' in a file name for an image-sequence pattern.
  return capture.open(path.string(), cv::CAP_FFMPEG);
}

bool readFromVideo(const fs::path& path, int32_t width, int32_t height, size_t frameCount,
                   const SceneFrameVisitor& visit, std::string& error) {
  // Container frame counts are estimates, so count by decoding; the second
  // pass keeps only the frames the scene uses, so memory stays at one frame
  // whatever the video's length.
  cv::VideoCapture capture;
  if (!openVideo(capture, path)) {
    error = "cannot read " + quoted(path) + " as a video (or a PNG/JPEG picture by its name)";
    return false;
  }
  size_t inputCount = 0;
  while (capture.grab()) ++inputCount;
  // The second pass opens the file afresh instead of seeking, so its frame numbers count from the
  // same start as the first pass.
  capture.release();
  if (inputCount == 0) {
    error = "no frames in video " + quoted(path);
    return false;
  }
  const std::vector<size_t> sources = pickSourceFrames(inputCount, frameCount);
  if (!openVideo(capture, path)) {
    error = "cannot reopen video " + quoted(path);
    return false;
  }
  size_t position = 0;  // frames grabbed so far
  cv::Mat frame;
  cv::Mat fitted;
  size_t fittedIndex = inputCount;  // none yet
  for (size_t k = 0; k < sources.size(); ++k) {
    if (sources[k] != fittedIndex) {
      // Moves forward only, which works because the source indices never decrease. For sources 0
      // and 3, the first round grabs one frame; the next grabs frames 1, 2 and 3 and leaves
      // position at 4, with frame 3 ready to retrieve. Skipped frames are grabbed but never
      // retrieved or fitted.
      while (position <= sources[k]) {
        if (!capture.grab()) {
          error = "video " + quoted(path) + " ended after " + std::to_string(position) +
                  " frames on the second reading (" + std::to_string(inputCount) +
                  " the first time)";
          return false;
        }
        ++position;
      }
      if (!capture.retrieve(frame) || frame.empty()) {
        error = "cannot decode frame " + std::to_string(sources[k]) + " of video " + quoted(path);
        return false;
      }
      fitted = fitToScene(frame, width, height);
      fittedIndex = sources[k];
    }
    visit(k, fitted);
  }
  return true;
}

}  // namespace

std::vector<size_t> pickSourceFrames(size_t inputCount, size_t outputCount) {
  std::vector<size_t> sources;
  if (inputCount == 0 || outputCount == 0) return sources;
  sources.reserve(outputCount);
  // A single output frame would make steps 0 and the division below invalid, so it takes the first
  // input frame.
  if (outputCount == 1) {
    sources.push_back(0);
    return sources;
  }
  const size_t span = inputCount - 1;
  const size_t steps = outputCount - 1;
  // Adding steps before dividing by 2 * steps rounds to the nearest index in whole numbers. With 5
  // inputs and 3 outputs, k = 1 gives (8 + 2) / 4 = 2; the last k always gives span, the last
  // input frame.
  for (size_t k = 0; k < outputCount; ++k) sources.push_back((2 * k * span + steps) / (2 * steps));
  return sources;
}

cv::Rect sceneCropRect(cv::Size source, int32_t width, int32_t height) {
  if (source.width <= 0 || source.height <= 0 || width <= 0 || height <= 0) return {};
  const int64_t sw = source.width;
  const int64_t sh = source.height;
  // Compares the aspects by cross-multiplying in 64 bits, which avoids both division and overflow.
  // For 1920 x 1080 and a 604 x 354 scene, 679680 > 652320, so the crop is 1843 wide and starts at
  // x = 38.
  if (sw * height > sh * width) {
    // Wider than the scene: keep the full height, cut the sides.
    const int64_t cropWidth = std::clamp<int64_t>((2 * sh * width + height) / (2 * height), 1, sw);
    return {static_cast<int>((sw - cropWidth) / 2), 0, static_cast<int>(cropWidth),
            static_cast<int>(sh)};
  }
  // Taller sources, and those of exactly the scene's shape, keep their full width. An 800 x 600
  // source is cut to 469 rows starting at y = 65; an exact match loses nothing.
  const int64_t cropHeight = std::clamp<int64_t>((2 * sw * height + width) / (2 * width), 1, sh);
  return {0, static_cast<int>((sh - cropHeight) / 2), static_cast<int>(sw),
          static_cast<int>(cropHeight)};
}

cv::Mat fitToScene(const cv::Mat& picture, int32_t width, int32_t height) {
  cv::Mat bgr = picture;
  if (picture.depth() != CV_8U)
    picture.convertTo(bgr, CV_8U, picture.depth() == CV_16U ? 1.0 / 257.0 : 1.0);
  if (bgr.channels() == 1) cv::cvtColor(bgr, bgr, cv::COLOR_GRAY2BGR);
  else if (bgr.channels() == 4) cv::cvtColor(bgr, bgr, cv::COLOR_BGRA2BGR);
  // A view into bgr, not a copy. Cropping first lets the resize scale both axes by nearly the same
  // factor, so shapes are not stretched.
  const cv::Mat cropped = bgr(sceneCropRect(bgr.size(), width, height));
  cv::Mat fitted;
  // Area averaging takes in all source pixels when shrinking, which prevents aliasing that would
  // show up as false edges; cubic interpolation gives smoother results when enlarging.
  const bool shrinking = cropped.cols >= width && cropped.rows >= height;
  cv::resize(cropped, fitted, cv::Size(width, height), 0.0, 0.0,
             shrinking ? cv::INTER_AREA : cv::INTER_CUBIC);
  return fitted;
}

bool isPictureName(const fs::path& path) {
  std::string extension = path.extension().string();
  // The unsigned char parameter matters: std::tolower is undefined for negative values, which
  // bytes of non-ASCII names can have as plain char.
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension == ".png" || extension == ".jpg" || extension == ".jpeg";
}

bool listPictures(const fs::path& folder, std::vector<fs::path>& pictures, std::string& error) {
  pictures.clear();
  std::error_code code;
  fs::directory_iterator it(folder, code);
  if (code) {
    error = "cannot read folder " + quoted(folder) + ": " + code.message();
    return false;
  }
  for (; it != fs::directory_iterator(); it.increment(code)) {
    if (code) break;
    // Kept apart from code, so an entry whose type cannot be read is skipped without ending the
    // listing.
    std::error_code typeCode;
    if (isPictureName(it->path()) && it->is_regular_file(typeCode)) pictures.push_back(it->path());
  }
  // A listing that breaks off midway fails here instead of passing on a partial set, which would
  // shift the scene's timing unnoticed.
  if (code) {
    error = "cannot read folder " + quoted(folder) + ": " + code.message();
    return false;
  }
  if (pictures.empty()) {
    error = "no PNG or JPEG pictures in folder " + quoted(folder);
    return false;
  }
  // Directory order is unspecified, so sorting fixes the frame order. Names compare as text:
  // "10.png" comes before "2.png", so numbered pictures need leading zeros.
  std::sort(pictures.begin(), pictures.end(),
            [](const fs::path& a, const fs::path& b) { return a.filename() < b.filename(); });
  return true;
}

bool readSceneFrames(const fs::path& input, int32_t width, int32_t height, size_t frameCount,
                     const SceneFrameVisitor& visit, std::string& error) {
  std::error_code code;
  // The error_code overload reports a failure in code instead of throwing, so a bad path ends in a
  // message.
  const fs::file_status status = fs::status(input, code);
  if (!fs::exists(status)) {
    error = "cannot open input " + quoted(input) + ": " +
            (code && code != std::errc::no_such_file_or_directory ? code.message()
                                                                   : "no such file or folder");
    return false;
  }
  if (fs::is_directory(status)) {
    std::vector<fs::path> pictures;
    if (!listPictures(input, pictures, error)) return false;
    return readFromPictures(pictures, width, height, frameCount, visit, error);
  }
  // Only the name decides here: a file without a picture extension goes to the video reader,
  // whatever it contains.
  if (isPictureName(input)) return readFromPictures({input}, width, height, frameCount, visit, error);
  return readFromVideo(input, width, height, frameCount, visit, error);
}
