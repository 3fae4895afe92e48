// MP3 decoding for the audio engine: an MP3 held in memory (never copied)
// becomes 16-bit stereo sample frames at the output rate.
//
// Positions are exact: after the scan at opening, the length is known to the
// frame, and the frame returned at index j is the same whether it was reached
// by playing on or by a seek. When the MP3's rate differs from the output's,
// a windowed-sinc resampler maps output frame j to source time
// j * sourceRate / outputRate, so a seek needs nothing but that index.
//
// Also decodes a whole MP3 at its own rate and channel count, for the content
// tools that check, measure or verify files (one memory reader for all).
//
// Touches only libmpg123; knows nothing of the output or of time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct mpg123_handle_struct;

// The MP3 bytes as libmpg123 reads them through our reader callbacks.
struct Mp3MemoryReader {
  const uint8_t* data = nullptr;
  size_t size = 0;    // bytes
  size_t offset = 0;  // next byte to read, <= size
};

struct Mp3Decoder {
  mpg123_handle_struct* handle = nullptr;
  // libmpg123 keeps a pointer to the reader, so it lives on the heap and
  // stays put when the decoder is moved.
  std::unique_ptr<Mp3MemoryReader> reader;
  uint32_t sourceRate = 0;     // Hz, the MP3's own rate
  uint32_t outputRate = 0;     // Hz, the rate of the frames handed out
  uint64_t sourceFrames = 0;   // length of the MP3 in its own frames, gapless
  uint64_t lengthFrames = 0;   // length in output frames
  uint64_t nextFrame = 0;      // output frame the next read returns, <= lengthFrames

  // Source side: the frame libmpg123 returns next, and whether it has
  // nothing more (decoding error or end); frames it failed to give are
  // silence, so the length above always holds.
  uint64_t sourceNext = 0;
  bool sourceEnded = false;

  // Resampler (unused when the rates are equal). Output frame j lies at
  // source frame (j * step) / phases, with phase (j * step) % phases.
  uint64_t step = 1;
  uint64_t phases = 1;
  uint32_t halfTaps = 0;              // taps on each side of the source position
  std::vector<float> kernel;          // phases rows of 2 * halfTaps taps
  std::vector<int16_t> history;       // decoded source frames, interleaved L R
  uint64_t historyStart = 0;          // source frame of history[0..1]
};

// Opens and scans the MP3 at data[0, size). The bytes must stay valid and
// unchanged until mp3Close. On failure the decoder is left closed and error
// says why.
bool mp3Open(Mp3Decoder& decoder, const void* data, size_t size, uint32_t outputRate,
             std::string& error);
void mp3Close(Mp3Decoder& decoder);
// Moves to output frame `frame` (0..lengthFrames). False when out of range
// or when libmpg123 cannot seek; the position is then unchanged.
bool mp3Seek(Mp3Decoder& decoder, uint64_t frame);
// Decodes up to `frames` frames into out (2 * frames int16 values). Returns
// the frames written; fewer than asked only at the end of the stream.
size_t mp3Read(Mp3Decoder& decoder, int16_t* out, size_t frames);

// A whole MP3 decoded at its own rate and channel count, gapless (the
// encoder's delay and padding removed when the file carries its Info tag).
struct Mp3Samples {
  uint32_t rate = 0;            // Hz
  uint32_t channels = 0;        // 1 or 2
  uint64_t frames = 0;          // samples per channel
  std::vector<float> samples;   // frames * channels values, interleaved, -1..1
};

// Why a whole-file decode failed: the byte offset the reader had reached
// and the reason, in words.
struct Mp3Fault {
  uint64_t offset = 0;  // bytes
  std::string reason;
};

// Decodes the whole MP3 at data[0, size). The rate and channel count must
// hold from start to end (the show counts positions in samples of one
// rate). On failure returns false and fills `fault`.
bool mp3DecodeWhole(const void* data, size_t size, Mp3Samples& out, Mp3Fault& fault);
