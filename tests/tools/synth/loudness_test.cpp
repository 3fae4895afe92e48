// The loudness and true-peak meters against signals whose figures follow
// from their definitions, and the mastering chain on small mixes.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "tools/synth/loudness.h"
#include "tools/synth/mastering.h"

namespace {

constexpr double kRate = 48000.0;
constexpr double kPi = std::numbers::pi;

std::vector<float> sine(double hz, double amplitude, double seconds, double phase = 0.0) {
  std::vector<float> x(static_cast<size_t>(seconds * kRate));
  for (size_t i = 0; i < x.size(); ++i)
    x[i] = static_cast<float>(amplitude * std::sin(2.0 * kPi * hz * static_cast<double>(i) / kRate + phase));
  return x;
}

std::vector<float> concat(std::vector<float> a, const std::vector<float>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

double db(double amplitude) { return 20.0 * std::log10(amplitude); }

// A 997 Hz sine at 0 dBFS in one channel reads -3.01 LUFS; a level change of
// g dB moves the reading by g, and a second identical channel adds 3.01 LU.
TEST(IntegratedLoudness, ReadsSinesAtTheirDefinedLevels) {
  struct Case {
    double levelDb;
    int channels;
  };
  const Case cases[] = {{0.0, 1}, {-20.0, 1}, {-20.0, 2}, {-23.0, 2}, {-45.0, 2}};
  for (const Case& c : cases) {
    const std::vector<float> tone = sine(997.0, std::pow(10.0, c.levelDb / 20.0), 5.0);
    const std::vector<float> silent(tone.size(), 0.0f);
    const double expected = -3.0103 + c.levelDb + 10.0 * std::log10(c.channels);
    EXPECT_NEAR(synth::integratedLoudness(tone, c.channels == 2 ? tone : silent), expected, 0.05)
        << c.levelDb << " dBFS, " << c.channels << " channel(s)";
  }
}

TEST(IntegratedLoudness, GatesSilenceAndQuietPassages) {
  const double loud = std::pow(10.0, -20.0 / 20.0);
  const std::vector<float> tone = sine(997.0, loud, 10.0);
  const double toneLoudness = -3.0103 - 20.0 + 3.0103;  // both channels
  // Silence is below the absolute gate.
  const std::vector<float> withSilence = concat(tone, std::vector<float>(tone.size(), 0.0f));
  EXPECT_NEAR(synth::integratedLoudness(withSilence, withSilence), toneLoudness, 0.1);
  // A passage 30 dB down is below the relative gate (-10 LU)...
  const std::vector<float> withQuiet = concat(tone, sine(997.0, loud * std::pow(10.0, -30.0 / 20.0), 10.0));
  EXPECT_NEAR(synth::integratedLoudness(withQuiet, withQuiet), toneLoudness, 0.1);
  // ...one 6 dB down is not: the result is the mean power of both halves.
  const std::vector<float> withSofter = concat(tone, sine(997.0, loud * 0.5, 10.0));
  EXPECT_NEAR(synth::integratedLoudness(withSofter, withSofter),
              toneLoudness + 10.0 * std::log10((1.0 + 0.25) / 2.0), 0.1);
}

TEST(IntegratedLoudness, ReportsSilenceForNothingAboveTheGate) {
  const std::vector<float> silent(48000 * 2, 0.0f);
  EXPECT_EQ(synth::integratedLoudness(silent, silent), synth::kSilentLoudness);
  const std::vector<float> tooShort = sine(997.0, 0.5, 0.3);  // shorter than one block
  EXPECT_EQ(synth::integratedLoudness(tooShort, tooShort), synth::kSilentLoudness);
  const std::vector<float> veryQuiet = sine(997.0, 1e-4, 2.0);  // -80 dBFS
  EXPECT_EQ(synth::integratedLoudness(veryQuiet, veryQuiet), synth::kSilentLoudness);
}

TEST(TruePeak, FindsPeaksBetweenSamples) {
  struct Case {
    double hz, amplitude, phase;
    double samplePeakDb;  // what the samples alone show
  };
  const Case cases[] = {
      // A quarter of the rate at 45 degrees: every sample is at 1/sqrt(2).
      {12000.0, 1.0, kPi / 4.0, -3.0103},
      {997.0, 0.5, 0.0, db(0.5)},
      {11025.0, 0.8, 0.3, std::numeric_limits<double>::quiet_NaN()},
  };
  for (const Case& c : cases) {
    const std::vector<float> x = sine(c.hz, c.amplitude, 0.5, c.phase);
    if (!std::isnan(c.samplePeakDb)) {
      EXPECT_NEAR(db(synth::samplePeak(x)), c.samplePeakDb, 0.01);
    }
    EXPECT_NEAR(synth::truePeakDb(x, x), db(c.amplitude), 0.15) << c.hz;
  }
}

TEST(Limiter, HoldsTruePeaksUnderTheCeilingAndLeavesTheRestAlone) {
  synth::StereoBuffer b;
  b.left = sine(1000.0, 0.3, 3.0);
  for (size_t i = 72000; i < 76800; ++i) b.left[i] *= 5.0f;  // a 100 ms burst at 1.5
  b.right = b.left;
  const std::vector<float> before = b.left;
  const double deepest = synth::limitTruePeak(b, -1.0);
  EXPECT_LE(synth::truePeakDb(b.left, b.right), -1.0 + 0.05);
  EXPECT_NEAR(deepest, db(std::pow(10.0, -1.0 / 20.0) / 1.5), 0.3);
  // Far from the burst (more than the look-ahead before it, and ten release
  // time constants after it) the signal is untouched.
  for (size_t i : {size_t{1000}, size_t{60000}, size_t{110000}, size_t{140000}})
    EXPECT_NEAR(b.left[i], before[i], 1e-5f) << i;
}

TEST(Mastering, MeetsItsTargetsOnAMixWithDcAndPeaks) {
  synth::StereoBuffer b;
  b.left = sine(110.0, 0.4, 8.0);
  b.right = sine(165.0, 0.3, 8.0);
  for (size_t i = 0; i < b.left.size(); ++i) {
    b.left[i] += 0.2f;  // DC
    if (i % 24000 < 400) b.right[i] *= 3.0f;  // clicks twice a second
  }
  const synth::MasterTargets targets;
  synth::MasterReport report;
  std::string error;
  ASSERT_TRUE(synth::masterSoundtrack(b, targets, report, error)) << error;
  EXPECT_NEAR(synth::integratedLoudness(b.left, b.right), -14.0, 1.0);
  EXPECT_LE(synth::truePeakDb(b.left, b.right), -1.0);
  EXPECT_LT(std::fabs(synth::meanValue(b.left)), 0.001);
  EXPECT_LT(std::fabs(synth::meanValue(b.right)), 0.001);
  EXPECT_NEAR(report.loudness, synth::integratedLoudness(b.left, b.right), 1e-9);
}

TEST(Mastering, RefusesBadMixes) {
  struct Case {
    const char* name;
    float value;  // written over one sample (NaN/inf) or every sample (silence)
    bool everySample;
    const char* fragment;
  };
  const Case cases[] = {
      {"NaN", std::numeric_limits<float>::quiet_NaN(), false, "NaN"},
      {"infinity", std::numeric_limits<float>::infinity(), false, "NaN or infinite"},
      {"silence", 0.0f, true, "silent"},
  };
  for (const Case& c : cases) {
    synth::StereoBuffer b;
    b.left = sine(440.0, 0.3, 2.0);
    b.right = b.left;
    if (c.everySample) {
      std::fill(b.left.begin(), b.left.end(), c.value);
      std::fill(b.right.begin(), b.right.end(), c.value);
    } else {
      b.right[1234] = c.value;
    }
    synth::MasterReport report;
    std::string error;
    EXPECT_FALSE(synth::masterSoundtrack(b, synth::MasterTargets{}, report, error)) << c.name;
    EXPECT_NE(error.find(c.fragment), std::string::npos) << c.name << ": " << error;
  }
}

}  // namespace
