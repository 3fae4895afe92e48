// Puts every piece of global show state the shell touches back to its
// start-of-process value, so each test starts from a fresh process.
#pragma once

#include <algorithm>

#include "app/show_loop.h"
#include "app/show_window.h"
#include "clock/music.h"
#include "platform/audio_null.h"
#include "platform/platform_null.h"
#include "platform/stop_signal.h"
#include "tests/support/gl_recorder.h"

inline void resetShellState() {
  nullPlatformReset();
  platformCatchStopSignals();  // forgets a signal an earlier test raised
  nullAudioReset();
  glRecorderReset();
  std::fill(std::begin(keys), std::end(keys), false);
  std::fill(std::begin(keyTapped), std::end(keyTapped), false);
  active = true;
  fullscreen = false;
  desktopFullscreen = false;
  windowMade = drawableOpen = glContextMade = false;
  musicTime = previousMusicTime = 0.0;
  sceneIndex = 0;
  musicChannel = 0;
}
