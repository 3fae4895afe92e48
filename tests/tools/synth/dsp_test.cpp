// Building blocks of the synthesiser against their closed-form behaviour.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "tools/synth/dsp.h"
#include "tools/synth/effects.h"

namespace {

constexpr double kRate = 48000.0;
constexpr double kPi = std::numbers::pi;

// Amplitude of the component at hz in x (single-bin DFT with a Hann window).
double amplitudeAt(const std::vector<float>& x, double hz) {
  double re = 0.0, im = 0.0, wsum = 0.0;
  const size_t n = x.size();
  for (size_t i = 0; i < n; ++i) {
    const double w = 0.5 - 0.5 * std::cos(2.0 * kPi * static_cast<double>(i) / static_cast<double>(n - 1));
    const double a = 2.0 * kPi * hz * static_cast<double>(i) / kRate;
    re += w * x[i] * std::cos(a);
    im -= w * x[i] * std::sin(a);
    wsum += w;
  }
  return 2.0 * std::hypot(re, im) / wsum;
}

TEST(SineOfPhase, MatchesTheSineOverATurn) {
  double worst = 0.0;
  for (int i = 0; i < 4096; ++i) {
    const double phase = i / 4096.0;
    worst = std::max(worst, std::fabs(synth::sineOfPhase(static_cast<float>(phase)) - std::sin(2.0 * kPi * phase)));
  }
  EXPECT_LT(worst, 2e-4);
}

TEST(Oscillator, BandLimitedSawAliasesFarLessThanANaiveSaw) {
  // At 4.3 kHz the 6th and higher harmonics fold back below Nyquist. The
  // two-sample correction does little for what folds to just below Nyquist,
  // so the check covers the harmonics that land at 18 kHz and below.
  const double f0 = 4300.0;
  synth::Oscillator osc;
  osc.setFrequency(static_cast<float>(f0));
  std::vector<float> blep(48000), naive(48000);
  float phase = 0.0f;
  for (size_t i = 0; i < blep.size(); ++i) {
    naive[i] = 2.0f * phase - 1.0f;
    phase += osc.increment;
    if (phase >= 1.0f) phase -= 1.0f;
    blep[i] = osc.saw();
  }
  // The fundamental is kept (a saw's first harmonic has amplitude 2/pi).
  EXPECT_NEAR(amplitudeAt(blep, f0), 2.0 / kPi, 0.05);
  for (int k : {7, 8, 9, 10}) {
    const double folded = std::fabs(k * f0 - kRate);
    const double expected = amplitudeAt(naive, folded);
    EXPECT_LT(amplitudeAt(blep, folded), expected * std::pow(10.0, -10.0 / 20.0)) << "harmonic " << k;
  }
}

TEST(Oscillator, PulseHasZeroMeanForEveryDuty) {
  for (float duty : {0.1f, 0.35f, 0.5f, 0.8f}) {
    synth::Oscillator osc;
    osc.setFrequency(480.0f);  // exactly 100 samples per cycle
    double sum = 0.0;
    for (int i = 0; i < 48000; ++i) sum += osc.pulse(duty);
    EXPECT_NEAR(sum / 48000.0, 0.0, 0.01) << duty;
  }
}

// Low-pass and high-pass responses of the trapezoidal filter, which maps the
// analogue prototype through the bilinear transform with the cutoff
// pre-warped: at probe frequency f, x = tan(pi f / rate) / tan(pi fc / rate).
TEST(Svf, MatchesTheBilinearPrototype) {
  struct Case {
    float cutoff, q, probe;
  };
  const Case cases[] = {{1000, 0.707f, 1000}, {1000, 0.707f, 4000}, {1000, 4.0f, 1000},
                        {200, 1.0f, 50},      {8000, 0.9f, 16000},  {1000, 0.707f, 250}};
  for (const Case& c : cases) {
    synth::Svf f;
    f.set(c.cutoff, c.q);
    std::vector<float> low, high;
    for (int i = 0; i < 96000; ++i) {
      f.process(static_cast<float>(std::sin(2.0 * kPi * c.probe * i / kRate)));
      if (i >= 48000) {
        low.push_back(f.low);
        high.push_back(f.high);
      }
    }
    const double x = std::tan(kPi * c.probe / kRate) / std::tan(kPi * c.cutoff / kRate);
    const double den = std::hypot(1.0 - x * x, x / c.q);
    EXPECT_NEAR(amplitudeAt(low, c.probe), 1.0 / den, 0.01 / den + 1e-4) << c.cutoff << " " << c.probe;
    EXPECT_NEAR(amplitudeAt(high, c.probe), x * x / den, 0.01 * x * x / den + 1e-4) << c.cutoff << " " << c.probe;
  }
}

TEST(Svf, StaysStableAtTheExtremes) {
  for (float cutoff : {5.0f, 20.0f, 23000.0f, 40000.0f}) {
    for (float q : {0.1f, 0.5f, 30.0f}) {
      synth::Svf f;
      f.set(cutoff, q);
      f.process(1.0f);
      float last = 0.0f;
      for (int i = 0; i < 480000; ++i) {
        f.process(0.0f);
        ASSERT_TRUE(std::isfinite(f.low) && std::isfinite(f.band) && std::isfinite(f.high));
        last = std::fabs(f.low) + std::fabs(f.band) + std::fabs(f.high);
      }
      EXPECT_LT(last, 1e-3f) << cutoff << " " << q;
    }
  }
}

TEST(Adsr, FollowsItsStages) {
  synth::Adsr env;
  env.setTimes(0.01f, 0.05f, 0.5f, 0.1f);
  env.noteOn();
  int samples = 0;
  while (env.stage == synth::Adsr::Stage::Attack) {
    env.next();
    ++samples;
  }
  EXPECT_NEAR(samples, 480, 1);  // 10 ms
  // One decay time constant after the peak: sustain + (1 - sustain) / e.
  for (int i = 1; i < 2400; ++i) env.next();
  EXPECT_NEAR(env.value, 0.5f + 0.5f * std::exp(-1.0f), 2e-3f);
  for (int i = 0; i < 48000; ++i) env.next();
  EXPECT_FLOAT_EQ(env.value, 0.5f);
  env.noteOff();
  for (int i = 0; i < 4800; ++i) env.next();  // one release time constant
  EXPECT_NEAR(env.value, 0.5f * std::exp(-1.0f), 2e-3f);
  while (env.active()) env.next();
  EXPECT_EQ(env.value, 0.0f);
}

TEST(Noise, IsRepeatableAndCentred) {
  synth::Noise a, b;
  double sum = 0.0, squares = 0.0;
  for (int i = 0; i < 200000; ++i) {
    const float x = a.next();
    ASSERT_EQ(x, b.next());
    ASSERT_GE(x, -1.0f);
    ASSERT_LT(x, 1.0f);
    sum += x;
    squares += static_cast<double>(x) * x;
  }
  EXPECT_NEAR(sum / 200000.0, 0.0, 0.01);
  EXPECT_NEAR(squares / 200000.0, 1.0 / 3.0, 0.01);  // uniform on [-1, 1)
}

TEST(DenormalGuard, FlushesWhileAliveAndRestores) {
#if defined(__x86_64__) || defined(__SSE__)
  const bool before = synth::denormalsFlushed();
  {
    const synth::DenormalGuard guard;
    EXPECT_TRUE(synth::denormalsFlushed());
    volatile float tiny = 1e-30f;
    volatile float product = tiny * 1e-10f;  // a denormal result becomes zero
    EXPECT_EQ(product, 0.0f);
  }
  EXPECT_EQ(synth::denormalsFlushed(), before);
#else
  GTEST_SKIP() << "no flush-to-zero mode on this target";
#endif
}

TEST(PingPongDelay, EchoesAlternateSidesAtTheDelay) {
  synth::PingPongDelay delay;
  delay.setUp(15000, 0.5f, 20000.0f);
  std::vector<float> left, right;
  for (int i = 0; i < 46000; ++i) {
    float l = 0.0f, r = 0.0f;
    delay.process(i == 0 ? 1.0f : 0.0f, 0.0f, l, r);
    left.push_back(l);
    right.push_back(r);
  }
  const auto peakIndex = [](const std::vector<float>& x, size_t from, size_t to) {
    size_t best = from;
    for (size_t i = from; i < to; ++i)
      if (std::fabs(x[i]) > std::fabs(x[best])) best = i;
    return best;
  };
  EXPECT_EQ(peakIndex(left, 1, 20000), 15000u);
  EXPECT_FLOAT_EQ(left[15000], 1.0f);
  EXPECT_EQ(peakIndex(right, 1, 40000), 30000u);
  // Second pass: feedback 0.5 through the (nearly open) tone filter, whose
  // impulse response spreads the echo over a few samples; its sum is kept.
  double energy = 0.0;
  for (size_t i = 29990; i < 30100; ++i) energy += right[i];
  EXPECT_NEAR(energy, 0.5, 0.01);
  EXPECT_LT(std::fabs(left[30000]), 1e-6f);
}

TEST(Reverb, DecaysBySixtyDecibelsOverItsDecayTime) {
  struct Case {
    float decaySeconds;
  };
  for (const Case c : {Case{1.0f}, Case{2.6f}}) {
    synth::Reverb reverb;
    reverb.setUp(c.decaySeconds, 24000.0f);  // no damping: every frequency decays alike
    const size_t window = 4800;
    const size_t lateStart = static_cast<size_t>(c.decaySeconds * kRate) + 9600;
    double early = 0.0, late = 0.0;
    for (size_t i = 0; i < lateStart + window; ++i) {
      float l = 0.0f, r = 0.0f;
      reverb.process(i == 0 ? 1.0f : 0.0f, i == 0 ? 1.0f : 0.0f, l, r);
      ASSERT_TRUE(std::isfinite(l) && std::isfinite(r));
      const double e = static_cast<double>(l) * l + static_cast<double>(r) * r;
      if (i >= 9600 && i < 9600 + window) early += e;
      if (i >= lateStart) late += e;
    }
    EXPECT_NEAR(10.0 * std::log10(late / early), -60.0, 4.0) << c.decaySeconds;
  }
}

}  // namespace
