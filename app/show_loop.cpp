// The frame loop and the playback keys.
#include "app/show_loop.h"

#include "app/show_window.h"
#include "clock/music.h"
#include "clock/timetable.h"
#include "platform/platform.h"
#include "render/scene_renderer.h"

double musicTime = 0.0;
double previousMusicTime = 0.0;
uint32_t sceneIndex = 0;

namespace {
int quitCode = 0;  // exit code carried by the quit message
}

void seekToScene(uint32_t s) {
  const double seconds = sceneStartBeat[s] * kSecondsPerBeat;
  const double readBack = seekMusic(seconds);
  sceneIndex = s;
  previousMusicTime = readBack - kSeekLead;
}

PassResult runLoopPass() {
  PlatformMessage message;
  if (platformPeekMessage(message)) {
    if (message.message == kMsgQuit) {
      quitCode = static_cast<int>(message.wParam);
      return PassResult::Quit;
    }
    windowProc(message.message, message.wParam, message.lParam);
    return PassResult::Continue;
  }
  if (!active) return PassResult::Continue;

  bool done = keys[kVkEscape];
  // F1..F9 in order, so the highest key held wins; F10 last.
  for (uint32_t k = 1; k <= 9; ++k)
    if (keys[kVkF1 + k - 1]) seekToScene(4 * (k - 1));
  if (keys[kVkF10]) {
    seekToScene(36);
    return done ? PassResult::Done : PassResult::Continue;
  }

  musicTime = readMusicTime();
  renderFrame(musicTime - previousMusicTime);
  previousMusicTime = musicTime;
  platformSwapBuffers();
  platformSleepMs(1);
  if (sceneIndex > kSceneCount) done = true;
  if (keys[kVkSpace] && musicPlaying()) pauseMusic();
  if (keys[kVkF11] && !musicPlaying()) resumeMusic();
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
  // The quit message carries the exit code; Esc and the show's own end are
  // ordinary endings.
  return result == PassResult::Quit ? quitCode : 0;
}
