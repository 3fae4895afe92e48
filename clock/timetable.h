// The scene timetable: 42 scenes of whole or half beats at 144 beats per
// minute, then a finale of 4 beats. Music time in seconds becomes a scene,
// a fraction of that scene, and the end of the show. All arithmetic is
// float64; the table itself is made by the compiler.
#pragma once

#include <array>
#include <cstdint>

#include "data/show_format.h"

inline constexpr double kSecondsPerBeat = 0.4166666666666667;  // 5/12 s
inline constexpr double kFinaleBeats = 4.0;  // beats from the last scene's end to the show's end

// Duration of each scene in beats, scene 0 first.
inline constexpr std::array<double, kSceneCount> kSceneBeats = {
    4, 2, 2, 3, 3, 3, 3, 3.5, 6, 2.5, 2, 2, 4, 3, 5, 12, 7, 2, 4, 5, 4,
    4, 5.5, 2.5, 6, 16, 3, 3, 4, 3, 3, 4.5, 3.5, 4, 6, 4, 2, 2, 2, 2, 2, 4};

// kSceneStartBeat[i]: the beat at which scene i starts; [42] is the end of
// the last scene (168). Every duration is a multiple of 0.5, so every sum
// is exact.
inline constexpr std::array<double, kSceneCount + 1> kSceneStartBeat = [] {
  std::array<double, kSceneCount + 1> start{};
  for (uint32_t i = 0; i < kSceneCount; ++i) start[i + 1] = start[i] + kSceneBeats[i];
  return start;
}();

// Start of scene i (0..42) in seconds of music.
double sceneStartSeconds(uint32_t scene);

// Fraction of scene i (0..41) played at music time t: 0 at its start, below 1
// before its end (negative before its start).
double sceneFraction(uint32_t scene, double musicSeconds);

// The scene advance while the music plays: moves scene forward past every
// scene that has ended by musicSeconds. Stops at 42 (the finale) and never
// compares a time for 42 or above. Returns the new scene index.
uint32_t advanceScene(uint32_t scene, double musicSeconds);

// Beats past the end of the last scene at music time t.
double beatsPastLastScene(double musicSeconds);

// The end-of-show test run after every frame: true once the music is
// kFinaleBeats beyond the last scene.
bool showEndReached(double musicSeconds);
