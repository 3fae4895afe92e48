// Where captured frames and sound go: a folder of PNG frames with a WAV, or
// an MP4 made by the ffmpeg program fed through a pipe. Everything is written
// under a temporary name next to OUT and renamed to OUT only once complete;
// an output abandoned on the way is removed.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tools/capture/capture_options.h"

struct CaptureOutput {
  bool mp4 = false;
  std::string finalPath;   // OUT
  std::string tempDir;     // OUT.part-XXXXXX, ours alone; empty when not made
  uint32_t fps = 0;
  CaptureSize size = CaptureSize::Native;
  uint64_t framesWritten = 0;
  // MP4 only: the running ffmpeg and the write end of its input pipe.
  pid_t encoder = -1;
  int pipeFd = -1;
  std::vector<uint8_t> pngScratch;  // BGR rows for the PNG encoder
};

// Interleaved 16-bit stereo PCM and its rate, the sound of the captured range.
struct CapturedSound {
  std::vector<int16_t> samples;  // L R L R ...
  uint32_t rate = 0;             // Hz
};

// Creates the temporary output, writes the sound (audio.wav in the folder,
// or the WAV the encoder reads) and, for MP4, starts ffmpeg. On failure
// nothing is left behind and error says why.
bool openCaptureOutput(CaptureOutput& output, const CaptureOptions& options,
                       const CapturedSound& sound, std::string& error);
// Adds one frame of the output's size (outputSize), RGB 8-8-8, top row first.
bool writeCaptureFrame(CaptureOutput& output, const uint8_t* rgb, std::string& error);
// Completes the output and moves it to OUT. On failure the output is
// abandoned (removed) and error says why.
bool finishCaptureOutput(CaptureOutput& output, std::string& error);
// Stops the encoder and removes everything written; safe to call twice.
void abandonCaptureOutput(CaptureOutput& output);

// Name of frame n in a PNG folder: frame_000000.png, ...
std::string frameFileName(uint64_t n);
