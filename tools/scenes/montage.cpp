// Montage cuts.
#include "tools/scenes/montage.h"

#include <algorithm>

#include "clock/timetable.h"
#include "tools/scenes/scene_list.h"

namespace {
// Where in its source clip a cut starts, as a share of the source's length.
constexpr double kCutStart = 0.4;
}  // namespace

uint32_t montageCut(uint32_t picture, uint32_t pictureCount) {
  const uint32_t perCut = std::max<uint32_t>(1, (pictureCount + 3) / 4);
  return std::min<uint32_t>(picture / perCut, 3);
}

void paintMontage(Canvas& canvas, const MontageCuts& cuts, double montageBeats, uint32_t picture,
                  uint32_t pictureCount) {
  if (pictureCount == 0 || picture >= pictureCount) return;
  const uint32_t cut = montageCut(picture, pictureCount);
  const uint32_t source = cuts[cut];
  if (source < 1 || source > kSceneCount || isMontage(source)) return;
  const uint32_t perCut = std::max<uint32_t>(1, (pictureCount + 3) / 4);
  // Progress through the cut, 0 on its first picture; the montage's own
  // beats pass in the source as they would in the source's own scene.
  const double local = static_cast<double>(picture - cut * perCut) / perCut;
  const double sourceBeats = kSceneBeats[source - 1];
  const double beats = kCutStart * sourceBeats + local * montageBeats / 4.0;
  paintSceneMoment(canvas, source, std::min(1.0, beats / sourceBeats), beats);
}
