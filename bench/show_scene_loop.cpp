// show_scene_loop: the show's own frame loop held on one scene, so that the
// preloaded swap_count_shim counts frames of that scene only (scripts/bench
// gives it the heaviest scene). It opens the show's window the show's way,
// seeks to the scene and runs runLoopPass until ended from outside, seeking
// back to the scene's start before the music reaches its end.
//
//   show_scene_loop SCENE   SCENE: scene index 0..41
//
// On exit it prints to stderr the passes run, the seeks made and the frames
// that drew another scene (a pass that crossed the scene's end), so a run
// shows how clean its count was. Exit status: 0 after an Esc or a quit
// event, 2 for a bad command line, 1 when the window did not open.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "app/show_loop.h"
#include "app/show_window.h"
#include "clock/music.h"
#include "clock/timetable.h"
#include "platform/stop_signal.h"

namespace {

struct SceneArgument {
  bool ok = false;
  uint32_t scene = 0;
};

SceneArgument parseScene(const char* text) {
  if (text == nullptr || *text == '\0') return {};
  char* end = nullptr;
  const unsigned long value = std::strtoul(text, &end, 10);
  if (*end != '\0' || text[0] == '-' || value >= kSceneCount) return {};
  return {true, static_cast<uint32_t>(value)};
}

}  // namespace

int main(int argc, char** argv) {
  const SceneArgument argument = parseScene(argc == 2 ? argv[1] : nullptr);
  if (!argument.ok) {
    std::fprintf(stderr, "usage: show_scene_loop SCENE (0..%u)\n", kSceneCount - 1);
    return 2;
  }
  const uint32_t scene = argument.scene;
  // As runShow opens it: stop signals noted, a fullscreen window.
  platformCatchStopSignals();
  fullscreen = true;
  if (!openShowWindow()) return 1;
  seekToScene(scene);
  // The scene's end in music seconds. A pass reads the music a few
  // microseconds after this loop does, so a seek made once the end is
  // reached keeps almost every frame inside the scene; the rare pass that
  // crosses it is counted below.
  const double sceneEnd = sceneStartSeconds(scene + 1);
  uint64_t passes = 0;
  uint64_t seeks = 0;
  uint64_t strayFrames = 0;
  PassResult result = PassResult::Continue;
  while (result == PassResult::Continue) {
    if (readMusicTime() >= sceneEnd) {
      seekToScene(scene);
      ++seeks;
    }
    result = runLoopPass();
    ++passes;
    if (sceneIndex != scene) {
      ++strayFrames;
      seekToScene(scene);
      ++seeks;
    }
  }
  stopMusic();
  closeShowWindow();
  std::fprintf(stderr, "show_scene_loop: scene %u, %llu passes, %llu seeks, %llu frames past the scene\n",
               scene, static_cast<unsigned long long>(passes), static_cast<unsigned long long>(seeks),
               static_cast<unsigned long long>(strayFrames));
  return 0;
}
