// SDL2 platform backend of the real show: video initialisation stands for
// the window class, SDL's fullscreen display mode for the display-mode
// change, SDL GL attributes and context for the pixel format and rendering
// context, SDL events for window messages.
#include <SDL.h>

#include <cstdio>
#include <ctime>
#include <deque>

#include "platform/platform.h"

namespace {

// Private state of this backend; the show sees only the functions.
struct SdlPlatform {
  bool videoUp = false;
  bool haveMode = false;       // a 1024 x 600 mode was found for fullscreen
  SDL_DisplayMode mode{};      // that mode
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  bool glLibraryLoaded = false;
  bool minimised = false;      // carried by every activate message
  std::deque<PlatformMessage> posted;  // messages posted by the show itself
};

SdlPlatform sdl;

// Virtual-key code of an SDL key. Keys the show has no code for get a value
// above 255, which the window procedure ignores.
WParam virtualKey(SDL_Keycode key, SDL_Scancode scancode) {
  if (key >= SDLK_a && key <= SDLK_z) return static_cast<WParam>('A' + (key - SDLK_a));
  if (key >= SDLK_0 && key <= SDLK_9) return static_cast<WParam>(key);
  if (key >= SDLK_F1 && key <= SDLK_F12) return static_cast<WParam>(112 + (key - SDLK_F1));
  switch (key) {
    case SDLK_ESCAPE: return 27;
    case SDLK_SPACE: return 32;
    case SDLK_RETURN: return 13;
    case SDLK_TAB: return 9;
    case SDLK_BACKSPACE: return 8;
    case SDLK_LEFT: return 37;
    case SDLK_UP: return 38;
    case SDLK_RIGHT: return 39;
    case SDLK_DOWN: return 40;
    case SDLK_LSHIFT: case SDLK_RSHIFT: return 16;
    case SDLK_LCTRL: case SDLK_RCTRL: return 17;
    case SDLK_LALT: case SDLK_RALT: return 18;
    default: return 0x10000u + static_cast<WParam>(scancode);
  }
}

PlatformMessage activateMessage() {
  // Low word: active (1) or not; high word: minimised.
  return {kMsgActivate, (static_cast<WParam>(sdl.minimised ? 1 : 0) << 16) | (sdl.minimised ? 0u : 1u), 0};
}

// Translates one SDL event; events the show has no message for become
// kMsgNone, which goes to default handling like any unknown message.
PlatformMessage translate(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      return {kMsgClose, 0, 0};
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      return {event.type == SDL_KEYDOWN ? kMsgKeyDown : kMsgKeyUp,
              virtualKey(event.key.keysym.sym, event.key.keysym.scancode), 0};
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          return {kMsgClose, 0, 0};
        case SDL_WINDOWEVENT_MINIMIZED:
          sdl.minimised = true;
          return activateMessage();
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SHOWN:
          sdl.minimised = false;
          return activateMessage();
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_FOCUS_LOST:
          return activateMessage();
        case SDL_WINDOWEVENT_SIZE_CHANGED: {
          const auto w = static_cast<LParam>(event.window.data1 & 0xFFFF);
          const auto h = static_cast<LParam>(event.window.data2 & 0xFFFF);
          return {kMsgSize, 0, w | (h << 16)};
        }
        default:
          return {kMsgNone, 0, 0};
      }
    default:
      return {kMsgNone, 0, 0};
  }
}

}  // namespace

BoxAnswer platformMessageBox(const char* text, const char* caption, BoxButtons buttons,
                             BoxIcon icon) {
  Uint32 flags = SDL_MESSAGEBOX_WARNING;
  if (icon == BoxIcon::Error) flags = SDL_MESSAGEBOX_ERROR;
  if (icon == BoxIcon::Information) flags = SDL_MESSAGEBOX_INFORMATION;
  SDL_MessageBoxButtonData okButton[] = {
      {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 1, "OK"}};
  // Return answers Yes, Escape answers No.
  SDL_MessageBoxButtonData yesNoButtons[] = {
      {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Yes"},
      {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 2, "No"}};
  SDL_MessageBoxData box{};
  box.flags = flags;
  box.window = nullptr;
  box.title = caption;
  box.message = text;
  if (buttons == BoxButtons::YesNo) {
    box.numbuttons = 2;
    box.buttons = yesNoButtons;
  } else {
    box.numbuttons = 1;
    box.buttons = okButton;
  }
  int pressed = 0;
  if (SDL_ShowMessageBox(&box, &pressed) != 0) {
    // No box can be shown (no display): say it on the terminal instead.
    std::fprintf(stderr, "wirefolk: %s: %s\n", caption, text);
    return BoxAnswer::Failed;
  }
  if (buttons == BoxButtons::YesNo) return pressed == 1 ? BoxAnswer::Yes : BoxAnswer::No;
  return BoxAnswer::Ok;
}

bool platformRegisterClass() {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  sdl.videoUp = true;
  // The show plays unattended: no screen saver while it runs.
  SDL_DisableScreenSaver();
  return true;
}

bool platformUnregisterClass() {
  if (!sdl.videoUp) return false;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  sdl.videoUp = false;
  return true;
}

bool platformChangeDisplayMode(int width, int height, int bitsPerPixel) {
  sdl.haveMode = false;
  const int modes = SDL_GetNumDisplayModes(0);
  for (int i = 0; i < modes; ++i) {
    SDL_DisplayMode mode{};
    if (SDL_GetDisplayMode(0, i, &mode) != 0) continue;
    // 32 bits per pixel: 24 colour bits stored in 4 bytes.
    const bool depthFits = static_cast<int>(SDL_BYTESPERPIXEL(mode.format)) * 8 == bitsPerPixel &&
                           SDL_BITSPERPIXEL(mode.format) >= 24;
    if (mode.w == width && mode.h == height && depthFits) {
      sdl.mode = mode;
      sdl.haveMode = true;
      return true;
    }
  }
  return false;
}

void platformRestoreDisplayMode() {
  if (sdl.window != nullptr) SDL_SetWindowFullscreen(sdl.window, 0);
  sdl.haveMode = false;
}

void platformShowCursor(bool visible) { SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE); }

bool platformCreateWindow(const char* title, int clientWidth, int clientHeight, bool fullscreen) {
  // The pixel request is fixed; X11 picks a window's visual when the window
  // is made, so the request is handed to SDL before that.
  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
  if (fullscreen) flags |= SDL_WINDOW_FULLSCREEN;
  sdl.window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, clientWidth,
                                clientHeight, flags);
  if (sdl.window == nullptr) return false;
  if (fullscreen && sdl.haveMode && SDL_SetWindowDisplayMode(sdl.window, &sdl.mode) != 0) {
    SDL_DestroyWindow(sdl.window);
    sdl.window = nullptr;
    return false;
  }
  return true;
}

bool platformDestroyWindow() {
  if (sdl.window == nullptr) return false;
  SDL_DestroyWindow(sdl.window);
  sdl.window = nullptr;
  return true;
}

void platformShowWindow() {
  if (sdl.window == nullptr) return;
  SDL_ShowWindow(sdl.window);
  SDL_RaiseWindow(sdl.window);
}

bool platformGetDeviceContext() {
  // The window's GL drawable: the window must have been made for OpenGL.
  return sdl.window != nullptr && (SDL_GetWindowFlags(sdl.window) & SDL_WINDOW_OPENGL) != 0;
}

bool platformReleaseDeviceContext() { return sdl.window != nullptr; }

int platformChoosePixelFormat() {
  // The format itself was chosen with the window; here the GL library that
  // serves it must be loaded.
  if (!sdl.glLibraryLoaded) {
    if (SDL_GL_LoadLibrary(nullptr) != 0) return 0;
    sdl.glLibraryLoaded = true;
  }
  return 1;
}

bool platformSetPixelFormat(int format) { return format == 1 && sdl.window != nullptr; }

bool platformCreateGlContext() {
  sdl.context = SDL_GL_CreateContext(sdl.window);
  return sdl.context != nullptr;
}

bool platformMakeGlContextCurrent() {
  return sdl.context != nullptr && SDL_GL_MakeCurrent(sdl.window, sdl.context) == 0;
}

bool platformClearGlContextCurrent() { return SDL_GL_MakeCurrent(sdl.window, nullptr) == 0; }

bool platformDeleteGlContext() {
  if (sdl.context == nullptr) return false;
  SDL_GL_DeleteContext(sdl.context);
  sdl.context = nullptr;
  if (sdl.glLibraryLoaded) {
    SDL_GL_UnloadLibrary();
    sdl.glLibraryLoaded = false;
  }
  return true;
}

void platformSwapBuffers() {
  if (sdl.window != nullptr) SDL_GL_SwapWindow(sdl.window);
}

bool platformPeekMessage(PlatformMessage& message) {
  if (!sdl.posted.empty()) {
    message = sdl.posted.front();
    sdl.posted.pop_front();
    return true;
  }
  if (!sdl.videoUp) return false;
  SDL_Event event;
  if (SDL_PollEvent(&event) == 0) return false;
  message = translate(event);
  return true;
}

LResult platformDefaultWindowProc(const PlatformMessage& /*message*/) { return 0; }

void platformPostQuit(int exitCode) {
  sdl.posted.push_back({kMsgQuit, static_cast<WParam>(exitCode), 0});
}

void platformSleepMs(uint32_t milliseconds) { SDL_Delay(milliseconds); }

int64_t platformCalendarTime() { return static_cast<int64_t>(std::time(nullptr)); }
