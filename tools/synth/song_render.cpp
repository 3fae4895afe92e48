// The song renderer: fixed sets of voices per part, played from the score's
// events with sample-accurate note starts; controls (curves, filter
// envelopes, note ends) run at a control rate of one update per
// kControlBlock samples. Voices add into a few buses per span, and the buses
// pass through ducking, delay and reverb into the output.
#include "tools/synth/song_render.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <tuple>

#include "tools/synth/dsp.h"
#include "tools/synth/effects.h"

namespace synth {

namespace {

constexpr size_t kControlBlock = 32;  // samples between control updates (0.67 ms)

// Mix buses of one span, at most kControlBlock samples long.
struct Buses {
  std::array<float, kControlBlock> dryL{}, dryR{};      // straight to the output
  std::array<float, kControlBlock> duckL{}, duckR{};    // ducked by the kick
  std::array<float, kControlBlock> pad{};               // pad voices, mono before widening
  std::array<float, kControlBlock> delayL{}, delayR{};  // delay sends
  std::array<float, kControlBlock> verbL{}, verbR{};    // reverb sends
  // Clears all of every bus: a fixed size the compiler writes inline, which
  // is cheaper than a library call per bus for the first n samples.
  void clear() { *this = Buses{}; }
};

// Constant-power pan gains for pan in [-1 (left), 1 (right)].
struct Pan {
  float l = 0.70710678f, r = 0.70710678f;
  explicit Pan(float pan) {
    const float angle = (pan + 1.0f) * 0.25f * kPi;
    l = std::cos(angle);
    r = std::sin(angle);
  }
};

// A pitched drum: a sine swept from startHz down to endHz plus a short noise
// click. Used for the kick and for the deeper boom of the accents.
struct SweptDrum {
  bool active = false;
  float phase = 0.0f;
  float sweep = 0.0f, sweepCoef = 0.0f;
  float startHz = 0.0f, endHz = 0.0f;
  float amp = 0.0f, ampCoef = 0.0f;
  float click = 0.0f, clickCoef = 0.0f;

  void trigger(float velocity, float fromHz, float toHz, float sweepSeconds, float decaySeconds) {
    active = true;
    phase = 0.0f;
    sweep = 1.0f;
    sweepCoef = decayCoefficient(sweepSeconds);
    startHz = fromHz;
    endHz = toHz;
    amp = velocity;
    ampCoef = decayCoefficient(decaySeconds);
    click = velocity;
    clickCoef = decayCoefficient(0.0012f);
  }
  float next(Noise& noise) {
    const float hz = endHz + (startHz - endHz) * sweep;
    sweep *= sweepCoef;
    phase += hz * (1.0f / static_cast<float>(kSampleRate));
    if (phase >= 1.0f) phase -= 1.0f;
    const float body = sineOfPhase(phase) * amp;
    amp *= ampCoef;
    const float out = body + click * noise.next() * 0.35f;
    click *= clickCoef;
    if (amp < 1e-4f) active = false;
    return out;
  }
};

// Noise through a filter with an exponential decay; with a tone for the
// snare, a burst pattern for the clap, two channels for the crash.
struct NoiseDrum {
  bool active = false;
  float amp = 0.0f, ampCoef = 0.0f;
  float tone = 0.0f, toneCoef = 0.0f;
  Oscillator toneOsc;
  Svf filter, filterR;
  uint32_t age = 0;  // samples since the hit
};

// One tonal voice (bass, pad, lead or pluck).
struct ToneVoice {
  Oscillator osc1, osc2, sub;
  Svf filter;
  Adsr amp, mod;
  float note = 0.0f;       // MIDI note now sounding (glides towards target)
  float target = 0.0f;     // MIDI note of the score
  float velocity = 0.0f;
  uint64_t endSample = 0;  // the score's note end
  uint64_t age = 0;        // start order, to steal the oldest voice
  bool held = false;
  float pan = 0.0f;
};

struct ToneSettings {
  float attack, decay, sustain, release;      // amplitude envelope, s
  float modAttack, modDecay, modSustain, modRelease;  // filter envelope, s
  float envOctaves;                           // filter opening at full envelope
  float q;
  float detuneCents;                          // osc2 against osc1
  float defaultCutoff;                        // Hz, when the score has no curve
};

constexpr ToneSettings kBass{0.003f, 0.25f, 0.75f, 0.04f, 0.001f, 0.12f, 0.0f, 0.08f, 2.2f, 1.3f, 0.0f, 380.0f};
constexpr ToneSettings kPad{0.35f, 0.9f, 0.8f, 0.35f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.9f, 9.0f, 2200.0f};
constexpr ToneSettings kLead{0.006f, 0.35f, 0.7f, 0.12f, 0.004f, 0.25f, 0.25f, 0.15f, 1.6f, 1.6f, 6.0f, 2400.0f};
constexpr ToneSettings kPluck{0.001f, 0.32f, 0.0f, 0.09f, 0.001f, 0.11f, 0.0f, 0.05f, 2.6f, 1.8f, 0.0f, 1100.0f};

constexpr size_t kPadVoices = 10;
constexpr size_t kPluckVoices = 4;

// Part levels of the mix (linear amplitude before mastering).
constexpr float kKickLevel = 0.85f;
constexpr float kBoomLevel = 0.9f;
constexpr float kSnareLevel = 0.42f;
constexpr float kClapLevel = 0.38f;
constexpr float kHatLevel = 0.13f;
constexpr float kCrashLevel = 0.22f;
constexpr float kBassLevel = 0.34f;
constexpr float kPadLevel = 0.075f;   // per voice; chords sum four or five
constexpr float kLeadLevel = 0.17f;
constexpr float kPluckLevel = 0.10f;
constexpr float kRiserLevel = 0.16f;

class SongRenderer {
 public:
  explicit SongRenderer(const Score& score) : score_(score) {
    samplesPerBeat_ = 60.0 / score.tempo * kSampleRate;
    // Dotted-eighth echoes: three quarters of a beat.
    delay_.setUp(static_cast<size_t>(std::llround(0.75 * samplesPerBeat_)), 0.36f, 3200.0f);
    reverb_.setUp(2.6f, 5200.0f);
    const size_t haasL = 331, haasR = 587;  // 6.9 ms and 12.2 ms: pad widening taps
    padWideL_.assign(haasL, 0.0f);
    padWideR_.assign(haasR, 0.0f);
    duckSmooth_.setCutoff(300.0f);
    duckDecay_ = decayCoefficient(0.085f);
    crashNoiseR_.state = 0x1234567u;
    riserNoise_.state = 0x7654321u;
    hatNoise_.state = 0x2468ACEu;
    for (size_t i = 0; i < kPluckVoices; ++i) pluck_[i].pan = (i & 1) ? 0.45f : -0.45f;
  }

  void render(StereoBuffer& out) {
    const size_t total = score_.lengthSamples;
    out.left.assign(total, 0.0f);
    out.right.assign(total, 0.0f);
    size_t nextEvent = 0;
    const auto& events = score_.events;
    for (size_t block = 0; block < total; block += kControlBlock) {
      const size_t blockEnd = std::min(total, block + kControlBlock);
      controlUpdate(block);
      size_t pos = block;
      while (pos < blockEnd) {
        size_t spanEnd = blockEnd;
        while (nextEvent < events.size()) {
          const uint64_t at = beatToSample(events[nextEvent].beat, score_.tempo);
          if (at > pos) {
            if (at < spanEnd) spanEnd = static_cast<size_t>(at);
            break;
          }
          start(events[nextEvent], at);
          ++nextEvent;
        }
        renderSpan(pos, spanEnd, out);
        pos = spanEnd;
      }
    }
  }

 private:
  float curve(Param p, double beat, float fallback) const {
    return curveValue(score_.curves[static_cast<int>(p)], beat, fallback);
  }

  void controlUpdate(size_t sample) {
    const double beat = static_cast<double>(sample) / samplesPerBeat_;
    const float seconds = static_cast<float>(sample) / static_cast<float>(kSampleRate);
    for (ToneVoice* v : {&bass_, &lead_}) releaseIfEnded(*v, sample);
    for (auto& v : pad_) releaseIfEnded(v, sample);
    for (auto& v : pluck_) releaseIfEnded(v, sample);

    bassCutoff_ = curve(Param::BassCutoff, beat, kBass.defaultCutoff);
    leadCutoff_ = curve(Param::LeadCutoff, beat, kLead.defaultCutoff);
    pluckCutoff_ = curve(Param::PluckCutoff, beat, kPluck.defaultCutoff);
    // The pads breathe with a slow LFO of one cycle per two bars.
    const float padLfo = std::sin(2.0f * kPi * static_cast<float>(beat / 8.0));
    const float padCutoff = curve(Param::PadCutoff, beat, kPad.defaultCutoff) * (1.0f + 0.18f * padLfo);
    padFilter_.set(padCutoff, kPad.q);
    duckDepth_ = std::clamp(curve(Param::Duck, beat, 0.5f), 0.0f, 1.0f);
    riser_ = std::clamp(curve(Param::Riser, beat, 0.0f), 0.0f, 1.0f);
    if (riser_ > 0.0f) riserFilter_.set(250.0f * std::exp2(5.5f * riser_), 2.5f);

    setToneFilter(bass_, kBass, bassCutoff_);
    setToneFilter(lead_, kLead, leadCutoff_);
    for (auto& v : pluck_) setToneFilter(v, kPluck, pluckCutoff_);
    // Lead vibrato: after a quarter second of a note, +-0.12 semitone at 5.5 Hz.
    vibrato_ = 0.12f * std::sin(2.0f * kPi * 5.5f * seconds);
    if (lead_.amp.active()) {
      lead_.note += (lead_.target - lead_.note) * 0.12f;  // about 8 ms glide
      const float depth = std::min(1.0f, static_cast<float>(sample - leadStart_) / (0.25f * kSampleRate));
      const float hz = noteFrequency(lead_.note + vibrato_ * depth);
      lead_.osc1.setFrequency(hz);
      lead_.osc2.setFrequency(hz * std::exp2(kLead.detuneCents / 1200.0f));
    }
  }

  static void releaseIfEnded(ToneVoice& v, size_t sample) {
    if (v.held && sample >= v.endSample) {
      v.held = false;
      v.amp.noteOff();
      v.mod.noteOff();
    }
  }

  static void setToneFilter(ToneVoice& v, const ToneSettings& s, float cutoff) {
    if (!v.amp.active()) return;
    // Key tracking: half an octave per octave above C3.
    const float track = std::exp2((v.note - 48.0f) / 24.0f);
    v.filter.set(cutoff * track * std::exp2(s.envOctaves * v.mod.value * v.velocity), s.q);
  }

  static void startTone(ToneVoice& v, const ToneSettings& s, const NoteEvent& e, uint64_t at,
                        uint64_t endSample) {
    v.target = e.note;
    v.note = e.note;
    v.velocity = e.velocity;
    v.endSample = endSample;
    v.held = true;
    v.amp.setTimes(s.attack, s.decay, s.sustain, s.release);
    v.mod.setTimes(s.modAttack, s.modDecay, s.modSustain, s.modRelease);
    v.amp.noteOn();
    v.mod.noteOn();
    v.age = at;
    const float hz = noteFrequency(e.note);
    v.osc1.setFrequency(hz);
    v.osc2.setFrequency(hz * std::exp2(s.detuneCents / 1200.0f));
    v.sub.setFrequency(hz * 0.5f);
  }

  static ToneVoice& pickVoice(ToneVoice* voices, size_t count) {
    ToneVoice* best = &voices[0];
    for (size_t i = 0; i < count; ++i) {
      ToneVoice& v = voices[i];
      if (!v.amp.active()) return v;
      // Prefer a released voice, then the quietest, then the oldest.
      const auto key = [](const ToneVoice& x) { return std::make_tuple(x.held, x.amp.value, x.age); };
      if (key(v) < key(*best)) best = &v;
    }
    return *best;
  }

  void start(const NoteEvent& e, uint64_t at) {
    const uint64_t endSample = beatToSample(e.beat + e.lengthBeats, score_.tempo);
    switch (e.part) {
      case Part::Kick:
        kick_.trigger(e.velocity * kKickLevel, 160.0f, 46.0f, 0.028f, 0.19f);
        duckTarget_ = 1.0f;
        break;
      case Part::Accent:
        boom_.trigger(e.velocity * kBoomLevel, 130.0f, 38.0f, 0.05f, 0.42f);
        startCrash(e.velocity);
        duckTarget_ = 1.0f;
        break;
      case Part::Snare:
        snare_.active = true;
        snare_.amp = e.velocity * kSnareLevel;
        snare_.ampCoef = decayCoefficient(0.085f);
        snare_.tone = e.velocity * kSnareLevel * 0.9f;
        snare_.toneCoef = decayCoefficient(0.04f);
        snare_.toneOsc.phase = 0.0f;
        snare_.toneOsc.setFrequency(196.0f);
        snare_.filter.set(2600.0f, 0.7f);
        break;
      case Part::Clap:
        clap_.active = true;
        clap_.amp = e.velocity * kClapLevel;
        clap_.ampCoef = decayCoefficient(0.12f);
        clap_.age = 0;
        clap_.filter.set(1300.0f, 1.4f);
        break;
      case Part::Hat:
      case Part::OpenHat:
        hat_.active = true;
        hat_.amp = e.velocity * kHatLevel;
        hat_.ampCoef = decayCoefficient(e.part == Part::Hat ? 0.022f : 0.16f);
        hat_.filter.set(7600.0f, 0.8f);
        break;
      case Part::Crash:
        startCrash(e.velocity);
        break;
      case Part::Bass:
        startTone(bass_, kBass, e, at, endSample);
        break;
      case Part::Pad: {
        ToneVoice& v = pickVoice(pad_.data(), pad_.size());
        startTone(v, kPad, e, at, endSample);
        // Pad tails sit under the next chord and the reverb: -60 dB is
        // silence there, and freeing the voice sooner halves the pad's cost.
        v.amp.idleBelow = 1e-3f;
        break;
      }
      case Part::Lead: {
        // Successive lead notes glide from the sounding pitch.
        const bool gliding = lead_.amp.active() && lead_.amp.value > 0.05f;
        const float from = lead_.note;
        startTone(lead_, kLead, e, at, endSample);
        if (gliding) {
          lead_.note = from;
          lead_.osc1.setFrequency(noteFrequency(from));
          lead_.osc2.setFrequency(noteFrequency(from) * std::exp2(kLead.detuneCents / 1200.0f));
        }
        leadStart_ = at;
        break;
      }
      case Part::Pluck: {
        ToneVoice& v = pickVoice(pluck_.data(), pluck_.size());
        const float pan = v.pan;
        startTone(v, kPluck, e, at, endSample);
        v.pan = pan;
        break;
      }
    }
  }

  void startCrash(float velocity) {
    crash_.active = true;
    crash_.amp = velocity * kCrashLevel;
    crash_.ampCoef = decayCoefficient(0.75f);
    crash_.filter.set(3400.0f, 0.7f);
    crash_.filterR.set(3900.0f, 0.7f);
  }

  void renderSpan(size_t from, size_t to, StereoBuffer& out) {
    const size_t n = to - from;
    if (n == 0) return;
    buses_.clear();
    renderDrums(n);
    renderTone(bass_, kBassLevel, n, Bus::Bass);
    renderTone(lead_, kLeadLevel, n, Bus::Lead);
    for (auto& v : pad_) renderTone(v, kPadLevel, n, Bus::Pad);
    for (auto& v : pluck_) renderTone(v, kPluckLevel, n, Bus::Pluck);
    mixSpan(from, n, out);
  }

  void renderDrums(size_t n) {
    static const Pan kHatPan(0.3f);
    for (size_t i = 0; i < n; ++i) {
      float centre = 0.0f;
      float verb = 0.0f;
      if (kick_.active) centre += kick_.next(noise_);
      if (boom_.active) {
        const float b = boom_.next(noise_);
        centre += b;
        verb += 0.15f * b;
      }
      if (snare_.active) {
        snare_.filter.process(noise_.next());
        const float s = snare_.filter.high * snare_.amp + snare_.toneOsc.sine() * snare_.tone;
        snare_.amp *= snare_.ampCoef;
        snare_.tone *= snare_.toneCoef;
        if (snare_.amp < 1e-4f) snare_.active = false;
        centre += s;
        verb += 0.35f * s;
        buses_.delayL[i] += 0.12f * s;
      }
      if (clap_.active) {
        clap_.filter.process(noise_.next());
        // Three quick bursts 9 ms apart, then the tail.
        const uint32_t burst = 432;
        float env = clap_.amp;
        if (clap_.age < 3 * burst) env *= std::exp(-static_cast<float>(clap_.age % burst) / 96.0f);
        else clap_.amp *= clap_.ampCoef;
        ++clap_.age;
        if (clap_.amp < 1e-4f) clap_.active = false;
        const float c = clap_.filter.band * env * 2.0f;
        centre += c;
        verb += 0.4f * c;
      }
      buses_.dryL[i] += centre;
      buses_.dryR[i] += centre;
      if (hat_.active) {
        hat_.filter.process(hatNoise_.next());
        const float h = hat_.filter.high * hat_.amp;
        hat_.amp *= hat_.ampCoef;
        if (hat_.amp < 1e-4f) hat_.active = false;
        buses_.dryL[i] += h * kHatPan.l;
        buses_.dryR[i] += h * kHatPan.r;
      }
      if (crash_.active) {
        crash_.filter.process(noise_.next());
        crash_.filterR.process(crashNoiseR_.next());
        const float cl = crash_.filter.high * crash_.amp;
        const float cr = crash_.filterR.high * crash_.amp;
        crash_.amp *= crash_.ampCoef;
        if (crash_.amp < 1e-4f) crash_.active = false;
        buses_.dryL[i] += cl;
        buses_.dryR[i] += cr;
        buses_.verbL[i] += 0.3f * cl;
        buses_.verbR[i] += 0.3f * cr;
      }
      buses_.verbL[i] += verb;
      buses_.verbR[i] += verb;
    }
  }

  enum class Bus { Bass, Lead, Pad, Pluck };

  void renderTone(ToneVoice& v, float level, size_t n, Bus bus) {
    if (!v.amp.active()) return;
    const float gain = level * (0.4f + 0.6f * v.velocity);
    switch (bus) {
      case Bus::Bass:
        for (size_t i = 0; i < n; ++i) {
          const float raw = 0.55f * v.osc1.saw() + 0.8f * v.sub.sine();
          v.filter.process(raw);
          v.mod.next();
          const float y = v.filter.low * v.amp.next() * gain;
          buses_.duckL[i] += y;
          buses_.duckR[i] += y;
        }
        break;
      case Bus::Lead:
        for (size_t i = 0; i < n; ++i) {
          const float raw = 0.6f * v.osc1.saw() + 0.45f * v.osc2.pulse(0.35f);
          v.filter.process(raw);
          v.mod.next();
          const float y = v.filter.low * v.amp.next() * gain;
          buses_.dryL[i] += y * 0.92f;
          buses_.dryR[i] += y * 0.92f;
          buses_.delayL[i] += 0.30f * y;
          buses_.delayR[i] += 0.18f * y;
          buses_.verbL[i] += 0.28f * y;
          buses_.verbR[i] += 0.28f * y;
        }
        break;
      case Bus::Pad:
        // Every pad voice shares one cutoff, so one filter on their sum
        // (in mixSpan) does the work of one per voice.
        for (size_t i = 0; i < n; ++i) buses_.pad[i] += (v.osc1.saw() + v.osc2.saw()) * v.amp.next() * gain;
        break;
      case Bus::Pluck: {
        const Pan pan(v.pan);
        for (size_t i = 0; i < n; ++i) {
          v.filter.process(v.osc1.pulse(0.5f) + 0.3f * v.sub.sine());
          v.mod.next();
          const float y = v.filter.low * v.amp.next() * gain;
          buses_.duckL[i] += y * pan.l;
          buses_.duckR[i] += y * pan.r;
          buses_.delayL[i] += 0.5f * y * pan.l;
          buses_.delayR[i] += 0.5f * y * pan.r;
        }
        break;
      }
    }
  }

  void mixSpan(size_t from, size_t n, StereoBuffer& out) {
    for (size_t i = 0; i < n; ++i) {
      // Sidechain: the kick pulls the ducked buses down by duckDepth_, back
      // up over about 85 ms; the smoother keeps the dip free of clicks.
      const float duck = duckSmooth_.process(duckTarget_);
      duckTarget_ *= duckDecay_;
      const float duckGain = 1.0f - duckDepth_ * duck;

      // Pads: mono voices, filtered together, widened by two short taps.
      padFilter_.process(buses_.pad[i]);
      const float p = padFilter_.low;
      const float tapL = padWideL_[padWidePosL_];
      const float tapR = padWideR_[padWidePosR_];
      padWideL_[padWidePosL_] = p;
      padWideR_[padWidePosR_] = p;
      if (++padWidePosL_ == padWideL_.size()) padWidePosL_ = 0;
      if (++padWidePosR_ == padWideR_.size()) padWidePosR_ = 0;
      const float padL = 0.8f * p + 0.45f * tapL - 0.15f * tapR;
      const float padR = 0.8f * p + 0.45f * tapR - 0.15f * tapL;

      float riserOut = 0.0f;
      if (riser_ > 0.0f) {
        riserFilter_.process(riserNoise_.next());
        riserOut = riserFilter_.band * riser_ * riser_ * kRiserLevel;
      }

      float echoL = 0.0f, echoR = 0.0f;
      delay_.process(buses_.delayL[i], buses_.delayR[i], echoL, echoR);
      float verbL = 0.0f, verbR = 0.0f;
      reverb_.process(buses_.verbL[i] + 0.6f * (padL * duckGain) + 0.35f * echoL + 0.5f * riserOut,
                      buses_.verbR[i] + 0.6f * (padR * duckGain) + 0.35f * echoR + 0.5f * riserOut,
                      verbL, verbR);
      const float l = buses_.dryL[i] + duckGain * (buses_.duckL[i] + padL) + 0.55f * echoL +
                      0.42f * verbL + riserOut;
      const float r = buses_.dryR[i] + duckGain * (buses_.duckR[i] + padR) + 0.55f * echoR +
                      0.42f * verbR + riserOut;
      out.left[from + i] = l;
      out.right[from + i] = r;
    }
  }

  const Score& score_;
  double samplesPerBeat_ = 20000.0;
  Buses buses_;
  Noise noise_, hatNoise_, crashNoiseR_, riserNoise_;
  SweptDrum kick_, boom_;
  NoiseDrum snare_, clap_, hat_, crash_;
  ToneVoice bass_, lead_;
  std::array<ToneVoice, kPadVoices> pad_;
  std::array<ToneVoice, kPluckVoices> pluck_;
  Svf padFilter_;
  Svf riserFilter_;
  PingPongDelay delay_;
  Reverb reverb_;
  std::vector<float> padWideL_, padWideR_;
  size_t padWidePosL_ = 0, padWidePosR_ = 0;
  OnePole duckSmooth_;
  float duckTarget_ = 0.0f, duckDecay_ = 0.0f, duckDepth_ = 0.5f;
  float riser_ = 0.0f;
  float bassCutoff_ = 0.0f, leadCutoff_ = 0.0f, pluckCutoff_ = 0.0f;
  float vibrato_ = 0.0f;
  uint64_t leadStart_ = 0;
};

}  // namespace

void renderSong(const Score& score, StereoBuffer& out) {
  const DenormalGuard flushDenormals;
  SongRenderer renderer(score);
  renderer.render(out);
}

}  // namespace synth
