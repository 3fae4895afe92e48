// The heard position of a callback-driven output.
#include "platform/heard_clock.h"

#include <algorithm>

void heardClockRestart(HeardClock& clock) {
  clock.handedFrames = 0;
  clock.handedAtNs = 0;
  clock.handedAny = false;
  clock.lastHeard = 0;
}

void heardClockHandOver(HeardClock& clock, uint64_t frames, int64_t nowNs) {
  clock.handedFrames += frames;
  clock.handedAtNs = nowNs;
  clock.handedAny = true;
}

uint64_t heardClockRead(HeardClock& clock, int64_t nowNs) {
  if (!clock.handedAny) return clock.lastHeard;
  // Right after a hand-over, the output still holds queuedFrames of what it
  // was given; from then on it plays at its rate, but at most one period
  // before the next callback refills it (a late callback stalls the
  // position rather than letting it run ahead of the sound).
  // Capped at a minute so that the product cannot overflow; a period is far
  // shorter anyway.
  const int64_t sinceNs = std::clamp<int64_t>(nowNs - clock.handedAtNs, 0, 60'000'000'000);
  const uint64_t played = static_cast<uint64_t>(sinceNs) * clock.rate / 1'000'000'000;
  const uint64_t ahead = std::min(played, clock.periodFrames);
  const uint64_t total = clock.handedFrames + ahead;
  const uint64_t heard = total > clock.queuedFrames ? total - clock.queuedFrames : 0;
  clock.lastHeard = std::max(clock.lastHeard, heard);
  return clock.lastHeard;
}
