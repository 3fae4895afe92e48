// The score reader: note names, pattern expansion, curves and the faults it
// must report with their line numbers; and the shipped score's musical plan.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <tuple>

#include "clock/timetable.h"
#include "tools/synth/score.h"

namespace {

using synth::NoteEvent;
using synth::Part;

// Each octave number starts at C and C-1 is 0, so a note is 12 * (octave + 1) plus its semitone:
// Bb2 is 36 + 11 - 1 = 46, and C#3 is 48 + 1 = 49.
TEST(NoteName, MapsToMidiNumbers) {
  struct Case {
    const char* text;
    int midi;
  };
  // -1 is the failure value. G9 is the top of the MIDI range at 120 + 7 = 127, so G#9 at 128 is
  // refused, and so is Cb-1, one below 0. Letters are case-sensitive and an octave is required.
  const Case cases[] = {{"A4", 69}, {"C4", 60}, {"C#3", 49}, {"Bb2", 46}, {"E5", 76},
                        {"C-1", 0}, {"G9", 127}, {"G#9", -1}, {"H4", -1}, {"A", -1},
                        {"A10", -1}, {"a4", -1}, {"Cb-1", -1}, {"", -1}};
  for (const Case& c : cases) EXPECT_EQ(synth::parseNoteName(c.text), c.midi) << c.text;
}

TEST(BeatToSample, UsesTheTempo) {
  EXPECT_EQ(synth::beatToSample(1.0, 144.0), 20000u);  // 60/144 s * 48000
  // At 144 beats a minute a beat is a whole 20000 samples, so half beats also land exactly: 23.5 *
  // 20000 = 470000.
  EXPECT_EQ(synth::beatToSample(23.5, 144.0), 470000u);
  EXPECT_EQ(synth::beatToSample(172.0, 144.0), 3440000u);
  EXPECT_EQ(synth::beatToSample(1.0, 120.0), 24000u);
}

TEST(CurveValue, InterpolatesAndHoldsTheEnds) {
  // Two points share beat 8, which makes a jump: the curve holds 20 up to there and 5 afterwards.
  // The value at beat 8 itself is not pinned down here.
  const std::vector<synth::CurvePoint> curve = {{0.0, 10.0f}, {4.0, 20.0f}, {8.0, 20.0f}, {8.0, 5.0f}};
  struct Case {
    double beat;
    float value;
  };
  // Between points the value is linear: beat 3 is three quarters of the way from 10 to 20, so
  // 17.5. Before the first point and after the last, the end values hold.
  const Case cases[] = {{-1.0, 10.0f}, {0.0, 10.0f}, {2.0, 15.0f}, {3.0, 17.5f}, {6.0, 20.0f}, {9.0, 5.0f}};
  // The fallback of -1 is no case's expected value, so a curve that wrongly fell back to it would
  // show.
  for (const Case& c : cases) EXPECT_FLOAT_EQ(synth::curveValue(curve, c.beat, -1.0f), c.value) << c.beat;
  // Without points there is nothing to hold or interpolate, and the fallback comes back.
  EXPECT_FLOAT_EQ(synth::curveValue({}, 3.0, 42.0f), 42.0f);
}

TEST(ParseScore, ExpandsPatternsOverTheirRange) {
  // The pattern is 2 beats in steps of 0.5, so 4 steps a row. Playing it from 10 to 12.5 gives one
  // full pass and then only the first step of a second, at beat 12.
  const char* text =
      "tempo 144\nlength 1000\n"
      "chord Am A3 C4 E4\n"
      "pattern p 2 0.5\n"
      "  kick x . o .\n"
      "  bass A2 - . C3\n"
      "  pad  Am - - -\n"
      "end\n"
      "play p 10 12.5\n";
  synth::Score score;
  std::string error;
  ASSERT_TRUE(synth::parseScore(text, "t", score, error)) << error;
  using Key = std::tuple<double, Part, float, double, float>;  // beat, part, note, length, velocity
  std::vector<Key> got;
  for (const NoteEvent& e : score.events) got.emplace_back(e.beat, e.part, e.note, e.lengthBeats, e.velocity);
  // A '-' lengthens the note before it: A2 with one hold lasts 1 beat, and the chord with three
  // lasts 2. An 'o' is a hit at velocity 0.5, and a chord name becomes one event per note.
  std::vector<Key> want = {
      {10.0, Part::Kick, 0.0f, 0.0, 1.0f},  {11.0, Part::Kick, 0.0f, 0.0, 0.5f},
      {12.0, Part::Kick, 0.0f, 0.0, 1.0f},  {10.0, Part::Bass, 45.0f, 1.0, 1.0f},
      {11.5, Part::Bass, 48.0f, 0.5, 1.0f}, {12.0, Part::Bass, 45.0f, 0.5, 1.0f},  // cut at 12.5
      {10.0, Part::Pad, 57.0f, 2.0, 1.0f},  {10.0, Part::Pad, 60.0f, 2.0, 1.0f},
      {10.0, Part::Pad, 64.0f, 2.0, 1.0f},  {12.0, Part::Pad, 57.0f, 0.5, 1.0f},
      {12.0, Part::Pad, 60.0f, 0.5, 1.0f},  {12.0, Part::Pad, 64.0f, 0.5, 1.0f},
  };
  // Both lists are sorted because the order of events on the same beat is not part of the
  // contract. Exact comparison works since these beats, lengths and velocities are exact in
  // binary.
  std::sort(got.begin(), got.end());
  std::sort(want.begin(), want.end());
  EXPECT_EQ(got, want);
  // Checked on the parser's own list, as sorting the copy would hide a wrong order. Only the beats
  // have to ascend.
  EXPECT_TRUE(std::is_sorted(score.events.begin(), score.events.end(),
                             [](const NoteEvent& a, const NoteEvent& b) { return a.beat < b.beat; }));
}

TEST(ParseScore, ReadsAccentsCurvesAndComments) {
  const char* text =
      "# a comment line\n"
      "tempo 120   # trailing comment\n"
      "length 48000\n"
      "chord E E3 G#3 B3\n"
      "accent 0 2.5:0.5\n"
      "automate riser 1=0 2=0.5\n";
  synth::Score score;
  std::string error;
  ASSERT_TRUE(synth::parseScore(text, "t", score, error)) << error;
  EXPECT_EQ(score.tempo, 120.0);
  EXPECT_EQ(score.lengthSamples, 48000u);
  // Only the two accents make events; the chord definition and the automation add none.
  ASSERT_EQ(score.events.size(), 2u);
  EXPECT_EQ(score.events[1].part, Part::Accent);
  EXPECT_EQ(score.events[1].beat, 2.5);
  EXPECT_FLOAT_EQ(score.events[1].velocity, 0.5f);
  // Beat 1.5 is halfway between 0 at beat 1 and 0.5 at beat 2, hence 0.25.
  EXPECT_FLOAT_EQ(synth::curveValue(score.curves[static_cast<int>(synth::Param::Riser)], 1.5, 0.0f), 0.25f);
}

TEST(ParseScore, ReportsFaultsWithTheirLine) {
  struct Case {
    const char* text;
    const char* where;     // "name:line:"
    const char* fragment;  // part of the message
  };
  // A missing tempo or length belongs to no line, so only the name is expected. An underfilled row
  // is reported at the pattern's 'end' (4 beats / 0.25 = 16 steps), but a missing 'end' at the
  // line that opened the pattern.
  const Case cases[] = {
      {"tempo 144\nlength 10\nfoo 1\n", "s:3:", "unknown statement"},
      {"length 10\n", "s:", "no tempo"},
      {"tempo 144\n", "s:", "no length"},
      {"tempo 0\nlength 10\n", "s:1:", "tempo"},
      {"tempo 144\nlength 10.5\n", "s:2:", "whole number"},
      {"tempo 144\nlength 10\npattern p 4 0.25\n kick x . . .\nend\n", "s:5:", "fills 4 of 16"},
      {"tempo 144\nlength 10\npattern p 1 0.25\n kik x . . .\nend\n", "s:4:", "unknown part"},
      {"tempo 144\nlength 10\npattern p 1 0.25\n kick x - . .\nend\n", "s:4:", "no held steps"},
      {"tempo 144\nlength 10\npattern p 1 0.25\n bass . - A2 .\nend\n", "s:5:", "holds no note"},
      {"tempo 144\nlength 10\npattern p 1 0.25\n bass A2 . . . A2\nend\n", "s:4:", "more than 4"},
      {"tempo 144\nlength 10\npattern p 1 0.25\n pad Xm . . .\nend\n", "s:4:", "not a step"},
      {"tempo 144\nlength 10\npattern p 1 0.3\nend\n", "s:3:", "whole number of steps"},
      {"tempo 144\nlength 10\npattern p 1 0.25\n kick x . . .\n", "s:3:", "no 'end'"},
      {"tempo 144\nlength 10\nplay q 0 4\n", "s:3:", "not defined"},
      {"tempo 144\nlength 10\npattern p 1 1\nend\nplay p 4 4\n", "s:5:", "FROM < TO"},
      {"tempo 144\nlength 10\nend\n", "s:3:", "outside a pattern"},
      {"tempo 144\nlength 10\nchord C C4 Q4\n", "s:3:", "not a note name"},
      {"tempo 144\nlength 10\nautomate volume 0=1\n", "s:3:", "unknown parameter"},
      {"tempo 144\nlength 10\nautomate riser 4=1 2=0\n", "s:3:", "beat order"},
      {"tempo 144\nlength 10\naccent 4:1.5\n", "s:3:", "velocity"},
      {"tempo 144\nlength 10\naccent four\n", "s:3:", "not a beat"},
  };
  for (const Case& c : cases) {
    synth::Score score;
    std::string error;
    EXPECT_FALSE(synth::parseScore(c.text, "s", score, error)) << c.text;
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // message begins with the location.
    EXPECT_EQ(error.rfind(c.where, 0), 0u) << c.text << " -> " << error;
    EXPECT_NE(error.find(c.fragment), std::string::npos) << c.text << " -> " << error;
  }
}

// The shipped score against the show's timetable and the arc it must follow.
class ShippedScore : public testing::Test {
 protected:
  // The score is parsed once for the whole suite. The outcome is kept in parsed_ and error_, and
  // each test asserts parsed_ first, so a failed parse shows its message instead of misleading
  // event counts.
  static void SetUpTestSuite() {
    std::ifstream file(WIREFOLK_SYNTH_SCORE, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    parsed_ = synth::parseScore(text, "score.txt", score_, error_);
  }
  // The range is half-open, so adjoining ranges never count an event twice. The pointers refer
  // into score_.events and hold only while that vector is unchanged.
  static std::vector<const NoteEvent*> eventsOf(Part part, double from, double to) {
    std::vector<const NoteEvent*> out;
    for (const NoteEvent& e : score_.events)
      if (e.part == part && e.beat >= from && e.beat < to) out.push_back(&e);
    return out;
  }
  static inline synth::Score score_;
  static inline std::string error_;
  static inline bool parsed_ = false;
};

TEST_F(ShippedScore, ParsesWithTheShowsTempoAndLength) {
  ASSERT_TRUE(parsed_) << error_;
  EXPECT_DOUBLE_EQ(60.0 / score_.tempo, kSecondsPerBeat);
  EXPECT_EQ(score_.lengthSamples, 3475200u);  // 72.4 s at 48 kHz
}

TEST_F(ShippedScore, AccentsEverySceneStartAndTheFinale) {
  ASSERT_TRUE(parsed_) << error_;
  double beat = 0.0;
  // One pass more than there are scenes: on the last, beat is the sum of all scene lengths, which
  // is the finale. The guard below keeps that pass from reading past kSceneBeats.
  for (uint32_t scene = 0; scene <= kSceneCount; ++scene) {
    // The tiny window accepts an accent only on the beat itself, and a size of exactly 1 also
    // rejects a doubled one.
    EXPECT_EQ(eventsOf(Part::Accent, beat, beat + 1e-9).size(), 1u) << "scene " << scene << " at beat " << beat;
    if (scene < kSceneCount) beat += kSceneBeats[scene];
  }
}

TEST_F(ShippedScore, FollowsTheArc) {
  ASSERT_TRUE(parsed_) << error_;
  // Breakdown over the long scene: no kick and no bass, but pads and lead.
  EXPECT_TRUE(eventsOf(Part::Kick, 100, 116).empty());
  EXPECT_TRUE(eventsOf(Part::Bass, 100, 116).empty());
  EXPECT_FALSE(eventsOf(Part::Pad, 100, 116).empty());
  EXPECT_FALSE(eventsOf(Part::Lead, 100, 116).empty());
  // Drums, bass, pads and lead all play in the groove and after the re-entry.
  for (Part p : {Part::Kick, Part::Snare, Part::Hat, Part::Bass, Part::Pad, Part::Lead}) {
    EXPECT_FALSE(eventsOf(p, 48, 100).empty()) << static_cast<int>(p);
    EXPECT_FALSE(eventsOf(p, 116, 148).empty()) << static_cast<int>(p);
  }
  // The build's snare gets denser towards the climax.
  const double rate1 = static_cast<double>(eventsOf(Part::Snare, 154, 158).size()) / 4.0;
  const double rate2 = static_cast<double>(eventsOf(Part::Snare, 158, 162).size()) / 4.0;
  // Counts are divided by the window's length because this one is 2 beats and the others 4: 8 hits
  // here are 4 a beat, but only 2 a beat there.
  const double rate3 = static_cast<double>(eventsOf(Part::Snare, 162, 164).size()) / 2.0;
  EXPECT_LT(rate1, rate2);
  EXPECT_LT(rate2, rate3);
  // The last chord starts at the finale and nothing new starts after it.
  EXPECT_FALSE(eventsOf(Part::Pad, 168, 168.001).empty());
  // Starting 0.001 beats (20 samples) late leaves out the final chord itself, while the kick check
  // below includes beat 168, so no kick may sound with that chord.
  EXPECT_TRUE(eventsOf(Part::Pad, 168.001, 1000).empty());
  EXPECT_TRUE(eventsOf(Part::Kick, 168, 1000).empty());
}

}  // namespace
