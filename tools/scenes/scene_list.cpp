// The scene table: each of the 42 scenes' subject and its painter, or the
// earlier scenes a montage cuts between.
#include "tools/scenes/scene_list.h"

#include <array>

#include "clock/timetable.h"
#include "tools/scenes/montage.h"
#include "tools/scenes/scene_kit.h"
#include "tools/scenes/scenes_folk.h"
#include "tools/scenes/scenes_nature.h"
#include "tools/scenes/scenes_objects.h"
#include "tools/scenes/scenes_places.h"
#include "tools/scenes/scenes_sky.h"
#include "tools/scenes/scenes_title.h"

namespace {

struct SceneEntry {
  std::string_view subject;
  Painter paint = nullptr;    // a scene of its own
  MontageCuts cuts = {};      // or, with no painter, the scenes a montage cuts between
};

// Each montage keeps to one family of hues (blues, oranges, greens, violets,
// reds): the line colour is smoothed over neighbouring pictures, and a cut
// between opposite hues would blend them into grey.
const std::array<SceneEntry, kSceneCount> kScenes = {{
    {"title card WIREFOLK written on", titleCard},
    {"folk walking", folkWalking},
    {"folk jumping", folkJumping},
    {"folk dancing under stage lights", folkDancing},
    {"folk running past hills", folkRunning},
    {"a teapot turning", teapot},
    {"a heart beating", heartBeat},
    {"three meshing gears", gears},
    {"a die tumbling", dice},
    {"two folk dancing", folkPair},
    {"a crowd of folk walking", folkCrowd},
    {"folk juggling", juggler},
    {"an aeroplane flying over mountains", aeroplane},
    {"a lighthouse by the sea", lighthouse},
    {"a city skyline at night", citySkyline},
    {"a tree growing", treeGrowing},
    {"a flower opening", flowerOpening},
    {"a flock of birds", flock},
    {"planets orbiting a sun", planets},
    {"a windmill turning", windmill},
    {"fish swimming", fishSwimming},
    {"a basketball bouncing", basketball},
    {"a double helix turning", helix},
    {"a hot-air balloon rising", balloon},
    {"a sailing boat on the waves", sailingBoat},
    {"moonrise over night hills", nightHills},
    {"a steam train passing", train},
    {"a clock face, hands sweeping", clockFace},
    {"a butterfly flapping", butterfly},
    {"a rocket launching", rocket},
    {"a ferris wheel turning", ferrisWheel},
    {"a spinning top", spinningTop},
    {"folk riding a bicycle", cyclist},
    {"folk dancing round a fire", circleDance},
    {"jellyfish pulsing", jellyfish},
    {"a car driving along a road", carDriving},
    {"montage in blue: walk, lighthouse, die, car", nullptr, {2, 14, 9, 36}},
    {"montage in orange: dance, gears, planets, clock", nullptr, {4, 8, 19, 28}},
    {"montage in green: run, aeroplane, tree, spinning top", nullptr, {5, 13, 16, 32}},
    {"montage in violet: jump, heart, butterfly, jellyfish", nullptr, {3, 7, 29, 35}},
    {"montage in red: pair, teapot, train, basketball", nullptr, {10, 6, 27, 22}},
    {"folk waving goodbye", closingWave},
}};

}  // namespace

std::string_view sceneSubject(uint32_t sceneNumber) {
  if (sceneNumber < 1 || sceneNumber > kSceneCount) return {};
  return kScenes[sceneNumber - 1].subject;
}

void paintSceneMoment(Canvas& canvas, uint32_t sceneNumber, double t, double beats) {
  if (sceneNumber < 1 || sceneNumber > kSceneCount) return;
  const SceneEntry& entry = kScenes[sceneNumber - 1];
  if (entry.paint != nullptr) entry.paint(canvas, t, beats);
}

void paintScene(Canvas& canvas, uint32_t sceneNumber, uint32_t picture, uint32_t pictureCount) {
  if (sceneNumber < 1 || sceneNumber > kSceneCount || pictureCount == 0 || picture >= pictureCount)
    return;
  clearDepth(canvas);
  const SceneEntry& entry = kScenes[sceneNumber - 1];
  if (entry.paint == nullptr) {
    paintMontage(canvas, entry.cuts, kSceneBeats[sceneNumber - 1], picture, pictureCount);
    return;
  }
  const double t = pictureCount > 1 ? static_cast<double>(picture) / (pictureCount - 1) : 0.0;
  entry.paint(canvas, t, t * kSceneBeats[sceneNumber - 1]);
}

bool isMontage(uint32_t sceneNumber) {
  return sceneNumber >= 1 && sceneNumber <= kSceneCount && kScenes[sceneNumber - 1].paint == nullptr;
}
