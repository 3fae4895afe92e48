// The stop signals' handler and its note. The handler does nothing but
// store the signal number in a sig_atomic_t: anything more (allocating,
// locking, talking to X or the sound server) is not safe inside a handler.
#include "platform/stop_signal.h"

#include <csignal>

namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

// 0 or the first stop signal that arrived; written only by the handler once
// installed, so a later signal does not overwrite the first.
volatile std::sig_atomic_t noted = 0;

extern "C" void noteStopSignal(int signalNumber) {
  if (noted == 0) noted = static_cast<std::sig_atomic_t>(signalNumber);
}

}  // namespace

void platformCatchStopSignals() {
  noted = 0;
  struct sigaction action {};
  action.sa_handler = noteStopSignal;
  sigemptyset(&action.sa_mask);
  for (const int signalNumber : kStopSignals) sigaddset(&action.sa_mask, signalNumber);
  // SA_RESTART: system calls inside SDL, Xlib and the sound client carry on
  // rather than failing with EINTR; the show polls the note instead.
  // SA_RESETHAND: the next signal of the same kind gets the default action.
  action.sa_flags = static_cast<int>(SA_RESTART | SA_RESETHAND);
  for (const int signalNumber : kStopSignals) {
    // A signal the show was started with ignored (nohup, a background job
    // of a script) stays ignored: whoever started it chose so.
    struct sigaction before {};
    if (sigaction(signalNumber, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
    sigaction(signalNumber, &action, nullptr);
  }
}

int platformStopSignal() { return static_cast<int>(noted); }
