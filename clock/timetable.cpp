/*
 * Places music time within the scenes through one shared table of start beats, so a scene's end
 * and the next one's start coincide.
 */
#include "clock/timetable.h"

double sceneStartSeconds(uint32_t scene) { return kSceneStartBeat[scene] * kSecondsPerBeat; }

double sceneFraction(uint32_t scene, double musicSeconds) {
  // At 2 s, scene 1 (beats 4 to 6) gives 0.333 / 0.833 = 0.4.
  return (musicSeconds - kSceneStartBeat[scene] * kSecondsPerBeat) /
         ((kSceneStartBeat[scene + 1] - kSceneStartBeat[scene]) * kSecondsPerBeat);
}

// Never steps back: after a backward seek the caller must pass an earlier scene.
uint32_t advanceScene(uint32_t scene, double musicSeconds) {
  // A time exactly at a scene's end belongs to the next scene.
  while (scene < kSceneCount && musicSeconds >= kSceneStartBeat[scene + 1] * kSecondsPerBeat) ++scene;
  return scene;
}

double beatsPastLastScene(double musicSeconds) {
  return musicSeconds / kSecondsPerBeat - kSceneStartBeat[kSceneCount];
}

// True from beat 172, about 71.67 s.
bool showEndReached(double musicSeconds) { return beatsPastLastScene(musicSeconds) >= kFinaleBeats; }
