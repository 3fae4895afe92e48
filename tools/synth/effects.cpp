// Set-up of the delay and reverb: line lengths and loop gains.
#include "tools/synth/effects.h"

#include <algorithm>
#include <cmath>

namespace synth {

void PingPongDelay::setUp(size_t delaySamples, float feedbackGain, float toneHz) {
  length = std::max<size_t>(1, delaySamples);
  lineL.assign(length, 0.0f);
  lineR.assign(length, 0.0f);
  pos = 0;
  feedback = std::clamp(feedbackGain, 0.0f, 0.95f);
  toneL.setCutoff(toneHz);
  toneR.setCutoff(toneHz);
  toneL.y = toneR.y = 0.0f;
}

void Reverb::setUp(float decaySeconds, float dampingHz) {
  // Mutually prime lengths between 29 and 59 ms keep the echo density even
  // and the modes from piling up.
  static constexpr size_t kLengths[kLines] = {1409, 1601, 1867, 2053, 2251, 2399, 2617, 2833};
  static constexpr size_t kDiffuserLengths[2] = {241, 557};
  const double decay = std::max(0.05, static_cast<double>(decaySeconds));
  for (int i = 0; i < kLines; ++i) {
    Line& l = lines[static_cast<size_t>(i)];
    const size_t n = kLengths[i];
    l.buffer.assign(n, 0.0f);
    l.pos = 0;
    // -60 dB over `decay` seconds: gain^(rate * decay / n) = 10^-3.
    l.gain = static_cast<float>(std::pow(10.0, -3.0 * static_cast<double>(n) / (decay * kSampleRate)));
    l.damping.setCutoff(dampingHz);
    l.damping.y = 0.0f;
  }
  for (size_t i = 0; i < diffusers.size(); ++i) {
    diffusers[i].buffer.assign(kDiffuserLengths[i], 0.0f);
    diffusers[i].pos = 0;
    diffusers[i].coef = 0.6f;
  }
}

}  // namespace synth
