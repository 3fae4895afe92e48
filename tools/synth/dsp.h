// Signal-processing building blocks of the soundtrack synthesiser: noise,
// band-limited oscillators, envelopes, filters and the denormal guard.
// Everything here works on float32 samples at kSampleRate; the per-sample
// operations are inline so that a voice's inner loop has no calls.
#pragma once

#include <cstdint>

namespace synth {

inline constexpr int kSampleRate = 48000;  // Hz, the soundtrack's only rate
inline constexpr float kPi = 3.14159265358979f;

// Sets flush-to-zero and denormals-are-zero for this thread while alive and
// restores the previous mode afterwards. Feedback paths (filters, delay,
// reverb) decay towards zero; without this their tails would drop into
// denormal floats and cost a hundred times more per operation.
class DenormalGuard {
 public:
  DenormalGuard();
  ~DenormalGuard();
  DenormalGuard(const DenormalGuard&) = delete;
  DenormalGuard& operator=(const DenormalGuard&) = delete;

 private:
  uint32_t saved_ = 0;
};

// True when the current thread flushes denormals to zero (always false on
// targets without such a mode).
bool denormalsFlushed();

// Our own fixed-seed noise source (xorshift32): the same sequence on every
// run, so the soundtrack is the same bytes on every build.
struct Noise {
  uint32_t state = 0x9E3779B9u;  // never zero
  float next() {  // uniform in [-1, 1)
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return static_cast<float>(static_cast<int32_t>(state)) * (1.0f / 2147483648.0f);
  }
};

// Sine of 2*pi*phase for phase in [0, 1), from a 7th-order odd polynomial:
// error below 2e-4, plenty for a kick or sub oscillator, and far cheaper
// than std::sin in an inner loop.
inline float sineOfPhase(float phase) {
  // Fold to x in [-0.25, 0.25] (quarter turns) where the series is accurate.
  float x = phase - 0.5f;           // [-0.5, 0.5): sin(2*pi*phase) = -sin(2*pi*x)
  if (x > 0.25f) x = 0.5f - x;
  if (x < -0.25f) x = -0.5f - x;
  const float t = 2.0f * kPi * x;
  const float t2 = t * t;
  const float s = t * (1.0f + t2 * (-1.0f / 6.0f + t2 * (1.0f / 120.0f + t2 * (-1.0f / 5040.0f))));
  return -s;
}

// Correction for a unit step at phase 0 of a phase ramp advancing dt per
// sample (polynomial band-limited step); t in [0, 1).
inline float polyBlep(float t, float dt) {
  if (t < dt) {
    const float u = t / dt;
    return u + u - u * u - 1.0f;
  }
  if (t > 1.0f - dt) {
    const float u = (t - 1.0f) / dt;
    return u * u + u + u + 1.0f;
  }
  return 0.0f;
}

// Band-limited sawtooth/pulse oscillator over a phase in [0, 1).
struct Oscillator {
  float phase = 0.0f;
  float increment = 0.0f;  // cycles per sample, below 0.5

  void setFrequency(float hz) { increment = hz / static_cast<float>(kSampleRate); }
  void advance() {
    phase += increment;
    if (phase >= 1.0f) phase -= 1.0f;
  }
  // Rising saw in [-1, 1].
  float saw() {
    const float out = 2.0f * phase - 1.0f - polyBlep(phase, increment);
    advance();
    return out;
  }
  // Pulse of the given duty cycle (0..1), as the difference of two saws.
  float pulse(float duty) {
    float shifted = phase + duty;
    if (shifted >= 1.0f) shifted -= 1.0f;
    const float a = 2.0f * phase - 1.0f - polyBlep(phase, increment);
    const float b = 2.0f * shifted - 1.0f - polyBlep(shifted, increment);
    advance();
    return a - b;  // -2 * duty, then 2 - 2 * duty: zero mean, two units from low to high
  }
  float sine() {
    const float out = sineOfPhase(phase);
    advance();
    return out;
  }
};

// Attack-decay-sustain-release envelope: linear attack, exponential decay
// and release. Times are in seconds; output in [0, 1].
struct Adsr {
  enum class Stage : uint8_t { Idle, Attack, Decay, Sustain, Release };
  Stage stage = Stage::Idle;
  float value = 0.0f;
  float attackStep = 1.0f;     // per sample
  float decayCoef = 0.0f;      // one-pole coefficient per sample
  float sustain = 1.0f;
  float releaseCoef = 0.0f;
  float idleBelow = 1e-4f;     // release ends (voice free) below this level: -80 dB

  void setTimes(float attack, float decay, float sustainLevel, float release);
  void noteOn() { stage = Stage::Attack; }
  void noteOff() {
    if (stage != Stage::Idle) stage = Stage::Release;
  }
  bool active() const { return stage != Stage::Idle; }
  float next() {
    switch (stage) {
      case Stage::Idle:
        return 0.0f;
      case Stage::Attack:
        value += attackStep;
        if (value >= 1.0f) {
          value = 1.0f;
          stage = Stage::Decay;
        }
        break;
      case Stage::Decay:
        value = sustain + (value - sustain) * decayCoef;
        if (value - sustain < 1e-4f) stage = Stage::Sustain;
        break;
      case Stage::Sustain:
        value = sustain;
        break;
      case Stage::Release:
        value *= releaseCoef;
        if (value < idleBelow) {
          value = 0.0f;
          stage = Stage::Idle;
        }
        break;
    }
    return value;
  }
};

// Per-sample coefficient of a one-pole decay that falls to 1/e after
// `seconds` (the time constant).
float decayCoefficient(float seconds);

// State-variable filter in the trapezoidal (topology-preserving) form: stable
// for every cutoff below Nyquist and every damping > 0, and free of the
// tuning error of the classic form at high cutoffs.
struct Svf {
  float a1 = 1.0f, a2 = 0.0f, a3 = 0.0f, k = 1.0f;
  float ic1 = 0.0f, ic2 = 0.0f;  // integrator states
  float low = 0.0f, band = 0.0f, high = 0.0f;

  // cutoff in Hz (clamped to 20 Hz .. 0.45 * rate), resonance as Q >= 0.5.
  void set(float cutoffHz, float q);
  void process(float in) {
    const float v3 = in - ic2;
    const float v1 = a1 * ic1 + a2 * v3;
    const float v2 = ic2 + a2 * ic1 + a3 * v3;
    ic1 = 2.0f * v1 - ic1;
    ic2 = 2.0f * v2 - ic2;
    low = v2;
    band = v1;
    high = in - k * v1 - v2;
  }
  void reset() { ic1 = ic2 = low = band = high = 0.0f; }
};

// One-pole low-pass smoother: y += (x - y) * coef. A cutoff at or above
// Nyquist makes it a plain pass-through.
struct OnePole {
  float coef = 1.0f;
  float y = 0.0f;
  void setCutoff(float hz);
  float process(float x) {
    y += (x - y) * coef;
    return y;
  }
};

// Frequency in Hz of a MIDI note number (69 = A4 = 440 Hz).
float noteFrequency(float midiNote);

// Decibels to linear amplitude.
float dbToGain(float db);

}  // namespace synth
