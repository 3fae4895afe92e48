// The contact sheet: one frame of every scene of a show-data folder, drawn
// into one PNG the way the show colours it, plus the finale's point set, so
// a whole show can be looked over at a glance. Only the content tools link
// this (it draws with OpenCV, never with GL).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "data/show_types.h"

// Layout of the sheet, in pixels. Tiles run in scene order, left to right
// and top to bottom, kSheetColumns to a row; the finale's points come last.
// Every cell is kTileWidth wide and as tall as the tallest picture plus the
// caption strip under it; kTileBorder pixels of dark grey lie between cells
// and around the sheet.
inline constexpr int kSheetColumns = 7;
inline constexpr int kTileWidth = 316;       // a picture's width in its tile
inline constexpr int kMaxTileHeight = 316;   // taller pictures are scaled to this height
inline constexpr int kCaptionHeight = 20;    // strip under each picture, never drawn over
inline constexpr int kTileBorder = 2;
inline constexpr int kSheetTiles = 43;       // 42 scenes and the finale's points

// The drawable frame at share `share` (0..1) of a scene of `frameCount`
// drawable frames: 0 the first, 1 the last (frameCount - 1), rounded to the
// nearest frame in between. frameCount 0 gives 0.
uint32_t sheetFrameRow(double share, uint32_t frameCount);

// Reads every stream, colour list and the point set of the show-data folder
// `showDir`, checks each against its format before decoding it, brings the
// colours to the show's common lightness and draws the sheet with frame
// share `share` of every scene. Returns the PNG's bytes; on failure false
// and a one-line message naming the folder or the file at fault.
bool renderContactSheet(const std::filesystem::path& showDir, double share,
                        std::vector<uint8_t>& png, std::string& error);
