// Window, display mode, GL context and the show's start-up sequence. Touches
// the platform layer, GL state and, through initShow, every subsystem.
#include "app/show_window.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <string>

#include "app/random.h"
#include "clock/music.h"
#include "clock/timetable.h"
#include "data/edge_animation.h"
#include "data/palette.h"
#include "data/resource.h"
#include "finale/particle_field.h"

bool active = true;
bool fullscreen = false;
bool keys[256] = {};
bool windowHandle = false;
bool deviceContext = false;
bool renderingContext = false;

namespace {

constexpr int kShowWidth = 1024;
constexpr int kShowHeight = 600;
constexpr int kShowBitsPerPixel = 32;
constexpr const char* kShowTitle = "Wirefolk";

void startupError(const char* text) {
  platformMessageBox(text, "ERROR", BoxButtons::Ok, BoxIcon::Exclamation);
}

void shutdownError(const char* text) {
  platformMessageBox(text, "SHUTDOWN ERROR", BoxButtons::Ok, BoxIcon::Information);
}

}  // namespace

bool openShowWindow() {
  fullscreen = true;
  if (!platformRegisterClass()) {
    startupError("Failed To Register The Window Class.");
    return false;
  }
  if (fullscreen) {
    if (platformChangeDisplayMode(kShowWidth, kShowHeight, kShowBitsPerPixel)) {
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
  if (!platformCreateWindow(kShowTitle, kShowWidth, kShowHeight, fullscreen)) {
    closeShowWindow();
    startupError("Window Creation Error.");
    return false;
  }
  windowHandle = true;
  if (!platformGetDeviceContext()) {
    closeShowWindow();
    startupError("Can't Create A GL Device Context.");
    return false;
  }
  deviceContext = true;
  const int pixelFormat = platformChoosePixelFormat();
  if (pixelFormat == 0) {
    closeShowWindow();
    startupError("Can't Find A Suitable PixelFormat.");
    return false;
  }
  if (!platformSetPixelFormat(pixelFormat)) {
    closeShowWindow();
    startupError("Can't Set The PixelFormat.");
    return false;
  }
  if (!platformCreateGlContext()) {
    closeShowWindow();
    startupError("Can't Create A GL Rendering Context.");
    return false;
  }
  renderingContext = true;
  if (!platformMakeGlContextCurrent()) {
    closeShowWindow();
    startupError("Can't Activate The GL Rendering Context.");
    return false;
  }
  platformShowWindow();
  resizeView(kShowWidth, kShowHeight);
  if (!initShow()) {
    closeShowWindow();
    startupError("Initialization Failed.");
    return false;
  }
  return true;
}

void closeShowWindow() {
  if (fullscreen) {
    platformRestoreDisplayMode();
    platformShowCursor(true);
  }
  if (renderingContext) {
    if (!platformClearGlContextCurrent()) shutdownError("Release Of DC And RC Failed.");
    if (!platformDeleteGlContext()) shutdownError("Release Rendering Context Failed.");
    renderingContext = false;
  }
  if (deviceContext) {
    if (!platformReleaseDeviceContext()) shutdownError("Release Device Context Failed.");
    deviceContext = false;
  }
  if (windowHandle) {
    if (!platformDestroyWindow()) shutdownError("Could Not Release hWnd.");
    windowHandle = false;
  }
  if (!platformUnregisterClass()) shutdownError("Could Not Unregister Class.");
}

void resizeView(int width, int height) {
  if (height == 0) height = 1;
  glViewport(0, 0, width, height);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(45.0, static_cast<double>(width) / static_cast<double>(height),
                 static_cast<double>(0.1f), 100.0);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

LResult windowProc(uint32_t message, WParam wParam, LParam lParam) {
  switch (message) {
    case kMsgActivate:
      active = ((wParam >> 16) & 0xFFFFu) == 0;  // high word: minimised
      return 0;
    case kMsgSysCommand:
      if (wParam == kScScreenSave || wParam == kScMonitorPower) return 0;
      break;
    case kMsgClose:
      platformPostQuit(0);
      return 0;
    case kMsgKeyDown:
    case kMsgKeyUp:
      if (wParam < 256) keys[wParam] = message == kMsgKeyDown;
      return 0;
    case kMsgSize:
      resizeView(static_cast<int>(lParam & 0xFFFF), static_cast<int>((lParam >> 16) & 0xFFFF));
      return 0;
    default:
      break;
  }
  return platformDefaultWindowProc({message, wParam, lParam});
}

bool initShow() {
  seedRandom(static_cast<uint32_t>(platformCalendarTime()));
  buildSceneTimetable();

  glShadeModel(GL_SMOOTH);
  glClearColor(0.0f, 0.0f, 0.0f, 0.5f);
  glClearDepth(1.0);
  glDisable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_BLEND);
  glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);

  // Resource names are 1-based, scene indices 0-based.
  for (uint32_t i = 0; i < kSceneCount; ++i) {
    const std::string number = std::to_string(i + 1);
    EdgeAnimation& animation = edgeAnimations[i];
    animation.reset();
    loadResource("IDR_SCEN" + number + "KANTSMART", animation.stream);
    animation.buildFrameIndex();
    loadScenePalette(i + 1);
  }
  buildParticles();
  normalisePaletteLightness();
  startMusic();
  return true;
}
