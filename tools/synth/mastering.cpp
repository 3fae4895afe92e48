// Mastering chain. The limiter works on whole arrays (the soundtrack is
// rendered offline), which keeps the look-ahead exact: the gain at every
// sample is proven to stay below what its own true peak needs.
#include "tools/synth/mastering.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>

#include "tools/synth/dsp.h"
#include "tools/synth/loudness.h"

namespace synth {

namespace {

constexpr double kHighPassHz = 15.0;      // DC and sub-sonic removal
constexpr double kEndFadeSeconds = 0.25;  // raised-cosine fade so the cut at the end is silent
constexpr size_t kLookahead = 192;        // 4 ms
constexpr double kReleaseSeconds = 0.06;

// Second-order Butterworth high-pass, double precision state.
void removeDc(std::vector<float>& x) {
  const double w = 2.0 * 3.14159265358979323846 * kHighPassHz / kSampleRate;
  const double cw = std::cos(w), alpha = std::sin(w) / (2.0 * std::sqrt(0.5));
  const double a0 = 1.0 + alpha;
  const double b0 = (1.0 + cw) / 2.0 / a0, b1 = -(1.0 + cw) / a0, b2 = b0;
  const double a1 = -2.0 * cw / a0, a2 = (1.0 - alpha) / a0;
  double z1 = 0.0, z2 = 0.0;
  for (float& s : x) {
    const double in = static_cast<double>(s);
    const double y = b0 * in + z1;
    z1 = b1 * in - a1 * y + z2;
    z2 = b2 * in - a2 * y;
    s = static_cast<float>(y);
  }
}

void fadeEnd(std::vector<float>& x) {
  const size_t fade = std::min(x.size(), static_cast<size_t>(kEndFadeSeconds * kSampleRate));
  const size_t start = x.size() - fade;
  for (size_t i = 0; i < fade; ++i) {
    const double t = static_cast<double>(i + 1) / static_cast<double>(fade);
    const double g = 0.5 * (1.0 + std::cos(3.14159265358979323846 * t));
    x[start + i] = static_cast<float>(static_cast<double>(x[start + i]) * g);
  }
}

void scale(StereoBuffer& b, double gain) {
  const float g = static_cast<float>(gain);
  for (float& s : b.left) s *= g;
  for (float& s : b.right) s *= g;
}

bool allFinite(const StereoBuffer& b) {
  for (const auto* ch : {&b.left, &b.right})
    for (float s : *ch)
      if (!std::isfinite(s)) return false;
  return true;
}

void measure(const StereoBuffer& b, MasterReport& r) {
  r.loudness = integratedLoudness(b.left, b.right);
  r.truePeak = truePeakDb(b.left, b.right);
  r.samplePeak = std::max(samplePeak(b.left), samplePeak(b.right));
  r.meanLeft = meanValue(b.left);
  r.meanRight = meanValue(b.right);
}

}  // namespace

double limitTruePeak(StereoBuffer& buffer, double ceilingDb) {
  const size_t n = buffer.frames();
  if (n == 0) return 0.0;
  const double ceiling = std::pow(10.0, ceilingDb / 20.0);
  std::vector<float> traceL, traceR;
  truePeakTrace(buffer.left, traceL);
  truePeakTrace(buffer.right, traceR);
  // Gain each sample needs on its own.
  std::vector<double> need(n);
  for (size_t i = 0; i < n; ++i) {
    const double peak = std::max(traceL[i], traceR[i]);
    need[i] = peak > ceiling ? ceiling / peak : 1.0;
  }
  // Look ahead: the smallest need over [i, i + L).
  std::vector<double> ahead(n);
  std::deque<size_t> window;  // indices with increasing need values
  for (size_t j = n; j-- > 0;) {
    while (!window.empty() && need[window.back()] >= need[j]) window.pop_back();
    window.push_back(j);
    while (window.front() >= j + kLookahead) window.pop_front();
    ahead[j] = need[window.front()];
  }
  // Release: recover towards 1, never above what the look-ahead allows.
  const double recover = std::exp(-1.0 / (kReleaseSeconds * kSampleRate));
  double g = 1.0;
  for (size_t i = 0; i < n; ++i) {
    g = std::min(ahead[i], 1.0 - (1.0 - g) * recover);
    ahead[i] = g;
  }
  // Smooth over the look-ahead length: the mean of the L gains up to i is at
  // most need[i], since each of them looked ahead over i.
  double sum = 0.0, deepest = 1.0;
  std::vector<double> history(kLookahead, 1.0);
  sum = static_cast<double>(kLookahead);
  for (size_t i = 0; i < n; ++i) {
    const size_t slot = i % kLookahead;
    sum += ahead[i] - history[slot];
    history[slot] = ahead[i];
    const double gain = std::min(1.0, sum / static_cast<double>(kLookahead));
    deepest = std::min(deepest, gain);
    buffer.left[i] = static_cast<float>(static_cast<double>(buffer.left[i]) * gain);
    buffer.right[i] = static_cast<float>(static_cast<double>(buffer.right[i]) * gain);
  }
  return 20.0 * std::log10(deepest);
}

bool meetsTargets(const MasterReport& r, const MasterTargets& t, std::string& why) {
  char text[160];
  if (r.nonFinite) {
    why = "the mix holds NaN or infinite samples";
    return false;
  }
  if (std::fabs(r.loudness - t.loudness) > t.loudnessTolerance) {
    std::snprintf(text, sizeof text, "integrated loudness %.2f LUFS is outside %.1f +- %.1f", r.loudness,
                  t.loudness, t.loudnessTolerance);
    why = text;
    return false;
  }
  if (r.truePeak > t.truePeakCeiling) {
    std::snprintf(text, sizeof text, "true peak %.2f dBTP is above %.1f dBTP", r.truePeak, t.truePeakCeiling);
    why = text;
    return false;
  }
  if (r.samplePeak >= 1.0f) {
    why = "a sample reaches full scale";
    return false;
  }
  if (std::fabs(r.meanLeft) >= t.maxAbsMean || std::fabs(r.meanRight) >= t.maxAbsMean) {
    std::snprintf(text, sizeof text, "DC %.5f / %.5f is not below %.4f", r.meanLeft, r.meanRight, t.maxAbsMean);
    why = text;
    return false;
  }
  return true;
}

bool masterSoundtrack(StereoBuffer& buffer, const MasterTargets& targets, MasterReport& report,
                      std::string& error) {
  report = MasterReport{};
  if (buffer.left.size() != buffer.right.size() || buffer.frames() == 0) {
    error = "the mix is empty or its channels differ in length";
    return false;
  }
  if (!allFinite(buffer)) {
    report.nonFinite = true;
    error = "the mix holds NaN or infinite samples";
    return false;
  }
  removeDc(buffer.left);
  removeDc(buffer.right);
  fadeEnd(buffer.left);
  fadeEnd(buffer.right);
  const double raw = integratedLoudness(buffer.left, buffer.right);
  if (raw <= kSilentLoudness) {
    error = "the mix is silent";
    return false;
  }
  const StereoBuffer unlimited = buffer;
  // The limiter takes a little loudness away, so the gain is corrected and
  // the limiter run again until the loudness sits on the target; each pass
  // also tightens the ceiling if the interpolated peaks still overshoot.
  double gainDb = targets.loudness - raw;
  double ceilingDb = targets.truePeakCeiling - 0.3;
  for (int pass = 0; pass < 6; ++pass) {
    buffer = unlimited;
    scale(buffer, std::pow(10.0, gainDb / 20.0));
    report.limiterGainDb = limitTruePeak(buffer, ceilingDb);
    measure(buffer, report);
    const double miss = targets.loudness - report.loudness;
    const bool peakOk = report.truePeak <= targets.truePeakCeiling - 0.05;
    if (std::fabs(miss) <= 0.1 && peakOk) break;
    gainDb += miss;
    if (!peakOk) ceilingDb -= report.truePeak - (targets.truePeakCeiling - 0.1);
  }
  return meetsTargets(report, targets, error);
}

}  // namespace synth
