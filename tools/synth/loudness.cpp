// Loudness and peak meters. The K-weighting filter is the pair of biquads
// whose 48 kHz coefficients the loudness standard publishes; the true-peak
// interpolator is our own Kaiser-windowed sinc in four phases.
#include "tools/synth/loudness.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace synth {

namespace {

struct Biquad {
  double b0, b1, b2, a1, a2;
  double z1 = 0.0, z2 = 0.0;  // transposed direct form II state
  double process(double x) {
    const double y = b0 * x + z1;
    z1 = b1 * x - a1 * y + z2;
    z2 = b2 * x - a2 * y;
    return y;
  }
};

// Head-related high shelf (+4 dB above about 1.5 kHz), then the revised
// low-frequency B-curve high-pass, both at 48 kHz.
constexpr Biquad kShelf{1.53512485958697, -2.69169618940638, 1.19839281085285,
                        -1.69065929318241, 0.73248077421585};
constexpr Biquad kHighPass{1.0, -2.0, 1.0, -1.99004745483398, 0.99007225036621};

constexpr size_t kSegment = 4800;  // 100 ms: the block step
constexpr size_t kSegmentsPerBlock = 4;  // 400 ms blocks, 75 % overlap

// Sum of squares of the K-weighted signal per 100 ms segment.
std::vector<double> segmentEnergy(std::span<const float> x, size_t frames) {
  Biquad shelf = kShelf;
  Biquad highPass = kHighPass;
  std::vector<double> energy(frames / kSegment, 0.0);
  for (size_t s = 0; s < energy.size(); ++s) {
    double sum = 0.0;
    for (size_t i = s * kSegment; i < (s + 1) * kSegment; ++i) {
      const double y = highPass.process(shelf.process(static_cast<double>(x[i])));
      sum += y * y;
    }
    energy[s] = sum;
  }
  return energy;
}

double loudnessOf(double meanSquareSum) {
  return meanSquareSum > 0.0 ? -0.691 + 10.0 * std::log10(meanSquareSum) : kSilentLoudness;
}

// Interpolation filter: phase p (1..3) gives the value at n + p/4 from the
// samples n - kHalfTaps + 1 .. n + kHalfTaps.
constexpr int kHalfTaps = 8;
constexpr int kTaps = 2 * kHalfTaps;
using PhaseTable = std::array<std::array<float, kTaps>, 3>;

double besselI0(double x) {
  double sum = 1.0, term = 1.0;
  for (int k = 1; k < 40; ++k) {
    term *= (x / (2.0 * k)) * (x / (2.0 * k));
    sum += term;
  }
  return sum;
}

PhaseTable makePhases() {
  constexpr double kBeta = 7.0;
  constexpr double kPiD = 3.14159265358979323846;
  PhaseTable table{};
  for (int p = 1; p <= 3; ++p) {
    const double frac = p / 4.0;
    double sum = 0.0;
    for (int t = 0; t < kTaps; ++t) {
      // Tap t holds sample n + t - kHalfTaps + 1, at distance d from n + frac.
      const double d = static_cast<double>(t - kHalfTaps + 1) - frac;
      const double sinc = std::fabs(d) < 1e-12 ? 1.0 : std::sin(kPiD * d) / (kPiD * d);
      const double r = d / (kHalfTaps + 0.5);
      const double window = besselI0(kBeta * std::sqrt(std::max(0.0, 1.0 - r * r))) / besselI0(kBeta);
      const double h = sinc * window;
      table[static_cast<size_t>(p - 1)][static_cast<size_t>(t)] = static_cast<float>(h);
      sum += h;
    }
    // Unity gain at DC for every phase.
    for (auto& h : table[static_cast<size_t>(p - 1)]) h = static_cast<float>(h / sum);
  }
  return table;
}

}  // namespace

double integratedLoudness(std::span<const float> left, std::span<const float> right) {
  const size_t frames = std::min(left.size(), right.size());
  const std::vector<double> eL = segmentEnergy(left, frames);
  const std::vector<double> eR = segmentEnergy(right, frames);
  if (eL.size() < kSegmentsPerBlock) return kSilentLoudness;
  const size_t blocks = eL.size() - kSegmentsPerBlock + 1;
  const double blockSamples = static_cast<double>(kSegment * kSegmentsPerBlock);
  std::vector<double> power(blocks);  // mean square summed over channels
  for (size_t b = 0; b < blocks; ++b) {
    double sum = 0.0;
    for (size_t s = b; s < b + kSegmentsPerBlock; ++s) sum += eL[s] + eR[s];
    power[b] = sum / blockSamples;
  }
  const auto gatedMean = [&](double threshold, size_t& count) {
    double sum = 0.0;
    count = 0;
    for (double p : power) {
      if (loudnessOf(p) > threshold) {
        sum += p;
        ++count;
      }
    }
    return count > 0 ? sum / static_cast<double>(count) : 0.0;
  };
  size_t count = 0;
  const double absoluteMean = gatedMean(-70.0, count);
  if (count == 0) return kSilentLoudness;
  const double relativeGate = loudnessOf(absoluteMean) - 10.0;
  const double mean = gatedMean(std::max(-70.0, relativeGate), count);
  return count == 0 ? kSilentLoudness : loudnessOf(mean);
}

void truePeakTrace(std::span<const float> x, std::vector<float>& trace) {
  static const PhaseTable kPhases = makePhases();
  const size_t n = x.size();
  // Peaks of the interpolated points between sample i and i + 1.
  std::vector<float> between(n, 0.0f);
  const auto at = [&](ptrdiff_t i) -> float {
    return (i < 0 || i >= static_cast<ptrdiff_t>(n)) ? 0.0f : x[static_cast<size_t>(i)];
  };
  for (size_t i = 0; i < n; ++i) {
    const ptrdiff_t first = static_cast<ptrdiff_t>(i) - kHalfTaps + 1;
    float peak = 0.0f;
    const bool inside = first >= 0 && first + kTaps <= static_cast<ptrdiff_t>(n);
    for (const auto& phase : kPhases) {
      float acc = 0.0f;
      if (inside) {
        const float* s = x.data() + first;
        for (int t = 0; t < kTaps; ++t) acc += phase[static_cast<size_t>(t)] * s[t];
      } else {
        for (int t = 0; t < kTaps; ++t) acc += phase[static_cast<size_t>(t)] * at(first + t);
      }
      peak = std::max(peak, std::fabs(acc));
    }
    between[i] = peak;
  }
  trace.resize(n);
  for (size_t i = 0; i < n; ++i) {
    float peak = std::max(std::fabs(x[i]), between[i]);
    if (i > 0) peak = std::max(peak, between[i - 1]);
    trace[i] = peak;
  }
}

double truePeakDb(std::span<const float> left, std::span<const float> right) {
  std::vector<float> trace;
  float peak = 0.0f;
  for (const auto channel : {left, right}) {
    truePeakTrace(channel, trace);
    for (float v : trace) peak = std::max(peak, v);
  }
  return peak > 0.0f ? 20.0 * std::log10(static_cast<double>(peak)) : kSilentLoudness;
}

float samplePeak(std::span<const float> signal) {
  float peak = 0.0f;
  for (float v : signal) peak = std::max(peak, std::fabs(v));
  return peak;
}

double meanValue(std::span<const float> signal) {
  if (signal.empty()) return 0.0;
  double sum = 0.0;
  for (float v : signal) sum += static_cast<double>(v);
  return sum / static_cast<double>(signal.size());
}

}  // namespace synth
