// The folk: a profile figure of flat-toned parts (a head with a face and
// hair on a neck, a torso that bends at the waist, tapering limbs, hands,
// shoes) dressed and built as its look says, posed by joint angles, and
// the gaits the scenes animate (walk, run, dance, jump, wave, juggle),
// each blended from key poses.
#pragma once

#include "tools/scenes/raster.h"

// How a figure looks, apart from its pose: its hair, what it wears and its
// build. Every look keeps the same skeleton (joint places, reaches, the
// soles' depth below the hip), so gaits and contact points are the same
// whatever the figure wears.
enum class Hair {
  kShort,     // a cropped cap over the skull, the ear showing
  kBob,       // to the jaw all round, a fringe over the brow, the ear covered
  kPonytail,  // pulled back into a tail that hangs from the back of the crown
  kBun,       // pulled back into a round knot on the back of the crown
  kCurly,     // a full cap of curls round the crown, bumpy at its edge
};
enum class Outfit {
  kShirt,   // a shirt worn loose over trousers, whose straight legs are cut above the shoe
  kJacket,  // a jacket over trousers: its hem over the seat, cuffs at the wrists
  kSkirt,   // a top and a skirt flaring to a hem above the knees, a belt line; bare legs
  kDress,   // one piece from the shoulders to a wider hem just above the knees; bare legs
};
enum class Build {
  kAverage,
  kSlim,    // narrower torso and limbs
  kStocky,  // broader torso and limbs, a fuller head
  kTall,    // slim, with a smaller head, so the body reads longer
};
struct Look {
  Hair hair = Hair::kShort;
  Outfit outfit = Outfit::kShirt;
  Build build = Build::kAverage;
  // Whether the lines inside the silhouette that no change of tone gives
  // (a belt, a hem or a cuff across a part of the same tone, the eye, the
  // ear) are drawn, as ink; off for a figure among ink that must show only
  // in the gaps between parts (a bicycle's spokes round its rider).
  bool innerLines = true;
};
// A fixed cast of looks that differ from their neighbours in hair, dress
// and build, for scenes with several figures: castLook(n) for the n-th
// (any n; the cast repeats).
Look castLook(int n);

// Joint angles in radians measured from straight down, positive swinging
// forward (towards +x on the canvas, -x when facing left). Index 0 is the
// far side (painted darker, behind the torso), 1 the near side (brightest,
// in front).
struct Pose {
  P2 hip;              // canvas pixels
  double height = 1;   // standing height in pixels, sole to crown
  double lean = 0;     // torso tilt, positive forward
  double headTilt = 0; // head nod relative to the torso, positive forward (chin down)
  // How far the hip should ride above hipHeight, as a share of height: the
  // flight of a run or a jump, which no foot on the ground can give. A
  // caller places the hip at groundY - hipHeight(pose) - lift * height;
  // poses that keep a foot planted leave it 0.
  double lift = 0;
  // Shoulders turned against the hips, radians (a profile shows it as the
  // shoulders and hip joints shifting along the body): positive brings the
  // near shoulder forward and the near hip back.
  double twist = 0;
  // The chest bent against the pelvis at the waist, radians, positive
  // forward: the spine curling over a push-off or arching back on a
  // landing. Shoulders, neck and head ride on the chest.
  double bend = 0;
  // The near shoulder lowered (the far one raised) along the torso, share
  // of the height: the shoulders tipping against the hips as the weight
  // passes from foot to foot.
  double shoulderDrop = 0;
  // How open each hand is, 0 a fist with its thumb along the fingers, 1
  // spread with the fingers fanned (a wave).
  double openHand[2] = {0, 0};
  double upperArm[2] = {0, 0};
  double elbow[2] = {0, 0};  // forward bend of the forearm, relative to the upper arm
  double upperLeg[2] = {0, 0};
  double knee[2] = {0, 0};   // backward bend of the shin, relative to the thigh
  // Extra turn of the foot, positive pointing the toes down; at 0 the foot
  // stands at a right angle to the shin.
  double ankle[2] = {0, 0};
  bool facingLeft = false;   // mirrors the pose about the hip
  Look look;                 // hair, clothes and build: how it is drawn, not how it moves
};

// Paints the figure in three tones of colour: the near arm, the near shoe
// and the hair at full colour, the torso, neck, face, clothes and near leg
// darker (one silhouette: the near thigh grows out of the hip with no
// seam), the far limbs darker still, so overlapping parts keep one outline
// each and the far limbs show as shapes of their own behind the body. The
// head is a profile (brow, nose, lips, chin) under its hair style, on a
// neck narrower than it; the torso is shaped at chest, waist and seat;
// limbs taper, bare legs with a kneecap and a calf, trouser legs straight
// to a hem over the shoe; hands are relaxed, fingers curled and a thumb
// standing off (spread when open); shoes have a heel and an instep. What
// no change of tone can show (a hem or cuff across a part of its own tone,
// a belt, the eye and the ear on figures about 190 pixels or taller) is
// inked, and only inside the silhouette. Every part is flat (no shading
// bands) and no limb is drawn thinner than about 6 pixels, whatever the
// height; the small shaping fades out on figures under about 180 pixels.
// Layers let something stand between the far limbs and the rest (a bicycle
// frame between the rider's legs): kFar paints the far arm and leg only,
// kNear the torso, head and near limbs; kAll both.
enum class FigureLayer { kAll, kFar, kNear };
void drawFigure(Canvas& canvas, const Pose& pose, Rgb colour, FigureLayer layer = FigureLayer::kAll);

// How far the lowest sole reaches below the hip, in pixels, for pose.height:
// the hip height that puts that foot on the ground line.
double hipHeight(const Pose& pose);

// Gaits: phase in turns (one full cycle per 1.0), hip placement and height
// left to the caller. Each blends key poses smoothly and is periodic.
// Ground covered per cycle of walkPose and runPose, shares of the standing
// height: a figure moved by stride * height per cycle over still ground (or
// ground scrolled by it under a figure held in place) plants its standing
// foot without sliding.
inline constexpr double kWalkStride = 0.76;
inline constexpr double kRunStride = 1.0;

// Walk: near heel strikes at phase 0, far heel at 0.5; the hip bob comes from
// the legs themselves (hipHeight is lowest with both feet down).
Pose walkPose(double phase);
// Run: near foot lands at 0, far foot at 0.5; lift is the flight between
// (the hip highest in the middle of it).
Pose runPose(double phase);
// Dance: a rocking step on two planted spots, the near foot ahead and the
// far foot behind, so the legs never pass each other: the far heel kicks up
// behind in the first half cycle, the near knee lifts in front in the
// second; the knees give on every beat and the arms swing in arcs.
Pose dancePose(double phase);
// The same dance in another manner, style 0 (as above) to 1: lower arms, a
// higher kick, a deeper lean; so that dancers side by side are not copies.
Pose dancePose(double phase, double style);
// Jump: landed and crouching (anticipation) around phase 0.12, take-off at
// 0.34, in the air until 0.7, landing on bent knees after it; lift
// carries the flight arc.
Pose jumpPose(double phase);
// Waving goodbye: arm `arm` (0 far, 1 near) held out in front with the
// forearm up, the open hand at face height rocking side to side from the
// elbow by sweep radians each way; the other arm down, the weight and the
// shoulders swaying with the wave; wave in turns (one to and fro per turn).
Pose wavePose(double wave, int arm = 1, double sweep = 0.45);
// Standing juggler: forearms forward, hands rising and falling in turn, one
// throw per hand per cycle.
Pose jugglePose(double phase);

// Where the shoulder joint of arm i (0 far, 1 near) is, in canvas pixels.
P2 shoulderOf(const Pose& pose, int i);
// Where the hand of arm i (0 far, 1 near) is, in canvas pixels.
P2 handOf(const Pose& pose, int i);
// Where the ball of foot i (0 far, 1 near) is, the bottom of its toe, in
// canvas pixels.
P2 footBallOf(const Pose& pose, int i);

// The joints of leg i (0 far, 1 near) in canvas pixels: hip, knee and
// ankle.
struct LegJoints {
  P2 hip, knee, ankle;
};
LegJoints legJointsOf(const Pose& pose, int i);

// Bends arm i (0 far, 1 near) so that its wrist reaches `wrist` (canvas
// pixels) with the elbow below the reach, as on handlebars. Needs
// pose.hip, pose.height and pose.lean set.
void reachWithArm(Pose& pose, int i, P2 wrist);
// Where the ball of the foot (the bottom of the toe) is from the ankle, in
// pixels, for a figure `height` tall facing right with the foot pitched
// toes-down by pitch radians from level: what stands on a pedal.
P2 footBallFromAnkle(double pitch, double height);
// Bends leg i (0 far, 1 near) so that its ankle reaches `ankle` (canvas
// pixels) with the knee forward, as on a pedal; a point out of reach
// straightens the leg towards it. Needs pose.hip and pose.height set.
void reachWithLeg(Pose& pose, int i, P2 ankle);
