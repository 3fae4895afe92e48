// empty_gl_frame: the floor the show's start-up and frame rate are read
// against. It opens a 1024 x 600 SDL2 window with the same GL attributes as
// the show (platform/platform_sdl.cpp: double buffer, RGB 8-8-8 without
// alpha, 16 depth bits, compatibility profile, 4 samples per pixel where
// the display has such a visual and none where it has not), then clears and
// presents frames until it is ended from outside (scripts/bench preloads
// swap_count_shim, which times and counts them). Multisampling is most of
// what a frame and the context cost a software renderer, so a floor without
// it would charge the show for the kind of window it draws in.
//
//   empty_gl_frame [--draw SECONDS]
//
// With --draw it is the floor of the show's memory instead: each frame it
// also draws what the show's kinds of drawing need of the GL driver (a
// blended line strip and points from vertex arrays), so that the driver's
// code and state for them are in both programs, and it ends by itself after
// SECONDS.
#include <SDL.h>
#include <SDL_opengl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "platform/sdl_pixel_format.h"

namespace {

// A line strip and three points, in the default [-1, 1] view.
constexpr GLfloat kStrip[] = {-0.5f, -0.5f, 0.0f, 0.5f, 0.5f, -0.5f};
constexpr GLfloat kPoints[] = {-0.2f, 0.2f, 0.0f, 0.3f, 0.2f, 0.2f};

void drawLikeTheShow() {
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glEnableClientState(GL_VERTEX_ARRAY);
  glColor4f(0.9f, 0.6f, 0.2f, 1.0f);
  glVertexPointer(2, GL_FLOAT, 0, kStrip);
  glDrawArrays(GL_LINE_STRIP, 0, 3);
  glColor4f(0.3f, 0.7f, 0.9f, 0.6f);
  glPointSize(2.0f);
  glVertexPointer(2, GL_FLOAT, 0, kPoints);
  glDrawArrays(GL_POINTS, 0, 3);
  glDisableClientState(GL_VERTEX_ARRAY);
}


}  // namespace

int main(int argc, char** argv) {
  const bool draw = argc == 3 && std::strcmp(argv[1], "--draw") == 0;
  if (argc != 1 && !draw) {
    std::fprintf(stderr, "usage: empty_gl_frame [--draw SECONDS]\n");
    return 2;
  }
  const Uint64 drawForMs = draw ? static_cast<Uint64>(std::atof(argv[2]) * 1000.0) : 0;
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "empty_gl_frame: %s\n", SDL_GetError());
    return 1;
  }
  // As the show asks: samples first, the same window without them where
  // the display has no multisampled visual.
  SDL_Window* window = nullptr;
  for (const bool multisampled : {true, false}) {
    requestPixelFormat(multisampled);
    window = SDL_CreateWindow("Wirefolk floor", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 1024, 600,
                              SDL_WINDOW_OPENGL | SDL_WINDOW_FULLSCREEN);
    if (window != nullptr) break;
  }
  if (window == nullptr) {
    std::fprintf(stderr, "empty_gl_frame: %s\n", SDL_GetError());
    return 1;
  }
  SDL_GLContext context = SDL_GL_CreateContext(window);
  if (context == nullptr || SDL_GL_MakeCurrent(window, context) != 0) {
    std::fprintf(stderr, "empty_gl_frame: %s\n", SDL_GetError());
    return 1;
  }
  bool running = true;
  const Uint64 startMs = SDL_GetTicks64();
  while (running) {
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0)
      if (event.type == SDL_QUIT || (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE)) running = false;
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (draw) {
      drawLikeTheShow();
      running = running && SDL_GetTicks64() - startMs < drawForMs;
    }
    SDL_GL_SwapWindow(window);
    SDL_Delay(1);  // as the show sleeps 1 ms per frame
  }
  SDL_GL_DeleteContext(context);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
