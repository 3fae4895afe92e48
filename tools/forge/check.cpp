// The validators behind `wirefolk-forge check` and the build's check of
// every embedded file. Each walks its format once, reads only inside the
// span it is given, and stops at the first fault.
#include "tools/forge/check.h"

#include <mpg123.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <sys/types.h>
#include <unordered_set>

namespace {

constexpr uint64_t kStreamHeaderBytes = 26;
constexpr uint64_t kPointSetHeaderBytes = 8;
constexpr int32_t kMaxPictureSide = 65535;  // pixels; far beyond any source picture
constexpr int32_t kFrameEndValue = -1;
constexpr int32_t kPolylineEndValue = -2;

int32_t readInt32(std::span<const uint8_t> bytes, uint64_t at) {
  uint32_t raw = 0;
  std::memcpy(&raw, bytes.data() + at, sizeof raw);
  if constexpr (std::endian::native == std::endian::big) raw = __builtin_bswap32(raw);
  return static_cast<int32_t>(raw);
}

float readFloat32(std::span<const uint8_t> bytes, uint64_t at) {
  return std::bit_cast<float>(readInt32(bytes, at));
}

CheckResult fault(uint64_t offset, std::string rule) { return {false, offset, std::move(rule)}; }

// Width and height of a picture header, both in 1..kMaxPictureSide.
CheckResult checkPictureSize(std::span<const uint8_t> bytes, uint64_t at) {
  const int32_t width = readInt32(bytes, at);
  const int32_t height = readInt32(bytes, at + 4);
  if (width < 1 || width > kMaxPictureSide) return fault(at, "width must be 1..65535 pixels");
  if (height < 1 || height > kMaxPictureSide) return fault(at + 4, "height must be 1..65535 pixels");
  return {};
}

}  // namespace

CheckResult checkStream(std::span<const uint8_t> bytes) {
  const uint64_t size = bytes.size();
  if (size < kStreamHeaderBytes) return fault(0, "stream shorter than its 26-byte header");
  const int32_t dataOffset = readInt32(bytes, 0);
  if (dataOffset < static_cast<int32_t>(kStreamHeaderBytes))
    return fault(0, "dataOffset points into the 26-byte header");
  if (static_cast<uint64_t>(dataOffset) > size) return fault(0, "dataOffset beyond the end of the file");
  if (CheckResult size_ok = checkPictureSize(bytes, 4); !size_ok.ok) return size_ok;
  const int32_t width = readInt32(bytes, 4);
  const int32_t height = readInt32(bytes, 8);

  // The grammar: stream = frame, frame, {frame}, -1; frame = polyline,
  // {-2, polyline}, -1; polyline = point, {point}; point = x, y.
  enum class Expect { FrameStart, X, Y, XOrMarker };
  Expect expect = Expect::FrameStart;
  uint64_t frames = 0;
  for (uint64_t at = static_cast<uint64_t>(dataOffset);; at += 4) {
    if (at == size) {
      return fault(at, expect == Expect::FrameStart ? "stream ends before its final -1"
                                                    : "stream ends inside a frame (no closing -1)");
    }
    if (size - at < 4) return fault(at, "partial int32 value at the end of the stream");
    const int32_t value = readInt32(bytes, at);
    switch (expect) {
      case Expect::FrameStart:
        if (value == kFrameEndValue) {
          if (frames == 0) return fault(at, "frame without a polyline");
          if (frames == 1) return fault(at, "stream needs at least two frames before its final -1");
          if (at + 4 != size) return fault(at + 4, "bytes after the final -1");
          return {};
        }
        if (value == kPolylineEndValue) return fault(at, "frame starts with -2 (empty polyline)");
        [[fallthrough]];
      case Expect::X:
        if (value == kFrameEndValue) return fault(at, "-2 directly before a frame's closing -1");
        if (value == kPolylineEndValue) return fault(at, "empty polyline (-2 follows -2)");
        if (value < 0 || value >= width) return fault(at, "x outside 0..width-1");
        expect = Expect::Y;
        break;
      case Expect::Y:
        if (value == kFrameEndValue || value == kPolylineEndValue)
          return fault(at, "marker splits a coordinate pair");
        if (value < 0 || value >= height) return fault(at, "y outside 0..height-1");
        expect = Expect::XOrMarker;
        break;
      case Expect::XOrMarker:
        if (value == kFrameEndValue) {
          ++frames;
          expect = Expect::FrameStart;
        } else if (value == kPolylineEndValue) {
          expect = Expect::X;
        } else {
          if (value < 0 || value >= width) return fault(at, "x outside 0..width-1");
          expect = Expect::Y;
        }
        break;
    }
  }
}

CheckResult checkColourList(std::span<const uint8_t> bytes) {
  const uint64_t whole = bytes.size() - bytes.size() % 12;
  for (uint64_t at = 0; at < whole; at += 4) {
    const float component = readFloat32(bytes, at);
    if (!std::isfinite(component)) return fault(at, "colour component is not a finite number");
    if (component < 0.0f || component > 1.0f) return fault(at, "colour component outside 0..1");
  }
  if (whole != bytes.size()) return fault(whole, "colour list size is not a multiple of 12 bytes");
  return {};
}

CheckResult checkPointSet(std::span<const uint8_t> bytes) {
  const uint64_t size = bytes.size();
  if (size < kPointSetHeaderBytes) return fault(0, "point set shorter than its 8-byte header");
  if (CheckResult size_ok = checkPictureSize(bytes, 0); !size_ok.ok) return size_ok;
  const int32_t width = readInt32(bytes, 0);
  const int32_t height = readInt32(bytes, 4);
  // Key: x * 65536 + y, unique because both lie in 0..65534.
  std::unordered_set<uint64_t> seen;
  seen.reserve((size - kPointSetHeaderBytes) / 8);
  uint64_t at = kPointSetHeaderBytes;
  for (; size - at >= 8; at += 8) {
    const int32_t x = readInt32(bytes, at);
    const int32_t y = readInt32(bytes, at + 4);
    if (x < 0 || x >= width) return fault(at, "x outside 0..width-1");
    if (y < 0 || y >= height) return fault(at + 4, "y outside 0..height-1");
    const uint64_t key = static_cast<uint64_t>(x) << 16 | static_cast<uint64_t>(y);
    if (!seen.insert(key).second) return fault(at, "duplicate point");
  }
  if (at != size) return fault(at, "partial (x, y) pair at the end of the point set");
  return {};
}

namespace {

// libmpg123 reads the MP3 straight from memory through these.
struct MemoryReader {
  std::span<const uint8_t> bytes;
  uint64_t position = 0;
};

mpg123_ssize_t readFromMemory(void* handle, void* destination, size_t count) {
  auto* reader = static_cast<MemoryReader*>(handle);
  const uint64_t left = reader->bytes.size() - reader->position;
  const auto n = static_cast<size_t>(std::min<uint64_t>(left, count));
  if (n != 0) std::memcpy(destination, reader->bytes.data() + reader->position, n);
  reader->position += n;
  return static_cast<mpg123_ssize_t>(n);
}

off_t seekInMemory(void* handle, off_t offset, int whence) {
  auto* reader = static_cast<MemoryReader*>(handle);
  int64_t base = 0;
  if (whence == SEEK_CUR) base = static_cast<int64_t>(reader->position);
  else if (whence == SEEK_END) base = static_cast<int64_t>(reader->bytes.size());
  else if (whence != SEEK_SET) return -1;
  const int64_t target = base + static_cast<int64_t>(offset);
  if (target < 0 || static_cast<uint64_t>(target) > reader->bytes.size()) return -1;
  reader->position = static_cast<uint64_t>(target);
  return static_cast<off_t>(target);
}

}  // namespace

bool decodeMp3(std::span<const uint8_t> bytes, DecodedMp3& out, CheckResult& problem) {
  out = DecodedMp3{};
  problem = {};
  MemoryReader reader{bytes, 0};
  int error = MPG123_OK;
  mpg123_handle* handle = mpg123_new(nullptr, &error);
  if (handle == nullptr) {
    problem = fault(0, std::string("decoder cannot start: ") + mpg123_plain_strerror(error));
    return false;
  }
  auto fail = [&](const std::string& rule) {
    problem = fault(reader.position, rule);
    mpg123_delete(handle);
    return false;
  };
  mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_GAPLESS, 0.0);
  mpg123_format_none(handle);
  const long* rates = nullptr;
  size_t rateCount = 0;
  mpg123_rates(&rates, &rateCount);
  for (size_t i = 0; i < rateCount; ++i)
    mpg123_format(handle, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);
  if (mpg123_replace_reader_handle(handle, readFromMemory, seekInMemory, nullptr) != MPG123_OK ||
      mpg123_open_handle(handle, &reader) != MPG123_OK)
    return fail(std::string("not an MPEG audio stream: ") + mpg123_strerror(handle));

  std::vector<unsigned char> chunk(65536);
  for (;;) {
    size_t done = 0;
    const int result = mpg123_read(handle, chunk.data(), chunk.size(), &done);
    if (result == MPG123_NEW_FORMAT) {
      long rate = 0;
      int channels = 0;
      int encoding = 0;
      mpg123_getformat(handle, &rate, &channels, &encoding);
      if (encoding != MPG123_ENC_FLOAT_32) return fail("decoder cannot produce float samples");
      // The show plays one rate and channel count from start to end: its
      // positions, seeks and length all count samples of that rate.
      if (out.rate != 0 && (rate != out.rate || channels != out.channels))
        return fail("the format changes within the stream, from " + std::to_string(out.rate) + " Hz " +
                    std::to_string(out.channels) + "-channel to " + std::to_string(rate) + " Hz " +
                    std::to_string(channels) + "-channel");
      out.rate = rate;
      out.channels = channels;
    } else if (result != MPG123_OK && result != MPG123_DONE) {
      return fail(std::string("undecodable MPEG audio: ") + mpg123_strerror(handle));
    }
    // MPG123_DONE can arrive together with the last samples.
    if (done != 0) {
      const size_t count = done / sizeof(float);
      const size_t before = out.samples.size();
      out.samples.resize(before + count);
      std::memcpy(out.samples.data() + before, chunk.data(), count * sizeof(float));
    }
    if (result == MPG123_DONE) break;
  }
  mpg123_close(handle);
  mpg123_delete(handle);
  if (out.channels <= 0 || out.samples.empty()) {
    problem = fault(0, "no decodable MPEG audio frame");
    return false;
  }
  out.frames = out.samples.size() / static_cast<size_t>(out.channels);
  return true;
}

CheckResult checkMp3(std::span<const uint8_t> bytes) {
  DecodedMp3 decoded;
  CheckResult problem;
  if (!decodeMp3(bytes, decoded, problem)) return problem;
  return {};
}

CheckResult checkData(DataKind kind, std::span<const uint8_t> bytes) {
  switch (kind) {
    case DataKind::Stream: return checkStream(bytes);
    case DataKind::ColourList: return checkColourList(bytes);
    case DataKind::PointSet: return checkPointSet(bytes);
    case DataKind::Mp3: return checkMp3(bytes);
  }
  return fault(0, "unknown kind of data");
}

namespace {

bool endsWith(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

std::string upperCase(std::string_view text) {
  std::string upper(text);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return upper;
}

}  // namespace

std::optional<DataKind> dataKindFromName(std::string_view fileName) {
  if (const size_t slash = fileName.rfind('/'); slash != std::string_view::npos)
    fileName = fileName.substr(slash + 1);
  const std::string name = upperCase(fileName);
  if (endsWith(name, "KANTSMART")) return DataKind::Stream;
  if (endsWith(name, "COLOR")) return DataKind::ColourList;
  if (endsWith(name, "FRAME")) return DataKind::PointSet;
  if (name == "IDR_MUSIC" || endsWith(name, ".MP3")) return DataKind::Mp3;
  return std::nullopt;
}

DataKind dataKindFromContent(std::span<const uint8_t> bytes) {
  const uint64_t size = bytes.size();
  if (size >= 3 && bytes[0] == 'I' && bytes[1] == 'D' && bytes[2] == '3') return DataKind::Mp3;
  if (size >= 2 && bytes[0] == 0xFF && (bytes[1] & 0xE0) == 0xE0) return DataKind::Mp3;
  auto plausibleSide = [](int32_t v) { return v >= 1 && v <= kMaxPictureSide; };
  // Streams written by our tools carry the reserved signature: twelve zero
  // bytes, then F0 3F.
  if (size >= kStreamHeaderBytes && bytes[24] == 0xF0 && bytes[25] == 0x3F &&
      std::all_of(bytes.begin() + 12, bytes.begin() + 24, [](uint8_t b) { return b == 0; }))
    return DataKind::Stream;
  if (size >= kPointSetHeaderBytes && (size - kPointSetHeaderBytes) % 8 == 0 &&
      plausibleSide(readInt32(bytes, 0)) && plausibleSide(readInt32(bytes, 4)))
    return DataKind::PointSet;
  if (size >= kStreamHeaderBytes) {
    const int32_t dataOffset = readInt32(bytes, 0);
    if (dataOffset >= static_cast<int32_t>(kStreamHeaderBytes) &&
        static_cast<uint64_t>(dataOffset) <= size && plausibleSide(readInt32(bytes, 4)) &&
        plausibleSide(readInt32(bytes, 8)))
      return DataKind::Stream;
  }
  if (size >= kPointSetHeaderBytes && plausibleSide(readInt32(bytes, 0)) &&
      plausibleSide(readInt32(bytes, 4)))
    return DataKind::PointSet;
  return DataKind::ColourList;
}

std::string_view dataKindName(DataKind kind) {
  switch (kind) {
    case DataKind::Stream: return "stream";
    case DataKind::ColourList: return "colours";
    case DataKind::PointSet: return "points";
    case DataKind::Mp3: return "mp3";
  }
  return "unknown";
}

std::optional<DataKind> parseDataKind(std::string_view word) {
  for (DataKind kind : {DataKind::Stream, DataKind::ColourList, DataKind::PointSet, DataKind::Mp3})
    if (dataKindName(kind) == word) return kind;
  return std::nullopt;
}
