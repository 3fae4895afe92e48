// SDL2 platform backend of the real show: SDL video, an SDL window with a
// fullscreen display mode or windowed, SDL's GL attributes and context, SDL
// events translated into the show's small event type.
#include <SDL.h>
#include <dirent.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>

#include "platform/platform.h"
#include "platform/sdl_pixel_format.h"
#include "platform/stop_signal.h"

namespace {

// Private state of this backend; the show sees only the functions.
struct SdlPlatform {
  bool videoUp = false;
  bool haveMode = false;       // a 1024 x 600 mode was found for fullscreen
  SDL_DisplayMode mode{};      // that mode
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  bool glLibraryLoaded = false;
  bool minimised = false;      // carried by every activate event
  bool desktopFullscreen = false;  // borderless over the display
  SDL_Rect windowed{};         // the window's place and size before that
  std::deque<PlatformEvent> posted;  // events posted by the show itself
};

SdlPlatform sdl;


// The show's name for an SDL key.
Key keyOf(SDL_Keycode key) {
  if (key >= SDLK_F1 && key <= SDLK_F12)
    return static_cast<Key>(static_cast<int>(Key::F1) + (key - SDLK_F1));
  switch (key) {
    case SDLK_ESCAPE: return Key::Escape;
    case SDLK_SPACE: return Key::Space;
    default: return Key::Other;
  }
}

PlatformEvent activateEvent() {
  PlatformEvent event;
  event.kind = EventKind::Activate;
  event.minimised = sdl.minimised;
  return event;
}

// Translates one SDL event; events the show does not react to become
// EventKind::None.
PlatformEvent translate(const SDL_Event& sdlEvent) {
  PlatformEvent event;
  switch (sdlEvent.type) {
    case SDL_QUIT:
      event.kind = EventKind::Close;
      return event;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      // Alt+Enter is the window's own key: it sets no key flag.
      if (sdlEvent.key.keysym.sym == SDLK_RETURN && (sdlEvent.key.keysym.mod & KMOD_ALT) != 0) {
        if (sdlEvent.type == SDL_KEYDOWN && sdlEvent.key.repeat == 0)
          event.kind = EventKind::ToggleFullscreen;
        return event;
      }
      event.kind = sdlEvent.type == SDL_KEYDOWN ? EventKind::KeyDown : EventKind::KeyUp;
      event.key = keyOf(sdlEvent.key.keysym.sym);
      return event;
    case SDL_WINDOWEVENT:
      switch (sdlEvent.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          event.kind = EventKind::Close;
          return event;
        case SDL_WINDOWEVENT_MINIMIZED:
          sdl.minimised = true;
          return activateEvent();
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SHOWN:
          sdl.minimised = false;
          return activateEvent();
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_FOCUS_LOST:
          return activateEvent();
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          // The event carries the window's size in screen units; the view
          // is set in drawable pixels, which differ on HiDPI screens.
          event.kind = EventKind::Resize;
          platformDrawableSize(event.width, event.height);
          return event;
        default:
          return event;
      }
    default:
      return event;
  }
}

// Kills every child process of the show. Called only while a message box is
// up, when the show's only children are the box's: SDL's X11 box draws in a
// forked child (its Wayland box runs zenity) and waits for it, so the show's
// thread stays in that wait until the child ends. SIGKILL, because a forked
// child inherits the show's stop handler and would only note a polite signal.
void killBoxHelpers() {
  DIR* processes = opendir("/proc");
  if (processes == nullptr) return;
  const pid_t self = getpid();
  while (const dirent* entry = readdir(processes)) {
    char* end = nullptr;
    const long pid = std::strtol(entry->d_name, &end, 10);
    if (end == entry->d_name || *end != '\0' || pid <= 0) continue;
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%ld/stat", pid);
    std::FILE* stat = std::fopen(path, "r");
    if (stat == nullptr) continue;  // ended meanwhile
    // "pid (name) state ppid ...": the name may hold spaces and brackets,
    // so the parent is read after the last ')'.
    char line[512];
    const bool read = std::fgets(line, sizeof line, stat) != nullptr;
    std::fclose(stat);
    if (!read) continue;
    const char* close = std::strrchr(line, ')');
    long parent = 0;
    if (close != nullptr && std::sscanf(close + 1, " %*c %ld", &parent) == 1 && parent == self)
      kill(static_cast<pid_t>(pid), SIGKILL);
  }
  closedir(processes);
}

// While a box is up: ends its helper processes once a stop signal has been
// noted, so that the box call returns (as failed) and the show can end.
// Looks every 10 ms; stops once the box has been answered. An SDL thread,
// whose failure to start is a value: short of memory the box is still shown,
// only without the watch.
struct BoxWatch {
  std::atomic<bool> answered{false};
  SDL_Thread* thread = nullptr;
};

int watchBox(void* data) {
  auto* watch = static_cast<BoxWatch*>(data);
  while (!watch->answered.load()) {
    // Again on every look until the box call returns: the signal may come
    // before SDL has made the box's process.
    if (platformStopSignal() != 0) killBoxHelpers();
    SDL_Delay(10);
  }
  return 0;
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
  // Once the show has been asked to stop nobody waits for an answer.
  if (platformStopSignal() != 0) return BoxAnswer::Failed;
  int pressed = 0;
  BoxWatch watch;
  watch.thread = SDL_CreateThread(watchBox, "wirefolk-box-watch", &watch);
  const int shown = SDL_ShowMessageBox(&box, &pressed);
  watch.answered = true;
  if (watch.thread != nullptr) SDL_WaitThread(watch.thread, nullptr);
  if (platformStopSignal() != 0) return BoxAnswer::Failed;
  if (shown != 0) {
    // No box can be shown (no display): say it on the terminal instead.
    std::fprintf(stderr, "wirefolk: %s: %s\n", caption, text);
    return BoxAnswer::Failed;
  }
  if (buttons == BoxButtons::YesNo) return pressed == 1 ? BoxAnswer::Yes : BoxAnswer::No;
  return BoxAnswer::Ok;
}

bool platformInitVideo() {
  // The show's own handlers (stop_signal.h) take SIGINT and SIGTERM: SDL's
  // would turn them into a window close, which ends with exit code 0.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  sdl.videoUp = true;
  // The show plays unattended: no screen saver while it runs.
  SDL_DisableScreenSaver();
  return true;
}

bool platformQuitVideo() {
  if (!sdl.videoUp) return false;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  sdl.videoUp = false;
  return true;
}

bool platformSelectDisplayMode(int width, int height, int bitsPerPixel) {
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

bool platformCreateWindow(const char* title, int width, int height, bool fullscreen) {
  // X11 picks a window's visual when the window is made, so the pixel
  // request is handed to SDL before that. Samples are asked for first; a
  // display that has no such visual gets the same window without them.
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI;
  flags |= fullscreen ? SDL_WINDOW_FULLSCREEN : SDL_WINDOW_RESIZABLE;
  for (const bool multisampled : {true, false}) {
    requestPixelFormat(multisampled);
    sdl.window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                  height, flags);
    if (sdl.window != nullptr) break;
  }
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

void platformDrawableSize(int& width, int& height) {
  width = 0;
  height = 0;
  if (sdl.window != nullptr) SDL_GL_GetDrawableSize(sdl.window, &width, &height);
}

bool platformSetDesktopFullscreen(bool on) {
  if (sdl.window == nullptr) return false;
  if (on) {
    // Borderless and as large as the display the window is on. Done by
    // hand rather than through the window manager's fullscreen state, so
    // that it works the same with any window manager or none; window
    // managers treat such a window as fullscreen.
    SDL_Rect bounds{};
    if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(sdl.window), &bounds) != 0) return false;
    if (!sdl.desktopFullscreen) {
      SDL_GetWindowPosition(sdl.window, &sdl.windowed.x, &sdl.windowed.y);
      SDL_GetWindowSize(sdl.window, &sdl.windowed.w, &sdl.windowed.h);
    }
    SDL_SetWindowBordered(sdl.window, SDL_FALSE);
    SDL_SetWindowPosition(sdl.window, bounds.x, bounds.y);
    SDL_SetWindowSize(sdl.window, bounds.w, bounds.h);
    SDL_RaiseWindow(sdl.window);
    sdl.desktopFullscreen = true;
    return true;
  }
  if ((SDL_GetWindowFlags(sdl.window) & SDL_WINDOW_FULLSCREEN) != 0) {
    // Leaving the changed display mode: the window keeps its 1024 x 600.
    if (SDL_SetWindowFullscreen(sdl.window, 0) != 0) return false;
    sdl.haveMode = false;
  } else if (sdl.desktopFullscreen) {
    SDL_SetWindowBordered(sdl.window, SDL_TRUE);
    SDL_SetWindowSize(sdl.window, sdl.windowed.w, sdl.windowed.h);
    SDL_SetWindowPosition(sdl.window, sdl.windowed.x, sdl.windowed.y);
  }
  SDL_SetWindowResizable(sdl.window, SDL_TRUE);
  sdl.desktopFullscreen = false;
  return true;
}

bool platformOpenDrawable() {
  // The window's GL drawable: the window must have been made for OpenGL.
  return sdl.window != nullptr && (SDL_GetWindowFlags(sdl.window) & SDL_WINDOW_OPENGL) != 0;
}

bool platformCloseDrawable() { return sdl.window != nullptr; }

bool platformLoadGl() {
  if (!sdl.glLibraryLoaded) {
    if (SDL_GL_LoadLibrary(nullptr) != 0) return false;
    sdl.glLibraryLoaded = true;
  }
  return true;
}

// X11 picks a window's visual, and with it the pixel format, when the window
// is made; platformCreateWindow handed SDL the request before that, and SDL
// fails the window when no visual can meet it.
bool platformCheckPixelFormat() { return sdl.window != nullptr && sdl.glLibraryLoaded; }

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

VerticalSync platformRequestVerticalSync() {
  if (SDL_GL_SetSwapInterval(-1) == 0) return VerticalSync::Adaptive;
  if (SDL_GL_SetSwapInterval(1) == 0) return VerticalSync::On;
  SDL_GL_SetSwapInterval(0);
  return VerticalSync::Off;
}

void platformSwapBuffers() {
  if (sdl.window != nullptr) SDL_GL_SwapWindow(sdl.window);
}

bool platformPollEvent(PlatformEvent& event) {
  if (!sdl.posted.empty()) {
    event = sdl.posted.front();
    sdl.posted.pop_front();
    return true;
  }
  if (!sdl.videoUp) return false;
  SDL_Event sdlEvent;
  if (SDL_PollEvent(&sdlEvent) == 0) return false;
  event = translate(sdlEvent);
  return true;
}

void platformWaitEvent(uint32_t milliseconds) {
  if (!sdl.posted.empty() || !sdl.videoUp) return;
  // A null event leaves what arrives in the queue for platformPollEvent.
  SDL_WaitEventTimeout(nullptr, static_cast<int>(milliseconds));
}

void platformPostQuit(int exitCode) {
  PlatformEvent quit;
  quit.kind = EventKind::Quit;
  quit.exitCode = exitCode;
  sdl.posted.push_back(quit);
}

void platformSleepMs(uint32_t milliseconds) { SDL_Delay(milliseconds); }

int64_t platformCalendarTime() { return static_cast<int64_t>(std::time(nullptr)); }
