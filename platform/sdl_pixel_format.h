// The show's GL pixel request through SDL, shared with the benchmarks'
// empty floor program so that both draw into the same kind of window.
#pragma once

#include <SDL.h>

// Samples per pixel asked for, so that lines are drawn smooth.
inline constexpr int kLineSamples = 4;

// Double-buffered 24-bit colour with a 16-bit depth buffer and a
// compatibility context, with or without samples for smooth lines. Call
// before the window is made.
inline void requestPixelFormat(bool multisampled) {
  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, multisampled ? 1 : 0);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, multisampled ? kLineSamples : 0);
}
