// The 42 scenes of the default show: what each one shows and how its
// pictures are painted. Scene n (1..42) has frameCount(n) + 1 pictures;
// picture k of it is a pure function of (n, k), so the clips come out the
// same on every run.
#pragma once

#include <cstdint>
#include <string_view>

#include "tools/scenes/raster.h"

// A few words naming scene n's subject (n in 1..42; empty otherwise).
std::string_view sceneSubject(uint32_t sceneNumber);

// Paints picture `picture` of scene n into canvas, which must already have
// the scene's size. pictureCount is the clip's length (frameCount + 1);
// picture runs from 0 to pictureCount - 1. Out-of-range scenes paint nothing.
void paintScene(Canvas& canvas, uint32_t sceneNumber, uint32_t picture, uint32_t pictureCount);

