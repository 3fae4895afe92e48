// Measurements of a stereo 48 kHz signal: integrated loudness (K-weighted,
// gated, as broadcast loudness meters define it), true peak by 4x
// oversampling, sample peak and mean (DC).
#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace synth {

inline constexpr double kSilentLoudness = -200.0;  // LUFS reported when every block is gated out

// Integrated loudness in LUFS of a stereo signal at 48 kHz: K-weighting,
// 400 ms blocks every 100 ms, absolute gate -70 LUFS, relative gate -10 LU.
// Both channels have weight 1; pass a silent channel for a mono measurement.
// Channels of unequal length are measured over the shorter one.
double integratedLoudness(std::span<const float> left, std::span<const float> right);

// For each sample n, the largest magnitude of the 4x-oversampled signal at
// n and at the three interpolated points either side of it (n - 3/4 ..
// n + 3/4), so that peaks between samples count against their neighbours.
void truePeakTrace(std::span<const float> signal, std::vector<float>& trace);

// True peak in dBTP (decibels relative to full scale) of both channels.
double truePeakDb(std::span<const float> left, std::span<const float> right);

// Largest absolute sample value (linear).
float samplePeak(std::span<const float> signal);

// Mean sample value (the DC component), accumulated in double precision.
double meanValue(std::span<const float> signal);

}  // namespace synth
