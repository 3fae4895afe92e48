// Mastering of the rendered mix: DC removal, a fade at the very end,
// loudness normalisation and a look-ahead true-peak limiter, with the
// figures measured on the result.
#pragma once

#include <string>

#include "tools/synth/song_render.h"

namespace synth {

struct MasterTargets {
  double loudness = -14.0;       // LUFS, integrated
  double loudnessTolerance = 1.0;  // LU either side
  double truePeakCeiling = -1.0;   // dBTP, inclusive
  double maxAbsMean = 0.001;       // per channel, linear
};

struct MasterReport {
  double loudness = 0.0;     // LUFS, integrated, after mastering
  double truePeak = 0.0;     // dBTP
  float samplePeak = 0.0f;   // linear, both channels
  double meanLeft = 0.0;     // DC per channel, linear
  double meanRight = 0.0;
  double limiterGainDb = 0.0;  // deepest gain reduction of the limiter (<= 0)
  bool nonFinite = false;    // a NaN or infinite sample was found in the mix
};

// Masters the buffer in place. Returns false with a message when the input
// holds NaN or infinite samples, is silent, or the result misses a target.
bool masterSoundtrack(StereoBuffer& buffer, const MasterTargets& targets, MasterReport& report,
                      std::string& error);

// Whether a report meets the targets; the first miss is described in why.
bool meetsTargets(const MasterReport& report, const MasterTargets& targets, std::string& why);

// Look-ahead peak limiter with one gain for both channels: the gain reaches
// its floor before each true peak arrives (lookahead 4 ms) and recovers with
// a 60 ms time constant. Returns the deepest gain reduction in dB.
double limitTruePeak(StereoBuffer& buffer, double ceilingDb);

}  // namespace synth
