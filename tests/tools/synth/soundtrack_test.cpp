// The shipped soundtrack, rendered once: a sound render, the mastering
// limits, an MP3 that decodes sample-exact from its first sample, and
// onsets on the beat grid at every scene start.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "clock/timetable.h"
#include "tools/synth/audio_files.h"
#include "tools/synth/loudness.h"
#include "tools/synth/mastering.h"
#include "tools/synth/score.h"
#include "tools/synth/song_render.h"

namespace {

constexpr size_t kSamplesPerBeat = 20000;  // 5/12 s at 48 kHz
constexpr size_t kPieceSamples = 3475200;  // 72.4 s
constexpr size_t kMp3Frame = 1152;

// Onsets from the energy of the first difference (which favours the
// transients of drums over sustained tones): at time t the rise is the energy
// of the 2 ms from t against that of the 30 ms before t, in dB.
struct Onset {
  double riseDb = -1e9;  // strongest rise within the search window
  ptrdiff_t offset = 0;  // samples from `at` to where the rise first reaches kOnsetDb
};
constexpr double kOnsetDb = 6.0;

Onset strongestOnset(const std::vector<float>& l, const std::vector<float>& r, size_t at, ptrdiff_t search) {
  const auto energy = [&](ptrdiff_t from, ptrdiff_t to) {
    double sum = 0.0;
    for (ptrdiff_t i = std::max<ptrdiff_t>(from, 1); i < std::min<ptrdiff_t>(to, static_cast<ptrdiff_t>(l.size())); ++i) {
      const size_t k = static_cast<size_t>(i);
      const double dl = l[k] - l[k - 1], dr = r[k] - r[k - 1];
      sum += dl * dl + dr * dr;
    }
    return sum;
  };
  Onset onset;
  bool found = false;
  for (ptrdiff_t d = -search; d <= search; d += 24) {
    const ptrdiff_t t = static_cast<ptrdiff_t>(at) + d;
    // The floor (about -90 dB) makes silence against silence no rise at all.
    constexpr double kFloor = 1e-9;
    const double rise = 10.0 * std::log10((energy(t, t + 96) / 96.0 + kFloor) / (energy(t - 1440, t) / 1440.0 + kFloor));
    if (!found && rise >= kOnsetDb) {
      found = true;
      onset.offset = d;
    }
    if (rise > onset.riseDb) {
      onset.riseDb = rise;
      if (!found) onset.offset = d;
    }
  }
  return onset;
}

class Soundtrack : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::ifstream file(WIREFOLK_SYNTH_SCORE, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (!synth::parseScore(text, "score.txt", score_, error_)) return;
    synth::renderSong(score_, raw_);
    mastered_ = raw_;
    if (!synth::masterSoundtrack(mastered_, synth::MasterTargets{}, report_, error_)) return;
    if (!synth::encodeMp3(mastered_, synth::Mp3Settings{}, mp3_, error_)) return;
    if (!synth::decodeMp3(mp3_, decoded_, decodedRate_, error_)) return;
    ready_ = true;
  }
  void SetUp() override { ASSERT_TRUE(ready_) << error_; }

  static inline synth::Score score_;
  static inline synth::StereoBuffer raw_, mastered_, decoded_;
  static inline synth::MasterReport report_;
  static inline std::vector<uint8_t> mp3_;
  static inline long decodedRate_ = 0;
  static inline std::string error_;
  static inline bool ready_ = false;
};

TEST_F(Soundtrack, RenderIsFiniteAndRepeatable) {
  ASSERT_EQ(raw_.frames(), kPieceSamples);
  ASSERT_EQ(raw_.right.size(), kPieceSamples);
  for (const auto* ch : {&raw_.left, &raw_.right})
    for (size_t i = 0; i < ch->size(); ++i) ASSERT_TRUE(std::isfinite((*ch)[i])) << "sample " << i;
  synth::StereoBuffer again;
  synth::renderSong(score_, again);
  ASSERT_EQ(again.frames(), raw_.frames());
  EXPECT_EQ(std::memcmp(again.left.data(), raw_.left.data(), raw_.frames() * sizeof(float)), 0);
  EXPECT_EQ(std::memcmp(again.right.data(), raw_.right.data(), raw_.frames() * sizeof(float)), 0);
}

TEST_F(Soundtrack, MeetsTheMasteringLimits) {
  EXPECT_NEAR(synth::integratedLoudness(mastered_.left, mastered_.right), -14.0, 1.0);
  EXPECT_LE(synth::truePeakDb(mastered_.left, mastered_.right), -1.0);
  EXPECT_LT(std::max(synth::samplePeak(mastered_.left), synth::samplePeak(mastered_.right)), 1.0f);
  EXPECT_LT(std::fabs(synth::meanValue(mastered_.left)), 0.001);
  EXPECT_LT(std::fabs(synth::meanValue(mastered_.right)), 0.001);
}

TEST_F(Soundtrack, BreakdownIsQuieterThanTheReentry) {
  const auto span = [](const std::vector<float>& x, size_t fromBeat, size_t toBeat) {
    return std::vector<float>(x.begin() + static_cast<ptrdiff_t>(fromBeat * kSamplesPerBeat),
                              x.begin() + static_cast<ptrdiff_t>(toBeat * kSamplesPerBeat));
  };
  const double breakdown = synth::integratedLoudness(span(mastered_.left, 100, 112), span(mastered_.right, 100, 112));
  const double groove = synth::integratedLoudness(span(mastered_.left, 116, 128), span(mastered_.right, 116, 128));
  EXPECT_LT(breakdown, groove - 3.0);
}

TEST_F(Soundtrack, Mp3IsConstantRate48kWithAnInfoTag) {
  ASSERT_GE(mp3_.size(), 200u);
  // First frame header: sync, MPEG-1 layer III, 192 kbit/s (index 11), 48 kHz (index 1).
  EXPECT_EQ(mp3_[0], 0xFF);
  EXPECT_EQ(mp3_[1] & 0xFE, 0xFA);
  EXPECT_EQ(mp3_[2] >> 4, 11);
  EXPECT_EQ((mp3_[2] >> 2) & 3, 1);
  // The tag of a stereo MPEG-1 frame follows the 4-byte header and 32 bytes of side info.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(mp3_.data()) + 36, 4), "Info");
  // 192 kbit/s over 72.4 s, within a frame or two of padding and the tag.
  EXPECT_NEAR(static_cast<double>(mp3_.size()), 192000.0 / 8.0 * 72.4, 3 * 576.0);
}

TEST_F(Soundtrack, Mp3DecodesToThePieceFromItsFirstSample) {
  EXPECT_EQ(decodedRate_, 48000);
  EXPECT_LE(std::max(decoded_.frames(), kPieceSamples) - std::min(decoded_.frames(), kPieceSamples), kMp3Frame);
  // The lag that best aligns the decoded start with the master is zero.
  const size_t window = 24000;
  ASSERT_GE(decoded_.frames(), window + kMp3Frame);
  ptrdiff_t bestLag = 0;
  double best = -1e30;
  for (ptrdiff_t lag = -static_cast<ptrdiff_t>(kMp3Frame); lag <= static_cast<ptrdiff_t>(kMp3Frame); ++lag) {
    double sum = 0.0;
    for (size_t i = kMp3Frame; i < window; ++i) {
      const size_t j = static_cast<size_t>(static_cast<ptrdiff_t>(i) + lag);
      sum += static_cast<double>(mastered_.left[i]) * decoded_.left[j];
    }
    if (sum > best) {
      best = sum;
      bestLag = lag;
    }
  }
  EXPECT_EQ(bestLag, 0);
  // And the first sound comes where the master's does: the title's impact at 0.
  const auto firstAbove = [](const std::vector<float>& x) {
    size_t i = 0;
    while (i < x.size() && std::fabs(x[i]) < 0.01f) ++i;
    return i;
  };
  EXPECT_LT(firstAbove(mastered_.left), 48u);
  EXPECT_NEAR(static_cast<double>(firstAbove(decoded_.left)), static_cast<double>(firstAbove(mastered_.left)), 24.0);
}

TEST_F(Soundtrack, OnsetsLandOnEverySceneStart) {
  double beat = 0.0;
  for (uint32_t scene = 0; scene <= kSceneCount; ++scene) {
    const size_t at = static_cast<size_t>(beat * kSamplesPerBeat);
    const Onset onset = strongestOnset(mastered_.left, mastered_.right, at, 720);  // +-15 ms
    EXPECT_GE(onset.riseDb, kOnsetDb) << "scene " << scene << " at beat " << beat;
    EXPECT_LE(std::abs(onset.offset), 240) << "scene " << scene << " at beat " << beat;  // 5 ms
    if (scene < kSceneCount) beat += kSceneBeats[scene];
  }
}

// The onset measure itself: a click train over steady noise is found at the
// clicks and nowhere in between.
TEST(OnsetMeasure, FindsClicksAndNothingElse) {
  std::vector<float> x(96000);
  uint32_t state = 12345;
  for (float& s : x) {
    state = state * 1664525u + 1013904223u;
    s = 0.02f * (static_cast<float>(state >> 8) / 8388608.0f - 1.0f);
  }
  for (size_t click : {size_t{20000}, size_t{50000}})
    for (size_t i = 0; i < 480; ++i) x[click + i] += 0.8f * std::exp(-static_cast<float>(i) / 60.0f) * ((i & 1) ? 1.0f : -1.0f);
  for (size_t click : {size_t{20000}, size_t{50000}}) {
    const Onset o = strongestOnset(x, x, click, 720);
    EXPECT_GE(o.riseDb, kOnsetDb);
    EXPECT_LE(std::abs(o.offset), 96);  // within the 2 ms window
  }
  EXPECT_LT(strongestOnset(x, x, 35000, 720).riseDb, kOnsetDb);
  EXPECT_LT(strongestOnset(x, x, 80000, 720).riseDb, kOnsetDb);
}

}  // namespace
