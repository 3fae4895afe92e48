// Out-of-line parts of the synthesiser's building blocks: coefficient set-up
// (which may call the maths library) and the denormal mode switch.
#include "tools/synth/dsp.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
// Turns seconds, hertz, Q, decibels and note numbers into the per-sample values that the inline
// loops in dsp.h consume, and switches the thread's denormal mode. The setters write coefficients
// only and leave envelope levels and filter memories alone, so they can run while a voice sounds.
// Without SSE the guard does nothing.
#define SYNTH_HAVE_MXCSR 1
#endif

namespace synth {

namespace {
#ifdef SYNTH_HAVE_MXCSR
constexpr uint32_t kFlushToZero = 0x8000u;      // MXCSR FTZ
constexpr uint32_t kDenormalsAreZero = 0x0040u;  // MXCSR DAZ
#endif
}  // namespace

DenormalGuard::DenormalGuard() {
#ifdef SYNTH_HAVE_MXCSR
  saved_ = _mm_getcsr();
  // OR keeps the rounding and exception bits, and nested guards each restore the mode they found.
  _mm_setcsr(saved_ | kFlushToZero | kDenormalsAreZero);
#endif
}

DenormalGuard::~DenormalGuard() {
#ifdef SYNTH_HAVE_MXCSR
  _mm_setcsr(saved_);
#endif
}

bool denormalsFlushed() {
#ifdef SYNTH_HAVE_MXCSR
  const uint32_t both = kFlushToZero | kDenormalsAreZero;
  return (_mm_getcsr() & both) == both;
#else
  return false;
#endif
}

float decayCoefficient(float seconds) {
  // The one-sample floor avoids dividing by zero: 0 s gives exp(-1), about 0.368, while 0.01 s is
  // 480 samples and gives about 0.998.
  const double samples = std::max(1.0, static_cast<double>(seconds) * kSampleRate);
  return static_cast<float>(std::exp(-1.0 / samples));
}

void Adsr::setTimes(float attack, float decay, float sustainLevel, float release) {
  const double attackSamples = std::max(1.0, static_cast<double>(attack) * kSampleRate);
  attackStep = static_cast<float>(1.0 / attackSamples);
  decayCoef = decayCoefficient(decay);
  sustain = std::clamp(sustainLevel, 0.0f, 1.0f);
  releaseCoef = decayCoefficient(release);
}

void Svf::set(float cutoffHz, float q) {
  const float nyquistGuard = 0.45f * static_cast<float>(kSampleRate);
  const float fc = std::clamp(cutoffHz, 20.0f, nyquistGuard);
  // The tangent grows without bound towards Nyquist; the clamp above holds g to about 6.3.
  const float g = static_cast<float>(std::tan(kPi * fc / static_cast<float>(kSampleRate)));
  k = 1.0f / std::max(q, 0.5f);
  a1 = 1.0f / (1.0f + g * (g + k));
  a2 = g * a1;
  a3 = g * a2;
}

void OnePole::setCutoff(float hz) {
  if (hz >= 0.5f * static_cast<float>(kSampleRate)) {
    coef = 1.0f;
    return;
  }
  // At 1000 Hz this is 1 - exp(-0.131), about 0.123.
  coef = 1.0f - static_cast<float>(
                    std::exp(-2.0 * 3.14159265358979323846 * static_cast<double>(hz) / kSampleRate));
}

float noteFrequency(float midiNote) {
  return static_cast<float>(440.0 * std::pow(2.0, (static_cast<double>(midiNote) - 69.0) / 12.0));
}

float dbToGain(float db) {
  return static_cast<float>(std::pow(10.0, static_cast<double>(db) / 20.0));
}

}  // namespace synth
