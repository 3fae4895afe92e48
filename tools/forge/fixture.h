// The fixture show: a small, valid, deterministic set of the 86 data files
// (moving outlines, saturated colours, a grid point set and a click track),
// embedded until the real show exists and used by the tests afterwards.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "data/show_types.h"

inline constexpr uint32_t kFixtureSceneCount = 42;
// Drawable frames per scene (stream frames minus one), scene 1 first.
inline constexpr std::array<uint32_t, kFixtureSceneCount> kFixtureFrameCounts = {
    30, 20, 18, 22, 20, 31, 28, 38, 43, 17, 21, 16, 29, 25, 50, 117, 62, 21, 42, 36, 34,
    31, 49, 25, 47, 141, 30, 32, 31, 25, 30, 40, 27, 32, 50, 36, 18, 21, 16, 18, 13, 37};
inline constexpr uint32_t kFixturePointCount = 5500;
inline constexpr uint32_t kFixtureSampleRate = 48000;      // Hz
inline constexpr uint32_t kFixtureMusicFrames = 3475200;   // 72.4 s at 48 kHz
inline constexpr uint32_t kFixtureSamplesPerBeat = 20000;  // 144 BPM at 48 kHz

// Picture size of scene n (1..42): 480 x 360 for scene 1, 474 x 354 after.
int32_t fixtureWidth(uint32_t scene);
int32_t fixtureHeight(uint32_t scene);

std::vector<uint8_t> fixtureStream(uint32_t scene);      // IDR_SCEN<n>KANTSMART
std::vector<Vec3> fixtureColours(uint32_t scene);        // IDR_SCEN<n>COLOR, as colours
std::vector<uint8_t> fixturePointSet();                  // IDR_SCEN42FRAME
// The click track before encoding: kFixtureMusicFrames stereo frames,
// interleaved, a decaying burst starting exactly on every beat.
std::vector<int16_t> fixtureClickTrack();
// The click track as a 128 kbit/s CBR MP3 with the encoder's Info tag, so
// that a gapless decoder starts on sample 0. False with a message on failure.
bool encodeFixtureMusic(std::vector<uint8_t>& mp3, std::string& error);

// Writes all 86 files into outDir (created if missing), each named after its
// resource. False with a message naming the file on the first failure.
bool writeFixtureShow(const std::filesystem::path& outDir, std::string& error);
