// The frame loop and the playback keys.
#include "app/show_loop.h"

#include "app/show_window.h"
#include "clock/music.h"
#include "clock/timetable.h"
#include "finale/particle_field.h"
#include "platform/platform.h"
#include "render/scene_renderer.h"

double musicTime = 0.0;
double previousMusicTime = 0.0;
uint32_t sceneIndex = 0;

namespace {

int quitCode = 0;  // exit code carried by the quit event

bool held(Key key) { return keys[static_cast<int>(key)]; }

}  // namespace

void seekToScene(uint32_t s) {
  const double readBack = seekMusic(sceneStartSeconds(s));
  sceneIndex = s;
  previousMusicTime = readBack - kSeekLead;
}

void showFrame(double elapsedSeconds) {
  clearFrame();
  // Only playing music moves the show on; several scenes may pass in one
  // frame after a stall.
  if (musicPlaying()) {
    sceneIndex = advanceScene(sceneIndex, musicTime);
    if (sceneIndex < kSceneCount) {
      drawScene(sceneIndex, musicTime, elapsedSeconds);
    } else if (sceneIndex == kSceneCount) {
      drawFinale(musicTime, elapsedSeconds);
    }
  }
  // Runs whatever was drawn, also while the music does not play: a show
  // restored past its end catches up one scene per frame.
  if (showEndReached(musicTime)) ++sceneIndex;
  finishFrame();
}

PassResult runLoopPass() {
  PlatformEvent event;
  if (platformPollEvent(event)) {
    if (event.kind == EventKind::Quit) {
      quitCode = event.exitCode;
      return PassResult::Quit;
    }
    windowProc(event);
    return PassResult::Continue;
  }
  if (!active) {
    // Minimised: nothing is drawn, so wait for the restore instead of
    // spinning. The music plays on and the picture catches up afterwards.
    platformWaitEvent(kMinimisedWaitMs);
    return PassResult::Continue;
  }

  bool done = held(Key::Escape);
  // F1..F9 in order, so the highest key held wins; F10 last.
  for (uint32_t k = 0; k < 9; ++k)
    if (held(static_cast<Key>(static_cast<int>(Key::F1) + static_cast<int>(k)))) seekToScene(4 * k);
  if (held(Key::F10)) {
    seekToScene(36);
    return done ? PassResult::Done : PassResult::Continue;
  }

  musicTime = readMusicTime();
  showFrame(musicTime - previousMusicTime);
  previousMusicTime = musicTime;
  platformSwapBuffers();
  platformSleepMs(1);
  if (sceneIndex > kSceneCount) done = true;
  if (held(Key::Space) && musicPlaying()) pauseMusic();
  if (held(Key::F11) && !musicPlaying()) resumeMusic();
  return done ? PassResult::Done : PassResult::Continue;
}

int runShow() {
  fullscreen = true;
  if (!openShowWindow()) return 0;
  quitCode = 0;
  PassResult result = PassResult::Continue;
  while (result == PassResult::Continue) result = runLoopPass();
  stopMusic();
  closeShowWindow();
  // The quit event carries the exit code; Esc and the show's own end are
  // ordinary endings.
  return result == PassResult::Quit ? quitCode : 0;
}
