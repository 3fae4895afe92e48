// The screen the show draws on and the look of its lines, shared by the
// scene renderer and the finale: the 1024 x 600 screen projection and the
// edge style every picture is drawn with. Includes nothing of the show.
#pragma once

inline constexpr int kScreenWidth = 1024;  // drawing units and, unscaled, pixels
inline constexpr int kScreenHeight = 600;
// Every picture's height fills the screen's 600 units.
inline constexpr float kPictureSize = 600.0f;
inline constexpr float kJitterAmplitude = 1.0f;  // source pixels
inline constexpr float kJitterPeriod = 40.0f;    // milliseconds of music
// Width of every line at the show's own size (1024 x 600 pixels); on a
// larger screen lines widen with the picture, so the show looks the same
// at any size.
inline constexpr float kLineWidth = 3.5f;  // pixels at 1024 x 600

// Screen pixels per drawing unit: 1 at 1024 x 600, 1.8 at 1920 x 1080.
// Written by setViewScale only, when the view is sized.
extern float viewScale;

// Sets viewScale, and the width of lines to match it.
void setViewScale(float pixelsPerUnit);

// Pushes the projection matrix and installs the screen projection (x right
// 0..1024, y up 0..600, near 1, far 100); leaves the model-view matrix
// selected.
void pushScreenProjection();
// Restores the projection pushed by pushScreenProjection; leaves the
// model-view matrix selected.
void popScreenProjection();
// After pushScreenProjection: puts the origin at the screen's centre, one
// unit in front of the viewer, where a picture is drawn centred.
void moveToScreenCentre();
