// Encoding of the show's data files (little-endian, as the show reads them)
// and the write-then-rename used by every tool that produces one.
#include "tools/forge/show_files.h"

#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <unistd.h>

namespace {

// Little-endian, whatever the machine's own order.
void storeInt32(uint8_t* at, int32_t value) {
  const auto raw = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(raw >> (8 * i));
}

void appendInt32(std::vector<uint8_t>& out, int32_t value) {
  const size_t end = out.size();
  out.resize(end + 4);
  storeInt32(out.data() + end, value);
}

void appendFloat32(std::vector<uint8_t>& out, float value) {
  appendInt32(out, static_cast<int32_t>(std::bit_cast<uint32_t>(value)));
}

constexpr int32_t kStreamDataOffset = 26;  // bytes: the header's size
constexpr int32_t kFrameEndValue = -1;
constexpr int32_t kPolylineEndValue = -2;

}  // namespace

std::vector<uint8_t> encodeStream(int32_t width, int32_t height,
                                  const std::vector<EdgeFrame>& frames) {
  // Sized first and written through a pointer: streams run to megabytes.
  size_t values = 1;
  for (const EdgeFrame& frame : frames) {
    values += 3;  // a frame's end, and room for the point of an empty frame
    for (const Polyline& line : frame) values += 2 * line.size() + 1;
  }
  std::vector<uint8_t> out;
  out.reserve(static_cast<size_t>(kStreamDataOffset) + 4 * values);
  appendInt32(out, kStreamDataOffset);
  appendInt32(out, width);
  appendInt32(out, height);
  // Reserved: twelve zero bytes, then F0 3F, so that bytes 18..25 read as
  // the double 1.0.
  out.insert(out.end(), 12, uint8_t{0});
  out.push_back(0xF0);
  out.push_back(0x3F);
  const size_t header = out.size();
  out.resize(header + 4 * values);
  uint8_t* next = out.data() + header;
  auto put = [&next](int32_t value) {
    storeInt32(next, value);
    next += 4;
  };
  for (const EdgeFrame& frame : frames) {
    bool first = true;
    for (const Polyline& line : frame) {
      if (line.empty()) continue;
      if (!first) put(kPolylineEndValue);
      first = false;
      for (const PixelPoint& point : line) {
        put(point.x);
        put(point.y);
      }
    }
    // A frame needs one polyline of at least one point.
    if (first) {
      put(0);
      put(0);
    }
    put(kFrameEndValue);
  }
  put(kFrameEndValue);
  out.resize(static_cast<size_t>(next - out.data()));
  return out;
}

std::vector<uint8_t> encodeColourList(const std::vector<Vec3>& colours) {
  std::vector<uint8_t> out;
  out.reserve(colours.size() * 12);
  for (const Vec3& colour : colours) {
    appendFloat32(out, colour.x);
    appendFloat32(out, colour.y);
    appendFloat32(out, colour.z);
  }
  return out;
}

std::vector<uint8_t> encodePointSet(int32_t width, int32_t height,
                                    const std::vector<PixelPoint>& points) {
  std::vector<uint8_t> out;
  out.reserve(8 + points.size() * 8);
  appendInt32(out, width);
  appendInt32(out, height);
  for (const PixelPoint& point : points) {
    appendInt32(out, point.x);
    appendInt32(out, point.y);
  }
  return out;
}

bool writeFileAtomically(const std::filesystem::path& path, const std::vector<uint8_t>& bytes,
                         std::string& error) {
  // The temporary lives next to the target so that the rename stays on one
  // file system and is atomic; the process id keeps parallel writers apart.
  std::filesystem::path temporary = path;
  temporary += ".tmp" + std::to_string(static_cast<long>(getpid()));
  std::FILE* file = std::fopen(temporary.c_str(), "wb");
  if (file == nullptr) {
    error = "cannot create " + temporary.string() + ": " + std::strerror(errno);
    return false;
  }
  const bool written = (bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size()) &&
                       std::fflush(file) == 0 && fsync(fileno(file)) == 0;
  const int writeErrno = errno;
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed) {
    error = "cannot write " + temporary.string() + ": " + std::strerror(written ? errno : writeErrno);
    std::remove(temporary.c_str());
    return false;
  }
  std::error_code code;
  std::filesystem::rename(temporary, path, code);
  if (code) {
    error = "cannot rename " + temporary.string() + " to " + path.string() + ": " + code.message();
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}
