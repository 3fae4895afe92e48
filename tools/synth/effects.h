// Time-based effects of the soundtrack's mix: a tempo-synced ping-pong delay
// and a feedback-delay-network reverb. Both own their delay memory, sized
// once at set-up; processing a sample never allocates.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "tools/synth/dsp.h"

namespace synth {

// Stereo ping-pong delay: the left input echoes on the left, the echo is fed
// to the right line, and so on, darkened on every pass.
struct PingPongDelay {
  std::vector<float> lineL, lineR;
  size_t length = 1;  // delay in samples, the size of each line
  size_t pos = 0;
  float feedback = 0.0f;  // 0 .. < 1
  OnePole toneL, toneR;   // low-pass inside the loop

  // delaySamples >= 1; feedback is clamped to [0, 0.95].
  void setUp(size_t delaySamples, float feedbackGain, float toneHz);
  void process(float inL, float inR, float& outL, float& outR) {
    const float yL = lineL[pos];
    const float yR = lineR[pos];
    lineL[pos] = inL + toneR.process(yR) * feedback;
    lineR[pos] = inR + toneL.process(yL) * feedback;
    if (++pos == length) pos = 0;
    outL = yL;
    outR = yR;
  }
};

// Reverb: two diffusing all-passes, then eight delay lines mixed through a
// Householder matrix (lossless, so the decay is set by the per-line gains
// alone), each with a damping low-pass. The decay time is the time to fall by
// 60 dB at low frequencies.
struct Reverb {
  static constexpr int kLines = 8;
  struct Line {
    std::vector<float> buffer;
    size_t pos = 0;
    float gain = 0.0f;  // per pass, from the decay time
    OnePole damping;
  };
  struct AllPass {
    std::vector<float> buffer;
    size_t pos = 0;
    float coef = 0.6f;
    float process(float x) {
      const float delayed = buffer[pos];
      const float v = x + coef * delayed;
      buffer[pos] = v;
      if (++pos == buffer.size()) pos = 0;
      return delayed - coef * v;
    }
  };
  std::array<Line, kLines> lines;
  std::array<AllPass, 2> diffusers;

  void setUp(float decaySeconds, float dampingHz);
  void process(float inL, float inR, float& outL, float& outR) {
    const float mono = diffusers[1].process(diffusers[0].process(0.5f * (inL + inR)));
    const float side = 0.5f * (inL - inR);
    std::array<float, kLines> y;
    float sum = 0.0f;
    for (int i = 0; i < kLines; ++i) {
      Line& l = lines[static_cast<size_t>(i)];
      y[static_cast<size_t>(i)] = l.damping.process(l.buffer[l.pos]) * l.gain;
      sum += y[static_cast<size_t>(i)];
    }
    const float h = sum * (2.0f / kLines);
    float accL = 0.0f, accR = 0.0f;
    for (int i = 0; i < kLines; ++i) {
      Line& l = lines[static_cast<size_t>(i)];
      const float v = y[static_cast<size_t>(i)];
      // Alternate the side signal's sign so that the two outputs decorrelate.
      const float input = (i & 1) ? mono - side : mono + side;
      l.buffer[l.pos] = v - h + input;
      if (++l.pos == l.buffer.size()) l.pos = 0;
      if (i & 1) accR += (i & 2) ? -v : v;
      else accL += (i & 2) ? -v : v;
    }
    outL = accL * 0.5f;
    outR = accR * 0.5f;
  }
};

}  // namespace synth
