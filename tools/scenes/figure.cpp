// The folk figure: its skeleton and flat-toned body parts, the key poses the
// gaits blend.
#include "tools/scenes/figure.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <span>
#include <vector>

namespace {

constexpr double kTau = 2.0 * std::numbers::pi;
constexpr double kPi = std::numbers::pi;

// Body proportions as shares of the standing height (a stylised adult, the
// head about a seventh of it). Lengths run joint to joint; radii are half
// thicknesses.
constexpr double kThigh = 0.24, kShin = 0.23;
constexpr double kUpperArm = 0.165, kForearm = 0.14;
constexpr double kShoulderRise = 0.265;  // hip joint to the far shoulder joint, along the torso
constexpr double kNeckBase = 0.285, kNeckTop = 0.345;
constexpr double kHeadRise = 0.062;      // neck top to head centre
constexpr double kNeckRadius = 0.022;
constexpr double kCrownRise = 0.082;     // head centre to the top of its hair
constexpr double kHipRadius = 0.045, kKneeRadius = 0.027, kAnkleRadius = 0.018;
constexpr double kShoulderRadius = 0.03, kElbowRadius = 0.02, kWristRadius = 0.014;
// Wrist to the open palm's centre along the forearm: where a hand holds
// things (handOf).
constexpr double kPalmReach = 0.032;
// The shoe in the foot's own frame (forward along the sole, down below the
// ankle): heel and toe centres and radii.
constexpr double kHeelBack = 0.012, kHeelDown = 0.025, kHeelRadius = 0.021;
constexpr double kToeForward = 0.095, kToeDown = 0.029, kToeRadius = 0.016;
// No part is thinner than twice this many pixels: thinner parts trace as
// two lines a few pixels apart instead of one shape.
constexpr double kMinRadius = 3.0;

// The torso's outline in its own frame: (rise along the torso from the hip
// joint, offset forward), shares of the height. Up the front (belly, chest,
// the collar bone under the throat), over the shoulders' line beside the
// neck, then down the back (shoulder blade, the small of the back, seat).
// The chest is deeper than the waist and the hips deeper than the waist
// too; the shoulders' line runs just over the near shoulder's round cap,
// so a raised arm leaves the body below it rather than from the neck.
constexpr std::array<P2, 23> kTorsoOutline = {{
    {-0.060, 0.020}, {-0.040, 0.050}, {0.000, 0.060},  {0.060, 0.056},  {0.115, 0.047},
    {0.165, 0.059},  {0.205, 0.071},  {0.240, 0.075},  {0.268, 0.063},  {0.288, 0.038},
    {0.298, 0.014},  {0.309, -0.022}, {0.301, -0.040}, {0.284, -0.056}, {0.262, -0.067}, {0.230, -0.071},
    {0.170, -0.060}, {0.115, -0.047}, {0.060, -0.058}, {0.010, -0.072}, {-0.035, -0.066},
    {-0.062, -0.035}, {-0.068, 0.000},
}};
// The shoulders' line at its highest, beside the neck (share of the
// height above the hip joint).
constexpr double kTorsoTop = 0.309;
// Where the spine bends: below it the pelvis keeps the lean, above it the
// chest adds the bend (share of the height, along the torso from the hip).
constexpr double kWaistRise = 0.12;
// Clothes, shares of the height: how wide a trouser leg is at its hem; how
// far down the thighs a skirt's and a dress's hem falls (share of the
// thigh, hip to knee), leaving the knee's round clear below it; where the
// belt line crosses the waist (rise above the hip joint).
constexpr double kTrouserHemRadius = 0.025;
constexpr double kSkirtReach = 0.66, kDressReach = 0.76;
constexpr double kBeltRise = 0.105;
// The near shoulder's cap: its joint and radius, shares of the height; its
// top keeps just under the shoulders' line.
constexpr double kNearShoulderRise = 0.27, kNearShoulderRadius = 0.034;

// Tones of the figure's colour: the near arm at full colour in front, the
// torso, head and near leg a step darker (the leg and the body one
// silhouette, no seam at the hip), the far limbs clearly darker behind, so
// every overlap shows as one outline.
constexpr double kBodyTone = 0.78, kFarTone = 0.55;

// Unit vector at angle from straight down, positive turning forward; side
// is +1 facing right, -1 facing left.
P2 dir(double angle, double side) { return {side * std::sin(angle), std::cos(angle)}; }

P2 offset(P2 from, P2 direction, double length) {
  return {from.x + direction.x * length, from.y + direction.y * length};
}

struct Leg {
  P2 hip, knee, ankle, heel, toe;
};

struct Arm {
  P2 shoulder, elbow, wrist, hand;
  double forearmAngle = 0;  // radians from straight down
};

// Half widths of the shoulders and of the hips, shares of the height: how
// far a twist moves each joint along the body.
constexpr double kShoulderHalfWidth = 0.12, kHipHalfWidth = 0.06;

// Which way joint i moves with a positive twist: the near one forward.
double nearForward(int i) { return i == 1 ? 1.0 : -1.0; }

// The hip joint of leg i: the body's hip, moved along by the pelvis's turn
// (against the shoulders').
P2 hipJoint(const Pose& pose, int i, double h, double side) {
  return {pose.hip.x - side * nearForward(i) * std::sin(pose.twist) * kHipHalfWidth * h, pose.hip.y};
}

// Where the joints of one leg fall, in pixels, for a figure h pixels tall.
Leg legOf(const Pose& pose, int i, double h, double side) {
  Leg leg;
  leg.hip = hipJoint(pose, i, h, side);
  const double shin = pose.upperLeg[i] - pose.knee[i];
  leg.knee = offset(leg.hip, dir(pose.upperLeg[i], side), kThigh * h);
  leg.ankle = offset(leg.knee, dir(shin, side), kShin * h);
  // The sole runs at a right angle to the shin, turned by the ankle.
  const P2 down = dir(shin - pose.ankle[i], side);
  const P2 forward = dir(shin - pose.ankle[i] + kPi / 2, side);
  leg.heel = offset(offset(leg.ankle, down, kHeelDown * h), forward, -kHeelBack * h);
  leg.toe = offset(offset(leg.ankle, down, kToeDown * h), forward, kToeForward * h);
  return leg;
}

// The torso's frame: up along the spine, forward across it; both turn
// forward with the lean, and above the waist with the bend too.
P2 torsoUp(double angle, double side) { return dir(kPi - angle, side); }
P2 torsoForward(double angle, double side) { return dir(kPi / 2 - angle, side); }

double smoothStep(double x) {
  const double t = std::clamp(x, 0.0, 1.0);
  return t * t * (3.0 - 2.0 * t);
}

// A point of the torso (rise, forward) in canvas pixels: the pelvis rigid
// up to the waist, the chest turned by the bend above it, the outline's
// sides easing from one frame to the other over the belly and the small of
// the back.
P2 onTorso(const Pose& pose, double h, double side, P2 local) {
  const double below = std::min(local.x, kWaistRise), above = std::max(0.0, local.x - kWaistRise);
  const double across = pose.lean + pose.bend * smoothStep((local.x - 0.05) / 0.14);
  const P2 waist = offset(pose.hip, torsoUp(pose.lean, side), below * h);
  return offset(offset(waist, torsoUp(pose.lean + pose.bend, side), above * h),
                torsoForward(across, side), local.y * h);
}

// How far the chest's top is carried forward by the twist (share of the
// height): the near shoulder's shift, which the torso's top follows so the
// cap keeps covering it.
double shoulderShift(const Pose& pose, int i) {
  return nearForward(i) * std::sin(pose.twist) * kShoulderHalfWidth;
}

Arm armOf(const Pose& pose, int i, double h, double side) {
  Arm arm;
  arm.shoulder = onTorso(pose, h, side,
                         {(i == 1 ? kNearShoulderRise : kShoulderRise) - nearForward(i) * pose.shoulderDrop,
                          -0.005 + shoulderShift(pose, i)});
  arm.forearmAngle = pose.upperArm[i] + pose.elbow[i];
  arm.elbow = offset(arm.shoulder, dir(pose.upperArm[i], side), kUpperArm * h);
  arm.wrist = offset(arm.elbow, dir(arm.forearmAngle, side), kForearm * h);
  arm.hand = offset(arm.wrist, dir(arm.forearmAngle, side), kPalmReach * h);
  return arm;
}

// The angle fillEllipse wants for an ellipse whose x axis runs along d.
double ellipseAngle(P2 d) { return std::atan2(d.y, d.x); }

// Lowest reach of either sole below the hip, in pixels, each shoe part with
// its own radius; minRadius is the thinnest radius drawn (0 for the pure
// proportions).
double soleDepth(const Pose& pose, double minRadius) {
  const double h = pose.height;
  Pose atOrigin = pose;
  atOrigin.hip = {0.0, 0.0};
  double depth = 0.0;
  for (int i = 0; i < 2; ++i) {
    const Leg leg = legOf(atOrigin, i, h, 1.0);
    depth = std::max({depth, leg.ankle.y + std::max(kAnkleRadius * h, minRadius),
                      leg.heel.y + std::max(kHeelRadius * h, minRadius),
                      leg.toe.y + std::max(kToeRadius * h, minRadius)});
  }
  return depth;
}

// A point of a part's own frame (forward, up), shares of the height, in
// canvas pixels: the frame's origin at `at`, its axes `forward` and `up`.
P2 inFrame(P2 at, P2 forward, P2 up, double h, P2 local) {
  return offset(offset(at, forward, local.x * h), up, local.y * h);
}

// The head in profile, (forward, up) from its centre, shares of the
// height: the back of the skull, the crown, a forehead over a brow, the
// nose standing out below it, lips, a chin, and the jaw running back to
// the throat. The nose and chin make the silhouette say which way the
// figure looks.
constexpr std::array<P2, 21> kHeadOutline = {{
    {-0.040, -0.040}, {-0.056, -0.012}, {-0.061, 0.018}, {-0.054, 0.048}, {-0.034, 0.068},
    {-0.006, 0.075},  {0.024, 0.070},   {0.046, 0.054},  {0.057, 0.030},  {0.059, 0.013},
    {0.056, 0.003},   {0.074, -0.018},  {0.069, -0.025}, {0.057, -0.028}, {0.059, -0.038},
    {0.055, -0.047},  {0.058, -0.056},  {0.048, -0.066}, {0.026, -0.068}, {0.006, -0.060},
    {-0.014, -0.052},
}};
// The hair styles over the back and top of the skull, reaching a little
// beyond it, in the head's frame: each outline runs round the outside,
// then back along the hairline, which shows as an inner edge against the
// face. Never thinner than about a twentieth of the height, so each is one
// shape, not a rim. Hair is painted at full colour, not in the far limbs'
// tone: a far arm raised behind the head (a wave with the far hand) would
// merge with hair of its own tone and take the back of the head's outline
// with it.
// Short: a cropped cap, the hairline from the brow back over the temple and
// down behind the ear to the nape.
constexpr std::array<P2, 17> kShortHair = {{
    {-0.040, -0.052}, {-0.054, -0.030}, {-0.062, -0.008}, {-0.066, 0.020}, {-0.059, 0.053},
    {-0.037, 0.074},  {-0.006, 0.082},  {0.027, 0.077},   {0.051, 0.059},  {0.063, 0.036},
    {0.056, 0.026},   {0.036, 0.036},   {0.012, 0.036},   {-0.014, 0.030}, {-0.027, 0.010},
    {-0.031, -0.020}, {-0.031, -0.044},
}};
// A bob: fuller over the crown, a straight fringe over the brow, falling
// to the jaw behind and in front of the ear (covering it), cut level
// there.
constexpr std::array<P2, 17> kBobHair = {{
    {-0.050, -0.060}, {-0.070, -0.040}, {-0.075, -0.005}, {-0.072, 0.032}, {-0.060, 0.062},
    {-0.036, 0.083},  {-0.004, 0.090},  {0.030, 0.083},   {0.054, 0.063},  {0.066, 0.038},
    {0.063, 0.025},   {0.040, 0.029},   {0.016, 0.026},   {0.004, 0.006},  {0.004, -0.026},
    {0.010, -0.052},  {-0.016, -0.060},
}};
// Pulled back (for a ponytail or a bun): a smooth cap, the hairline high
// over the brow and well behind the ear.
constexpr std::array<P2, 15> kSleekHair = {{
    {-0.044, -0.033}, {-0.058, -0.016}, {-0.065, 0.012}, {-0.059, 0.050}, {-0.037, 0.073},
    {-0.006, 0.081},  {0.026, 0.076},   {0.049, 0.059},  {0.060, 0.040},  {0.050, 0.043},
    {0.030, 0.050},   {0.004, 0.046},   {-0.020, 0.030}, {-0.030, 0.004}, {-0.036, -0.024},
}};
// Curly: a cap (a little beyond the skull) under a row of round curls, each
// (forward, up, radius) in the head's frame, from over the brow round the
// crown to the nape; neighbours overlap by about half, so the outline is a
// row of bumps, never a ring of separate dots.
constexpr std::array<P2, 14> kCurlyCap = {{
    {-0.046, -0.044}, {-0.060, -0.020}, {-0.067, 0.012}, {-0.060, 0.052}, {-0.036, 0.076},
    {-0.004, 0.084},  {0.028, 0.078},   {0.052, 0.058},  {0.058, 0.040},  {0.032, 0.044},
    {0.004, 0.038},   {-0.022, 0.024},  {-0.030, -0.006}, {-0.034, -0.034},
}};
struct Curl {
  double forward, up, radius;
};
constexpr std::array<Curl, 9> kCurls = {{
    {0.046, 0.046, 0.016}, {0.028, 0.062, 0.018}, {0.003, 0.066, 0.018},
    {-0.024, 0.062, 0.018}, {-0.046, 0.048, 0.018}, {-0.060, 0.026, 0.018},
    {-0.064, 0.000, 0.017}, {-0.058, -0.024, 0.016}, {-0.044, -0.042, 0.014},
}};
// The ponytail's root at the back of the crown and the bun's centre, in
// the head's frame; the tail hangs from its root, pulled down whatever the
// head does.
constexpr P2 kTailRoot = {-0.062, 0.030};
constexpr P2 kBunCentre = {-0.062, 0.058};
constexpr double kBunRadius = 0.027;
// The ear where the hair leaves it bare and the eye (centres and radii in
// the head's frame), drawn as ink, and only on figures at least
// kFaceMarksHeight pixels tall: smaller, the ear's rim would be under 5
// pixels across and the eye a speck.
constexpr P2 kEarCentre = {-0.012, -0.008};
constexpr double kEarRadiusX = 0.009, kEarRadiusY = 0.015;
constexpr P2 kEyeCentre = {0.040, 0.010};
constexpr double kEyeRadiusX = 0.0075, kEyeRadiusY = 0.0035;
constexpr double kFaceMarksHeight = 190.0;

// Widths and the head's size for a build, shares of the average: how thick
// the torso and limbs are drawn and how big the head is. Lengths, and so
// every joint and contact point, are the same for all.
struct BuildShape {
  double width;
  double head;
};
BuildShape shapeOf(Build build) {
  switch (build) {
    case Build::kSlim:
      return {0.86, 0.97};
    case Build::kStocky:
      return {1.2, 1.05};
    case Build::kTall:
      return {0.9, 0.88};
    case Build::kAverage:
      break;
  }
  return {1.0, 1.0};
}

double distanceToSegment(P2 p, P2 a, P2 b, double* along = nullptr) {
  const double dx = b.x - a.x, dy = b.y - a.y, length2 = dx * dx + dy * dy;
  const double u =
      length2 > 0.0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / length2, 0.0, 1.0) : 0.0;
  if (along != nullptr) *along = u;
  return std::hypot(p.x - (a.x + dx * u), p.y - (a.y + dy * u));
}

// Whether p lies inside the capsule a..b (radii ra at a, rb at b) by more
// than margin pixels.
bool insideCapsule(P2 p, P2 a, P2 b, double ra, double rb, double margin) {
  double u = 0.0;
  const double d = distanceToSegment(p, a, b, &u);
  return d < ra + (rb - ra) * u - margin;
}

// Whether p lies inside the closed outline (even-odd, as fillPolygon fills
// it) by more than margin pixels from its edges.
bool insideOutline(P2 p, std::span<const P2> outline, double margin) {
  bool inside = false;
  for (size_t k = 0, j = outline.size() - 1; k < outline.size(); j = k++) {
    const P2 a = outline[j], b = outline[k];
    if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) / (b.y - a.y) * (b.x - a.x)) inside = !inside;
    if (distanceToSegment(p, a, b) <= margin) return false;
  }
  return inside;
}

// Ink along the polyline, only where inside(point) holds: a hem or seam
// across a part of the same tone, where no edge of tone would trace.
// Where tones differ the tracer draws the edge itself, and ink along it
// too would show as a doubled line.
template <class Inside>
void inkWhere(Canvas& canvas, std::span<const P2> points, Inside inside) {
  constexpr double kStep = 0.5;  // pixels between tested points
  std::vector<P2> run;
  const auto flush = [&] {
    if (run.size() >= 2 && std::hypot(run.back().x - run.front().x, run.back().y - run.front().y) > 1.0)
      inkPolyline(canvas, run);
    run.clear();
  };
  for (size_t k = 0; k + 1 < points.size(); ++k) {
    const P2 a = points[k], b = points[k + 1];
    const int steps = std::max(1, static_cast<int>(std::hypot(b.x - a.x, b.y - a.y) / kStep));
    // A run's points: where it starts, the outline's corners it passes and
    // where it ends.
    for (int s = k == 0 ? 0 : 1; s <= steps; ++s) {
      const double u = static_cast<double>(s) / steps;
      const P2 p = {a.x + (b.x - a.x) * u, a.y + (b.y - a.y) * u};
      if (!inside(p)) {
        flush();
        continue;
      }
      if (run.size() < 2 || s == 1) {
        run.push_back(p);
      } else {
        run.back() = p;
      }
    }
  }
  flush();
}

// The shoe in the foot's frame (forward along the sole, down from the
// ankle), shares of the height: the collar round the ankle, a squared heel
// above the heel circle's round, a flat sole to the ball, the toe's round
// cap, and the instep sloping back up to the ankle. The heel and toe
// rounds (kHeel*, kToe*), joined by a flat sole, are painted with it and
// set its lowest reach.
constexpr std::array<P2, 9> kShoeOutline = {{
    {-0.027, 0.002}, {-0.031, 0.038}, {-0.024, 0.046}, {0.090, 0.045}, {0.108, 0.030},
    {0.100, 0.015},  {0.082, 0.011},  {0.048, 0.004},  {0.016, -0.010},
}};

// A hand at the end of arm: at open 0 a relaxed hand, the palm a little
// longer than wide, the fingers together and curled forward from the
// knuckles, the thumb standing off its front, the way the hand bends (so
// the hand reads as a hand and shows which way it faces, not as a round
// blob); at open 1 the fingers straight, fanned, and the thumb spread
// wide. The fingers are drawn only where they can
// stand a finger's width apart; on a small figure the open hand stays a
// mitten with its thumb out.
void drawHand(Canvas& canvas, const Arm& arm, double open, double h, double side, Rgb c) {
  const auto r = [h](double share) { return std::max(share * h, kMinRadius); };
  const double o = std::clamp(open, 0.0, 1.0);
  const P2 along = dir(arm.forearmAngle, side);
  const double curl = 1.0 - o;
  const P2 palm = offset(arm.wrist, along, (kPalmReach - 0.007 * curl) * h);
  fillEllipse(canvas, palm, r(0.037 - 0.009 * curl), r(0.018 + 0.009 * o), ellipseAngle(along), c, 0.0);
  if (curl > 0.0) {
    // The fingers' length past the knuckles, bent forward; it stays
    // within a twentieth of the height of the palm, where a hand holds
    // things (handOf).
    const P2 knuckles = offset(arm.wrist, along, 0.045 * h);
    const P2 tips = offset(knuckles, dir(arm.forearmAngle + 0.75 * curl, side), 0.021 * curl * h);
    fillCapsule(canvas, knuckles, tips, r(0.014), r(0.0105), c, 0.0);
  }
  // The thumb from the heel of the palm, angled off its front so a notch
  // parts it from the fingers; it swings further out as the hand opens.
  const P2 thumbBase = offset(arm.wrist, along, 0.012 * h);
  const P2 thumbTip =
      offset(thumbBase, dir(arm.forearmAngle + 0.85 + 0.55 * o, side), (0.031 + 0.013 * o) * h);
  fillCapsule(canvas, thumbBase, thumbTip, r(0.013), r(0.0095), c, 0.0);
  const double fingerRadius = 0.012 * h;
  if (o <= 0.0 || fingerRadius < kMinRadius) return;
  // Three fingers from the palm's middle: their tips stand apart by more
  // than a finger's width, so the gaps trace as notches, not slits.
  for (int f = -1; f <= 1; ++f) {
    const double angle = arm.forearmAngle - 0.1 * o + 0.55 * o * f;
    const P2 tip = offset(palm, dir(angle, side), (0.046 + 0.012 * o - 0.008 * std::abs(f)) * h);
    fillCapsule(canvas, palm, tip, fingerRadius, r(0.0105), c, 0.0);
  }
}

}  // namespace

void drawFigure(Canvas& canvas, const Pose& pose, Rgb colour, FigureLayer layer) {
  const double h = pose.height;
  const double side = pose.facingLeft ? -1.0 : 1.0;
  const Look& look = pose.look;
  const BuildShape build = shapeOf(look.build);
  // Torso and limbs are as thick as the build makes them; shoes, hands and
  // the thinnest part keep their size whatever the build.
  const auto r = [h, &build](double share) { return std::max(share * h * build.width, kMinRadius); };
  const auto rFixed = [h](double share) { return std::max(share * h, kMinRadius); };
  const bool trousers = look.outfit == Outfit::kShirt || look.outfit == Outfit::kJacket;
  const Rgb body = scaled(colour, kBodyTone);
  const Rgb far = scaled(colour, kFarTone);
  const Rgb legTones[2] = {far, body};
  // The near shoe stands out from the leg at full colour, as the near arm
  // does: a shoe, not a stump.
  const Rgb limbTones[2] = {far, colour};
  // How much of the small shaping (the kneecap, the calf) a figure this
  // tall can show: below about 90 pixels the legs are at their thinnest
  // already and a bulge of a pixel or two would trace as a notch, so it
  // fades in up to about twice that.
  const double detail = std::clamp((h - 90.0) / 90.0, 0.0, 1.0);

  auto drawShoe = [&](int i, const Leg& leg) {
    const double shin = pose.upperLeg[i] - pose.knee[i];
    // The shoe in the foot's frame; its heel and toe rounds carry the
    // sole's lowest reach (soleDepth).
    const P2 down = dir(shin - pose.ankle[i], side);
    const P2 forward = dir(shin - pose.ankle[i] + kPi / 2, side);
    std::array<P2, kShoeOutline.size()> shoe{};
    for (size_t k = 0; k < shoe.size(); ++k)
      shoe[k] = offset(offset(leg.ankle, forward, kShoeOutline[k].x * h), down, kShoeOutline[k].y * h);
    // The round of heel and toe joined by a flat sole lies inside the
    // shoe's outline on a tall figure; on a small one, where no part is
    // thinner than kMinRadius allows, it is the shoe.
    fillPolygon(canvas, shoe, limbTones[i]);
    fillCapsule(canvas, leg.heel, leg.toe, rFixed(kHeelRadius), rFixed(kToeRadius), limbTones[i], 0.0);
  };
  auto drawLeg = [&](int i) {
    const Leg leg = legOf(pose, i, h, side);
    const Rgb c = legTones[i];
    const P2 shinAlong = {(leg.ankle.x - leg.knee.x) / (kShin * h), (leg.ankle.y - leg.knee.y) / (kShin * h)};
    const double shin = pose.upperLeg[i] - pose.knee[i];
    const P2 shinFwd = dir(shin + kPi / 2, side);
    const P2 thighFwd = dir(pose.upperLeg[i] + kPi / 2, side);
    fillCapsule(canvas, leg.hip, leg.knee, r(kHipRadius), r(kKneeRadius), c, 0.0);
    if (trousers) {
      // A trouser leg hangs straight from the knee to a flat hem just over
      // the shoe's collar, a little wider there than at the knee: the shoe
      // first, so the hem lies across it.
      drawShoe(i, leg);
      fillEllipse(canvas, leg.knee, r(kKneeRadius), r(kKneeRadius), 0.0, c, 0.0);
      const P2 hem = offset(leg.ankle, shinAlong, 0.006 * h);
      const double top = r(kKneeRadius), bottom = r(kTrouserHemRadius);
      const std::array<P2, 4> trouser = {offset(leg.knee, shinFwd, top), offset(hem, shinFwd, bottom),
                                         offset(hem, shinFwd, -bottom), offset(leg.knee, shinFwd, -top)};
      fillPolygon(canvas, trouser, c);
      return;
    }
    // A bare leg: the kneecap stands a little proud of the front; the calf
    // swells behind the shin's upper third and the shin narrows to the
    // ankle.
    const double kneecap = r(kKneeRadius + 0.002);
    fillEllipse(canvas, offset(leg.knee, thighFwd, 0.004 * detail * h), kneecap, kneecap, 0.0, c, 0.0);
    fillCapsule(canvas, leg.knee, leg.ankle, r(kKneeRadius), rFixed(kAnkleRadius), c, 0.0);
    const P2 calf = offset(offset(leg.knee, shinAlong, 0.075 * h), shinFwd, -0.009 * detail * h);
    fillEllipse(canvas, calf, r(0.068), r(0.026), ellipseAngle(shinAlong), c, 0.0);
    drawShoe(i, leg);
  };
  auto drawArm = [&](int i) {
    const Arm arm = armOf(pose, i, h, side);
    const Rgb c = limbTones[i];
    // The upper arm tapers from the shoulder's round to the elbow; the
    // forearm swells just below the elbow and narrows to the wrist, so a
    // bent elbow shows as a corner between two shapes.
    fillCapsule(canvas, arm.shoulder, arm.elbow, r(i == 1 ? kNearShoulderRadius : kShoulderRadius),
                r(kElbowRadius), c, 0.0);
    const P2 along = dir(arm.forearmAngle, side);
    const P2 swell = offset(arm.elbow, along, 0.045 * h);
    fillCapsule(canvas, arm.elbow, swell, r(kElbowRadius), r(kElbowRadius + 0.002), c, 0.0);
    fillCapsule(canvas, swell, arm.wrist, r(kElbowRadius + 0.002), r(kWristRadius), c, 0.0);
    // A jacket's cuff: a line across the near sleeve a little above the
    // wrist (the far arm is too dark and too often half hidden to need it).
    if (i == 1 && look.innerLines && look.outfit == Outfit::kJacket) {
      const P2 cuff = offset(arm.wrist, along, -0.02 * h);
      const P2 across = {-along.y, along.x};
      const std::array<P2, 2> line = {offset(cuff, across, -0.04 * h), offset(cuff, across, 0.04 * h)};
      inkWhere(canvas, line, [&](P2 p) {
        return insideCapsule(p, swell, arm.wrist, r(kElbowRadius + 0.002), r(kWristRadius), 1.0);
      });
    }
    drawHand(canvas, arm, pose.openHand[i], h, side, c);
  };
  // Painter's order, back to front.
  if (layer != FigureLayer::kNear) {
    drawArm(0);
    drawLeg(0);
  }
  if (layer == FigureLayer::kFar) return;
  // The near leg first, in the body's tone: the torso paints over its top,
  // so thigh and seat are one shape and only the leg's edges below the hip
  // show.
  drawLeg(1);
  // Where a garment's edge crosses the near leg, both are the body's tone
  // and no edge would trace: there the edge is inked.
  const Leg nearLeg = legOf(pose, 1, h, side);
  const auto overNearLeg = [&](P2 p) {
    return insideCapsule(p, nearLeg.hip, nearLeg.knee, r(kHipRadius), r(kKneeRadius), 1.0) ||
           insideCapsule(p, nearLeg.knee, nearLeg.ankle, r(kKneeRadius + 0.003),
                         trousers ? r(kTrouserHemRadius) : rFixed(kAnkleRadius), 1.0);
  };
  const auto onBody = [&](double rise, double forward) {
    return onTorso(pose, h, side, {rise, forward * build.width});
  };
  if (look.outfit == Outfit::kJacket) {
    // The jacket runs on past the seat to a hem over the tops of the
    // thighs, hugging the hips, its front cut away up to the belly, so it
    // reads as a jacket and never as a skirt.
    const std::array<P2, 8> jacket = {onBody(0.06, 0.057),   onBody(0.0, 0.062),    onBody(-0.045, 0.062),
                                      onBody(-0.07, 0.045),  onBody(-0.078, -0.052), onBody(-0.05, -0.07),
                                      onBody(0.0, -0.07),    onBody(0.06, -0.059)};
    fillPolygon(canvas, jacket, body);
    if (look.innerLines) inkWhere(canvas, std::span(jacket).subspan(1, 5), overNearLeg);
  } else if (!trousers) {
    // A skirt from the waist over the hips, flaring to a hem across both
    // thighs well above the knees (a dress a little longer and fuller);
    // its hem follows the thighs, so it swings with the stride and rides
    // up over a raised knee.
    const bool dress = look.outfit == Outfit::kDress;
    const double reach = dress ? kDressReach : kSkirtReach;
    const P2 forward = torsoForward(pose.lean, side);
    P2 hemAt[2];
    double ahead[2];
    for (int i = 0; i < 2; ++i) {
      const Leg leg = legOf(pose, i, h, side);
      hemAt[i] = {leg.hip.x + (leg.knee.x - leg.hip.x) * reach, leg.hip.y + (leg.knee.y - leg.hip.y) * reach};
      ahead[i] = (hemAt[i].x - pose.hip.x) * forward.x + (hemAt[i].y - pose.hip.y) * forward.y;
    }
    const int front = ahead[1] > ahead[0] ? 1 : 0;
    const double flare = (dress ? 0.07 : 0.06) * h * build.width;
    // The hem's ends stand out beyond the thighs by the flare, and at
    // least as far as the skirt is wide over the hips when the legs are
    // together, so it always widens from the waist down.
    const auto hemCorner = [&](P2 at, double way) {
      const P2 out = offset(at, forward, way * flare);
      const double outward = (out.x - pose.hip.x) * forward.x + (out.y - pose.hip.y) * forward.y;
      const double least = (way > 0.0 ? 0.085 : 0.095) * h * build.width;
      return outward * way >= least ? out : offset(out, forward, way * least - outward);
    };
    // Over the hips the cloth lies outside both hip joints, however the
    // twist carries them, so no sliver of the far thigh shows along its
    // edge.
    const auto outside = [&](P2 onHips, int leg, double way) {
      const P2 joint = offset(legOf(pose, leg, h, side).hip, forward, way * (r(kHipRadius) + 0.03 * h));
      const double a = (onHips.x - joint.x) * forward.x + (onHips.y - joint.y) * forward.y;
      return a * way >= 0.0 ? onHips : joint;
    };
    const std::array<P2, 6> skirt = {onBody(0.115, -0.047),
                                     onBody(0.115, 0.047),
                                     outside(outside(onBody(0.0, 0.068), 0, 1.0), 1, 1.0),
                                     hemCorner(hemAt[front], 1.0),
                                     hemCorner(hemAt[1 - front], -1.0),
                                     outside(outside(onBody(-0.02, -0.08), 0, -1.0), 1, -1.0)};
    fillPolygon(canvas, skirt, body);
    if (look.innerLines) inkWhere(canvas, std::span(skirt).subspan(2, 4), overNearLeg);
  }
  std::array<P2, kTorsoOutline.size()> torso{};
  // The chest's top follows the near shoulder, and turned shoulders show
  // broader in profile: on the far shoulder's side it reaches half its
  // shift too, so the far shoulder, carried forward while the near one
  // goes back (or back while it goes forward), stays mostly behind the
  // chest (its round top is covered below).
  const double nearShift = shoulderShift(pose, 1);
  const double frontShift = nearShift > 0.0 ? nearShift : -0.5 * nearShift;
  const double backShift = nearShift < 0.0 ? nearShift : -0.5 * nearShift;
  // The shoulders' line rises over the far shoulder's round top (higher
  // still when that shoulder is raised), so no dark corner of it shows
  // beside the neck.
  const double rise = std::max(0.0, kShoulderRise + kShoulderRadius + pose.shoulderDrop + 0.004 - kTorsoTop);
  for (size_t k = 0; k < kTorsoOutline.size(); ++k) {
    P2 local = kTorsoOutline[k];
    const double top = smoothStep((local.x - 0.2) / 0.07);
    // The build widens the body below the shoulders' line; the line itself
    // stays where the arms join it.
    local.y *= 1.0 + (build.width - 1.0) * (1.0 - top);
    local.y += (local.y >= 0.0 ? frontShift : backShift) * top;
    local.x += rise * top;
    local.x -= pose.shoulderDrop * top;
    torso[k] = onTorso(pose, h, side, local);
  }
  fillPolygon(canvas, torso, body);
  // The far shoulder's round in the body's tone: however the twist and the
  // tipping shoulders carry it, its top is part of the shoulders' line (a
  // rounded shoulder behind the neck, or beside it when turned forward)
  // and the far arm leaves the body from under it, never from the middle
  // of the chest.
  const P2 farShoulder = armOf(pose, 0, h, side).shoulder;
  fillEllipse(canvas, farShoulder, r(kShoulderRadius + 0.003), r(kShoulderRadius + 0.003), 0.0, body, 0.0);
  // A belt line at the waist, where the skirt begins.
  if (look.innerLines && look.outfit == Outfit::kSkirt) {
    const std::array<P2, 2> belt = {onBody(kBeltRise, -0.1), onBody(kBeltRise, 0.1)};
    inkWhere(canvas, belt, [&](P2 p) { return insideOutline(p, torso, 1.0); });
  }
  // The neck rises out of the shoulders' line, narrower than the head and
  // leaning a little forward, and meets the head under the skull's back
  // and the jaw.
  const P2 neckBase = onTorso(pose, h, side, {kNeckBase, -0.012});
  const P2 neckTop = onTorso(pose, h, side, {kNeckTop, 0.004});
  fillCapsule(canvas, neckBase, neckTop, r(kNeckRadius + 0.002), r(kNeckRadius), body, 0.0);
  // The head turns with the chest and nods on top of it; its size follows
  // the build (a smaller head makes a figure read taller), its crown kept
  // at the figure's height by a longer or shorter neck.
  const double hh = h * build.head;
  const double headRise = (kHeadRise + kCrownRise) * h - kCrownRise * hh;
  const double headAngle = pose.lean + pose.bend + pose.headTilt;
  const P2 headUp = dir(kPi - headAngle, side);
  const P2 headForward = dir(kPi / 2 - headAngle, side);
  const P2 head = offset(offset(neckTop, headUp, headRise), headForward, 0.008 * hh);
  const auto onHead = [&](P2 local) { return inFrame(head, headForward, headUp, hh, local); };
  const auto fillOnHead = [&](std::span<const P2> outline, Rgb tone) {
    std::vector<P2> points(outline.size());
    for (size_t k = 0; k < points.size(); ++k) points[k] = onHead(outline[k]);
    fillPolygon(canvas, points, tone);
  };
  fillOnHead(kHeadOutline, body);
  switch (look.hair) {
    case Hair::kShort:
      fillOnHead(kShortHair, colour);
      break;
    case Hair::kBob:
      fillOnHead(kBobHair, colour);
      break;
    case Hair::kPonytail: {
      fillOnHead(kSleekHair, colour);
      // The tail springs back from its tie and hangs down behind the
      // head, trailing further back the more the body leans into its going
      // and swaying as the shoulders turn with each step: thin at the tie,
      // fullest below it, tapering to the tip.
      const double hang = -0.1 - 1.1 * std::max(0.0, pose.lean + pose.bend) + 0.6 * pose.twist;
      const P2 root = onHead(kTailRoot);
      const P2 middle = offset(root, dir(hang - 0.9, side), 0.035 * hh);
      const P2 tip = offset(middle, dir(hang, side), 0.07 * hh);
      fillCapsule(canvas, root, middle, std::max(0.013 * hh, kMinRadius), std::max(0.019 * hh, kMinRadius),
                  colour, 0.0);
      fillCapsule(canvas, middle, tip, std::max(0.019 * hh, kMinRadius), std::max(0.009 * hh, kMinRadius),
                  colour, 0.0);
      break;
    }
    case Hair::kBun: {
      fillOnHead(kSleekHair, colour);
      const double radius = std::max(kBunRadius * hh, kMinRadius);
      fillEllipse(canvas, onHead(kBunCentre), radius, radius, 0.0, colour, 0.0);
      break;
    }
    case Hair::kCurly:
      fillOnHead(kCurlyCap, colour);
      for (const Curl& curl : kCurls) {
        const double radius = std::max(curl.radius * hh, kMinRadius);
        fillEllipse(canvas, onHead({curl.forward, curl.up}), radius, radius, 0.0, colour, 0.0);
      }
      break;
  }
  // The eye and, where the hair leaves it bare, the ear: ink marks on a
  // figure big enough for them to read.
  if (look.innerLines && hh >= kFaceMarksHeight) {
    // Marks this small need few points: six round the eye, five along the
    // ear's rim.
    const auto ring = [&](P2 centre, double rx, double ry, double from, double to, int points, bool closed) {
      std::array<P2, 6> ringPoints{};
      const int steps = closed ? points : points - 1;
      for (int k = 0; k < points; ++k) {
        const double a = from + (to - from) * k / steps;
        ringPoints[static_cast<size_t>(k)] = onHead({centre.x + rx * std::cos(a), centre.y + ry * std::sin(a)});
      }
      inkPolyline(canvas, std::span(ringPoints).first(static_cast<size_t>(points)), closed);
    };
    ring(kEyeCentre, kEyeRadiusX, kEyeRadiusY, 0.0, kTau, 6, true);
    // The ear's rim, open towards the face.
    if (look.hair != Hair::kBob) ring(kEarCentre, kEarRadiusX, kEarRadiusY, 1.1, kTau - 1.0, 5, false);
  }
  drawArm(1);
}

Look castLook(int n) {
  static constexpr std::array<Look, 8> kCast = {{
      {Hair::kShort, Outfit::kShirt, Build::kAverage},
      {Hair::kBun, Outfit::kDress, Build::kSlim},
      {Hair::kCurly, Outfit::kJacket, Build::kStocky},
      {Hair::kPonytail, Outfit::kShirt, Build::kSlim},
      {Hair::kBob, Outfit::kDress, Build::kAverage},
      {Hair::kShort, Outfit::kShirt, Build::kTall},
      {Hair::kBob, Outfit::kDress, Build::kSlim},
      {Hair::kCurly, Outfit::kSkirt, Build::kStocky},
  }};
  const int size = static_cast<int>(kCast.size());
  return kCast[static_cast<size_t>(((n % size) + size) % size)];
}

double hipHeight(const Pose& pose) { return soleDepth(pose, kMinRadius); }

// ---- key poses ---------------------------------------------------------------

namespace {

// Follow-through, in turns of the cycle: the upper arms trail the body, the
// forearms trail the upper arms, the head trails the torso's lean.
constexpr double kArmLag = 0.02, kForearmLag = 0.06, kHeadLag = 0.05, kChestLag = 0.03;
// The share of a key's lean the pelvis takes; the chest's bend gives the rest.
constexpr double kPelvisShare = 0.6;

// Keeps a lagging forearm from bending the elbow backwards: unchanged above
// 0.15 rad, easing smoothly towards 0.05 rad below it.
double elbowFloor(double bend) {
  return bend >= 0.15 ? bend : 0.05 + 0.1 * std::exp((bend - 0.15) / 0.1);
}

}  // namespace

namespace {

// A gait that plants its feet: each foot's path relative to the hip is laid
// out so that, while it stands, it moves straight back at one steady speed
// (the stride per cycle) along the ground line: rolling down off the heel
// where the gait strikes with it, flat, then rolling up over the ball of
// the foot, the end it rolls on held to the ground; the legs reach it with
// two-bone IK. So a figure
// moved over still ground by the stride (or ground scrolled under it) never
// slides its planted foot.
struct Stepping {
  double stride;     // ground covered per cycle, share of the height
  double stance;     // share of the cycle each foot stands
  double heelRise;   // share of the cycle where the heel starts to rise
  double toeOff;     // foot pitch at toe-off, radians, toes down
  double landing;    // ankle ahead of the hip at touch-down, share of the height
  double clearance;  // extra swing height of the ankle, share of the height
  double hipMid, hipBob, hipLow;  // hip height above ground: hipMid - hipBob * cos(...), lowest at hipLow
  double steps;      // hip bob cycles per gait cycle (2: one per step)
  double fold;       // < 1 brings the swing's highest point earlier
  double liftPower;  // 1: the foot leaves and meets the ground briskly; 2: gently
  double heelStrike; // toes-up pitch of the foot as its heel meets the ground, radians (0: lands flat)
  double heelFlat;   // share of the cycle the foot takes to roll down flat off its heel
  // Share of the swing by which the foot has come forward over the ground
  // to where it lands; after it the foot only comes down, so it never
  // skims forward just over the ground (1: forward all the swing long).
  double reachBy = 1.0;
};

// The foot in its own frame: the toe circle's centre from the ankle.
P2 toeFromAnkle(double pitch) {
  // Forward along the sole and down, turned toes-down by pitch (y down).
  const P2 f = {std::cos(pitch), std::sin(pitch)}, d = {-std::sin(pitch), std::cos(pitch)};
  return {kToeForward * f.x + kToeDown * d.x, kToeForward * f.y + kToeDown * d.y};
}

struct FootPlace {
  P2 ankle;     // relative to the point of the ground under the hip, y down (ground at 0)
  double pitch;
};

// The standing foot at foot phase q in [0, stance]: its toe circle rests on
// the ground, moving back at the stride's pace.
FootPlace standing(const Stepping& g, double q) {
  const double toeX = g.landing + kToeForward - g.stride * q;
  const double rise = std::clamp((q - g.heelRise) / (g.stance - g.heelRise), 0.0, 1.0);
  const P2 flat = {toeX - toeFromAnkle(0.0).x, -kToeRadius - toeFromAnkle(0.0).y};
  if (q < g.heelFlat) {
    // Rolling down off the heel: the foot turns about the heel circle's
    // centre, which stands where the flat foot's would, so the heel holds
    // its place on the ground while the toes come down.
    const double toesUp = 1.0 - q / g.heelFlat;
    const double pitch = -g.heelStrike * toesUp * toesUp;
    const auto heel = [](double a) {
      const P2 f = {std::cos(a), std::sin(a)}, d = {-std::sin(a), std::cos(a)};
      return P2{-kHeelBack * f.x + kHeelDown * d.x, -kHeelBack * f.y + kHeelDown * d.y};
    };
    const P2 pivot = {flat.x + heel(0.0).x, flat.y + heel(0.0).y};
    return {{pivot.x - heel(pitch).x, pivot.y - heel(pitch).y}, pitch};
  }
  const double pitch = g.toeOff * rise * rise;
  const P2 toe = toeFromAnkle(pitch);
  return {{toeX - toe.x, -kToeRadius - toe.y}, pitch};
}

double hermite(double a, double va, double b, double vb, double u) {
  const double u2 = u * u, u3 = u2 * u;
  return (2 * u3 - 3 * u2 + 1) * a + (u3 - 2 * u2 + u) * va + (-2 * u3 + 3 * u2) * b + (u3 - u2) * vb;
}

// Foot phase q in [0, 1): standing, then swinging forward to land at 1 at
// the pace of the ground, so neither the lift-off nor the touch-down jerks.
FootPlace footAt(const Stepping& g, double q) {
  q -= std::floor(q);
  if (q <= g.stance) return standing(g, q);
  const double e = 1e-4;
  const FootPlace off = standing(g, g.stance), before = standing(g, g.stance - e);
  const FootPlace land = standing(g, 0.0), after = standing(g, e);
  const double span = 1.0 - g.stance;
  const double u = (q - g.stance) / span;
  // The lift peaks early in the swing: the heel folds up behind first.
  const double w = std::pow(u, g.fold);
  const auto rate = [&](double a, double b) { return (b - a) / e * span; };
  FootPlace f;
  if (g.reachBy < 1.0) {
    // Over the ground the foot eases from where it left to where it lands
    // (held still at both ends), done by reachBy; under the hip that is
    // the same path less the hip's own steady travel.
    // The ankle leaves at its own pace (the foot rolling over its toe
    // carries it on past the ground's), eased into the path within the
    // first part of the swing.
    const double over = smoothStep(u / g.reachBy);
    const double leave = rate(before.ankle.x, off.ankle.x) + g.stride * span;
    f.ankle.x = off.ankle.x + (land.ankle.x - off.ankle.x + g.stride * span) * over - g.stride * span * u +
                leave * u * std::pow(1.0 - u, 4.0);
  } else {
    f.ankle.x = hermite(off.ankle.x, rate(before.ankle.x, off.ankle.x), land.ankle.x,
                        rate(land.ankle.x, after.ankle.x), u);
  }
  f.ankle.y = hermite(off.ankle.y, rate(before.ankle.y, off.ankle.y), land.ankle.y,
                      rate(land.ankle.y, after.ankle.y), u) -
              g.clearance * std::pow(std::sin(kPi * w), g.liftPower);
  // The foot keeps turning toes-down off the push and trails the heel kick
  // pointed (the push's pitch and its rate carried into a decay, continuous
  // at lift-off), flexes toes-up as the leg reaches forward, then eases
  // into a landing that meets the ground's pace with the toes a touch down,
  // level as it plants.
  constexpr double kDecay = 4.0, kFlex = 0.4;
  const double offRate = rate(before.pitch, off.pitch);
  const double push = off.pitch + (offRate + kDecay * off.pitch) * u;
  const double kick = push * std::pow(1.0 - u, kDecay) - kFlex * u * std::pow(std::sin(kPi * u), 4.0);
  const double reach = hermite(off.pitch, offRate, land.pitch, rate(land.pitch, after.pitch), u) -
                       0.15 * std::pow(std::sin(kPi * u), 2.0);
  const double toLanding = smoothStep((u - 0.6) / 0.35);
  f.pitch = kick * (1.0 - toLanding) + reach * toLanding;
  return f;
}

double hipAbove(const Stepping& g, double phase) {
  return g.hipMid - g.hipBob * std::cos(kTau * g.steps * (phase - g.hipLow));
}

// Legs from the feet, the hip g's height above the ground; near foot lands
// at phase 0, the far one at 0.5. Arms, lean and head are the caller's.
Pose steppingLegs(const Stepping& g, double phase, double twist) {
  Pose p;
  p.height = 1.0;
  p.hip = {0.0, 0.0};
  // The pelvis turns with the near leg forward at phase 0, the shoulders
  // against it.
  p.twist = -twist * std::cos(kTau * phase);
  const double hip = hipAbove(g, phase);
  for (int i = 0; i < 2; ++i) {
    const FootPlace f = footAt(g, phase + (i == 0 ? 0.5 : 0.0));
    reachWithLeg(p, i, {f.ankle.x, hip + f.ankle.y});
    const size_t s = static_cast<size_t>(i);
    p.ankle[s] = p.upperLeg[s] - p.knee[s] + f.pitch;
  }
  // The hip at its own height, whichever foot is lowest (or none down).
  p.lift = hip - soleDepth(p, 0.0);
  return p;
}

// Walking: the heel strikes with the toes up and rolls down flat; the hip
// rides lowest just after each heel strike, over a knee that gives as it
// takes the weight, and highest as it passes over the standing foot; the
// swinging foot folds up behind early and passes low.
constexpr Stepping kWalk = {kWalkStride, 0.6, 0.42, 0.6, 0.21, 0.026, 0.47, 0.035, 0.06, 2.0, 0.8, 1.0, 0.3, 0.08};
// Running: each foot stands 0.28 of the cycle, both are off the ground
// for the 0.22 between; the hip is lowest at mid-stance (the knee gives
// under the weight) and highest in the middle of the flight, a bounce of
// 0.06 of the height from bottom to top, riding high enough that the
// standing leg never folds into a sitting crouch. The heel folds up high
// behind early in the swing, so the swinging foot passes the standing leg
// tucked up well above its knee rather than resting on it or tangled with
// its shin; it has come forward to its landing spot by 0.85 of the swing
// and drops onto it from there.
constexpr Stepping kRun = {kRunStride, 0.28, 0.15, 0.7, 0.08, 0.21, 0.505, 0.03, 0.13, 2.0, 0.7, 1.3, 0.0, 0.0, 0.85};

}  // namespace

Pose walkPose(double phase) {
  Pose p = steppingLegs(kWalk, phase, 0.25);
  // Each arm swings against its leg, trailing it a little: it dwells out in
  // front of the body and behind it and passes the hip quickly (the swing a
  // flattened cosine), so it never lingers hidden against the torso; the
  // elbow bends most as the arm swings forward through the hip (the
  // forearm leading out in front of the body) and opens on the way back.
  // The far arm swings about a line a little ahead of the near one's, so
  // as the arms pass each other its hand still shows in front of the near
  // arm instead of vanishing behind the body.
  for (int i = 0; i < 2; ++i) {
    const double q = phase + (i == 0 ? 0.5 : 0.0) - 0.07;
    const size_t s = static_cast<size_t>(i);
    const double c = std::cos(kTau * q);
    const double swing = std::copysign(std::pow(std::abs(c), 0.6), c);
    p.upperArm[s] = (i == 0 ? 0.12 : 0.0) - 0.5 * swing;
    p.elbow[s] = 0.45 + 0.3 * std::sin(kTau * q) - 0.1 * swing;
  }
  // The weight drops onto each heel strike (the hip lowest just after it):
  // the body leans into the walk, the chest folds a little over the
  // push-off and rises back as the body passes over the foot, and the head
  // nods with the drop, a beat behind.
  p.lean = 0.07 + 0.015 * std::cos(kTau * 2.0 * (phase - 0.05));
  p.bend = 0.035 + 0.03 * std::cos(kTau * 2.0 * (phase - 0.08));
  p.headTilt = -0.07 + 0.05 * std::cos(kTau * 2.0 * (phase - 0.14));
  // The near shoulder sinks while the near foot bears the weight.
  p.shoulderDrop = 0.02 * std::cos(kTau * (phase - 0.25));
  return p;
}

Pose runPose(double phase) {
  Pose p = steppingLegs(kRun, phase, 0.35);
  // Arms pumping against the legs, bent near a right angle throughout:
  // each upper arm swings from behind the back (the forearm slanting down
  // and forward, the hand by the hip) to forward (the elbow a little
  // closer, the hand up at the chest), so the two hands are never both in
  // front.
  for (int i = 0; i < 2; ++i) {
    const double q = phase + (i == 0 ? 0.5 : 0.0) - 0.03;
    const size_t s = static_cast<size_t>(i);
    p.upperArm[s] = -0.2 - 0.7 * std::cos(kTau * q);
    p.elbow[s] = 1.55 - 0.2 * std::cos(kTau * q);
  }
  // One steady lean into the run, clearly forward from the hips; the chest
  // gives a little over each landing, the head held on the road ahead.
  p.lean = 0.3;
  p.bend = 0.05 + 0.025 * std::cos(kTau * 2.0 * (phase - 0.12));
  p.headTilt = -0.24 + 0.03 * std::cos(kTau * 2.0 * (phase - 0.2));
  p.shoulderDrop = 0.016 * std::cos(kTau * (phase - 0.15));
  return p;
}

namespace {

// The dance's steady state: each foot keeps one spot on the floor, the near
// one ahead of the hip and the far one behind, so the legs never pass each
// other (a far leg swung past the near one shows as a sliver along it for
// a picture or two). Shares of the height.
constexpr double kDanceSpread = 0.07;   // each ankle ahead of or behind the hip
constexpr double kDanceDepth = 0.452;   // ankle below the hip between beats: soft knees
constexpr double kDanceGive = 0.014;    // the hip's drop on each beat

// 0 at the ends of a lift, 1 at its top, easing out of and into rest: the
// limb sets off and settles slowly, fastest half way.
double liftEase(double u) {
  if (u <= 0.0 || u >= 1.0) return 0.0;
  const double s = std::sin(kPi * u);
  return s * s;
}

// 1 on each beat (a quarter of the cycle), 0 half way between.
double onBeat(double phase) { return 0.5 + 0.5 * std::cos(kTau * 4.0 * phase); }

}  // namespace

Pose dancePose(double phase) { return dancePose(phase, 0.0); }

Pose dancePose(double phase, double style) {
  // A rocking folk step, two beats a side: the weight on the near (front)
  // foot while the far heel kicks up behind, then on the far (back) foot
  // while the near knee lifts in front. Each foot comes down where it left,
  // so the standing foot stays planted; the knees give on every beat (a
  // beat is a quarter cycle, phase 0 on one), the body rocks over the
  // standing foot with the shoulders turning against the hips, the head
  // nodding after the chest, and the arms swing through wide arcs against
  // the legs, each forearm trailing its upper arm. Every channel is a
  // smooth function of the phase whose rate, at the scenes' pace (a cycle
  // every four beats, some 30 pictures), turns no joint by more than 0.2
  // rad a picture.
  const double s = std::clamp(style, 0.0, 1.0);
  Pose p;
  p.height = 1.0;
  p.hip = {0.0, 0.0};
  const double rock = std::cos(kTau * (phase - 0.25));  // 1 with the weight forward, -1 back
  // The shoulders follow the arm that is forward; the pelvis turns against
  // them. The hip joints move with it, and the legs reach their spots from
  // wherever the joints are.
  p.twist = (0.14 + 0.04 * s) * rock;
  p.shoulderDrop = 0.014 * rock;
  const double spread = kDanceSpread + 0.04 * s;
  for (int i = 0; i < 2; ++i) {
    const size_t k = static_cast<size_t>(i);
    // The leg's own phase: standing for the first half, lifted in the
    // second.
    const double own = phase - (i == 1 ? 0.0 : 0.5);
    const double lift = liftEase(2.0 * (own - std::floor(own)) - 1.0);
    // The lifted leg leaves the bounce to the standing one: its knee
    // already turns fast enough with the lift.
    const double depth = kDanceDepth - kDanceGive * onBeat(phase) * (1.0 - lift);
    reachWithLeg(p, i, {i == 1 ? spread : -spread, depth});
    // The near knee rises in front (a lower, wider step in the other
    // manner), the far heel kicks up behind; both feet point as they rise.
    const double thigh = i == 1 ? 0.8 - 0.2 * s : -0.16 - 0.1 * s;
    const double knee = i == 1 ? 0.5 + 0.05 * s : 0.72;
    const double flat = p.upperLeg[k] - p.knee[k];
    p.upperLeg[k] += thigh * lift;
    p.knee[k] += knee * lift;
    p.ankle[k] = flat + (thigh - knee) * lift + 0.45 * lift * lift;
  }
  // Arms: the near one forward and up while the far heel kicks; the far
  // one, carried lower and in a smaller swing (from behind the back to
  // below the chest, so it never reaches out at a neighbour in a ring),
  // forward while the near knee rises. Each forearm lags its upper arm
  // (bent on the way up, opening on the way down), so a hand draws an arc
  // rather than the arm swinging stiff from the shoulder. The other manner
  // comes a little behind the step, lower, rounder at the elbow, hands
  // open.
  const double late = 0.05 * s;
  for (int i = 0; i < 2; ++i) {
    const size_t k = static_cast<size_t>(i);
    const double q = kTau * (phase - late - (i == 1 ? 0.25 : 0.75));
    p.upperArm[k] = (i == 1 ? 0.75 : 0.05) - 0.35 * s + (i == 1 ? 0.8 - 0.15 * s : 0.55) * std::cos(q);
    p.elbow[k] = 0.6 + 0.45 * s + 0.5 * std::cos(q) + 0.3 * std::sin(q);
    p.openHand[k] = s;
  }
  // The body leans over the standing foot, a little deeper in the other
  // manner; the chest dips on each beat just after the knees, and the head
  // nods after the chest, held up against the lean.
  p.lean = 0.01 + 0.05 * s + 0.04 * rock;
  p.bend = -0.02 + 0.05 * s + (0.05 + 0.03 * s) * onBeat(phase - 0.02);
  p.headTilt = -0.08 - 0.1 * s - 0.5 * 0.04 * std::cos(kTau * (phase - 0.3)) +
               0.06 * onBeat(phase - 0.05);
  return p;
}

namespace {

// The jump as timed keys (phase in turns, each pose's near-side angles and
// the body's lean and head nod), the far leg and arm set off from the
// near ones. The dip and the drive each take about a quarter of the
// cycle (a dozen pictures at the scene's pace, three frames at 15 a
// second) and the flight's and landing's smaller changes at least half
// that, so no joint turns much more than 0.8 rad from one such frame to
// the next and nothing pops: from the stand the knees bend and the hips
// sit back into a loaded crouch, the chest over the knees and the eyes
// ahead, while both arms swing straight back behind the body; out of it
// the legs drive up as the arms swing down past the hips and on forward
// and up, so the take-off stretch (toes pointed) leaves with the arms
// reaching out in front above the shoulders, never overhead where they
// would cross the head; a tuck at the top with the eyes up, the legs
// reaching down as the head drops to watch the landing, the touch-down on
// bent knees that give and straighten back to the stand as the arms
// settle. On the ground the ankle turns the foot back by the shin's
// slant: heels down.
struct JumpKey {
  double at, lean, head, leg, knee, ankle, arm, elbow;
};
constexpr std::array<JumpKey, 6> kJumpKeys = {{
    {0.00, 0.04, 0.0, 0.05, 0.10, -0.05, 0.05, 0.2},
    {0.23, 0.62, -0.40, 0.98, 1.58, -0.60, -0.85, 0.15},
    {0.47, 0.02, -0.05, -0.05, 0.04, 0.65, 1.75, 0.6},
    {0.61, 0.16, -0.08, 0.62, 1.0, 0.45, 1.85, 0.65},
    {0.73, 0.10, 0.16, 0.28, 0.45, -0.17, 1.50, 0.35},
    {0.83, 0.42, -0.05, 0.76, 1.30, -0.54, 0.75, 0.40},
}};
constexpr double kTakeOff = kJumpKeys[2].at, kTouchDown = kJumpKeys[4].at;
constexpr double kJumpHeight = 0.2;        // the hip's rise at the top of the flight, share of the height
constexpr double kJumpFarLegBack = 0.17;   // far leg's turn behind the near one, radians
// The far arm swings with the near one, a little behind it, so it shows
// below the near arm in front of the chest when raised (never up behind
// the head) and just behind it when swung back; further behind as the
// arms pass the hips, where two arms along each other would trace as
// doubled lines.
constexpr double kJumpFarArmBack = 0.18, kJumpFarArmPassing = 0.15;

// One channel of the keys at phase t (turns, periodic): a monotone cubic
// (each key's slope the harmonic mean of the slopes either side, 0 where
// the channel turns back), so a channel passes every key, holds still at
// its turning points and never overshoots into a pose between keys.
double jumpChannel(double JumpKey::*channel, double t) {
  constexpr size_t n = kJumpKeys.size();
  t -= std::floor(t);
  const auto at = [](size_t k) { return k == n ? 1.0 : kJumpKeys[k % n].at; };
  const auto value = [channel](size_t k) { return kJumpKeys[k % n].*channel; };
  const auto secant = [&](size_t k) { return (value(k + 1) - value(k)) / (at(k + 1) - at(k)); };
  const auto slope = [&](size_t k) {
    const double before = secant((k + n - 1) % n), after = secant(k % n);
    return before * after <= 0.0 ? 0.0 : 2.0 / (1.0 / before + 1.0 / after);
  };
  size_t k = 0;
  while (k + 1 < n && t >= kJumpKeys[k + 1].at) ++k;
  const double span = at(k + 1) - at(k), u = (t - at(k)) / span;
  const double h00 = (1.0 + 2.0 * u) * (1.0 - u) * (1.0 - u), h10 = u * (1.0 - u) * (1.0 - u);
  const double h01 = u * u * (3.0 - 2.0 * u), h11 = u * u * (u - 1.0);
  return h00 * value(k) + h10 * span * slope(k) + h01 * value(k + 1) + h11 * span * slope(k + 1);
}

// The keyed pose at phase t, both sides, the far leg turned back about the
// hip with its foot at the near foot's pitch, the far arm higher.
Pose jumpKeyed(double t) {
  Pose p;
  const double lean = jumpChannel(&JumpKey::lean, t);
  p.lean = kPelvisShare * lean;
  p.bend = jumpChannel(&JumpKey::lean, t - kChestLag) - p.lean;
  p.headTilt = jumpChannel(&JumpKey::head, t - kHeadLag) + jumpChannel(&JumpKey::lean, t - kHeadLag - kChestLag) -
               p.lean - p.bend;
  const double arm = jumpChannel(&JumpKey::arm, t - kArmLag);
  const double forearm = jumpChannel(&JumpKey::arm, t - kForearmLag) + jumpChannel(&JumpKey::elbow, t - kForearmLag);
  p.upperArm[1] = arm;
  p.upperArm[0] = arm - kJumpFarArmBack - kJumpFarArmPassing * (1.0 - smoothStep(std::abs(arm) / 0.9));
  p.elbow[1] = p.elbow[0] = elbowFloor(forearm - arm);
  p.upperLeg[1] = jumpChannel(&JumpKey::leg, t);
  p.knee[1] = p.knee[0] = jumpChannel(&JumpKey::knee, t);
  p.ankle[1] = jumpChannel(&JumpKey::ankle, t);
  p.upperLeg[0] = p.upperLeg[1] - kJumpFarLegBack;
  p.ankle[0] = p.ankle[1] - kJumpFarLegBack;
  return p;
}

}  // namespace

Pose jumpPose(double phase) {
  Pose p = jumpKeyed(phase);
  // The flight: a parabola for the hip between take-off and touch-down, plus
  // whatever the legs fold up in the air (hipHeight sets the lowest sole on
  // the ground, so a tuck would otherwise pull the hip down).
  const double t = phase - std::floor(phase);
  if (t > kTakeOff && t < kTouchDown) {
    const double x = (t - kTakeOff) / (kTouchDown - kTakeOff);
    Pose start = jumpKeyed(kTakeOff), end = jumpKeyed(kTouchDown);
    start.height = end.height = p.height = 1.0;
    const double reach = soleDepth(start, 0.0) * (1.0 - x) + soleDepth(end, 0.0) * x;
    p.lift = 4.0 * kJumpHeight * x * (1.0 - x) + reach - soleDepth(p, 0.0);
  } else {
    p.lift = 0.0;
  }
  return p;
}

Pose wavePose(double wave, int arm, double sweep) {
  // The upper arm out in front a little below level, the forearm up and
  // tipped a little outwards, rocking from the elbow, so the hand passes
  // side to side in front of the face, clear of it; the other arm hangs and swings a little. The
  // body answers the wave: the shoulders turn and the torso sways with it,
  // the weight rocks from foot to foot and the knees give twice a wave.
  const double w = kTau * wave;
  const size_t a = arm == 0 ? 0 : 1, o = 1 - a;
  Pose p;
  p.upperArm[a] = 1.38 + 0.08 * std::sin(w - 0.5);
  p.elbow[a] = 2.78 - p.upperArm[a] + sweep * std::sin(w);
  p.upperArm[o] = -0.05 + 0.06 * std::sin(w + 1.0);
  p.elbow[o] = 0.25 + 0.06 * std::sin(w + 0.4);
  p.twist = 0.12 * std::sin(w - 0.3);
  const double rock = std::sin(w + 1.0);
  const double give = 0.5 - 0.5 * std::cos(2.0 * w);
  p.knee[0] = 0.1 + 0.12 * rock + 0.16 * give;
  p.knee[1] = 0.1 - 0.12 * rock + 0.16 * give;
  // Each thigh takes half its knee's bend, so the foot stays under it as
  // the knee gives. The feet stand apart, the far one well back, so the
  // far leg shows beside the near one as a leg rather than a sliver
  // along its back.
  p.upperLeg[0] = -0.2 + 0.05 * rock + 0.5 * p.knee[0];
  p.upperLeg[1] = 0.12 - 0.05 * rock + 0.5 * p.knee[1];
  p.ankle[0] = p.upperLeg[0] - p.knee[0];
  p.ankle[1] = p.upperLeg[1] - p.knee[1];
  p.lean = 0.05 * rock + 0.04 * give;
  // The chest leans into the wave a little behind the arm; the head tilts
  // after the hand.
  p.bend = 0.04 * std::sin(w - 0.8);
  p.headTilt = -0.12 + 0.06 * std::sin(w - 0.6) - 0.5 * p.bend;
  p.openHand[a] = 1.0;
  return p;
}

Pose jugglePose(double phase) {
  // Forearms forward, each hand dipping to catch and rising to throw half a
  // cycle after the other (the far hand throws at 0, the near one at 0.5),
  // every channel a sinusoid of the phase so that nothing snaps between
  // pictures. The knees, always soft, sink as a hand dips for its catch
  // and drive up into each throw, the hip bobbing with them; the chest is
  // folded over the hands, and the shoulders turn to carry each hand out
  // to its catch (the near one furthest out, at about 0.15), so the arms
  // keep a bend at the far end of their reach.
  Pose p;
  p.height = 1.0;
  const double throwWave = std::cos(2.0 * kTau * (phase + 0.2));  // -1 just after each throw
  p.twist = 0.25 * std::cos(kTau * (phase - 0.15));
  for (size_t i = 0; i < 2; ++i) {
    // Hand i's own cycle: 0 at its throw.
    const double q = kTau * (phase - (i == 0 ? 0.0 : 0.5));
    p.upperArm[i] = 0.42 + 0.08 * std::cos(q);
    p.elbow[i] = 1.2 + 0.3 * std::cos(q - 0.4);
  }
  // Feet apart, the near one forward, each ankle held at one place below
  // the hip whatever the twist does to the hip joints, and a little deeper
  // as the hip rises out of the catch: the legs bend from the feet up, and
  // the soles neither slide nor tip. Ankle depths in shares of the height:
  // 0.44 bends the knee about 0.7 rad, 0.455 about 0.4.
  const double depth = 0.4475 - 0.0075 * throwWave;
  for (int i = 0; i < 2; ++i) {
    reachWithLeg(p, i, {i == 0 ? -0.06 : 0.06, depth});
    const size_t s = static_cast<size_t>(i);
    p.ankle[s] = p.upperLeg[s] - p.knee[s];
  }
  p.lean = 0.04;
  p.bend = 0.28 + 0.03 * throwWave;
  p.headTilt = -0.35 - 0.04 * throwWave;
  return p;
}

P2 shoulderOf(const Pose& pose, int i) {
  return armOf(pose, i, pose.height, pose.facingLeft ? -1.0 : 1.0).shoulder;
}

P2 handOf(const Pose& pose, int i) {
  return armOf(pose, i, pose.height, pose.facingLeft ? -1.0 : 1.0).hand;
}

P2 footBallOf(const Pose& pose, int i) {
  const Leg leg = legOf(pose, i, pose.height, pose.facingLeft ? -1.0 : 1.0);
  return {leg.toe.x, leg.toe.y + kToeRadius * pose.height};
}

LegJoints legJointsOf(const Pose& pose, int i) {
  const Leg leg = legOf(pose, i, pose.height, pose.facingLeft ? -1.0 : 1.0);
  return {leg.hip, leg.knee, leg.ankle};
}

void reachWithArm(Pose& pose, int i, P2 wrist) {
  const double side = pose.facingLeft ? -1.0 : 1.0;
  const double h = pose.height;
  const P2 shoulder = armOf(pose, i, h, side).shoulder;
  const double upper = kUpperArm * h, fore = kForearm * h;
  const double vx = (wrist.x - shoulder.x) * side, vy = wrist.y - shoulder.y;
  const double reach = std::clamp(std::hypot(vx, vy), std::abs(upper - fore) + 1e-6,
                                  upper + fore - 1e-6);
  const double toward = std::atan2(vx, vy);
  const double atShoulder =
      std::acos((upper * upper + reach * reach - fore * fore) / (2.0 * upper * reach));
  const double atElbow = std::acos((upper * upper + fore * fore - reach * reach) / (2.0 * upper * fore));
  const size_t s = static_cast<size_t>(i);
  pose.upperArm[s] = toward - atShoulder;
  pose.elbow[s] = kPi - atElbow;
}

P2 footBallFromAnkle(double pitch, double height) {
  const P2 toe = toeFromAnkle(pitch);
  return {toe.x * height, (toe.y + kToeRadius) * height};
}

void reachWithLeg(Pose& pose, int i, P2 ankle) {
  const double side = pose.facingLeft ? -1.0 : 1.0;
  const double thigh = kThigh * pose.height, shin = kShin * pose.height;
  const P2 hip = hipJoint(pose, i, pose.height, side);
  const double vx = (ankle.x - hip.x) * side, vy = ankle.y - hip.y;
  const double reach = std::clamp(std::hypot(vx, vy), std::abs(thigh - shin) + 1e-6,
                                  thigh + shin - 1e-6);
  const double toward = std::atan2(vx, vy);  // from straight down, forward positive
  const double atHip = std::acos((thigh * thigh + reach * reach - shin * shin) / (2.0 * thigh * reach));
  const double atKnee = std::acos((thigh * thigh + shin * shin - reach * reach) / (2.0 * thigh * shin));
  const size_t s = static_cast<size_t>(i);
  pose.upperLeg[s] = toward + atHip;
  pose.knee[s] = kPi - atKnee;
}
