// fuzz_make_seeds FIXTURE_DIR CORPUS_DIR: cuts the fuzz seed corpus from the
// fixture show. Large files are cut into small valid pieces, because short
// inputs fuzz faster and reach the same code: a stream keeps its header and
// first two frames, a point set its header and first pairs, the soundtrack a
// few kilobytes from its start (with the encoder tag) and from its middle.
// The tracer's seeds are small pictures drawn here. Every file is written
// through a temporary name and a rename.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "data/show_format.h"
#include "tools/common/atomic_write.h"
#include "tools/common/whole_file.h"

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

namespace {

constexpr size_t kMaxPointBytes = 2048;
constexpr size_t kMp3Piece = 8192;

bool readFile(const fs::path& path, Bytes& out) {
  std::string error;
  return readWholeFile(path, out, error);
}

// The stream's header and its first two frames, closed by the final
// kFrameEnd; the whole stream when it has no more than that or breaks the
// format.
Bytes firstTwoFrames(const Bytes& stream) {
  const std::optional<uint32_t> dataOffset = readUint32(stream, 0);
  if (stream.size() < kStreamHeaderSize || !dataOffset || *dataOffset < kStreamHeaderSize) return stream;
  int frames = 0;
  for (uint64_t at = *dataOffset; readInt32(stream, at); at += 4) {
    if (readInt32(stream, at) == kFrameEnd && ++frames == 2) {
      Bytes cut(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(at + 4));
      appendInt32(cut, kFrameEnd);
      return cut;
    }
  }
  return stream;
}

bool write(const fs::path& folder, const std::string& name, const Bytes& bytes) {
  std::string error;
  if (writeFileAtomically(folder / name, bytes, error)) return true;
  std::fprintf(stderr, "fuzz_make_seeds: %s\n", error.c_str());
  return false;
}

Bytes slice(const Bytes& b, size_t from, size_t count) {
  from = std::min(from, b.size());
  count = std::min(count, b.size() - from);
  return Bytes(b.begin() + static_cast<std::ptrdiff_t>(from),
               b.begin() + static_cast<std::ptrdiff_t>(from + count));
}

// Small pictures for the tracer: outlines, a gradient and noise, in the
// formats the tracer reads.
bool writePictures(const fs::path& folder) {
  cv::Mat shapes(48, 64, CV_8UC3, cv::Scalar(20, 20, 20));
  cv::circle(shapes, {20, 24}, 12, cv::Scalar(255, 255, 255), 2);
  cv::rectangle(shapes, {38, 8}, {58, 40}, cv::Scalar(0, 200, 90), cv::FILLED);
  cv::line(shapes, {0, 47}, {63, 0}, cv::Scalar(180, 40, 220), 1);
  cv::Mat gradient(32, 40, CV_8UC1);
  for (int y = 0; y < gradient.rows; ++y)
    for (int x = 0; x < gradient.cols; ++x) gradient.at<uint8_t>(y, x) = static_cast<uint8_t>(x * 6 + (y / 8) * 30);
  cv::Mat noise(24, 24, CV_8UC3);
  cv::randu(noise, cv::Scalar::all(0), cv::Scalar::all(255));
  struct Picture {
    const char* name;
    const cv::Mat* image;
  };
  const Picture pictures[] = {{"shapes.png", &shapes}, {"shapes.jpg", &shapes}, {"shapes.bmp", &shapes},
                              {"gradient.png", &gradient}, {"noise.png", &noise}};
  for (const Picture& p : pictures) {
    Bytes encoded;
    if (!cv::imencode(fs::path(p.name).extension().string(), *p.image, encoded)) {
      std::fprintf(stderr, "fuzz_make_seeds: cannot encode %s\n", p.name);
      return false;
    }
    if (!write(folder, p.name, encoded)) return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: fuzz_make_seeds FIXTURE_DIR CORPUS_DIR\n");
    return 2;
  }
  const fs::path fixture = argv[1];
  const fs::path corpus = argv[2];
  const char* targets[] = {"fuzz_stream", "fuzz_colours", "fuzz_points", "fuzz_mp3", "fuzz_check", "fuzz_trace"};
  std::error_code ec;
  for (const char* t : targets) {
    fs::create_directories(corpus / t, ec);
    if (ec) {
      std::fprintf(stderr, "fuzz_make_seeds: cannot create %s: %s\n", (corpus / t).c_str(), ec.message().c_str());
      return 1;
    }
  }

  bool ok = true;
  // A handful of scenes of different sizes is enough variety.
  for (int scene : {1, 2, 16, 26, 41, 42}) {
    const std::string stem = "IDR_SCEN" + std::to_string(scene);
    Bytes stream, colours;
    if (!readFile(fixture / (stem + "KANTSMART"), stream) || !readFile(fixture / (stem + "COLOR"), colours)) {
      std::fprintf(stderr, "fuzz_make_seeds: scene %d missing in %s\n", scene, fixture.c_str());
      return 1;
    }
    const Bytes cut = firstTwoFrames(stream);
    ok = ok && write(corpus / "fuzz_stream", stem, cut) && write(corpus / "fuzz_check", stem + "KANTSMART", cut);
    ok = ok && write(corpus / "fuzz_colours", stem, colours) && write(corpus / "fuzz_check", stem + "COLOR", colours);
  }

  Bytes lastStream, points, music;
  if (!readFile(fixture / "IDR_SCEN42KANTSMART", lastStream) || !readFile(fixture / "IDR_SCEN42FRAME", points) ||
      !readFile(fixture / "IDR_MUSIC", music)) {
    std::fprintf(stderr, "fuzz_make_seeds: point set or soundtrack missing in %s\n", fixture.c_str());
    return 1;
  }
  // The finale target reads the last picture's size first, then the set.
  Bytes pointSeed;
  appendInt32(pointSeed, readInt32(lastStream, 4).value_or(0));
  appendInt32(pointSeed, readInt32(lastStream, 8).value_or(0));
  const Bytes pointPiece = slice(points, 0, kMaxPointBytes);
  pointSeed.insert(pointSeed.end(), pointPiece.begin(), pointPiece.end());
  ok = ok && write(corpus / "fuzz_points", "IDR_SCEN42FRAME", pointSeed);
  ok = ok && write(corpus / "fuzz_check", "IDR_SCEN42FRAME", pointPiece);

  const Bytes head = slice(music, 0, kMp3Piece);
  const Bytes middle = slice(music, music.size() / 2, kMp3Piece);
  ok = ok && write(corpus / "fuzz_mp3", "music_head.mp3", head) && write(corpus / "fuzz_mp3", "music_middle.mp3", middle);
  ok = ok && write(corpus / "fuzz_check", "music_head.mp3", head);
  ok = ok && writePictures(corpus / "fuzz_trace");
  return ok ? 0 : 1;
}
