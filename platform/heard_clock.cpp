// The heard position of a callback-driven output.
#include "platform/heard_clock.h"

#include <algorithm>
#include <cmath>

void heardClockRestart(HeardClock& clock) {
  clock.handedFrames = 0;
  clock.handedAny = false;
  clock.lastHeard = 0;
}

void heardClockHandOver(HeardClock& clock, uint64_t frames, int64_t nowNs) {
  clock.handedFrames += frames;
  // Where this hand-over says the sound is: all handed over but the queue
  // (negative while the first periods are still queued).
  const double heard = static_cast<double>(clock.handedFrames) - static_cast<double>(clock.queuedFrames);
  const double nsPerFrame = 1e9 / static_cast<double>(clock.rate);
  const double now = static_cast<double>(nowNs);
  const double onLine = (now - clock.lineOriginNs) / nsPerFrame;
  const double disagreement = heard - onLine;
  if (!clock.handedAny ||
      std::fabs(disagreement) > kHeardLineResetPeriods * static_cast<double>(clock.periodFrames)) {
    clock.lineOriginNs = now - heard * nsPerFrame;
  } else {
    clock.lineOriginNs -= kHeardLineGain * disagreement * nsPerFrame;
  }
  clock.handedAny = true;
}

uint64_t heardClockRead(HeardClock& clock, int64_t nowNs) {
  if (!clock.handedAny) return clock.lastHeard;
  const double onLine =
      (static_cast<double>(nowNs) - clock.lineOriginNs) * static_cast<double>(clock.rate) / 1e9;
  // A stalled output stalls the position rather than letting it run on
  // without sound: at most kHeardCapPeriods beyond the last hand-over.
  const uint64_t total = clock.handedFrames + kHeardCapPeriods * clock.periodFrames;
  const uint64_t cap = total > clock.queuedFrames ? total - clock.queuedFrames : 0;
  const uint64_t heard =
      onLine <= 0.0 ? 0 : std::min(cap, static_cast<uint64_t>(std::llround(std::min(onLine, 0x1p62))));
  clock.lastHeard = std::max(clock.lastHeard, heard);
  return clock.lastHeard;
}
