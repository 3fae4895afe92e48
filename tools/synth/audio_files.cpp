// LAME and libmpg123 glue, the WAV writer and the atomic file writer.
#include "tools/synth/audio_files.h"

#include <fcntl.h>
#include <lame/lame.h>
#include <mpg123.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

namespace synth {

namespace {

struct LameHandle {
  lame_global_flags* flags = lame_init();
  ~LameHandle() {
    if (flags != nullptr) lame_close(flags);
  }
};

void appendLe(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void appendTag(std::vector<uint8_t>& out, const char (&tag)[5]) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(tag[i]));
}

// Memory reader for libmpg123, which must be able to seek to scan the stream.
struct MemoryReader {
  std::span<const uint8_t> bytes;
  size_t pos = 0;
};

mpg123_ssize_t readMemory(void* handle, void* buffer, size_t size) {
  auto* r = static_cast<MemoryReader*>(handle);
  const size_t n = std::min(size, r->bytes.size() - r->pos);
  std::memcpy(buffer, r->bytes.data() + r->pos, n);
  r->pos += n;
  return static_cast<mpg123_ssize_t>(n);
}

off_t seekMemory(void* handle, off_t offset, int whence) {
  auto* r = static_cast<MemoryReader*>(handle);
  off_t base = 0;
  if (whence == SEEK_CUR) base = static_cast<off_t>(r->pos);
  else if (whence == SEEK_END) base = static_cast<off_t>(r->bytes.size());
  else if (whence != SEEK_SET) return -1;
  const off_t target = base + offset;
  if (target < 0 || target > static_cast<off_t>(r->bytes.size())) return -1;
  r->pos = static_cast<size_t>(target);
  return target;
}

}  // namespace

bool encodeMp3(const StereoBuffer& audio, const Mp3Settings& settings, std::vector<uint8_t>& mp3,
               std::string& error) {
  mp3.clear();
  if (audio.left.size() != audio.right.size() || audio.frames() > static_cast<size_t>(INT_MAX / 2)) {
    error = "cannot encode: channels differ in length or the audio is too long";
    return false;
  }
  LameHandle lame;
  if (lame.flags == nullptr) {
    error = "cannot start the MP3 encoder";
    return false;
  }
  lame_set_in_samplerate(lame.flags, settings.sampleRate);
  lame_set_out_samplerate(lame.flags, settings.sampleRate);
  lame_set_num_channels(lame.flags, 2);
  lame_set_mode(lame.flags, JOINT_STEREO);
  lame_set_VBR(lame.flags, vbr_off);
  lame_set_brate(lame.flags, settings.kilobitsPerSecond);
  lame_set_quality(lame.flags, settings.quality);
  lame_set_bWriteVbrTag(lame.flags, 1);            // the Info tag: delay and padding
  lame_set_write_id3tag_automatic(lame.flags, 0);  // nothing but audio frames
  if (lame_init_params(lame.flags) < 0) {
    error = "the MP3 encoder rejected its settings";
    return false;
  }
  constexpr size_t kChunk = 1152 * 16;
  std::vector<uint8_t> buffer(kChunk + kChunk / 4 + 7200);
  const int bufferSize = static_cast<int>(buffer.size());
  for (size_t pos = 0; pos < audio.frames(); pos += kChunk) {
    const int count = static_cast<int>(std::min(kChunk, audio.frames() - pos));
    const int written = lame_encode_buffer_ieee_float(lame.flags, audio.left.data() + pos,
                                                      audio.right.data() + pos, count, buffer.data(), bufferSize);
    if (written < 0) {
      error = "the MP3 encoder failed (code " + std::to_string(written) + ")";
      return false;
    }
    mp3.insert(mp3.end(), buffer.begin(), buffer.begin() + written);
  }
  const int flushed = lame_encode_flush(lame.flags, buffer.data(), bufferSize);
  if (flushed < 0) {
    error = "the MP3 encoder failed to flush (code " + std::to_string(flushed) + ")";
    return false;
  }
  mp3.insert(mp3.end(), buffer.begin(), buffer.begin() + flushed);
  // The encoder reserved the first frame for the tag; the tag has the same size.
  std::vector<uint8_t> tag(4096);
  const size_t tagSize = lame_get_lametag_frame(lame.flags, tag.data(), tag.size());
  if (tagSize == 0 || tagSize > tag.size() || tagSize > mp3.size()) {
    error = "the MP3 encoder produced no Info tag";
    return false;
  }
  std::copy_n(tag.begin(), tagSize, mp3.begin());
  return true;
}

bool decodeMp3(std::span<const uint8_t> mp3, StereoBuffer& audio, long& sampleRate, std::string& error) {
  audio.left.clear();
  audio.right.clear();
  int status = MPG123_OK;
  mpg123_handle* handle = mpg123_new(nullptr, &status);
  if (handle == nullptr) {
    error = std::string("cannot start the MP3 decoder: ") + mpg123_plain_strerror(status);
    return false;
  }
  MemoryReader reader{mp3, 0};
  bool ok = mpg123_param(handle, MPG123_FLAGS, MPG123_GAPLESS | MPG123_QUIET, 0.0) == MPG123_OK &&
            mpg123_format_none(handle) == MPG123_OK &&
            mpg123_format(handle, 48000, MPG123_STEREO, MPG123_ENC_FLOAT_32) == MPG123_OK &&
            mpg123_replace_reader_handle(handle, readMemory, seekMemory, nullptr) == MPG123_OK &&
            mpg123_open_handle(handle, &reader) == MPG123_OK;
  int channels = 0, encoding = 0;
  if (ok) ok = mpg123_getformat(handle, &sampleRate, &channels, &encoding) == MPG123_OK && channels == 2;
  if (!ok) {
    error = std::string("cannot decode the MP3: ") + mpg123_strerror(handle);
    mpg123_delete(handle);
    return false;
  }
  std::vector<float> chunk(1152 * 2 * 8);
  for (;;) {
    size_t done = 0;
    status = mpg123_read(handle, chunk.data(), chunk.size() * sizeof(float), &done);
    const size_t frames = done / (2 * sizeof(float));
    for (size_t i = 0; i < frames; ++i) {
      audio.left.push_back(chunk[2 * i]);
      audio.right.push_back(chunk[2 * i + 1]);
    }
    if (status == MPG123_DONE) break;
    if (status != MPG123_OK && status != MPG123_NEW_FORMAT) {
      error = std::string("MP3 decoding failed: ") + mpg123_strerror(handle);
      mpg123_delete(handle);
      return false;
    }
  }
  mpg123_close(handle);
  mpg123_delete(handle);
  return true;
}

std::vector<uint8_t> encodeWavFloat(const StereoBuffer& audio) {
  const uint32_t frames = static_cast<uint32_t>(std::min<size_t>(audio.frames(), (UINT32_MAX - 64) / 8));
  const uint32_t dataBytes = frames * 8;
  std::vector<uint8_t> out;
  out.reserve(dataBytes + 64);
  appendTag(out, "RIFF");
  appendLe(out, 4 + (8 + 18) + (8 + 4) + (8 + dataBytes), 4);
  appendTag(out, "WAVE");
  appendTag(out, "fmt ");
  appendLe(out, 18, 4);
  appendLe(out, 3, 2);  // IEEE float
  appendLe(out, 2, 2);
  appendLe(out, 48000, 4);
  appendLe(out, 48000 * 8, 4);
  appendLe(out, 8, 2);
  appendLe(out, 32, 2);
  appendLe(out, 0, 2);  // no extension
  appendTag(out, "fact");
  appendLe(out, 4, 4);
  appendLe(out, frames, 4);
  appendTag(out, "data");
  appendLe(out, dataBytes, 4);
  for (uint32_t i = 0; i < frames; ++i) {
    for (float s : {audio.left[i], audio.right[i]}) {
      uint32_t bits = 0;
      std::memcpy(&bits, &s, sizeof bits);
      appendLe(out, bits, 4);
    }
  }
  return out;
}

bool writeOutputAtomically(const std::filesystem::path& path, std::span<const uint8_t> bytes,
                           std::string& error) {
  std::string temp = path.string() + ".tmp-XXXXXX";
  const int fd = mkstemp(temp.data());
  if (fd < 0) {
    error = "cannot create a temporary file next to " + path.string() + ": " + std::strerror(errno);
    return false;
  }
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = "cannot write " + temp + ": " + std::strerror(errno);
      ::close(fd);
      ::unlink(temp.c_str());
      return false;
    }
    done += static_cast<size_t>(n);
  }
  // mkstemp makes the file private; the result is an ordinary data file.
  bool finished = ::fchmod(fd, 0644) == 0 && ::fsync(fd) == 0;
  const int savedErrno = errno;
  finished = ::close(fd) == 0 && finished;
  if (!finished) {
    error = "cannot finish " + temp + ": " + std::strerror(savedErrno != 0 ? savedErrno : errno);
    ::unlink(temp.c_str());
    return false;
  }
  if (std::rename(temp.c_str(), path.c_str()) != 0) {
    error = "cannot rename " + temp + " to " + path.string() + ": " + std::strerror(errno);
    ::unlink(temp.c_str());
    return false;
  }
  return true;
}

}  // namespace synth
