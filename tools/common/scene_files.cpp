// Scene files: names, encoding through the format library, and the check
// every file passes before any tool hands it on.
#include "tools/common/scene_files.h"

#include "tools/forge/check.h"
#include "tools/tracer/scene_sizes.h"

// Encodes one scene's traced data into named in-memory files and lets checkData judge them before
// the caller sees any. assembleSceneFiles gathers the encoded files in a local list, checks them
// one after another and stops at the first that fails, leaving the caller's vector as it was. With
// points there are three files instead of two, and the third takes its number from
// kFinaleSceneNumber, not from the sceneNumber passed in.
std::string streamFileName(uint32_t sceneNumber) {
  return "IDR_SCEN" + std::to_string(sceneNumber) + "KANTSMART";
}

std::string colourListFileName(uint32_t sceneNumber) {
  return "IDR_SCEN" + std::to_string(sceneNumber) + "COLOR";
}

std::string pointSetFileName() { return "IDR_SCEN" + std::to_string(kFinaleSceneNumber) + "FRAME"; }

bool assembleSceneFiles(uint32_t sceneNumber, int32_t width, int32_t height,
                        const std::vector<EdgeFrame>& frames, const std::vector<Vec3>& colours,
                        const std::vector<PixelPoint>* points, std::vector<SceneFile>& files,
                        std::string& error) {
  struct Made {
    SceneFile file;
    DataKind kind;
  };
  std::vector<Made> made;
  made.push_back({{streamFileName(sceneNumber), encodeStream(width, height, frames)}, DataKind::Stream});
  made.push_back({{colourListFileName(sceneNumber), encodeColourList(colours)}, DataKind::ColourList});
  if (points != nullptr)
    made.push_back({{pointSetFileName(), encodePointSet(width, height, *points)}, DataKind::PointSet});
  for (const Made& m : made) {
    const CheckResult result = checkData(m.kind, m.file.bytes);
    if (!result.ok) {
      error = "internal error: " + m.file.name + " breaks its format at offset " +
              std::to_string(result.offset) + ": " + result.rule;
      return false;
    }
  }
  // Appended behind whatever `files` already holds, in the order stream, colours, points.
  for (Made& m : made) files.push_back(std::move(m.file));
  return true;
}
