/* swap_count_shim.so: preloaded into a program under measurement (the show,
 * show_scene_loop or empty_gl_frame) by scripts/bench, never linked into the
 * show. It wraps SDL_GL_SwapWindow to time the first presented frame and to
 * count or record presented frames, so that every program is measured the
 * same way from outside.
 *
 * Read from the environment of the measured process (set by scripts/bench):
 *   WIREFOLK_SHIM_T0_NS   CLOCK_MONOTONIC at the parent's exec, nanoseconds
 *   WIREFOLK_SHIM_OUT     file that receives the figures below
 *   WIREFOLK_SHIM_SECONDS count swaps for this long after a 1 s warm-up,
 *                         then end the process; 0: end at the first swap.
 *                         The file gets "first_ms swaps seconds swap_ms",
 *                         swap_ms the mean time spent inside the real swap
 *                         call per counted frame (the GL work the driver
 *                         defers to the swap lands there).
 *   WIREFOLK_SHIM_RECORD  when "1", SECONDS is ignored: every swap is kept
 *                         and the process runs to its own end; at its exit
 *                         the file gets "first_ms frames lost", then one
 *                         line per frame "end_ns swap_ns": the swap's end
 *                         after the first swap's end, and the time inside
 *                         the real swap call, nanoseconds. lost: frames past
 *                         the record's capacity, not kept. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

typedef struct SDL_Window SDL_Window;

typedef struct {
  long long endNs;
  long long swapNs;
} FrameTime;

/* 2^20 frames: over three hours at 100 frames a second. Only the pages
 * written become resident, about 16 bytes a frame. */
enum { kRecordCapacity = 1 << 20 };

static FrameTime record[kRecordCapacity];
static long long recorded = 0;
static long long lost = 0;
static int recording = -1;  /* -1: environment not read yet */

static long long firstNs = -1;
static long long countFromNs = -1;
static long long swaps = 0;
static long long swapTotalNs = 0;

static long long nowNs(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (long long)t.tv_sec * 1000000000LL + t.tv_nsec;
}

static double firstMs(void) {
  const char* t0 = getenv("WIREFOLK_SHIM_T0_NS");
  return t0 != NULL ? (double)(firstNs - atoll(t0)) / 1e6 : -1.0;
}

static FILE* openOut(void) {
  const char* out = getenv("WIREFOLK_SHIM_OUT");
  return out != NULL ? fopen(out, "w") : NULL;
}

static void report(double seconds) {
  FILE* f = openOut();
  if (f == NULL) return;
  const double swapMs = swaps > 0 ? (double)swapTotalNs / (double)swaps / 1e6 : 0.0;
  fprintf(f, "%.3f %lld %.3f %.4f\n", firstMs(), swaps, seconds, swapMs);
  fclose(f);
}

/* Runs when the process exits normally (the show returns from main); a
 * process ended by a signal leaves the file empty, which the harness reads
 * as a failed run. */
__attribute__((destructor)) static void writeRecord(void) {
  if (recording != 1 || firstNs < 0) return;
  FILE* f = openOut();
  if (f == NULL) return;
  fprintf(f, "%.3f %lld %lld\n", firstMs(), recorded, lost);
  for (long long i = 0; i < recorded; ++i) fprintf(f, "%lld %lld\n", record[i].endNs, record[i].swapNs);
  fclose(f);
}

void SDL_GL_SwapWindow(SDL_Window* window) {
  static void (*real)(SDL_Window*) = NULL;
  if (real == NULL) real = (void (*)(SDL_Window*))dlsym(RTLD_NEXT, "SDL_GL_SwapWindow");
  if (recording < 0) {
    const char* r = getenv("WIREFOLK_SHIM_RECORD");
    recording = r != NULL && strcmp(r, "1") == 0;
  }
  const long long before = nowNs();
  real(window);
  const long long now = nowNs();
  if (recording) {
    if (firstNs < 0) firstNs = now;
    if (recorded < kRecordCapacity) {
      record[recorded].endNs = now - firstNs;
      record[recorded].swapNs = now - before;
      ++recorded;
    } else {
      ++lost;
    }
    return;
  }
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
  swapTotalNs += now - before;
  const double counted = (double)(now - countFromNs) / 1e9;
  if (counted >= seconds) {
    report(counted);
    _exit(0);
  }
}
