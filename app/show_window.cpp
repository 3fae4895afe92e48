// Window, display mode, GL context and the show's start-up sequence. Touches
// the platform layer, GL state and, through initShow, every subsystem.
#include "app/show_window.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <system_error>
#include <thread>

#include "clock/music.h"
#include "data/edge_animation.h"
#include "data/palette.h"
#include "data/resource.h"
#include "finale/particle_field.h"
#include "platform/stop_signal.h"
#include "render/edge_frame.h"
#include "render/random.h"
#include "render/screen_view.h"

bool active = true;
bool fullscreen = false;
bool desktopFullscreen = false;
bool keys[kKeyCount] = {};
bool keyTapped[kKeyCount] = {};
bool windowMade = false;
bool drawableOpen = false;
bool glContextMade = false;
char startupStep[48] = "The Window";

void copyStartupStep(const char* what) { std::snprintf(startupStep, sizeof startupStep, "%s", what); }

namespace {

constexpr int kShowBitsPerPixel = 32;
constexpr const char* kShowTitle = "Wirefolk";

void startupError(const char* text) {
  platformMessageBox(text, "ERROR", BoxButtons::Ok, BoxIcon::Exclamation);
}

void shutdownError(const char* text) {
  platformMessageBox(text, "SHUTDOWN ERROR", BoxButtons::Ok, BoxIcon::Information);
}

// The show's data (scenes, palettes, particles) needs no GL, so the window
// opens while a second thread loads it: making the window mostly waits on
// the X server. Nothing else touches that data until the load is waited
// for. The loader names its own step, copied to startupStep only when it
// ran out of memory, so the two threads never write the same buffer.
struct ShowDataLoad {
  std::jthread thread;
  bool loaded = false;       // loadShowData's result
  bool outOfMemory = false;  // it ended with std::bad_alloc
  char step[sizeof startupStep] = "";
};
ShowDataLoad showDataLoad;

void runShowDataLoad(char* step) {
  try {
    showDataLoad.loaded = loadShowData(step);
  } catch (const std::bad_alloc&) {
    showDataLoad.outOfMemory = true;
  }
}

void startLoadingShowData() {
  showDataLoad.loaded = false;
  showDataLoad.outOfMemory = false;
  std::snprintf(showDataLoad.step, sizeof showDataLoad.step, "The Show's Data");
  try {
    showDataLoad.thread = std::jthread(runShowDataLoad, showDataLoad.step);
  } catch (const std::system_error&) {
    // No thread to be had (a tight limit on processes or memory): the
    // data is loaded when it is waited for instead.
    showDataLoad.thread = std::jthread();
    runShowDataLoad(showDataLoad.step);
  }
}

// Waits for the loader; false when a stop signal ended it. Memory that ran
// out there runs out here too, under the loader's step.
bool finishLoadingShowData() {
  if (showDataLoad.thread.joinable()) showDataLoad.thread.join();
  if (showDataLoad.outOfMemory) {
    showDataLoad.outOfMemory = false;
    copyStartupStep(showDataLoad.step);
    throw std::bad_alloc();
  }
  return showDataLoad.loaded;
}

// Display mode, window and GL context, up to the view; on failure it has
// told why and released what it made.
bool openWindowAndContext() {
  fullscreen = true;
  if (!platformInitVideo()) {
    startupError("Failed To Register The Window Class.");
    return false;
  }
  if (fullscreen) {
    if (platformSelectDisplayMode(kScreenWidth, kScreenHeight, kShowBitsPerPixel)) {
      platformShowCursor(false);
    } else if (platformMessageBox(
                   "The Requested Fullscreen Mode Is Not Supported By\nYour Video Card. Use "
                   "Windowed Mode Instead?",
                   "Orvo GL", BoxButtons::YesNo, BoxIcon::Exclamation) == BoxAnswer::Yes) {
      fullscreen = false;
    } else {
      platformMessageBox("Program Will Now Close.", "ERROR", BoxButtons::Ok, BoxIcon::Error);
      return false;
    }
  }
  if (!platformCreateWindow(kShowTitle, kScreenWidth, kScreenHeight, fullscreen)) {
    closeShowWindow();
    startupError("Window Creation Error.");
    return false;
  }
  windowMade = true;
  if (!platformOpenDrawable()) {
    closeShowWindow();
    startupError("Can't Create A GL Device Context.");
    return false;
  }
  drawableOpen = true;
  if (!platformLoadGl()) {
    closeShowWindow();
    startupError("Can't Find A Suitable PixelFormat.");
    return false;
  }
  if (!platformCheckPixelFormat()) {
    closeShowWindow();
    startupError("Can't Set The PixelFormat.");
    return false;
  }
  if (!platformCreateGlContext()) {
    closeShowWindow();
    startupError("Can't Create A GL Rendering Context.");
    return false;
  }
  glContextMade = true;
  if (!platformMakeGlContextCurrent()) {
    closeShowWindow();
    startupError("Can't Activate The GL Rendering Context.");
    return false;
  }
  // Frames wait for the display's refresh where the driver allows, so that
  // they do not tear; the music stays the clock either way.
  if (platformRequestVerticalSync() == VerticalSync::Off)
    std::fputs("wirefolk: no vertical sync could be had; frames may tear\n", stderr);
  platformShowWindow();
  int drawableWidth = 0;
  int drawableHeight = 0;
  platformDrawableSize(drawableWidth, drawableHeight);
  resizeView(drawableWidth, drawableHeight);
  return true;
}

}  // namespace

bool openShowWindow() {
  fullscreen = true;
  startLoadingShowData();
  if (!openWindowAndContext()) {
    if (showDataLoad.thread.joinable()) showDataLoad.thread.join();
    showDataLoad.outOfMemory = false;
    return false;
  }
  setGlState();
  if (!finishLoadingShowData() || platformStopSignal() != 0) {
    closeShowWindow();
    // A stop signal is no failure to tell (and no box is shown then).
    if (platformStopSignal() == 0) startupError("Initialization Failed.");
    return false;
  }
  copyStartupStep("The Music");
  startMusic();
  return true;
}

void closeShowWindow() {
  // A window that failed while the data loaded: the load is waited for
  // (a stop signal or its own end), its result no longer matters.
  if (showDataLoad.thread.joinable()) showDataLoad.thread.join();
  showDataLoad.outOfMemory = false;
  if (fullscreen) platformRestoreDisplayMode();
  if (fullscreen || desktopFullscreen) platformShowCursor(true);
  desktopFullscreen = false;
  if (glContextMade) {
    if (!platformClearGlContextCurrent()) shutdownError("Release Of DC And RC Failed.");
    if (!platformDeleteGlContext()) shutdownError("Release Rendering Context Failed.");
    glContextMade = false;
  }
  if (drawableOpen) {
    if (!platformCloseDrawable()) shutdownError("Release Device Context Failed.");
    drawableOpen = false;
  }
  if (windowMade) {
    if (!platformDestroyWindow()) shutdownError("Could Not Release hWnd.");
    windowMade = false;
  }
  if (!platformQuitVideo()) shutdownError("Could Not Unregister Class.");
}

void resizeView(int width, int height) {
  if (width < 1) width = 1;
  if (height < 1) height = 1;
  // The largest 1024 x 600 picture the drawable holds, centred: bars above
  // and below or left and right stay black, as glClear clears them too.
  const double scale = std::min(static_cast<double>(width) / kScreenWidth,
                                static_cast<double>(height) / kScreenHeight);
  const auto viewWidth = std::max(1, static_cast<int>(std::lround(kScreenWidth * scale)));
  const auto viewHeight = std::max(1, static_cast<int>(std::lround(kScreenHeight * scale)));
  const int left = (width - viewWidth) / 2;
  const int bottom = (height - viewHeight) / 2;
  glViewport(left, bottom, viewWidth, viewHeight);
  glScissor(left, bottom, viewWidth, viewHeight);
  setViewScale(static_cast<float>(viewHeight) / static_cast<float>(kScreenHeight));
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(45.0, static_cast<double>(viewWidth) / static_cast<double>(viewHeight),
                 static_cast<double>(0.1f), 100.0);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

void toggleFullscreen() {
  // Covering the screen, in the changed mode or borderless: back to a
  // window. In a window: borderless over the display, no mode change.
  const bool covering = fullscreen || desktopFullscreen;
  if (!platformSetDesktopFullscreen(!covering)) return;
  desktopFullscreen = !covering;
  fullscreen = false;  // a changed mode was left with the window
  platformShowCursor(!desktopFullscreen);
}

void windowProc(const PlatformEvent& event) {
  switch (event.kind) {
    case EventKind::Activate:
      active = !event.minimised;
      break;
    case EventKind::Close:
      platformPostQuit(0);
      break;
    case EventKind::KeyDown:
    case EventKind::KeyUp:
      // Keys the show has no name for share one flag nobody reads.
      keys[static_cast<int>(event.key)] = event.kind == EventKind::KeyDown;
      if (event.kind == EventKind::KeyDown) keyTapped[static_cast<int>(event.key)] = true;
      break;
    case EventKind::Resize:
      resizeView(event.width, event.height);
      break;
    case EventKind::ToggleFullscreen:
      toggleFullscreen();
      break;
    case EventKind::None:
    case EventKind::Quit:
      break;
  }
}

void setGlState() {
  glShadeModel(GL_SMOOTH);
  glClearColor(0.0f, 0.0f, 0.0f, 0.5f);
  glClearDepth(1.0);
  glDisable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_BLEND);
  glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
  // Smooth lines and round points: multisampled where the window has
  // samples (the platform asks for them), otherwise the GL's own line and
  // point smoothing through the blending above; a GL with neither draws
  // them hard-edged.
  glEnable(GL_MULTISAMPLE);
  glEnable(GL_LINE_SMOOTH);
  glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
  glEnable(GL_POINT_SMOOTH);
  glHint(GL_POINT_SMOOTH_HINT, GL_NICEST);
}

bool loadShowData(char* step) {
  seedRandom(static_cast<uint32_t>(platformCalendarTime()));
  // Resource names are 1-based, scene indices 0-based.
  palettes.clear();
  palettes.reserve(kSceneCount);
  for (uint32_t i = 0; i < kSceneCount; ++i) {
    // Loading takes a while on a slow machine: a stop signal ends it here.
    if (platformStopSignal() != 0) return false;
    std::snprintf(step, sizeof startupStep, "Scene %u", static_cast<unsigned>(i + 1));
    const std::string number = std::to_string(i + 1);
    EdgeAnimation& animation = edgeAnimations[i];
    animation.reset();
    loadResource("IDR_SCEN" + number + "KANTSMART", animation.stream);
    animation.buildFrameIndex();
    loadScenePalette(i + 1);
  }
  uint32_t largestFrame = 0;
  for (const EdgeAnimation& animation : edgeAnimations)
    largestFrame = std::max(largestFrame, animation.largestFrameValues());
  reserveEdgeDrawing(largestFrame);
  std::snprintf(step, sizeof startupStep, "The Finale's Particles");
  buildParticles();
  normalisePaletteLightness();
  return platformStopSignal() == 0;
}

bool initShow() {
  setGlState();
  if (!loadShowData(startupStep)) return false;
  copyStartupStep("The Music");
  startMusic();
  return true;
}
