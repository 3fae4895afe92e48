// The frame loop and the playback keys, and how the show ends: Esc, its
// own end, a close, a stop signal, or memory running out.
#include "app/show_loop.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <new>

#include "app/show_window.h"
#include "clock/music.h"
#include "clock/timetable.h"
#include "finale/particle_field.h"
#include "platform/memory_limit.h"
#include "platform/platform.h"
#include "platform/stop_signal.h"
#include "render/scene_renderer.h"

double musicTime = 0.0;
double previousMusicTime = 0.0;
uint32_t sceneIndex = 0;

namespace {

int quitCode = 0;  // exit code carried by the quit event

// Down now, or pressed and already released since the keys were last read.
bool held(Key key) { return keys[static_cast<int>(key)] || keyTapped[static_cast<int>(key)]; }

// Tells that memory ran short: on the terminal first, since a box may not
// be possible without memory, then in a box.
int tellOutOfMemory(const char* text) {
  std::fprintf(stderr, "wirefolk: %s\n", text);
  platformMessageBox(text, "ERROR", BoxButtons::Ok, BoxIcon::Error);
  return kOutOfMemoryExitCode;
}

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
  // A stop signal ends the show in every state: playing, paused, minimised,
  // in the finale. Checked first, so a waiting event cannot hold it up.
  if (const int signalNumber = platformStopSignal(); signalNumber != 0) {
    quitCode = stopSignalExitCode(signalNumber);
    return PassResult::Quit;
  }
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
    std::fill(std::begin(keyTapped), std::end(keyTapped), false);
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
  std::fill(std::begin(keyTapped), std::end(keyTapped), false);
  return done ? PassResult::Done : PassResult::Continue;
}

int runShow() {
  platformCatchStopSignals();
  fullscreen = true;
  quitCode = 0;
  PassResult result = PassResult::Continue;
  // Too small an address space fails inside the GL driver, where nothing
  // can be caught or named (memory_limit.h): refused before any of it.
  if (const uint64_t limit = platformAddressSpaceLimit();
      limit != 0 && limit < kShowAddressSpaceBytes) {
    char text[200];
    std::snprintf(text, sizeof text,
                  "Not Enough Memory For The Window: The Show Needs %llu MB Of Address Space, "
                  "%llu MB Are Allowed (ulimit -v).",
                  static_cast<unsigned long long>(kShowAddressSpaceBytes >> 20),
                  static_cast<unsigned long long>(limit >> 20));
    return tellOutOfMemory(text);
  }
  // std::bad_alloc is the only exception the show meets: memory that could
  // not be had. It is told, naming what was being made, and the display is
  // given back, instead of the process aborting.
  try {
    copyStartupStep("The Window");
    if (!openShowWindow()) {
      const int signalNumber = platformStopSignal();
      return signalNumber != 0 ? stopSignalExitCode(signalNumber) : 0;
    }
    copyStartupStep("The Show's Frames");
    while (result == PassResult::Continue) result = runLoopPass();
  } catch (const std::bad_alloc&) {
    stopMusic();
    closeShowWindow();
    char text[160];
    std::snprintf(text, sizeof text, "Not Enough Memory For %s.", startupStep);
    return tellOutOfMemory(text);
  }
  stopMusic();
  closeShowWindow();
  // The quit event carries the exit code; Esc and the show's own end are
  // ordinary endings.
  return result == PassResult::Quit ? quitCode : 0;
}
