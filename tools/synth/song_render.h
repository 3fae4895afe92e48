// Renders a parsed score into a stereo float32 mix at 48 kHz: the drum
// voices, bass, pads, lead and plucks, the kick's sidechain ducking, the
// tempo-synced delay, the reverb and the noise riser.
#pragma once

#include <cstddef>
#include <vector>

#include "tools/synth/score.h"

namespace synth {

struct StereoBuffer {
  std::vector<float> left;   // samples at 48 kHz, nominally -1..1
  std::vector<float> right;  // same length as left
  size_t frames() const { return left.size(); }
};

// Renders score.lengthSamples frames. The result depends on the score alone
// (fixed-seed noise, no clock, denormals flushed while rendering), so the
// same score gives the same samples on every run of the same build.
void renderSong(const Score& score, StereoBuffer& out);

}  // namespace synth
