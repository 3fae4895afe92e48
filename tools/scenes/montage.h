// The montage scenes: quick cuts between four earlier scenes, each cut
// showing a stretch from the middle of its source clip.
#pragma once

#include <array>
#include <cstdint>

#include "tools/scenes/raster.h"

// Scene numbers (1..42) of a montage's four cuts, in order.
using MontageCuts = std::array<uint32_t, 4>;

// Which cut picture `picture` of a montage clip of pictureCount pictures
// falls in (0..3): four equal runs, the last one possibly shorter.
uint32_t montageCut(uint32_t picture, uint32_t pictureCount);

// Paints picture `picture` of a montage lasting montageBeats beats: the
// source of its cut, at the source's own pace, from the middle of the
// source's clip on.
void paintMontage(Canvas& canvas, const MontageCuts& cuts, double montageBeats, uint32_t picture,
                  uint32_t pictureCount);
