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
  kFailRegisterClass = 1u << 0,
  kFailDisplayMode = 1u << 1,
  kFailCreateWindow = 1u << 2,
  kFailDeviceContext = 1u << 3,
  kFailChoosePixelFormat = 1u << 4,
  kFailSetPixelFormat = 1u << 5,
  kFailCreateContext = 1u << 6,
  kFailMakeCurrent = 1u << 7,
  kFailClearCurrent = 1u << 8,
  kFailDeleteContext = 1u << 9,
  kFailReleaseDeviceContext = 1u << 10,
  kFailDestroyWindow = 1u << 11,
  kFailUnregisterClass = 1u << 12,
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
  std::deque<PlatformMessage> queue; // waiting messages
  bool classRegistered = false;
  bool displayModeChanged = false;
  bool cursorVisible = true;
  bool windowExists = false;
  bool windowShown = false;
  bool windowFullscreen = false;
  int windowWidth = 0;
  int windowHeight = 0;
  bool deviceContext = false;
  int pixelFormat = 0;
  bool contextExists = false;
  bool contextCurrent = false;
  int swaps = 0;
  uint64_t sleptMs = 0;
  int64_t calendarTime = 1000000000;
  // Called after every buffer swap, so a test can move the clock or press
  // keys between frames.
  void (*onSwap)() = nullptr;
};

extern NullPlatformState nullPlatform;

void nullPlatformReset();
