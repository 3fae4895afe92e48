/* swap_count_shim.so: preloaded into a program under measurement (the show
 * or empty_gl_frame) by scripts/bench, never linked into the show. It wraps
 * SDL_GL_SwapWindow to time the first presented frame and count presented
 * frames, so that both programs are measured the same way from outside.
 *
 * Read from the environment of the measured process (set by scripts/bench):
 *   WIREFOLK_SHIM_T0_NS   CLOCK_MONOTONIC at the parent's exec, nanoseconds
 *   WIREFOLK_SHIM_OUT     file that receives "first_ms swaps seconds"
 *   WIREFOLK_SHIM_SECONDS count swaps for this long after a 1 s warm-up,
 *                         then end the process; 0: end at the first swap */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

typedef struct SDL_Window SDL_Window;

static long long nowNs(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (long long)t.tv_sec * 1000000000LL + t.tv_nsec;
}

static long long firstNs = -1;
static long long countFromNs = -1;
static long long swaps = 0;

static void report(double seconds) {
  const char* out = getenv("WIREFOLK_SHIM_OUT");
  const char* t0 = getenv("WIREFOLK_SHIM_T0_NS");
  FILE* f = out != NULL ? fopen(out, "w") : NULL;
  if (f == NULL) return;
  const double firstMs = t0 != NULL ? (double)(firstNs - atoll(t0)) / 1e6 : -1.0;
  fprintf(f, "%.3f %lld %.3f\n", firstMs, swaps, seconds);
  fclose(f);
}

void SDL_GL_SwapWindow(SDL_Window* window) {
  static void (*real)(SDL_Window*) = NULL;
  if (real == NULL) real = (void (*)(SDL_Window*))dlsym(RTLD_NEXT, "SDL_GL_SwapWindow");
  real(window);
  const long long now = nowNs();
  const char* s = getenv("WIREFOLK_SHIM_SECONDS");
  const double seconds = s != NULL ? atof(s) : 0.0;
  if (firstNs < 0) {
    firstNs = now;
    countFromNs = now + 1000000000LL;  // the first second warms caches and JIT up
    if (seconds <= 0.0) {
      report(0.0);
      _exit(0);
    }
    return;
  }
  if (now < countFromNs) return;
  ++swaps;
  const double counted = (double)(now - countFromNs) / 1e9;
  if (counted >= seconds) {
    report(counted);
    _exit(0);
  }
}
