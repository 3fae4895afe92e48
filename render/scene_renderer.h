// The scene renderer: one picture of a scene, chosen by the music position
// it is handed. It writes nothing outside GL and the scene's own jitter
// state; which scene is on screen is the frame loop's business.
#pragma once

#include <cstdint>

// Clears the frame and the model-view matrix for a new picture.
void clearFrame();
// Draws scene `scene` (0..41) as it stands at musicSeconds: the animation
// frame of the share of the scene played, in that frame's colour, jittered
// by elapsedSeconds (music seconds since the previous frame).
void drawScene(uint32_t scene, double musicSeconds, double elapsedSeconds);
// Hands the frame's commands to GL.
void finishFrame();
