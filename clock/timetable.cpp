#include "clock/timetable.h"

double sceneStartBeat[kSceneCount + 1] = {};

void buildSceneTimetable() {
  // Every duration is a multiple of 0.5, so every sum is exact.
  sceneStartBeat[0] = 0.0;
  for (uint32_t i = 0; i < kSceneCount; ++i) sceneStartBeat[i + 1] = sceneStartBeat[i] + kSceneBeats[i];
}

double sceneStartSeconds(uint32_t scene) { return sceneStartBeat[scene] * kSecondsPerBeat; }

double sceneFraction(uint32_t scene, double musicSeconds) {
  return (musicSeconds - sceneStartBeat[scene] * kSecondsPerBeat) /
         ((sceneStartBeat[scene + 1] - sceneStartBeat[scene]) * kSecondsPerBeat);
}

uint32_t advanceScene(uint32_t scene, double musicSeconds) {
  // A time exactly at a scene's end belongs to the next scene.
  while (scene < kSceneCount && musicSeconds >= sceneStartBeat[scene + 1] * kSecondsPerBeat) ++scene;
  return scene;
}

double beatsPastLastScene(double musicSeconds) {
  return musicSeconds / kSecondsPerBeat - sceneStartBeat[kSceneCount];
}

bool showEndReached(double musicSeconds) { return beatsPastLastScene(musicSeconds) >= kFinaleBeats; }
