// The soundtrack's score: a small text language read into note events and
// parameter curves that the song renderer plays.
//
// The text, one statement per line; a word starting with '#' starts a comment:
//   tempo BPM                       beats per minute
//   length SAMPLES                  length of the piece in samples at 48 kHz
//   chord NAME NOTE...              a pad voicing, e.g. "chord Am7 A3 C4 E4 G4"
//   pattern NAME BEATS STEP         a pattern of BEATS beats on a grid of STEP
//     PART TOKEN...                 beats; lines of one part are joined in
//   end                             order and must fill BEATS / STEP steps
//   play PATTERN FROM TO            repeat PATTERN from beat FROM up to TO
//   accent BEAT[:VELOCITY]...       an impact (boom and crash) on each beat
//   automate PARAM BEAT=VALUE...    a curve, linear between its points and
//                                   held before the first and after the last
// Parts: kick snare clap hat openhat crash (drum tokens: "x" full, "o" ghost,
// "1".."9" tenths of full, "." rest); bass lead pluck (note tokens such as
// A2, C#4, Bb3, "-" holds the previous note, "." rest); pad (chord names,
// "-" holds, "." rest).
// Parameters: bass.cutoff, pad.cutoff, lead.cutoff, pluck.cutoff (Hz),
// riser (0..1 level of the noise riser), duck (0..1 depth of the kick's
// sidechain ducking).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace synth {

enum class Part : uint8_t { Kick, Snare, Clap, Hat, OpenHat, Crash, Accent, Bass, Pad, Lead, Pluck };
inline constexpr int kPartCount = 11;

enum class Param : uint8_t { BassCutoff, PadCutoff, LeadCutoff, PluckCutoff, Riser, Duck };
inline constexpr int kParamCount = 6;

struct NoteEvent {
  double beat = 0.0;         // start, in beats from the start of the piece
  double lengthBeats = 0.0;  // how long the note is held (drums: 0)
  Part part = Part::Kick;
  float note = 0.0f;         // MIDI note number (drums: unused)
  float velocity = 1.0f;     // 0..1
};

struct CurvePoint {
  double beat = 0.0;
  float value = 0.0f;
};

struct Score {
  double tempo = 120.0;        // beats per minute
  uint32_t lengthSamples = 0;  // samples per channel at 48 kHz
  std::vector<NoteEvent> events;                      // sorted by beat, stable
  std::vector<CurvePoint> curves[kParamCount];         // each sorted by beat
  bool hasCurve(Param p) const { return !curves[static_cast<int>(p)].empty(); }
};

// Parses score text. On failure returns false and sets error to
// "NAME:LINE: what is wrong"; score is then unspecified.
bool parseScore(std::string_view text, std::string_view sourceName, Score& score,
                std::string& error);

// Value of a curve at a beat (linear between points, held at the ends);
// fallback when the curve has no points.
float curveValue(const std::vector<CurvePoint>& curve, double beat, float fallback);

// MIDI note number of a note name such as "A4" (69), "C#3", "Bb2"; -1 when
// the text is not a note name in C-1..G9.
int parseNoteName(std::string_view text);

// Sample index of a beat at the score's tempo, rounded to the nearest sample.
uint64_t beatToSample(double beat, double tempo);

}  // namespace synth
