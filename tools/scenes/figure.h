// The folk: a stick skeleton with shaded capsule limbs and a round head,
// posed by joint angles, and the gaits the scenes animate (walk, run,
// dance, jump, wave). Also the block-letter stroke font of the title card.
#pragma once

#include <string_view>

#include "tools/scenes/raster.h"

// Joint angles in radians measured from straight down, positive swinging
// forward (towards +x on the canvas). Index 0 is the far side, 1 the near side.
struct Pose {
  P2 hip;              // canvas pixels
  double height = 1;   // standing height in pixels, feet to crown
  double lean = 0;     // torso tilt, positive forward
  double upperArm[2] = {0, 0};
  double elbow[2] = {0, 0};  // forward bend of the forearm, relative to the upper arm
  double upperLeg[2] = {0, 0};
  double knee[2] = {0, 0};   // backward bend of the shin, relative to the thigh
  bool facingLeft = false;   // mirrors the pose about the hip
};

void drawFigure(Canvas& canvas, const Pose& pose, Rgb colour);

// How far the lower foot reaches below the hip, in pixels, for pose.height:
// the hip height that puts that foot on the ground.
double hipHeight(const Pose& pose);

// Gaits: phase in turns (one full cycle per 1.0), hip placement and height
// left to the caller.
Pose walkPose(double phase);
Pose runPose(double phase);
Pose dancePose(double phase);
Pose jumpPose(double phase);
// Both arms up, one waving; wave in turns.
Pose wavePose(double wave);

// Strokes of the title font for one letter (A..Z subset, space), in a cell
// 1 wide and 1.5 tall, y down. Unknown letters give no strokes.
std::vector<std::vector<P2>> letterStrokes(char letter);
// Paints text in thick shaded strokes with its top-left corner at origin,
// cell width `size` pixels; reveal in 0..1 draws that share of every
// stroke's length (the pen writing it).
void drawTitle(Canvas& canvas, std::string_view text, P2 origin, double size, double thickness,
               double reveal, Rgb colour);
