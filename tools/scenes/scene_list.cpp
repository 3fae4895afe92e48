// The scene table: each of the 42 scenes' subject and its painter.
#include "tools/scenes/scene_list.h"

#include <array>

#include "clock/timetable.h"
#include "tools/scenes/scene_kit.h"
#include "tools/scenes/scenes_folk.h"
#include "tools/scenes/scenes_nature.h"
#include "tools/scenes/scenes_objects.h"
#include "tools/scenes/scenes_places.h"
#include "tools/scenes/scenes_sky.h"
#include "tools/scenes/scenes_title.h"

namespace {

// One row of the table, found by position: row n - 1 belongs to scene n, so moving a row renumbers
// scenes and pairs them with other beat counts. Every scene needs its row, because a shorter list
// still compiles, leaving null painters at its end, and paintScene calls the painter without a
// check.
struct SceneEntry {
  std::string_view subject;
  Painter paint = nullptr;
};

// The five short scenes before the farewell (37 to 41) are each drawn in
// one family of hues, blue, orange, green, violet and red in turn: at two
// beats apiece, a scene's colour is what tells it from the next one first.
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
    {"a whale spouting", whale},
    {"a candle flickering", candle},
    {"a snail creeping along a leaf", snail},
    {"an umbrella in the rain", umbrella},
    {"a kite flying", kite},
    {"folk waving goodbye", closingWave},
}};

}  // namespace

std::string_view sceneSubject(uint32_t sceneNumber) {
  // Scene 0 has to be turned away before the lookup, as 0 - 1 would wrap to a huge unsigned index.
  if (sceneNumber < 1 || sceneNumber > kSceneCount) return {};
  return kScenes[sceneNumber - 1].subject;
}

void paintScene(Canvas& canvas, uint32_t sceneNumber, uint32_t picture, uint32_t pictureCount) {
  if (sceneNumber < 1 || sceneNumber > kSceneCount || pictureCount == 0 || picture >= pictureCount)
    return;
  // This comes before the painter runs, so that one canvas can serve picture after picture.
  clearDepth(canvas);
  const SceneEntry& entry = kScenes[sceneNumber - 1];
  // Dividing by pictureCount - 1 puts the last picture at exactly 1: of 5 pictures, picture 2 gets
  // 0.5 and picture 4 gets 1. A clip of a single picture would divide by zero, so it stays at 0.
  const double t = pictureCount > 1 ? static_cast<double>(picture) / (pictureCount - 1) : 0.0;
  // Beats are progress times the scene's length, so in a scene of 4 beats the picture at t = 0.5
  // is painted for beat 2.
  entry.paint(canvas, t, t * kSceneBeats[sceneNumber - 1]);
}
