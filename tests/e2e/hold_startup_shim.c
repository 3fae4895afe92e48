/* hold_startup_shim.so: preloaded into the show by the signal runs, never
 * linked into it. It holds the show's start-up at one known point, so that
 * a run can signal the show while it is still starting instead of racing
 * it there: the first SDL_GL_GetDrawableSize, which the show calls once its
 * window is shown and before it waits for its data and draws anything.
 *
 * Read from the environment:
 *   WIREFOLK_HOLD_DIR  a directory; at the hold the shim creates "held" in
 *                      it, then waits until "release" appears there (it
 *                      polls every 10 ms, so signals reach the show's own
 *                      handlers meanwhile). Unset: the shim does nothing. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

typedef struct SDL_Window SDL_Window;
typedef void (*DrawableSizeFn)(SDL_Window*, int*, int*);

static int held = 0;

void SDL_GL_GetDrawableSize(SDL_Window* window, int* w, int* h) {
  const char* dir = getenv("WIREFOLK_HOLD_DIR");
  if (!held && dir != NULL) {
    held = 1;
    char path[4096];
    snprintf(path, sizeof path, "%s/held", dir);
    int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) close(fd);
    snprintf(path, sizeof path, "%s/release", dir);
    const struct timespec pause = {0, 10 * 1000 * 1000};
    while (access(path, F_OK) != 0) nanosleep(&pause, NULL);
  }
  DrawableSizeFn real = (DrawableSizeFn)dlsym(RTLD_NEXT, "SDL_GL_GetDrawableSize");
  if (real != NULL) real(window, w, h);
}
