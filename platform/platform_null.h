// Controls of the null platform backend, for tests: no display, every step
// can be made to fail, message boxes are recorded and answered by script.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/platform.h"

// Steps of the platform that a test can make fail (bit flags).
enum NullFailStep : uint32_t {
  kFailInitVideo = 1u << 0,
  kFailDisplayMode = 1u << 1,
  kFailCreateWindow = 1u << 2,
  kFailOpenDrawable = 1u << 3,
  kFailLoadGl = 1u << 4,
  kFailPixelFormat = 1u << 5,
  kFailCreateContext = 1u << 6,
  kFailMakeCurrent = 1u << 7,
  kFailClearCurrent = 1u << 8,
  kFailDeleteContext = 1u << 9,
  kFailCloseDrawable = 1u << 10,
  kFailDestroyWindow = 1u << 11,
  kFailQuitVideo = 1u << 12,
};

struct RecordedBox {
  std::string text;
  std::string caption;
  BoxButtons buttons;
  BoxIcon icon;
};

struct NullPlatformState {
  uint32_t failSteps = 0;            // NullFailStep bits
  BoxAnswer questionAnswer = BoxAnswer::Yes;  // answer to Yes/No boxes
  std::vector<RecordedBox> boxes;    // every box shown, in order
  std::vector<std::string> calls;    // every platform call, in order
  std::deque<PlatformEvent> queue;   // waiting events
  bool videoUp = false;
  bool displayModeChanged = false;
  bool cursorVisible = true;
  bool windowExists = false;
  bool windowShown = false;
  bool windowFullscreen = false;
  bool desktopFullscreen = false;   // borderless over the display
  int drawableScale = 1;             // drawable pixels per window unit (HiDPI)
  VerticalSync verticalSync = VerticalSync::Adaptive;  // what the driver offers
  int windowWidth = 0;
  int windowHeight = 0;
  bool drawableOpen = false;
  bool glLoaded = false;
  bool contextExists = false;
  bool contextCurrent = false;
  int swaps = 0;
  uint64_t sleptMs = 0;
  uint64_t waitedMs = 0;             // time spent waiting for events
  int64_t calendarTime = 1000000000;
  // Called after every buffer swap, so a test can move the clock or press
  // keys between frames.
  void (*onSwap)() = nullptr;
  // Called when the calendar time is read (the show reads it to seed its
  // random numbers, first thing while it loads), on the caller's thread.
  void (*onCalendarTime)() = nullptr;
};

extern NullPlatformState nullPlatform;

void nullPlatformReset();
// Queues an event as the display would deliver it.
void nullPlatformPush(const PlatformEvent& event);
void nullPlatformPushKey(Key key, bool down);
