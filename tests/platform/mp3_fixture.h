// Small MP3 files made in the test process with LAME: silence with clicks
// (single full-scale samples) at known frames, so that decoding, seeking and
// timing can be checked against where the clicks were put.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Mp3FixturePlan {
  uint32_t rate = 48000;         // Hz of the MP3
  int channels = 2;              // 1 or 2
  bool infoTag = true;           // write the encoder's Info tag (gapless data)
  uint64_t frames = 48000;       // sample frames of the source
  std::vector<uint64_t> clicks;  // source frames holding a click, ascending
};

struct Mp3Fixture {
  std::vector<uint8_t> bytes;  // the MP3 file
  int encoderDelay = 0;        // samples LAME put before the source
  int mpegFrames = 0;          // audio frames written (1152 samples each)
  std::string error;           // empty when the encoding worked
};

Mp3Fixture makeMp3Fixture(const Mp3FixturePlan& plan);

// Positions of the clicks in decoded 16-bit stereo frames (left channel):
// the strongest sample of each run of samples above half the loudest one;
// runs closer than minGap frames belong to one click.
std::vector<uint64_t> findClicks(const std::vector<int16_t>& interleaved, uint64_t minGap = 200);
