// Reader of the score language described in score.h. Every statement is
// checked; the first fault ends the parse with its line number.
#include "tools/synth/score.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <string>

#include "tools/synth/dsp.h"

namespace synth {

namespace {

// Turns the text of a score into timed events, parameter curves, a tempo and a length. parseScore
// clears the score and hands the text to a Reader, which goes line by line: outside a pattern a
// line goes to statement, inside one to patternLine, and 'end' has finishPattern turn the gathered
// steps into events. Names must be defined before use: a chord before the pattern line that plays
// it, a pattern before its play statement. Pattern steps are kept as views into the text until
// 'end'. curveValue, parseNoteName and beatToSample work without a Reader.
constexpr double kMaxBeat = 100000.0;          // far beyond any piece
constexpr uint32_t kMaxLengthSamples = 48000u * 60u * 30u;  // 30 minutes
constexpr size_t kMaxPatternSteps = 4096;

struct PartName {
  std::string_view name;
  Part part;
};
// Accent has no row here, so patternLine refuses it as a part name; accents come from their own
// statement.
constexpr PartName kPartNames[] = {
    {"kick", Part::Kick}, {"snare", Part::Snare}, {"clap", Part::Clap},
    {"hat", Part::Hat},   {"openhat", Part::OpenHat}, {"crash", Part::Crash},
    {"bass", Part::Bass}, {"pad", Part::Pad},     {"lead", Part::Lead},
    {"pluck", Part::Pluck},
};

struct ParamName {
  std::string_view name;
  Param param;
};
constexpr ParamName kParamNames[] = {
    {"bass.cutoff", Param::BassCutoff}, {"pad.cutoff", Param::PadCutoff},
    {"lead.cutoff", Param::LeadCutoff}, {"pluck.cutoff", Param::PluckCutoff},
    {"riser", Param::Riser},            {"duck", Param::Duck},
};

std::string_view partName(Part part) {
  for (const auto& p : kPartNames)
    if (p.part == part) return p.name;
  return "accent";
}

// Drum steps are hits with a velocity and zero length; the other parts carry pitches and can be
// held.
bool isDrum(Part p) {
  return p == Part::Kick || p == Part::Snare || p == Part::Clap || p == Part::Hat ||
         p == Part::OpenHat || p == Part::Crash;
}

// The words are views into the line, not copies, so the score text must outlive them. Counting
// '\r' as a blank lets files with CRLF line ends read the same.
std::vector<std::string_view> splitWords(std::string_view line) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    size_t j = i;
    while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r') ++j;
    if (j > i) words.push_back(line.substr(i, j - i));
    i = j;
  }
  return words;
}

// Accepts a number only if it fills the whole word: "120bpm" stops short of the end and fails,
// though out already holds 120 by then. The isfinite test is needed because from_chars also reads
// "inf" and "nan".
bool parseNumber(std::string_view text, double& out) {
  if (text.empty()) return false;
  const char* first = text.data();
  const char* last = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(first, last, out);
  return ec == std::errc() && ptr == last && std::isfinite(out);
}

// A pattern as read: events relative to its start.
struct Pattern {
  // Also the distance between repeats when the pattern is played.
  double beats = 0.0;
  std::vector<NoteEvent> events;
};

class Reader {
 public:
  Reader(std::string_view name, Score& score, std::string& error)
      : name_(name), score_(score), error_(error) {}

  // Returns false so that a caller can report and leave in one statement.
  bool fail(size_t line, const std::string& what) {
    error_ = std::string(name_) + ":" + std::to_string(line) + ": " + what;
    return false;
  }

  bool run(std::string_view text);

 private:
  bool statement(size_t line, const std::vector<std::string_view>& w);
  bool patternLine(size_t line, const std::vector<std::string_view>& w);
  bool finishPattern(size_t line);

  std::string_view name_;
  Score& score_;
  std::string& error_;
  // std::less<> lets the maps be searched with a string_view without building a string.
  std::map<std::string, std::vector<float>, std::less<>> chords_;
  std::map<std::string, Pattern, std::less<>> patterns_;
  bool sawTempo_ = false;
  bool sawLength_ = false;
  // The pattern being read, if any.
  bool inPattern_ = false;
  size_t patternLine_ = 0;
  std::string patternName_;
  double patternBeats_ = 0.0;
  double patternStep_ = 0.0;
  size_t patternSteps_ = 0;
  // One list of steps per part, indexed by the Part value. A part may be spread over several lines
  // of a pattern, as patternLine appends to its list.
  std::vector<std::string_view> partTokens_[kPartCount];
};

bool Reader::run(std::string_view text) {
  size_t lineNumber = 0;
  size_t pos = 0;
  // The <= gives the text after the last newline a turn even when it is empty. When no newline is
  // left, pos becomes size + 1 and the loop ends.
  while (pos <= text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    ++lineNumber;
    pos = end + 1;
    // A comment starts at a '#' that begins a word ("G#4" is a note).
    for (size_t i = 0; i < line.size(); ++i) {
      if (line[i] == '#' && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t')) {
        line = line.substr(0, i);
        break;
      }
    }
    const auto words = splitWords(line);
    if (words.empty()) continue;
    // Until 'end', the first word is taken as a part name, so a statement such as 'chord' inside a
    // pattern is an unknown part.
    if (inPattern_) {
      if (words[0] == "end") {
        if (words.size() != 1) return fail(lineNumber, "'end' takes nothing after it");
        if (!finishPattern(lineNumber)) return false;
        continue;
      }
      if (!patternLine(lineNumber, words)) return false;
      continue;
    }
    if (!statement(lineNumber, words)) return false;
  }
  // Points at the line that opened the pattern, since the end of the text says little about where
  // 'end' was forgotten.
  if (inPattern_) return fail(patternLine_, "pattern '" + patternName_ + "' has no 'end'");
  if (!sawTempo_) return fail(lineNumber, "the score sets no tempo");
  if (!sawLength_) return fail(lineNumber, "the score sets no length");
  // Events were appended in statement order, and within a pattern part by part, so they are not
  // yet in time order. The stable sort keeps that order among events on the same beat.
  std::stable_sort(score_.events.begin(), score_.events.end(),
                   [](const NoteEvent& a, const NoteEvent& b) { return a.beat < b.beat; });
  return true;
}

// Handles one line outside a pattern. A repeated tempo or length replaces the earlier one, while a
// second definition of a chord, pattern or parameter curve is an error.
bool Reader::statement(size_t line, const std::vector<std::string_view>& w) {
  const std::string_view what = w[0];
  if (what == "tempo") {
    double bpm = 0.0;
    if (w.size() != 2 || !parseNumber(w[1], bpm) || bpm < 20.0 || bpm > 400.0)
      return fail(line, "tempo needs one number of beats per minute in 20..400");
    score_.tempo = bpm;
    sawTempo_ = true;
    return true;
  }
  if (what == "length") {
    double samples = 0.0;
    if (w.size() != 2 || !parseNumber(w[1], samples) || samples < 1.0 ||
        samples > kMaxLengthSamples || samples != std::floor(samples))
      return fail(line, "length needs a whole number of samples in 1.." +
                            std::to_string(kMaxLengthSamples));
    // The range and whole-number checks must come before this cast, as converting a double that
    // does not fit is undefined.
    score_.lengthSamples = static_cast<uint32_t>(samples);
    sawLength_ = true;
    return true;
  }
  if (what == "chord") {
    if (w.size() < 3) return fail(line, "chord needs a name and at least one note");
    if (chords_.count(w[1]) != 0) return fail(line, "chord '" + std::string(w[1]) + "' is defined twice");
    std::vector<float> notes;
    for (size_t i = 2; i < w.size(); ++i) {
      const int n = parseNoteName(w[i]);
      if (n < 0) return fail(line, "'" + std::string(w[i]) + "' is not a note name");
      notes.push_back(static_cast<float>(n));
    }
    chords_.emplace(std::string(w[1]), std::move(notes));
    return true;
  }
  if (what == "pattern") {
    double beats = 0.0, step = 0.0;
    if (w.size() != 4 || !parseNumber(w[2], beats) || !parseNumber(w[3], step) || beats <= 0.0 ||
        step <= 0.0 || beats > 1024.0)
      return fail(line, "pattern needs a name, a length in beats and a step in beats");
    const double steps = beats / step;
    // The tolerance admits steps that have no exact decimal form: 1 beat in steps of 0.3333333333
    // gives 3.0000000003 and counts as 3, whereas 0.3333 gives about 3.0003 and is refused.
    if (std::fabs(steps - std::round(steps)) > 1e-9 || std::round(steps) > kMaxPatternSteps)
      return fail(line, "pattern length must be a whole number of steps (at most " +
                            std::to_string(kMaxPatternSteps) + ")");
    if (patterns_.count(w[1]) != 0) return fail(line, "pattern '" + std::string(w[1]) + "' is defined twice");
    inPattern_ = true;
    patternLine_ = line;
    patternName_ = std::string(w[1]);
    patternBeats_ = beats;
    patternStep_ = step;
    patternSteps_ = static_cast<size_t>(std::round(steps));
    for (auto& tokens : partTokens_) tokens.clear();
    return true;
  }
  if (what == "play") {
    double from = 0.0, to = 0.0;
    if (w.size() != 4 || !parseNumber(w[2], from) || !parseNumber(w[3], to) || from < 0.0 ||
        to <= from || to > kMaxBeat)
      return fail(line, "play needs a pattern name and beats FROM < TO");
    const auto it = patterns_.find(w[1]);
    if (it == patterns_.end()) return fail(line, "pattern '" + std::string(w[1]) + "' is not defined");
    const Pattern& p = it->second;
    // Repeats the pattern from FROM and cuts the last repeat at TO. With a 4-beat pattern played
    // over 0..6, the second repeat starts at 4: its note at beat 3 would fall on 7 and is dropped,
    // and a 2-beat note at beat 1 lands on 5 and is shortened to 1 beat.
    for (double start = from; start < to; start += p.beats) {
      for (const NoteEvent& e : p.events) {
        NoteEvent placed = e;
        placed.beat = start + e.beat;
        if (placed.beat >= to) continue;
        placed.lengthBeats = std::min(e.lengthBeats, to - placed.beat);
        score_.events.push_back(placed);
      }
    }
    return true;
  }
  if (what == "accent") {
    if (w.size() < 2) return fail(line, "accent needs at least one beat");
    for (size_t i = 1; i < w.size(); ++i) {
      std::string_view beatText = w[i];
      double velocity = 1.0;
      // An accent is BEAT or BEAT:VELOCITY, so "8:0.5" is beat 8 at half velocity; without a colon
      // the velocity stays 1.
      if (const size_t colon = beatText.find(':'); colon != std::string_view::npos) {
        if (!parseNumber(beatText.substr(colon + 1), velocity) || velocity <= 0.0 || velocity > 1.0)
          return fail(line, "accent velocity in '" + std::string(w[i]) + "' must be in (0, 1]");
        beatText = beatText.substr(0, colon);
      }
      double beat = 0.0;
      if (!parseNumber(beatText, beat) || beat < 0.0 || beat > kMaxBeat)
        return fail(line, "'" + std::string(w[i]) + "' is not a beat");
      score_.events.push_back({beat, 0.0, Part::Accent, 0.0f, static_cast<float>(velocity)});
    }
    return true;
  }
  if (what == "automate") {
    if (w.size() < 3) return fail(line, "automate needs a parameter and at least one BEAT=VALUE");
    const auto param = std::find_if(std::begin(kParamNames), std::end(kParamNames),
                                    [&](const ParamName& p) { return p.name == w[1]; });
    if (param == std::end(kParamNames)) return fail(line, "unknown parameter '" + std::string(w[1]) + "'");
    auto& curve = score_.curves[static_cast<int>(param->param)];
    // A non-empty curve is enough to show an earlier automate, because the statement requires at
    // least one point.
    if (!curve.empty()) return fail(line, "parameter '" + std::string(w[1]) + "' is automated twice");
    for (size_t i = 2; i < w.size(); ++i) {
      const size_t eq = w[i].find('=');
      double beat = 0.0, value = 0.0;
      if (eq == std::string_view::npos || !parseNumber(w[i].substr(0, eq), beat) ||
          !parseNumber(w[i].substr(eq + 1), value) || beat < 0.0 || beat > kMaxBeat)
        return fail(line, "'" + std::string(w[i]) + "' is not BEAT=VALUE");
      // Equal beats are allowed: two points on one beat make the curve jump.
      if (!curve.empty() && beat < curve.back().beat)
        return fail(line, "curve points must be in beat order");
      curve.push_back({beat, static_cast<float>(value)});
    }
    return true;
  }
  if (what == "end") return fail(line, "'end' outside a pattern");
  return fail(line, "unknown statement '" + std::string(what) + "'");
}

// Checks and stores the steps of one part. finishPattern relies on these checks when it looks up
// chords and notes without testing the result.
bool Reader::patternLine(size_t line, const std::vector<std::string_view>& w) {
  const auto part = std::find_if(std::begin(kPartNames), std::end(kPartNames),
                                 [&](const PartName& p) { return p.name == w[0]; });
  if (part == std::end(kPartNames)) return fail(line, "unknown part '" + std::string(w[0]) + "'");
  auto& tokens = partTokens_[static_cast<int>(part->part)];
  for (size_t i = 1; i < w.size(); ++i) {
    // Catches too many steps on the line where they occur; too few can only be known at 'end', in
    // finishPattern.
    if (tokens.size() >= patternSteps_)
      return fail(line, "part '" + std::string(w[0]) + "' has more than " +
                            std::to_string(patternSteps_) + " steps");
    const std::string_view t = w[i];
    const bool ok = [&] {
      if (t == "." || t == "-") return true;
      if (isDrum(part->part)) return t == "x" || t == "o" || (t.size() == 1 && t[0] >= '1' && t[0] <= '9');
      if (part->part == Part::Pad) return chords_.count(t) != 0;
      return parseNoteName(t) >= 0;
    }();
    if (!ok) return fail(line, "'" + std::string(t) + "' is not a step of part '" + std::string(w[0]) + "'");
    // The test above lets '-' through for every part so that drums get this more exact message.
    if (t == "-" && isDrum(part->part)) return fail(line, "drum parts have no held steps");
    tokens.push_back(t);
  }
  return true;
}

// Turns the stored steps into events. With a step of 0.5, "C4 - - . E4" gives C4 at beat 0 lasting
// 1.5 beats and E4 at beat 2 lasting 0.5.
bool Reader::finishPattern(size_t line) {
  Pattern pattern;
  pattern.beats = patternBeats_;
  for (int pi = 0; pi < kPartCount; ++pi) {
    const auto& tokens = partTokens_[pi];
    // A part that was not written is simply silent; one that was started must fill the whole
    // pattern.
    if (tokens.empty()) continue;
    const Part part = static_cast<Part>(pi);
    if (tokens.size() != patternSteps_)
      return fail(line, "part '" + std::string(partName(part)) + "' fills " + std::to_string(tokens.size()) +
                            " of " + std::to_string(patternSteps_) + " steps in pattern '" + patternName_ + "'");
    for (size_t s = 0; s < tokens.size(); ++s) {
      const std::string_view t = tokens[s];
      if (t == "." || t == "-") {
        // A hold at the start or after a rest continues nothing: a typo.
        if (t == "-" && (s == 0 || tokens[s - 1] == "."))
          return fail(line, "a '-' in pattern '" + patternName_ + "' holds no note");
        // A valid '-' was already counted into the length of the note before it.
        continue;
      }
      size_t held = 1;
      while (s + held < tokens.size() && tokens[s + held] == "-") ++held;
      const double beat = static_cast<double>(s) * patternStep_;
      if (isDrum(part)) {
        float velocity = 1.0f;
        if (t == "o") velocity = 0.5f;
        else if (t != "x") velocity = static_cast<float>(t[0] - '0') / 10.0f;
        pattern.events.push_back({beat, 0.0, part, 0.0f, velocity});
      } else if (part == Part::Pad) {
        // A chord becomes one event per note, all with the same beat and length.
        for (float n : chords_.find(t)->second)
          pattern.events.push_back({beat, static_cast<double>(held) * patternStep_, part, n, 1.0f});
      } else {
        pattern.events.push_back({beat, static_cast<double>(held) * patternStep_, part,
                                  static_cast<float>(parseNoteName(t)), 1.0f});
      }
    }
  }
  patterns_.emplace(patternName_, std::move(pattern));
  inPattern_ = false;
  return true;
}

}  // namespace

// On failure the score may be left partly filled and unsorted, so use it only when this returns
// true. On success error is left untouched.
bool parseScore(std::string_view text, std::string_view sourceName, Score& score, std::string& error) {
  score = Score{};
  Reader reader(sourceName, score, error);
  return reader.run(text);
}

// Linear interpolation between points, holding the end values outside them; the curve must be in
// beat order. With points 0=100 and 4=300, beat 1 gives f = 0.25 and the value 150.
float curveValue(const std::vector<CurvePoint>& curve, double beat, float fallback) {
  if (curve.empty()) return fallback;
  if (beat <= curve.front().beat) return curve.front().value;
  if (beat >= curve.back().beat) return curve.back().value;
  // Finds the first point after beat. The two returns above ensure that it is neither the first
  // point nor past the end, so next - 1 exists. At a jump between the end points, the later of the
  // two values applies from that beat on.
  const auto next = std::upper_bound(curve.begin(), curve.end(), beat,
                                     [](double b, const CurvePoint& p) { return b < p.beat; });
  const CurvePoint& a = *(next - 1);
  const CurvePoint& b = *next;
  if (b.beat <= a.beat) return b.value;
  const double f = (beat - a.beat) / (b.beat - a.beat);
  return static_cast<float>(a.value + f * (b.value - a.value));
}

// Reads a capital letter, an optional '#' or 'b', an optional '-' and a single octave digit,
// giving C4 = 60 and A4 = 69. Returns -1 for anything else or a result outside 0..127: G9 is 127,
// but G#9 is refused.
int parseNoteName(std::string_view text) {
  if (text.size() < 2) return -1;
  static constexpr int kLetterSemitone[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  const char letter = text[0];
  if (letter < 'A' || letter > 'G') return -1;
  int semitone = kLetterSemitone[letter - 'A'];
  size_t i = 1;
  if (text[i] == '#') {
    ++semitone;
    ++i;
  } else if (text[i] == 'b') {
    // May go below 0 and cross into the octave beneath: Cb4 is -1 + 60 = 59, the same as B3.
    --semitone;
    ++i;
  }
  int sign = 1;
  if (i < text.size() && text[i] == '-') {
    sign = -1;
    ++i;
  }
  // Exactly one character must remain. For "C#" the size test fails first, so text[i] is not read
  // past the end.
  if (i + 1 != text.size() || text[i] < '0' || text[i] > '9') return -1;
  const int octave = sign * (text[i] - '0');
  const int note = (octave + 1) * 12 + semitone;
  return note >= 0 && note <= 127 ? note : -1;
}

// Rounds to the nearest sample; at tempo 120, beat 3 is 1.5 seconds in. The beat must not be
// negative, as the result is unsigned, and the tempo must not be zero; the Reader's checks ensure
// both for a parsed score.
uint64_t beatToSample(double beat, double tempo) {
  return static_cast<uint64_t>(std::llround(beat * 60.0 / tempo * static_cast<double>(kSampleRate)));
}

}  // namespace synth
