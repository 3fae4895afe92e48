// One scene's data files, named after their resources and assembled from
// its traced frames, colours and (for the finale's scene) points: the one
// way the scene generator and the tracer make them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/show_types.h"
#include "tools/forge/show_files.h"

struct SceneFile {
  std::string name;            // the resource name, e.g. IDR_SCEN7KANTSMART
  std::vector<uint8_t> bytes;  // the whole file
};

std::string streamFileName(uint32_t sceneNumber);      // IDR_SCEN<n>KANTSMART
std::string colourListFileName(uint32_t sceneNumber);  // IDR_SCEN<n>COLOR
std::string pointSetFileName();                        // IDR_SCEN42FRAME

// Encodes scene n's stream (width x height pixels) and colour list and,
// when `points` is given, the finale's point set, and checks each against
// its format. Appends them to `files` only when all pass; otherwise returns
// false with "internal error: <name> breaks its format at offset <o>: <rule>".
bool assembleSceneFiles(uint32_t sceneNumber, int32_t width, int32_t height,
                        const std::vector<EdgeFrame>& frames, const std::vector<Vec3>& colours,
                        const std::vector<PixelPoint>* points, std::vector<SceneFile>& files,
                        std::string& error);
