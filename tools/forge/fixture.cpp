// The fixture show. Every file is computed from the scene number alone with
// plain arithmetic (our own sine, no maths library), so the same bytes come
// out on every build; only the MP3 goes through the encoder.
#include "tools/forge/fixture.h"

#include <lame/lame.h>

#include <cmath>
#include <memory>
#include <system_error>

#include "tools/common/atomic_write.h"
#include "tools/forge/show_files.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// sin(2 pi turns) from a Taylor polynomial on [-1/4, 1/4] turn: error below
// 1e-6, far below a pixel, and the same on every machine.
double sineOfTurns(double turns) {
  double x = turns - std::floor(turns);  // [0, 1)
  if (x > 0.5) x -= 1.0;                 // [-0.5, 0.5]
  if (x > 0.25) x = 0.5 - x;
  if (x < -0.25) x = -0.5 - x;
  const double t = 2.0 * kPi * x;
  const double t2 = t * t;
  return t * (1.0 - t2 / 6.0 * (1.0 - t2 / 20.0 * (1.0 - t2 / 42.0 * (1.0 - t2 / 72.0 * (1.0 - t2 / 110.0)))));
}
double cosineOfTurns(double turns) { return sineOfTurns(turns + 0.25); }

int32_t clampToPicture(double value, int32_t side) {
  const auto rounded = static_cast<int32_t>(std::llround(value));
  return rounded < 0 ? 0 : (rounded >= side ? side - 1 : rounded);
}

// One frame of scene `scene`: a rose outline of (3 + scene % 6) lobes that
// drifts across the picture, turns and breathes with u = frame / frames, a
// small circle orbiting it, and a single point (a legitimate one-point
// polyline) at its centre.
EdgeFrame fixtureFrame(uint32_t scene, uint32_t frame, uint32_t frames) {
  const int32_t width = fixtureWidth(scene);
  const int32_t height = fixtureHeight(scene);
  const double u = static_cast<double>(frame) / static_cast<double>(frames);
  const double w = width;
  const double h = height;
  const double cx = w * (0.35 + 0.3 * u);
  const double cy = h * (0.5 + 0.1 * sineOfTurns(u + 0.05 * scene));
  const double radius = 0.25 * h * (0.8 + 0.2 * sineOfTurns(2.0 * u));
  const double lobes = 3.0 + static_cast<double>(scene % 6);
  const double spin = u * (scene % 2 == 0 ? 1.0 : -1.0) / lobes;

  EdgeFrame result;
  constexpr int kOutlinePoints = 200;
  Polyline outline;
  for (int i = 0; i <= kOutlinePoints; ++i) {  // closed: the last point repeats the first
    const double a = static_cast<double>(i % kOutlinePoints) / kOutlinePoints;
    const double r = radius * (0.7 + 0.3 * cosineOfTurns(lobes * (a + spin)));
    outline.push_back({clampToPicture(cx + r * cosineOfTurns(a), width),
                       clampToPicture(cy + r * sineOfTurns(a), height)});
  }
  result.push_back(std::move(outline));

  constexpr int kCirclePoints = 40;
  const double ox = cx + 0.6 * radius * cosineOfTurns(u * 2.0);
  const double oy = cy + 0.6 * radius * sineOfTurns(u * 2.0);
  Polyline circle;
  for (int i = 0; i <= kCirclePoints; ++i) {
    const double a = static_cast<double>(i % kCirclePoints) / kCirclePoints;
    circle.push_back({clampToPicture(ox + 0.2 * radius * cosineOfTurns(a), width),
                      clampToPicture(oy + 0.2 * radius * sineOfTurns(a), height)});
  }
  result.push_back(std::move(circle));
  result.push_back({{clampToPicture(cx, width), clampToPicture(cy, height)}});
  return result;
}

// Fully saturated colour of hue (turns) and value v, each component in 0..v.
Vec3 saturatedColour(double hue, double value) {
  const double h = (hue - std::floor(hue)) * 6.0;
  const double f = h - std::floor(h);
  const auto sector = static_cast<int>(h);
  const auto v = static_cast<float>(value);
  const auto rising = static_cast<float>(value * f);
  const auto falling = static_cast<float>(value * (1.0 - f));
  switch (sector) {
    case 0: return {v, rising, 0.0f};
    case 1: return {falling, v, 0.0f};
    case 2: return {0.0f, v, rising};
    case 3: return {0.0f, falling, v};
    case 4: return {rising, 0.0f, v};
    default: return {v, 0.0f, falling};
  }
}

struct LameCloser {
  void operator()(lame_global_flags* flags) const { lame_close(flags); }
};

}  // namespace

int32_t fixtureWidth(uint32_t scene) { return scene == 1 ? 480 : 474; }
int32_t fixtureHeight(uint32_t scene) { return scene == 1 ? 360 : 354; }

std::vector<uint8_t> fixtureStream(uint32_t scene) {
  const uint32_t frames = kFixtureFrameCounts[scene - 1] + 1;
  std::vector<EdgeFrame> all;
  all.reserve(frames);
  for (uint32_t k = 0; k < frames; ++k) all.push_back(fixtureFrame(scene, k, frames));
  return encodeStream(fixtureWidth(scene), fixtureHeight(scene), all);
}

std::vector<Vec3> fixtureColours(uint32_t scene) {
  const uint32_t frames = kFixtureFrameCounts[scene - 1] + 1;
  std::vector<Vec3> colours;
  colours.reserve(frames);
  // Each scene starts at its own hue (golden-ratio steps keep neighbours
  // apart) and sweeps a third of a turn over its frames. A value of 0.7
  // gives a lightness of 0.35: the show lifts every colour to twice the
  // mean lightness, and 0.7 keeps the lines vivid rather than white.
  const double baseHue = 0.618033988749895 * scene;
  for (uint32_t k = 0; k < frames; ++k)
    colours.push_back(saturatedColour(baseHue + 0.33 * k / frames, 0.7));
  return colours;
}

std::vector<uint8_t> fixturePointSet() {
  // The 4-pixel grid offset by 2 inside a 6-pixel margin: x = 6, 10, ..., 470
  // (117 columns) and y = 6, 10, ..., 350 (87 rows), 10179 places. A stride
  // coprime to 10179 (= 27 * 13 * 29) visits distinct places spread evenly
  // over the whole picture.
  constexpr uint32_t kColumns = 117;
  constexpr uint32_t kRows = 87;
  constexpr uint32_t kPlaces = kColumns * kRows;
  constexpr uint32_t kStride = 1000;
  std::vector<PixelPoint> points;
  points.reserve(kFixturePointCount);
  for (uint32_t m = 0; m < kFixturePointCount; ++m) {
    const uint32_t place = (m * kStride) % kPlaces;
    points.push_back({static_cast<int32_t>(6 + 4 * (place % kColumns)),
                      static_cast<int32_t>(6 + 4 * (place / kColumns))});
  }
  return encodePointSet(474, 354, points);
}

std::vector<int16_t> fixtureClickTrack() {
  constexpr uint32_t kClickLength = 2400;  // samples, 50 ms
  std::vector<int16_t> pcm(static_cast<size_t>(kFixtureMusicFrames) * 2, 0);
  for (uint32_t beat = 0; beat * kFixtureSamplesPerBeat < kFixtureMusicFrames; ++beat) {
    const bool accent = beat % 4 == 0;
    const double amplitude = accent ? 0.9 : 0.5;
    const double hertz = accent ? 1500.0 : 1000.0;
    const uint32_t start = beat * kFixtureSamplesPerBeat;
    double envelope = amplitude;
    // A cosine burst: full level on the beat's very first sample.
    for (uint32_t i = 0; i < kClickLength && start + i < kFixtureMusicFrames; ++i) {
      const double turns = hertz * i / kFixtureSampleRate;
      const auto sample = static_cast<int16_t>(std::llround(envelope * cosineOfTurns(turns) * 32767.0));
      pcm[2 * static_cast<size_t>(start + i)] = sample;
      pcm[2 * static_cast<size_t>(start + i) + 1] = sample;
      envelope *= 0.998;
    }
  }
  return pcm;
}

bool encodeFixtureMusic(std::vector<uint8_t>& mp3, std::string& error) {
  mp3.clear();
  std::unique_ptr<lame_global_flags, LameCloser> lame(lame_init());
  if (!lame) {
    error = "the MP3 encoder cannot start";
    return false;
  }
  lame_set_in_samplerate(lame.get(), static_cast<int>(kFixtureSampleRate));
  lame_set_out_samplerate(lame.get(), static_cast<int>(kFixtureSampleRate));
  lame_set_num_channels(lame.get(), 2);
  lame_set_mode(lame.get(), JOINT_STEREO);
  lame_set_VBR(lame.get(), vbr_off);
  lame_set_brate(lame.get(), 128);
  lame_set_quality(lame.get(), 5);
  // The Info tag records the encoder delay and padding; without it a
  // decoder starts about 1105 samples late and the clock would drift.
  lame_set_bWriteVbrTag(lame.get(), 1);
  if (lame_init_params(lame.get()) < 0) {
    error = "the MP3 encoder rejects 48 kHz stereo at 128 kbit/s";
    return false;
  }

  std::vector<int16_t> pcm = fixtureClickTrack();
  constexpr int kChunkFrames = 1152 * 16;
  std::vector<unsigned char> out(static_cast<size_t>(kChunkFrames) * 5 / 4 + 7200);
  for (size_t done = 0; done < kFixtureMusicFrames;) {
    const size_t frames = std::min<size_t>(kChunkFrames, kFixtureMusicFrames - done);
    const int bytes = lame_encode_buffer_interleaved(lame.get(), pcm.data() + done * 2,
                                                     static_cast<int>(frames), out.data(),
                                                     static_cast<int>(out.size()));
    if (bytes < 0) {
      error = "the MP3 encoder failed (code " + std::to_string(bytes) + ")";
      return false;
    }
    mp3.insert(mp3.end(), out.begin(), out.begin() + bytes);
    done += frames;
  }
  const int tail = lame_encode_flush(lame.get(), out.data(), static_cast<int>(out.size()));
  if (tail < 0) {
    error = "the MP3 encoder failed to flush (code " + std::to_string(tail) + ")";
    return false;
  }
  mp3.insert(mp3.end(), out.begin(), out.begin() + tail);

  // The encoder reserved the first frame for the tag; write it there now.
  std::vector<unsigned char> tag(8192);
  const size_t tagSize = lame_get_lametag_frame(lame.get(), tag.data(), tag.size());
  if (tagSize == 0 || tagSize > tag.size() || tagSize > mp3.size()) {
    error = "the MP3 encoder wrote no Info tag";
    return false;
  }
  std::copy(tag.begin(), tag.begin() + static_cast<std::ptrdiff_t>(tagSize), mp3.begin());
  return true;
}

bool writeFixtureShow(const std::filesystem::path& outDir, std::string& error) {
  std::error_code code;
  std::filesystem::create_directories(outDir, code);
  if (code) {
    error = "cannot create " + outDir.string() + ": " + code.message();
    return false;
  }
  auto write = [&](const std::string& name, const std::vector<uint8_t>& bytes) {
    return writeFileAtomically(outDir / name, bytes, error);
  };
  for (uint32_t scene = 1; scene <= kFixtureSceneCount; ++scene) {
    const std::string number = std::to_string(scene);
    if (!write("IDR_SCEN" + number + "KANTSMART", fixtureStream(scene))) return false;
    if (!write("IDR_SCEN" + number + "COLOR", encodeColourList(fixtureColours(scene)))) return false;
  }
  if (!write("IDR_SCEN42FRAME", fixturePointSet())) return false;
  std::vector<uint8_t> mp3;
  if (!encodeFixtureMusic(mp3, error)) {
    error = "IDR_MUSIC: " + error;
    return false;
  }
  return write("IDR_MUSIC", mp3);
}
