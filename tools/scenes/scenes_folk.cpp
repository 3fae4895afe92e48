// The folk: people walking, running, jumping, dancing, juggling, cycling
// and waving goodbye.
#include "tools/scenes/scenes_folk.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "tools/scenes/figure.h"
#include "tools/scenes/scene_kit.h"

namespace {

// Dashes along the ground that scroll left by shift pixels: the ground
// moving under a figure that stays in the middle of the picture. They run
// from top to bottom pixels below groundY (12 px deep by default).
void groundMarks(Canvas& c, double groundY, double shift, Rgb colour, double top = 10.0,
                 double bottom = 22.0) {
  constexpr double kSpacing = 80.0;
  const double offset = std::fmod(shift, kSpacing);
  const double slant = 6.0 * (bottom - top) / 12.0;
  for (int i = -1; i <= static_cast<int>(W(c) / kSpacing) + 1; ++i) {
    const double x = i * kSpacing - offset;
    const std::array<P2, 4> mark = {P2{x, groundY + top}, P2{x + 40, groundY + top},
                                    P2{x + 40 - slant, groundY + bottom}, P2{x - slant, groundY + bottom}};
    fillPolygon(c, mark, colour);
  }
}

// Rolling hills moved left by shift pixels, their outline sampled at
// points fixed to the hills (not to the picture), so the shape scrolls
// whole instead of wobbling.
void scrollingHills(Canvas& c, double shift, double baseY, double amplitude, double wavelength,
                    Rgb colour) {
  constexpr double kStep = 6.0;
  std::vector<P2> outline;
  const double first = std::floor(shift / kStep) * kStep;
  for (double u = first - kStep; u - shift <= W(c) + kStep; u += kStep)
    outline.push_back({u - shift, baseY - amplitude * (0.5 + 0.5 * std::sin(u / wavelength) *
                                                               std::cos(u / (wavelength * 2.7)))});
  outline.push_back({W(c) + kStep, H(c)});
  outline.push_back({-kStep, H(c)});
  fillPolygon(c, outline, colour);
}

// A follow spot hanging over the stage, its beam a flat wedge of dim light
// spreading straight down from the lamp's mouth (mouth pixels wide) to a
// pool on the floor, wide enough to hold a dancer whole: beam edges that
// met the dancer would seem to run into the limbs.
void spotlight(Canvas& c, P2 lamp, double mouth, double floorY, double poolRadius, Rgb colour,
               Rgb beamColour) {
  const std::array<P2, 4> beam = {P2{lamp.x - mouth / 2, lamp.y + 12}, P2{lamp.x + mouth / 2, lamp.y + 12},
                                  P2{lamp.x + poolRadius, floorY}, P2{lamp.x - poolRadius, floorY}};
  fillPolygon(c, beam, beamColour);
  fillEllipse(c, {lamp.x, floorY}, poolRadius, poolRadius * 0.08, 0.0, beamColour, 0.0);
  const std::array<P2, 4> can = {P2{lamp.x - mouth / 2 - 6, lamp.y + 14}, P2{lamp.x + mouth / 2 + 6, lamp.y + 14},
                                 P2{lamp.x + mouth / 2 - 8, lamp.y - 16}, P2{lamp.x - mouth / 2 + 8, lamp.y - 16}};
  fillPolygon(c, can, colour);
}

// Music notes drifting up and swaying over the clip, so dancers read as
// dancing: each note rises from startY, one beat behind the one before.
void floatingNotes(Canvas& c, double beats, std::initializer_list<P2> starts, Rgb colour) {
  int k = 0;
  for (const P2& start : starts) {
    const double rise = std::fmod(beats * 0.5 + 0.37 * k, 1.0);  // 0..1 over two beats
    const P2 at = {start.x + 8.0 * std::sin(kTau * (beats * 0.25 + 0.3 * k)), start.y - 60.0 * rise};
    musicNote(c, at, 7.0, colour, k % 2 == 1);
    ++k;
  }
}

// How far to move a figure dancing on the spot (pose(beats) a gait posed
// with the hip held still) so that the foot bearing its weight stays
// planted: the lower foot is the standing one (the other takes over once
// it is half a pixel lower, before it can slide with the hip), and
// while it stands the figure moves by whatever its own swing would slide
// it. Followed from the clip's start in steps of 1/64 beat, so a picture
// needs no memory of the one before.
template <typename PoseAt>
double plantedShift(const PoseAt& poseAt, double beats) {
  constexpr double kStep = 1.0 / 64.0, kTakeOver = 0.5;
  Pose p = poseAt(0.0);
  int stance = footBallOf(p, 1).y >= footBallOf(p, 0).y ? 1 : 0;
  double anchor = footBallOf(p, stance).x, shift = 0.0;
  for (double b = 0.0; b <= beats; b = std::min(beats, b + kStep)) {
    p = poseAt(b);
    const int other = 1 - stance;
    if (footBallOf(p, other).y > footBallOf(p, stance).y + kTakeOver) {
      stance = other;
      anchor = footBallOf(p, stance).x + shift;
    }
    shift = anchor - footBallOf(p, stance).x;
    if (b >= beats) break;
  }
  return shift;
}

// The stage dancer's step, one side a beat (beats counts from the clip's
// start, which falls on a beat), as a pose h tall with its feet on groundY
// at two fixed spots either side of x: on the first beat of each pair the
// weight rocks forward over the near foot while the far heel kicks up
// behind, on the second back over the far foot while the near knee lifts
// in front. The free foot leaves its spot after the beat and comes back
// to it just before the next, so both feet stand through each beat while
// the weight passes over; a standing foot is reached by the leg from the
// hip (two-bone IK), so it neither slides nor lifts. The knees give on
// each beat and straighten as the other leg lifts; the arms sweep through
// big arcs against each other, the near one from behind the back up to
// shoulder height in front, the far one overhead (behind the head, so no
// arm crosses the face), each elbow straightening as the arm rises and
// folding as it falls.
Pose stageDancer(double beats, double x, double groundY, double h) {
  constexpr double kSpot = 0.09;      // each foot's spot ahead of or behind x, share of h
  constexpr double kSway = 0.05;      // the hip's rock over the standing foot, share of h
  constexpr double kHipTall = 0.49;   // hip above the floor between beats, share of h
  constexpr double kGive = 0.03;      // its drop on each beat
  constexpr double kFree = 0.08;      // share of its beat the free foot waits before it leaves
  const double rock = std::sin(kPi * beats);  // 1 over the near foot, -1 over the far
  // 1 on each beat (just after it: the weight lands), 0 between.
  const auto onBeat = [](double b) { return 0.5 + 0.5 * std::cos(kTau * (b - 0.08)); };
  Pose p;
  p.height = 1.0;
  p.twist = 0.2 * rock;
  p.shoulderDrop = 0.02 * rock;
  const double hipX = kSway * rock;
  const double ankleUp = footBallFromAnkle(0.0, 1.0).y;  // a flat foot's ankle above its sole
  const double hip = kHipTall - kGive * onBeat(beats);
  const double side = std::floor(beats) - 2.0 * std::floor(beats / 2.0);  // 0 near stands, 1 far stands
  const double within = beats - std::floor(beats);
  const double lifting = within <= kFree || within >= 1.0 - kFree
                             ? 0.0
                             : std::pow(std::sin(kPi * (within - kFree) / (1.0 - 2.0 * kFree)), 2.0);
  for (int i = 0; i < 2; ++i) {
    const size_t k = static_cast<size_t>(i);
    reachWithLeg(p, i, {(i == 1 ? kSpot : -kSpot) - hipX, hip - ankleUp});
    p.ankle[k] = p.upperLeg[k] - p.knee[k];
    const bool free = (i == 0 && side == 0.0) || (i == 1 && side == 1.0);
    if (!free) continue;
    // The far heel kicks up behind, the near knee rises in front; the
    // foot points as it rises (with the square of the lift, so its toe
    // never dips under the floor as the foot leaves).
    const double thigh = i == 1 ? 1.15 : -0.3, knee = i == 1 ? 1.3 : 1.55;
    const P2 planted = legJointsOf(p, i).ankle;
    p.upperLeg[k] += thigh * lifting;
    p.knee[k] += knee * lifting;
    p.ankle[k] += (thigh - knee) * lifting + 0.5 * lifting * lifting;
    // Turning at hip and knee first carries a nearly straight leg's foot
    // along the floor, and only later up: a flat sole would drag back
    // there. So until the foot is kLiftClear clear of its spot it only
    // rises, the leg reaching for the point straight above the spot, and
    // it swings out to its kick (or in from it) as it clears the floor.
    constexpr double kLiftClear = 0.03;  // share of h
    const P2 kicked = legJointsOf(p, i).ankle;
    const double clear = std::clamp((planted.y - kicked.y) / kLiftClear, 0.0, 1.0);
    if (clear < 1.0) {
      const double pitch = p.ankle[k] - (p.upperLeg[k] - p.knee[k]);
      reachWithLeg(p, i, {planted.x + (kicked.x - planted.x) * clear, kicked.y});
      p.ankle[k] = p.upperLeg[k] - p.knee[k] + pitch;
    }
  }
  // Arms: near from behind the back to shoulder height in front over the
  // first beat of each pair and back over the second, far from overhead to
  // behind and back; each turns a third of a beat after the beat, so on the
  // beat itself, while the feet stand, the arms are still sweeping and no
  // two pictures round it look alike. The forearm trails the upper arm by
  // a share of a beat, so the elbow opens on the way up and folds on the
  // way down.
  constexpr double kTrail = 0.15, kArmTurn = 0.3;  // beats
  for (size_t k = 0; k < 2; ++k) {
    const auto swing = [k](double b) {
      const double c = std::cos(kPi * (b - kArmTurn));
      return k == 1 ? 0.55 - 1.35 * c : 1.0 + 1.5 * c;
    };
    p.upperArm[k] = swing(beats);
    p.elbow[k] = 0.7 + 0.5 * (swing(beats - kTrail) - swing(beats));
    p.openHand[k] = 0.8;
  }
  // The body rocks with the weight, forward over the kick and back over
  // the raised knee, the chest a little after the hips; the head nods on
  // each beat after the chest.
  p.lean = 0.02 + 0.1 * rock;
  p.bend = 0.04 * std::sin(kPi * (beats - 0.1)) + 0.05 * onBeat(beats - 0.05);
  p.headTilt = -0.12 + 0.1 * onBeat(beats - 0.12);
  return placed(p, x + hipX * h, groundY, h);
}

}  // namespace

void folkWalking(Canvas& c, [[maybe_unused]] double t, double beats) {
  const double hue = 0.55;
  const double groundY = H(c) * 0.9;
  // Two steps per walk cycle, one step per beat; the ground passes at the
  // stride's pace, so the standing foot stays put on it.
  const double height = H(c) * 0.8;
  const double cycles = beats * 0.5;
  const double travel = cycles * kWalkStride * height;
  // The walker stands on a ground plane whose far edge (low hills, slow
  // with distance) runs behind his chest, well above the hips: an edge at
  // knee or shin height would cut the legs as if he waded. The road's
  // near edge is the line the soles stand on (dashes alone, a few pixels
  // below the soles, left the feet hovering over them), its dashes along
  // its middle.
  scrollingHills(c, travel * 0.08, H(c) * 0.44, 26.0, 70.0, tone(hue, 0.22));
  ground(c, groundY, tone(hue, 0.42));
  groundMarks(c, groundY, travel, tone(hue, 0.7));
  // Alone in the middle of the picture, the walker swings a little more
  // freely than the crowd's: the arms further out each way, the forward
  // elbow bending more, and the head nodding a touch deeper with each step.
  Pose pose = walkPose(cycles);
  for (size_t i = 0; i < 2; ++i) {
    pose.upperArm[i] *= 1.3;
    pose.elbow[i] += 0.2 * std::max(0.0, pose.upperArm[i]);
  }
  pose.headTilt *= 1.4;
  drawFigure(c, placed(pose, W(c) * 0.5, groundY, height), tone(hue, 1.0));
}

void folkJumping(Canvas& c, [[maybe_unused]] double t, double beats) {
  const double hue = 0.85;
  const double groundY = H(c) * 0.93;
  // Short enough that the flung-up hands at the top of the flight stay well
  // inside the picture.
  const double height = H(c) * 0.6;
  const double x = W(c) * 0.5;
  // One jump every two beats; the pose carries its own flight. While a foot
  // is down the figure is moved so that the near foot's ball keeps its
  // place on the floor (the legs folding into the crouch would otherwise
  // swing the feet forward and back under a still hip); in the air it
  // drifts evenly from where it left to where it lands.
  const auto at = [&](double phase) { return placed(jumpPose(phase), x, groundY, height); };
  const auto footOffset = [&](double phase) {
    const Pose p = at(phase);
    return footBallOf(p, 1).x - p.hip.x;
  };
  const double phase = beats * 0.5;
  Pose pose = at(phase);
  const double standing = footOffset(0.0);
  double offset = footOffset(phase);
  if (pose.lift > 0.0) {
    // The flight's ends: the first and last phases with the feet down.
    double off = phase - std::floor(phase), down = off;
    while (off > 0.0 && at(off).lift > 0.0) off -= 1e-3;
    while (down < 1.0 && at(down).lift > 0.0) down += 1e-3;
    const double u = (phase - std::floor(phase) - off) / std::max(1e-9, down - off);
    offset = footOffset(off) * (1.0 - u) + footOffset(down) * u;
  }
  pose.hip.x += standing - offset;
  // The shadow lies on the floor under the feet and shrinks and fades in
  // step with the gap under the soles (pose.lift, in heights; about 0.3 at
  // the top of the flight, the tuck included): half its width and near the
  // floor's own tone at the top.
  const double ease = std::clamp(pose.lift / 0.3, 0.0, 1.0);
  // The floor's back edge runs behind the chest, above the hips at the top
  // of the flight: an edge at shin height would cut through the crouch.
  // The shadow's middle lies a little behind the near toe's place, under
  // both feet (the far one stands a little behind the near).
  floorWithShadow(c, groundY, groundY - H(c) * 0.42, {x + standing - 0.03 * height, groundY},
                  52.0 * (1.0 - 0.5 * ease), 7.0 * (1.0 - 0.35 * ease), tone(hue, 0.32),
                  tone(hue, 0.12 + 0.1 * ease));
  drawFigure(c, pose, tone(hue, 1.0));
}

void folkDancing(Canvas& c, [[maybe_unused]] double t, double beats) {
  const double hue = 0.07;
  const double groundY = H(c) * 0.9;
  ground(c, groundY, tone(hue, 0.35));
  // The lamp stands still over the middle of the stage, the dancer under it
  // on two fixed spots, inside the beam throughout.
  const double x = W(c) * 0.5;
  // The lamp's top 12 px below the picture's; the dancer short enough that
  // a raised hand stays well under the lamp's mouth. The pool's front edge
  // stays 10 px clear of the picture's bottom.
  spotlight(c, {x, 28}, 130, groundY + 6, 235, tone(hue, 0.6), tone(hue, 0.2));
  // High in the dark either side of the beam, clear of its edges and of
  // the dancer's reach.
  floatingNotes(c, beats, {P2{W(c) * 0.13, 120}, P2{W(c) * 0.86, 110}}, tone(hue, 0.8));
  // One step a beat, the stage's beat (144 a minute): lively, on the music.
  drawFigure(c, stageDancer(beats, x, groundY, H(c) * 0.68), tone(hue, 1.0));
}

void folkRunning(Canvas& c, [[maybe_unused]] double t, double beats) {
  const double hue = 0.3;
  const double groundY = H(c) * 0.93;
  const double height = H(c) * 0.78;
  // One stride (two steps) every two beats; the ground passes at the
  // stride's pace, the hills slower the further off they are.
  const double cycles = beats * 0.5;
  const double travel = cycles * kRunStride * height;
  // Hills well below the figure's darkest tone (its far limbs at 0.55), so
  // the runner's outline never merges into them. The nearer hills are the
  // ground he runs on: their crest stays above his hips even at the top of
  // a stride (an edge at knee height would cut the legs as if he waded).
  // He runs on a road, darker than the hills, whose edge is the line the
  // landing soles meet; its dashes along its middle, clear of the
  // picture's bottom.
  scrollingHills(c, travel * 0.2, H(c) * 0.36, 60.0, 60.0, tone(hue, 0.2));
  scrollingHills(c, travel * 0.45, H(c) * 0.47, 30.0, 35.0, tone(hue, 0.32));
  ground(c, groundY, tone(hue, 0.1));
  groundMarks(c, groundY, travel, tone(hue, 0.42), 8.0, 17.0);
  drawFigure(c, placed(runPose(cycles), W(c) * 0.45, groundY, height), tone(hue, 1.0));
}

Group pairAt(double beats, double width, double height) {
  // Partners facing each other: the taller one leads, the shorter answers
  // a beat behind at a slower pace of its own and in a manner of its own
  // (lower arms, higher kick), so they drift in and out of step and are
  // never caught in the same pose or moving in sync. A cycle takes over
  // five beats: the dance's quickest moves still turn a joint by under a
  // fifth of a radian from one picture to the next.
  const double groundY = height * 0.92;
  const auto lead = [&](double b) { return placed(dancePose(b * 0.19, 0.0), width * 0.25, groundY, height * 0.8); };
  const auto answer = [&](double b) {
    Pose p = dancePose(b * 0.16 - 0.25, 0.85);
    p.facingLeft = true;
    return placed(p, width * 0.75, groundY, height * 0.66);
  };
  // Far enough apart that their pointing hands never meet and tangle; each
  // carried by its own steps, the foot bearing its weight planted on the
  // floor (see plantedShift).
  Group g;
  g.poses = {lead(beats), answer(beats)};
  g.poses[0].hip.x += plantedShift(lead, beats);
  g.poses[1].hip.x += plantedShift(answer, beats);
  g.levels = {1.0, 0.8};
  return g;
}

void folkPair(Canvas& c, [[maybe_unused]] double t, double beats) {
  const double hue = 0.95;
  // A dance floor running back to well above both partners' hips: its back
  // edge never crosses a leg. Dark, so every limb's tone stands out on it.
  ground(c, H(c) * kPairFloorBack, tone(hue, 0.15));
  // In the gap between the partners' reaching hands.
  floatingNotes(c, beats, {P2{W(c) * 0.48, 120}, P2{W(c) * 0.485, 200}}, tone(hue, 0.8));
  const Group g = pairAt(beats, W(c), H(c));
  for (size_t i = 0; i < g.poses.size(); ++i)
    drawFigure(c, g.poses[i], tone(hue - 0.03 * static_cast<double>(i), g.levels[i]));
}

namespace {

struct Walker {
  double start;    // hip's x when the clip starts, share of the width
  double height;   // share of the picture's height
  double cadence;  // walk cycles per beat
  double lead;     // the walker's point in its stride at the clip's start, cycles
  double armSwing; // the arms' swing, share of the gait's own
  double lean;     // added forward tilt of the torso, radians
  double hue;      // added to the scene's hue
};
// Two rows, all walking left to right over still ground. The rows
// alternate along the street, far, near, far, near, far, and nobody leaves
// the picture or reaches the next walker over the scene's two beats. Each
// has a size, a pace, a point in its stride, an arm swing and a carriage
// of its own (a brisk walker leaning in, a stroller upright with short
// swings): the leads, with the cadences, keep every walker at least 0.13
// cycles from every other in its stride over the scene. The far folk are at
// least 0.4 of the picture tall: a shorter walker's swinging foot skims
// within two pixels of the ground, where it reads as sliding into its
// step.
constexpr std::array<Walker, 3> kFarRow = {{{0.1, 0.43, 0.36, 0.0, 1.2, 0.04, 0.0},
                                            {0.45, 0.4, 0.3, 0.3, 0.6, -0.02, 0.05},
                                            {0.76, 0.46, 0.3, 0.67, 0.9, 0.0, -0.04}}};
constexpr std::array<Walker, 2> kNearRow = {{{0.262, 0.62, 0.31, 0.5, 0.75, 0.0, 0.03},
                                             {0.583, 0.55, 0.37, 0.8, 1.25, 0.05, -0.03}}};
// Tone levels: the far row dimmer, each of its tones (1, 0.78 and 0.55 of
// its level) at least 0.1 from every tone of the near row, so where a near
// walker passes in front of a far one both outlines trace.
constexpr double kFarLevel = 0.45, kNearLevel = 1.0;
constexpr double kCrowdGroundLevel = 0.14;

// The walker's pose with its hip over x = 0: its own gait and carriage.
Pose walkerPose(const Walker& w, double beats, double groundY, double height) {
  Pose p = walkPose(beats * w.cadence + w.lead);
  for (size_t s = 0; s < 2; ++s) {
    p.upperArm[s] *= w.armSwing;
    p.elbow[s] = 0.15 + (p.elbow[s] - 0.15) * w.armSwing;
  }
  p.lean += w.lean;
  p.headTilt -= 0.5 * w.lean;
  return placed(p, 0.0, groundY, height * w.height);
}

// The walker placed where its standing foot has carried it: the hip moves
// by whatever the planted foot would otherwise slide (see plantedShift),
// so every stride covers exactly the ground the legs pass over, whatever
// the walker's pace and size.
Pose walkerAt(const Walker& w, double beats, double groundY, double width, double height) {
  const auto at = [&](double b) { return walkerPose(w, b, groundY, height); };
  Pose p = at(beats);
  p.hip.x += width * w.start + plantedShift(at, beats);
  return p;
}

}  // namespace

Group crowdAt(double beats, double width, double height) {
  Group g;
  for (size_t i = 0; i < kFarRow.size(); ++i) {
    g.poses.push_back(walkerAt(kFarRow[i], beats, height * kCrowdFarRow,
                               width, height));
    g.levels.push_back(kFarLevel);
  }
  for (size_t i = 0; i < kNearRow.size(); ++i) {
    g.poses.push_back(walkerAt(kNearRow[i], beats, height * kCrowdGround,
                               width, height));
    g.levels.push_back(kNearLevel);
  }
  return g;
}

void folkCrowd(Canvas& c, [[maybe_unused]] double t, double beats) {
  const double hue = 0.46;
  // The ground runs back past the far row's feet, so both rows stand on
  // it; its back edge passes behind both rows above their hips, where the
  // torsos hide it, never across their legs (folk cut at the knee by it
  // seem to wade). Dark, so the far row's darkest limbs (0.25) stand out
  // from it.
  ground(c, H(c) * kCrowdHorizon, tone(hue, kCrowdGroundLevel));
  const Group g = crowdAt(beats, W(c), H(c));
  for (size_t i = 0; i < g.poses.size(); ++i) {
    const Walker& w = i < kFarRow.size() ? kFarRow[i] : kNearRow[i - kFarRow.size()];
    drawFigure(c, g.poses[i], tone(hue + w.hue, g.levels[i]));
  }
}

namespace {

// The juggler's three-ball cascade, in units of one throw (kThrow beats):
// the hands throw in turn, one throw per unit, the left hand (0) at even
// units, the right hand (1) at odd ones; each ball is caught by the other
// hand kDwell units before that hand throws it again, so a ball flies
// 3 - kDwell units and at least two balls are always in the air. Throws
// leave from a hand's inner point, catches land at its outer point, both
// wide at the sides at the waist; the hand carries a caught ball down and
// in between them. The arcs rise well over his head, so each ball climbs
// steeply past the face at the side and crosses above the crown; slow
// throws keep a ball's step from one picture of the clip to the next
// under about 14 px, so the eye follows each arc instead of seeing it jump.
constexpr double kThrow = 0.72, kDwell = 0.5;
constexpr double kBallRadius = 11.0;  // pixels: bigger than a hand

struct JuggleLayout {
  double groundY, height, x;
  P2 inner[2], outer[2];  // each hand's throw and catch points (where the ball sits)
  double apex;            // how high a ball rises above the throw point
};

JuggleLayout juggleLayout(double width, double height) {
  JuggleLayout l;
  l.groundY = height * 0.95;
  l.height = height * 0.55;
  l.x = width * 0.5;
  const double h = l.height;
  // The hands at the waist, at the height of the elbows (the forearms
  // reach forward and out from them); the throws leave outside the elbows
  // and steeply enough to pass the face at its side, and each catch lands
  // wider than the throws by more than a ball's width: where a ball going
  // one way passes one coming back at the same height they are that far
  // apart, so they never touch.
  const double handY = l.groundY - h * 0.62;
  for (int i = 0; i < 2; ++i) {
    const double side = i == 0 ? -1.0 : 1.0;
    const size_t k = static_cast<size_t>(i);
    l.inner[k] = {l.x + side * 0.22 * h, handY};
    l.outer[k] = {l.x + side * 0.38 * h, handY};
  }
  l.apex = 0.8 * h;
  return l;
}

// Where hand i holds a ball (the ball's centre) at time u, in throws.
P2 juggleHand(const JuggleLayout& l, int i, double u) {
  const double cycle = 2.0;                          // each hand throws every two units
  const double s = std::fmod(u - i + 2.0 * cycle, cycle) / cycle;  // 0 at its throw
  const double catchAt = 1.0 - kDwell / cycle;
  const size_t k = static_cast<size_t>(i);
  // Empty, the hand follows through up and out to meet the falling ball;
  // holding it, it sinks with the catch and scoops in and up into the
  // next throw.
  const double rise = 0.04 * l.height;
  const double dip = 0.05 * l.height;
  if (s < catchAt) {
    const double v = s / catchAt;
    return {l.inner[k].x + (l.outer[k].x - l.inner[k].x) * smooth(0.0, 1.0, v),
            l.inner[k].y - rise * std::sin(kPi * v)};
  }
  const double v = (s - catchAt) / (1.0 - catchAt);
  return {l.outer[k].x + (l.inner[k].x - l.outer[k].x) * smooth(0.0, 1.0, v),
          l.outer[k].y + dip * std::sin(kPi * v)};
}

// Where ball b is at time u (in throws) while it flies, or nothing while
// a hand holds it. Ball b is thrown at units b, b + 3, b + 6, ... by the
// hand whose turn it is (the left hand at even units), and is caught by
// the other; it flies on a parabola, evenly in time along it, highest
// halfway.
std::optional<P2> ballInFlight(const JuggleLayout& l, double u, int b) {
  const double since = std::fmod(u - b + 300.0, 3.0);  // units since its last throw
  const double thrown = u - since;
  const int from = static_cast<int>(std::lround(thrown)) % 2 == 0 ? 0 : 1;
  const double flight = 3.0 - kDwell;
  if (since >= flight) return std::nullopt;
  const P2 start = juggleHand(l, from, thrown);
  const P2 end = juggleHand(l, 1 - from, thrown + flight);
  const double f = since / flight;
  return P2{start.x + (end.x - start.x) * f, start.y + (end.y - start.y) * f - 4.0 * l.apex * f * (1.0 - f)};
}

// The juggler's proportions, shares of his height.
constexpr double kJugglerThigh = 0.24, kJugglerShin = 0.23, kJugglerUpperArm = 0.165;
constexpr double kJugglerAnkle = 0.04;  // the ankle above the sole

// A point in the torso's frame: across (towards +x when upright) and up
// from origin, shares of the height h, tilted by sway.
P2 onBody(P2 origin, double sway, double h, double across, double up) {
  return {origin.x + h * (across * std::cos(sway) + up * std::sin(sway)),
          origin.y + h * (across * std::sin(sway) - up * std::cos(sway))};
}

}  // namespace

JugglerMoment jugglerAt(double beats, double width, double height) {
  const JuggleLayout l = juggleLayout(width, height);
  const double u = beats / kThrow;
  const double h = l.height;
  JugglerMoment m;
  m.ballRadius = kBallRadius;
  for (int i = 0; i < 2; ++i) m.hands[static_cast<size_t>(i)] = juggleHand(l, i, u);
  for (int b = 0; b < 3; ++b) {
    // A ball not in flight sits in the hand that caught it: not the one
    // that last threw it.
    const size_t ball = static_cast<size_t>(b);
    const std::optional<P2> flying = ballInFlight(l, u, b);
    m.held[ball] = !flying;
    if (flying) {
      m.balls[ball] = *flying;
    } else {
      const double thrown = u - std::fmod(u - b + 300.0, 3.0);
      m.balls[ball] = juggleHand(l, static_cast<int>(std::lround(thrown)) % 2 == 0 ? 1 : 0, u);
    }
  }
  JugglerBody& body = m.body;
  // The knees give with every throw, deepest just after it as the legs
  // follow the arm's drive; the body sways towards the hand that threw
  // last (one sway each way per two throws), the hips shifting under it.
  const double dip = 0.025 * h * (0.5 + 0.5 * std::cos(kTau * (u - 0.15)));
  body.sway = 0.03 * std::sin(kPi * (u - 0.5));
  body.pelvis = {l.x - 0.012 * h * std::sin(kPi * (u - 0.5)),
                 l.groundY - (kJugglerAnkle + 0.465) * h + dip};
  // The legs: feet planted a little apart, hips on the tilted pelvis, the
  // knees (bending towards us) showing a little outwards as they give.
  for (int i = 0; i < 2; ++i) {
    const size_t k = static_cast<size_t>(i);
    const double side = i == 0 ? -1.0 : 1.0;
    body.ankles[k] = {l.x + side * 0.075 * h, l.groundY - kJugglerAnkle * h};
    body.hips[k] = onBody(body.pelvis, 0.3 * body.sway, h, side * 0.055, 0.0);
    const P2 a = body.hips[k], b = body.ankles[k];
    const double reach = std::hypot(b.x - a.x, b.y - a.y);
    const double thigh = kJugglerThigh * h, shin = kJugglerShin * h;
    const double alongLeg = (thigh * thigh - shin * shin + reach * reach) / (2.0 * reach);
    const double forward = std::sqrt(std::max(0.0, thigh * thigh - alongLeg * alongLeg));
    const double t = alongLeg / reach;
    body.knees[k] = {a.x + (b.x - a.x) * t + side * 0.3 * forward, a.y + (b.y - a.y) * t};
  }
  body.chest = onBody(body.pelvis, body.sway, h, 0.0, 0.29);
  body.neck = onBody(body.pelvis, body.sway, h, 0.0, 0.35);
  body.headRadiusX = 0.06 * h;
  body.headRadiusY = 0.074 * h;
  body.upperArmRadius = 0.03 * h;
  body.forearmRadius = 0.024 * h;
  // The eyes are on the tops of the arcs, each flying ball drawing the
  // gaze most near its peak; the gaze averaged over a fifth of a beat
  // either side, as a head lags what the eyes catch, so it eases from
  // picture to picture. The head tips towards the side it looks at.
  constexpr int kGlances = 9;
  P2 gaze = {0.0, 0.0};
  for (int s = 0; s < kGlances; ++s) {
    const double at = beats + 0.4 * (s / (kGlances - 1.0) - 0.5);
    double weight = 0.0, gazeX = 0.0, gazeY = 0.0;
    for (int b = 0; b < 3; ++b) {
      const std::optional<P2> ball = ballInFlight(l, at / kThrow, b);
      if (!ball) continue;
      const double up = std::clamp((l.inner[0].y - ball->y) / l.apex, 0.0, 1.0);
      const double w = up * up * up + 1e-6;
      weight += w;
      gazeX += w * ball->x;
      gazeY += w * ball->y;
    }
    gaze.x += weight > 0.0 ? gazeX / weight : l.x;
    gaze.y += weight > 0.0 ? gazeY / weight : l.inner[0].y - l.apex;
  }
  body.gaze = {gaze.x / kGlances, gaze.y / kGlances};
  body.headRoll = 0.22 * std::clamp((body.gaze.x - body.neck.x) / (0.2 * h), -1.0, 1.0) - 0.5 * body.sway;
  body.head = onBody(body.neck, body.sway + body.headRoll, h, 0.0, 0.06);
  // The arms: the upper arms hang close at the sides, the elbows
  // following the hands a little; the forearms reach out and forward to
  // the wrists, just under the hands that cup the balls.
  for (int i = 0; i < 2; ++i) {
    const size_t k = static_cast<size_t>(i);
    const double side = i == 0 ? -1.0 : 1.0;
    body.shoulders[k] = onBody(body.pelvis, body.sway, h, side * 0.095, 0.265);
    const P2 hand = m.hands[k];
    body.wrists[k] = {hand.x - side * 0.015 * h, hand.y + 0.75 * kBallRadius + 0.005 * h};
    const P2 s = body.shoulders[k];
    // The elbow out from the shoulder a little, more as the hand reaches
    // wide, so the forearm never looks longer than it is.
    const double out = side * (0.03 * h + 0.55 * std::max(0.0, std::abs(body.wrists[k].x - s.x) - 0.12 * h));
    const double upper = kJugglerUpperArm * h;
    body.elbows[k] = {s.x + out, s.y + std::sqrt(upper * upper - out * out)};
  }
  return m;
}

void juggler(Canvas& c, [[maybe_unused]] double t, double beats) {
  const double hue = 0.15;
  const JuggleLayout l = juggleLayout(W(c), H(c));
  const double h = l.height;
  ground(c, l.groundY, tone(hue, 0.18));
  const JugglerMoment m = jugglerAt(beats, W(c), H(c));
  const JugglerBody& body = m.body;
  // Tones a clear step apart, so each part in front keeps one outline:
  // the trousers darkest, the hair, the shirt with its sleeves, the skin
  // of face and arms, the balls brightest.
  const Rgb legs = tone(hue - 0.03, 0.36), shirt = tone(hue, 0.56), skin = tone(hue, 0.78),
            shoes = tone(hue - 0.05, 0.78), hair = tone(hue - 0.07, 0.3), neck = tone(hue, 0.67);
  // Back to front: legs and shoes, the trousers' seat, the shirt and its
  // sleeves, the neck and head, the bare arms and hands, the balls (the
  // cascade is in front of the body, a held ball sitting in its hand's
  // cup).
  for (size_t k = 0; k < 2; ++k) {
    const double side = k == 0 ? -1.0 : 1.0;
    fillCapsule(c, body.hips[k], body.knees[k], 0.047 * h, 0.034 * h, legs, 0.0);
    fillCapsule(c, body.knees[k], body.ankles[k], 0.034 * h, 0.026 * h, legs, 0.0);
    fillEllipse(c, {body.ankles[k].x + side * 0.02 * h, l.groundY - 0.022 * h}, 0.045 * h, 0.024 * h,
                side * 0.12, shoes, 0.0);
  }
  // The seat of the trousers: as wide as the thighs at the hips, so the
  // legs grow out of it with no corner standing off; the crotch between
  // them.
  {
    constexpr std::array<P2, 7> kSeat = {
        {{-0.09, 0.1}, {0.09, 0.1}, {0.099, 0.02}, {0.09, -0.04}, {0.0, -0.05}, {-0.09, -0.04}, {-0.099, 0.02}}};
    std::array<P2, kSeat.size()> seat{};
    for (size_t k = 0; k < kSeat.size(); ++k) seat[k] = onBody(body.pelvis, 0.3 * body.sway, h, kSeat[k].x, kSeat[k].y);
    fillPolygon(c, seat, legs);
  }
  // The shirt from the belt up, shoulders rounded into the sleeves (the
  // same tone, one outline with them), so the arms hang from the body.
  constexpr std::array<P2, 14> kTorso = {{{-0.088, 0.075}, {0.088, 0.075}, {0.094, 0.14}, {0.1, 0.21},
                                          {0.108, 0.25}, {0.1, 0.285}, {0.07, 0.3}, {0.03, 0.305},
                                          {-0.03, 0.305}, {-0.07, 0.3}, {-0.1, 0.285}, {-0.108, 0.25},
                                          {-0.1, 0.21}, {-0.094, 0.14}}};
  std::array<P2, kTorso.size()> torso{};
  for (size_t k = 0; k < kTorso.size(); ++k) torso[k] = onBody(body.pelvis, body.sway, h, kTorso[k].x, kTorso[k].y);
  fillPolygon(c, torso, shirt);
  // The bare arms first, the sleeves over their tops: a short sleeve
  // reaching a third of the way to the elbow.
  for (size_t k = 0; k < 2; ++k) {
    const P2 s = body.shoulders[k], e = body.elbows[k];
    const P2 sleeveEnd = {s.x + (e.x - s.x) * 0.4, s.y + (e.y - s.y) * 0.4};
    fillCapsule(c, sleeveEnd, e, 0.028 * h, 0.024 * h, skin, 0.0);
    fillCapsule(c, e, body.wrists[k], 0.024 * h, body.forearmRadius * 0.8, skin, 0.0);
    fillCapsule(c, s, sleeveEnd, body.upperArmRadius, body.upperArmRadius, shirt, 0.0);
  }
  // The neck a step darker than the face, so the jaw shows across it.
  fillCapsule(c, body.chest, body.neck, 0.026 * h, 0.026 * h, neck, 0.0);
  const double headAngle = body.sway + body.headRoll;
  // The head tipped back to watch the balls: the ears low at its sides,
  // the hairline high, the crown turned away from us; the face over the
  // ears, hair over the crown.
  for (double side : {-1.0, 1.0})
    fillEllipse(c, onBody(body.head, headAngle, h, side * 0.058, -0.016), 0.014 * h, 0.022 * h, headAngle, skin,
                0.0);
  fillEllipse(c, body.head, body.headRadiusX, body.headRadiusY, headAngle, skin, 0.0);
  {
    // The crown's outline a pixel proud of the head's, down to the
    // temples; back across the brow along a hairline arched up over the
    // forehead, not a cap's straight band.
    constexpr int kSteps = 16;
    std::array<P2, 2 * kSteps + 2> cap{};
    const auto place = [&](double lx, double ly) {
      return P2{body.head.x + lx * std::cos(headAngle) - ly * std::sin(headAngle),
                body.head.y + lx * std::sin(headAngle) + ly * std::cos(headAngle)};
    };
    for (int s = 0; s <= kSteps; ++s) {
      const double a = kPi + 0.3 + (kPi - 0.6) * s / kSteps;
      cap[static_cast<size_t>(s)] =
          place((body.headRadiusX + 1.0) * std::cos(a), (body.headRadiusY + 1.0) * std::sin(a));
    }
    for (int s = 0; s <= kSteps; ++s) {
      const double x = std::cos(0.3) * (1.0 - 2.0 * s / kSteps);  // right temple to left, shares of the width
      cap[static_cast<size_t>(kSteps + 1 + s)] =
          place(body.headRadiusX * x, -body.headRadiusY * (0.3 + 0.35 * (1.0 - x * x)));
    }
    fillPolygon(c, cap, hair);
  }
  // Each hand a plain cup: a mitten rounded under the ball it holds, so
  // the ball shows whole, sitting in it.
  for (size_t k = 0; k < 2; ++k) {
    const double side = k == 0 ? -1.0 : 1.0;
    const P2 hand = m.hands[k];
    fillEllipse(c, {hand.x, hand.y + 0.7 * kBallRadius}, 0.032 * h, 0.027 * h, side * 0.2, skin, 0.0);
  }
  for (size_t i = 0; i < 3; ++i)
    fillEllipse(c, m.balls[i], kBallRadius, kBallRadius, 0, tone(hue - 0.06 + 0.05 * static_cast<double>(i), 1.0),
                0.0);
}

namespace {

// The bicycle's fixed points, in canvas pixels, laid out round its rider
// (height kRiderHeight): the crank below and ahead of the hip by a reach
// that keeps the knee bent through the whole turn, the grips where the
// arms reach them with the elbows a little bent, the front wheel clear of
// the near toe at the front of the turn.
struct Bike {
  double groundY = 0, wheelRadius = 0, crankRadius = 0;
  P2 crank;       // the bottom bracket, the chainring's centre
  P2 back, front; // wheel hubs
  P2 cluster;     // the top of the seat tube, where the top tube and the seat stays meet it
  P2 clamp;       // the top of the seat post, under the saddle
  P2 headTop, headBottom;
  P2 stemTop;     // where the handlebar leaves the stem
  P2 grip;        // the bar's end, in the near hand's palm
  P2 hip;         // the rider's hip joint, on the saddle
};

constexpr double kRiderHeight = 240.0;  // pixels
constexpr double kRiderLean = 0.75;     // radians forward of upright: a sporting crouch over the bars
constexpr double kTube = 3.6;           // a tube's radius, pixels: painted no thinner than about 7

P2 along(P2 from, P2 to, double share) {
  return {from.x + (to.x - from.x) * share, from.y + (to.y - from.y) * share};
}

Bike bikeLayout(double width, double height) {
  Bike b;
  const double h = kRiderHeight;
  b.groundY = height * 0.92;
  b.wheelRadius = 60.0;
  // A tenth of the rider's height, as a real crank is to its rider.
  b.crankRadius = 0.1 * h;
  b.crank = {width * 0.46, b.groundY - b.wheelRadius + 6.0};
  // The seat tube leans back 0.35 rad from upright; the hip sits on its
  // line 0.44 h from the crank, so the leg reaches the far pedal with the
  // knee at about 140 degrees and the near one no tighter than 70.
  const P2 up = {-std::sin(0.35), -std::cos(0.35)};
  const auto onSeatTube = [&](double d) { return P2{b.crank.x + up.x * d, b.crank.y + up.y * d}; };
  b.hip = onSeatTube(0.44 * h);
  b.clamp = onSeatTube(0.44 * h - 16.0);
  b.cluster = onSeatTube(0.3 * h);
  b.back = {b.crank.x - 80.0, b.crank.y - 6.0};
  // The grips: 0.27 h from the shoulder (the arm reaches 0.305 h), below it
  // by 0.7 rad.
  const P2 shoulder = {b.hip.x + 0.275 * h * std::sin(kRiderLean), b.hip.y - 0.275 * h * std::cos(kRiderLean)};
  b.grip = {shoulder.x + 0.27 * h * std::cos(0.7), shoulder.y + 0.27 * h * std::sin(0.7)};
  b.stemTop = {b.grip.x + 18.0, b.grip.y + 3.0};
  // The steering axis leans back 0.3 rad; the fork runs on down it to the
  // front hub with a little rake forward.
  const P2 steer = {std::sin(0.3), std::cos(0.3)};
  b.headTop = {b.stemTop.x + 8.0 * steer.x + 6.0, b.stemTop.y + 8.0 * steer.y};
  b.headBottom = {b.headTop.x + 22.0 * steer.x, b.headTop.y + 22.0 * steer.y};
  const double fork = (b.back.y - b.headBottom.y) / steer.y;
  b.front = {b.headBottom.x + fork * steer.x + 5.0, b.back.y};
  return b;
}

// The bicycle's own tone and the chainring's size, pixels.
constexpr double kBikeLevel = 0.32;
constexpr double kRingRadius = 13.0, kRingHole = 9.0;

// One crank arm and its pedal: a block under the ball of the foot, level
// whatever the crank's angle.
void crankArm(Canvas& c, P2 crank, P2 pedal, Rgb colour) {
  fillCapsule(c, crank, pedal, kTube, kTube, colour, 0.0);
  const std::array<P2, 4> block = {P2{pedal.x - 8.0, pedal.y - 1.0}, P2{pedal.x + 8.0, pedal.y - 1.0},
                                   P2{pedal.x + 7.0, pedal.y + 7.0}, P2{pedal.x - 7.0, pedal.y + 7.0}};
  fillPolygon(c, block, colour);
}

}  // namespace

CyclistMoment cyclistAt(double beats, double width, double height) {
  const Bike b = bikeLayout(width, height);
  CyclistMoment m;
  m.groundY = b.groundY;
  m.wheelRadius = b.wheelRadius;
  m.spin = kTau * beats * 0.5;
  m.crank = b.crank;
  m.seat = b.clamp;
  m.head = b.headTop;
  m.back = b.back;
  m.front = b.front;
  Pose& rider = m.rider;
  rider.height = kRiderHeight;
  const double h = rider.height;
  // A higher gear turns the crank slower than the wheels.
  const double crankTurn = m.spin * 0.75;
  // The body works with the pedals: each push of a foot (twice a turn)
  // pulls the shoulders down over the bars and rocks the hip on the
  // saddle; the shoulders tip and turn towards the pushing leg, the near
  // one lowest and furthest forward as the near pedal passes the front of
  // its turn, where the push is hardest; the head nods against the back to
  // keep the eyes on the road. The hands stay on the grips.
  rider.hip = {b.hip.x, b.hip.y + 1.5 * std::sin(2.0 * crankTurn + 0.5)};
  rider.lean = kRiderLean + 0.035 * std::sin(2.0 * crankTurn);
  rider.headTilt = -0.45 - 0.07 * std::sin(2.0 * crankTurn - 0.4);
  rider.shoulderDrop = 0.014 * std::cos(crankTurn);
  rider.twist = 0.06 * std::cos(crankTurn);
  // The wrist behind the bar's end by the palm's reach, so the palm holds it.
  reachWithArm(rider, 0, {b.grip.x - 10.0, b.grip.y - 2.0});
  reachWithArm(rider, 1, {b.grip.x - 7.0, b.grip.y - 2.0});
  // Feet on opposite pedals, the ball of each foot on its pedal, the heel
  // dropping on the push and lifting on the way back up.
  for (int i = 0; i < 2; ++i) {
    const double a = crankTurn + (i == 0 ? kPi : 0.0);
    const size_t s = static_cast<size_t>(i);
    m.pedals[s] = {b.crank.x + b.crankRadius * std::cos(a), b.crank.y + b.crankRadius * std::sin(a)};
    const double pitch = 0.25 + 0.15 * std::sin(a);
    const P2 toe = footBallFromAnkle(pitch, h);
    reachWithLeg(rider, i, {m.pedals[s].x - toe.x, m.pedals[s].y - toe.y});
    rider.ankle[s] = rider.upperLeg[s] - rider.knee[s] + pitch;
  }
  return m;
}

void cyclist(Canvas& c, [[maybe_unused]] double t, double beats) {
  const double hue = 0.5;
  const Bike b = bikeLayout(W(c), H(c));
  const CyclistMoment m = cyclistAt(beats, W(c), H(c));
  const Pose& rider = m.rider;
  ground(c, b.groundY, tone(hue, 0.3));
  // The wheels roll: the ground passes by their turn times their radius.
  groundMarks(c, b.groundY, m.spin * b.wheelRadius, tone(hue, 0.6));
  const Rgb riderColour = tone(hue + 0.04, 1.0);
  const Rgb bike = tone(hue + 0.08, kBikeLevel);
  // Back to front, as the parts stand across the bicycle: the wheels (ink:
  // tyre, rim and spokes), the far arm and leg, the far crank and pedal,
  // the frame, the chainring on the near side, the near crank and pedal,
  // then the rest of the rider. Each part hides what is behind it, so
  // every edge shows once; the bicycle is one tone apart from the rider's
  // three, so a tube crossing the far thigh shows as a tube in front of
  // it, and the near thigh covers the tubes behind it.
  const double rim = b.wheelRadius - 6.0;
  for (const P2& w : {b.back, b.front}) {
    inkEllipse(c, w, b.wheelRadius, b.wheelRadius);
    inkEllipse(c, w, rim, rim);
    // Three spokes across: the wheel turns well under a spoke's spacing
    // from one picture to the next, so it never seems to spin backwards.
    for (int s = 0; s < 3; ++s) {
      const double a = m.spin + kPi * s / 3.0;
      inkLine(c, {w.x - rim * std::cos(a), w.y - rim * std::sin(a)},
              {w.x + rim * std::cos(a), w.y + rim * std::sin(a)});
    }
  }
  drawFigure(c, rider, riderColour, FigureLayer::kFar);
  crankArm(c, b.crank, m.pedals[0], bike);
  // The diamond: chain stay, seat stay, seat tube, top tube, down tube and
  // head tube, every joint a closed corner; the fork, seat post and stem.
  strokePolyline(c, std::array<P2, 4>{b.crank, b.back, b.cluster, b.crank}, kTube, bike, 0.0);
  strokePolyline(c, std::array<P2, 4>{b.cluster, b.headTop, b.headBottom, b.crank}, kTube, bike, 0.0);
  fillCapsule(c, b.headTop, b.headBottom, kTube + 1.0, kTube + 1.0, bike, 0.0);
  fillCapsule(c, b.cluster, b.clamp, kTube - 0.3, kTube - 0.3, bike, 0.0);
  const P2 forkBend = along(b.headBottom, b.front, 0.7);
  strokePolyline(c, std::array<P2, 3>{b.headBottom, {forkBend.x - 1.0, forkBend.y}, b.front}, kTube, bike, 0.0);
  for (const P2& w : {b.back, b.front}) fillEllipse(c, w, 6.0, 6.0, 0.0, bike, 0.0);
  // The stem up from the head tube, the bar curving back to the grips.
  strokePolyline(c, std::array<P2, 4>{b.headTop, b.stemTop, {b.grip.x + 6.0, b.grip.y - 1.0}, {b.grip.x - 4.0, b.grip.y}},
                 kTube, bike, 0.0);
  // The saddle: a wedge with its nose forward on the seat post.
  const P2 s = b.clamp;
  // Its broad tail reaches out behind the rider's seat, so it shows.
  const std::array<P2, 6> saddle = {P2{s.x - 24.0, s.y - 8.0}, P2{s.x + 14.0, s.y - 5.0}, P2{s.x + 13.0, s.y + 0.5},
                                    P2{s.x - 4.0, s.y + 2.0}, P2{s.x - 20.0, s.y + 1.0}, P2{s.x - 25.0, s.y - 3.0}};
  fillPolygon(c, saddle, bike);
  // The chainring: a ring round the crank's spindle; the tubes meet
  // behind it.
  fillEllipse(c, b.crank, kRingRadius, kRingRadius, 0.0, bike, 0.0);
  fillEllipse(c, b.crank, kRingHole, kRingHole, 0.0, Rgb{}, 0.0);
  crankArm(c, b.crank, m.pedals[1], bike);
  fillEllipse(c, b.crank, 4.5, 4.5, 0.0, bike, 0.0);
  drawFigure(c, rider, riderColour, FigureLayer::kNear);
}

namespace {

// The ring of dancers round the fire: an ellipse on the ground seen from a
// little above, its centre (the fire's base) and radii shares of the
// picture's width and height. A dancer at angle a stands at x = centre +
// rx cos a, feet at y = centre + ry sin a: sin a > 0 is the near side of
// the fire (lower in the picture, larger, brighter), sin a < 0 the far
// side. The ground's back edge is well above the far dancers' feet, so
// they stand on ground, not on its edge.
constexpr double kRingX = 0.5, kRingY = 0.74, kRingRx = 0.37, kRingRy = 0.14;
// Where the dancers stand on the ring: four evenly spaced, turned off the
// line of sight (dancers at an eighth of a turn would stand one in front
// of another), the far one left of the fire and the near one right of it,
// so that as their steps carry them back from the fire they part.
constexpr double kRingStart = -kPi * 0.125 + 0.06;

struct FireDancer {
  double angle;      // place on the ring, radians
  double style;      // the dance's manner (see dancePose)
  double offset;     // its point in the dance, cycles
  double pace;       // cycles per beat
  double armRaise;   // both arms carried this much higher, radians
  double elbowBend;  // and the elbows bent this much more
};
// Each dances in a manner, at a pace and from a point of its own, its
// arms carried its own way (one high, one low with elbows out, one with
// the near arm up): no two are copies, mirrored or not. Offsets a quarter
// cycle apart or more, never a half (a step-touch half a cycle on,
// mirrored, is the same picture).
constexpr std::array<FireDancer, 4> kFireDancers = {{
    {kRingStart + kPi * -0.5, 0.45, 0.3, 0.19, 0.55, 0.2},
    {kRingStart + kPi * -1.0, 0.7, 0.55, 0.2, -0.25, 0.9},
    {kRingStart + 0.0, 0.0, 0.05, 0.18, 0.0, 0.0},
    {kRingStart + kPi * 0.5, 0.9, 0.8, 0.17, 0.35, -0.2},
}};

// A campfire: two crossed logs and a flame of three tongues that flicker
// with the beat, slowly enough (a flicker takes over a beat) that each
// tongue grows and shrinks smoothly from picture to picture.
void campfire(Canvas& c, P2 base, double size, double beats, double hue) {
  fillCapsule(c, {base.x - size * 0.9, base.y}, {base.x + size * 0.7, base.y - size * 0.28},
              size * 0.13, size * 0.13, tone(0.07, 0.35), 0.0);
  fillCapsule(c, {base.x + size * 0.9, base.y}, {base.x - size * 0.7, base.y - size * 0.28},
              size * 0.13, size * 0.13, tone(0.07, 0.65), 0.0);
  for (int k = 0; k < 3; ++k) {
    const double side = k - 1.0;
    const double height = size * (k == 1 ? 1.6 : 1.0) *
                          (0.9 + 0.1 * std::sin(kTau * beats * 0.75 + k * 2.1));
    const double sway = size * 0.1 * std::sin(kTau * beats * 0.5 + k);
    std::vector<P2> flame;
    for (int i = 0; i <= 24; ++i) {
      // A teardrop: round at the bottom, drawn out to a tip that sways.
      const double a = kTau * i / 24.0;
      const double u = 0.5 - 0.5 * std::cos(a);  // 0 at the bottom, 1 at the tip
      const double r = size * 0.32 * std::sin(a) * (1.0 - 0.7 * u);
      flame.push_back({base.x + side * size * 0.35 + r + sway * u * u,
                       base.y - size * 0.2 - height * u});
    }
    fillPolygon(c, flame, tone(hue, k == 1 ? 1.0 : 0.75));
  }
}

}  // namespace

namespace {

struct RingPlace {
  P2 feet;
  double depth;  // -1 furthest from the viewer .. 1 nearest
};

RingPlace ringPlace(double angle, double width, double height) {
  return {{width * (kRingX + kRingRx * std::cos(angle)), height * (kRingY + kRingRy * std::sin(angle))},
          std::sin(angle)};
}

}  // namespace

Group fireDancersAt(double beats, double width, double height) {
  // Back to front, so the nearer dancer is painted over the further.
  std::array<std::pair<double, size_t>, 4> order;
  for (size_t i = 0; i < kFireDancers.size(); ++i)
    order[i] = {std::sin(kFireDancers[i].angle), i};
  std::sort(order.begin(), order.end());
  Group g;
  for (const auto& [depth, i] : order) {
    const FireDancer& d = kFireDancers[i];
    const RingPlace at = ringPlace(d.angle, width, height);
    // Nearer is larger: the far side of the ring about half the near's size.
    const double scale = 0.48 + 0.15 * at.depth;
    const auto dancer = [&](double b) {
      Pose p = dancePose(b * d.pace + d.offset, d.style);
      for (size_t s = 0; s < 2; ++s) {
        p.upperArm[s] += d.armRaise;
        p.elbow[s] += d.elbowBend;
      }
      // Each faces the fire.
      p.facingLeft = at.feet.x > width * kRingX;
      return placed(p, at.feet.x, at.feet.y, height * scale);
    };
    // Its own steps carry it, the foot bearing its weight planted (see
    // plantedShift), but for most of the steps' steady drift back from the
    // fire over a cycle, taken out so that the dancers keep their places
    // round it: what is left, a glide of under a pixel a picture, does not
    // show as feet skating.
    const double cycle = 1.0 / d.pace;
    Pose p = dancer(beats);
    p.hip.x += plantedShift(dancer, beats) - 0.6 * plantedShift(dancer, cycle) * beats / cycle;
    g.poses.push_back(p);
    g.levels.push_back(0.8 + 0.2 * at.depth);
  }
  return g;
}

void circleDance(Canvas& c, [[maybe_unused]] double t, double beats) {
  const double hue = 0.18;
  ground(c, H(c) * kFireHorizon, tone(hue, 0.15));
  // A night sky over the ground's back edge, clear of it by a star's reach.
  starField(c, 18, 34, beats, H(c) * kFireHorizon - 12.0);
  // In depth order: the dancers beyond the fire, the fire, those before it.
  const Group g = fireDancersAt(beats, W(c), H(c));
  const P2 fire = {W(c) * kRingX, H(c) * kRingY};
  bool fireDone = false;
  for (size_t i = 0; i < g.poses.size(); ++i) {
    // A level above the ring's middle one (0.8) is a dancer on the near side.
    if (!fireDone && g.levels[i] > 0.8) {
      campfire(c, fire, 58.0, beats, 0.1);
      fireDone = true;
    }
    drawFigure(c, g.poses[i], tone(hue, g.levels[i]));
  }
  if (!fireDone) campfire(c, fire, 58.0, beats, 0.1);
}

namespace {

// The goodbye's places, shares of the picture: the house at the left, its
// open door, the ground, and the bus waiting at the right that takes the
// traveller away (its rear end, its open door, its roof).
constexpr double kFarewellGround = 0.95;
constexpr double kHouseLeft = 0.03, kHouseRight = 0.3, kWallTop = 0.3;
constexpr double kDoorLeft = 0.155, kDoorRight = 0.275, kDoorTop = 0.36;
constexpr double kBusRear = 0.67, kBusRoof = 0.14;
// The traveller's walk: where its hip starts (share of the width), its
// height, and its pace (walk cycles per beat): a step every one and a half
// beats or so, so each picture shows the legs really changing, and the
// scene's four beats take him from the folk at the house to the bus's
// door.
constexpr double kTravellerStart = 0.42, kTravellerHeight = 0.62, kTravellerCadence = 0.32;
// The suitcase, shares of the traveller's height: its size, and where its
// handle hangs from the hip (forward, down), within the hanging arm's reach.
constexpr double kCaseWidth = 0.22, kCaseHeight = 0.15;
constexpr double kCaseForward = 0.04, kCaseDrop = 0.06;

double travellerHeight(double height) { return height * kTravellerHeight; }

// The traveller's hip at a moment: he moves by his stride for every cycle
// of his legs over still ground, so the standing foot stays planted.
double travellerX(double beats, double width, double height) {
  return width * kTravellerStart + beats * kTravellerCadence * kWalkStride * travellerHeight(height);
}

// A bus seen from the side, facing right (the way it will leave), its rear
// at x and its body running on past the picture's right edge; a line
// drawing in ink, so the folk painted later hide whatever of it is behind
// them and the finale's subject stays the painted folk and house. The
// door near the rear stands open, its two leaves folded back.
void bus(Canvas& c, double rear, double roof, double groundY) {
  const double right = W(c) + 20.0, wheelR = 27.0, skirt = groundY - 14.0;
  const double wheelX = rear + 140.0, archR = wheelR + 8.0;
  // The body: rounded rear corners, the skirt broken by the wheel arch.
  std::vector<P2> body = {{right, roof}, {rear + 16, roof}};
  for (int k = 1; k <= 4; ++k) {
    const double a = kPi / 2.0 * k / 4.0;
    body.push_back({rear + 16 - 16 * std::sin(a), roof + 16 - 16 * std::cos(a)});
  }
  body.push_back({rear, skirt - 10});
  body.push_back({rear + 10, skirt});
  body.push_back({wheelX - archR, skirt});
  for (int k = 0; k <= 12; ++k) {
    const double a = kPi * k / 12.0;
    body.push_back({wheelX - archR * std::cos(a), skirt - archR * std::sin(a) + 6.0});
  }
  body.push_back({wheelX + archR, skirt});
  body.push_back({right, skirt});
  inkPolyline(c, body);
  const P2 wheel = {wheelX, groundY - wheelR};
  inkEllipse(c, wheel, wheelR, wheelR);
  inkEllipse(c, wheel, wheelR * 0.45, wheelR * 0.45);
  // The open door: its frame, the steps inside, and the folded leaves.
  const double doorL = rear + 26, doorR = rear + 86, doorTop = roof + 34;
  const std::array<P2, 4> door = {P2{doorL, skirt}, P2{doorL, doorTop}, P2{doorR, doorTop}, P2{doorR, skirt}};
  inkPolyline(c, door);
  inkLine(c, {doorL + 4, skirt - 22}, {doorR - 4, skirt - 22});
  inkLine(c, {doorL + 4, skirt - 44}, {doorR - 4, skirt - 44});
  for (const double x : {doorL + 4.0, doorR - 12.0}) {
    const std::array<P2, 4> leaf = {P2{x, doorTop + 6}, P2{x + 8, doorTop + 6}, P2{x + 8, skirt - 4},
                                    P2{x, skirt - 4}};
    inkPolyline(c, leaf, true);
  }
  // The route sign over the door, a row of windows past it, a band along
  // the side and the rear light.
  const std::array<P2, 4> sign = {P2{doorL, roof + 8}, P2{doorR, roof + 8}, P2{doorR, roof + 26},
                                  P2{doorL, roof + 26}};
  inkPolyline(c, sign, true);
  for (double x = doorR + 14; x < right; x += 66) {
    const std::array<P2, 4> pane = {P2{x, roof + 22}, P2{x + 54, roof + 22}, P2{x + 54, roof + 92},
                                    P2{x, roof + 92}};
    inkPolyline(c, pane, true);
  }
  const std::array<P2, 4> rearPane = {P2{rear + 6, roof + 22}, P2{doorL - 6, roof + 22},
                                      P2{doorL - 6, roof + 92}, P2{rear + 6, roof + 92}};
  inkPolyline(c, rearPane, true);
  inkLine(c, {doorR, roof + 120}, {right, roof + 120});
  inkLine(c, {rear, roof + 120}, {doorL, roof + 120});
  const std::array<P2, 4> light = {P2{rear + 4, skirt - 40}, P2{rear + 14, skirt - 40}, P2{rear + 14, skirt - 22},
                                   P2{rear + 4, skirt - 22}};
  inkPolyline(c, light, true);
}

}  // namespace

P2 suitcaseHandleAt(double beats, double width, double height) {
  const double h = travellerHeight(height);
  const Pose walk = placed(walkPose(beats * kTravellerCadence + 0.1), travellerX(beats, width, height),
                           height * kFarewellGround, h);
  // The case swings a little with the step, against the stride, as a
  // weight held at arm's length does.
  const double swing = 0.015 * h * std::sin(kTau * (beats * kTravellerCadence + 0.1) + 0.6);
  return {walk.hip.x + kCaseForward * h + swing, walk.hip.y + kCaseDrop * h};
}

Group farewellAt(double beats, double width, double height) {
  const double groundY = height * kFarewellGround;
  Group g;
  // In the doorway, someone sees the traveller off, waving with the near
  // hand, the weight shifting slowly from foot to foot; the forearm rocks
  // in front of the face (its widest swing back stops short of it). A
  // child by the wall waves too, wider and quicker, bobbing on its knees.
  Pose host = wavePose(beats * 0.9 + 0.2, 1, 0.25);
  host.upperArm[1] += 0.12;
  host.elbow[1] -= 0.6;
  const double shift = std::sin(kTau * beats * 0.35);
  host.lean += 0.05 * shift;
  host.shoulderDrop += 0.012 * shift;
  g.poses.push_back(placed(host, width * (kDoorLeft + kDoorRight) / 2.0 - 6.0 + 5.0 * shift, groundY,
                           height * 0.6));
  g.levels.push_back(1.0);
  Pose child = wavePose(beats * 1.3 + 0.65, 1, 0.55);
  // The other hand held up at the chest, eager: no copy of the host's pose.
  child.upperArm[0] += 0.5;
  child.elbow[0] += 0.9;
  const double bob = 0.5 - 0.5 * std::cos(kTau * beats * 1.3);
  child.knee[0] += 0.25 * bob;
  child.knee[1] += 0.25 * bob;
  child.upperLeg[0] += 0.12 * bob;
  child.upperLeg[1] += 0.12 * bob;
  child.lean += 0.06 * bob;
  g.poses.push_back(placed(child, width * 0.075 - 3.0 * shift, groundY, height * 0.36));
  g.levels.push_back(0.8);
  // The traveller walks away from the house to the bus, body and legs
  // facing the way he goes, the suitcase in the near hand; the far hand
  // raised high over his head and waving (a raised open hand reads as a
  // wave from either side), the head tipped up and back towards the folk.
  const double h = travellerHeight(height);
  Pose traveller = placed(walkPose(beats * kTravellerCadence + 0.1), travellerX(beats, width, height), groundY, h);
  traveller.upperArm[0] = -2.85 + 0.08 * std::sin(kTau * beats * 0.9);
  traveller.elbow[0] = -0.25 + 0.4 * std::sin(kTau * beats * 0.9);
  traveller.openHand[0] = 1.0;
  traveller.headTilt = -0.3;
  traveller.lean = std::min(traveller.lean, 0.02);
  const P2 handle = suitcaseHandleAt(beats, width, height);
  // The wrist above the handle by the palm's length, so the fist closes on it.
  reachWithArm(traveller, 1, {handle.x, handle.y - 0.045 * h});
  g.poses.push_back(traveller);
  g.levels.push_back(0.9);
  return g;
}

// The goodbye: a traveller with a suitcase walking from a house to the bus
// that waits to take him away, his hand raised in a wave to the folk at
// the door, who wave back: read as a farewell from any single picture. The
// house and the ground are painted (the bus is ink) and everyone stands
// whole inside the picture: the last picture is where the finale's points
// start, gathered from what is painted in it.
void closingWave(Canvas& c, [[maybe_unused]] double t, double beats) {
  const double hue = 0.55;
  const double groundY = H(c) * kFarewellGround;
  // Levels at least 0.1 apart wherever two meet: ground 0.22, wall 0.34,
  // door and window 0.12, roof 0.6; the child's far arm (0.44) crosses the
  // wall, the host stands in the door.
  ground(c, groundY, tone(hue, 0.22));
  bus(c, W(c) * kBusRear, H(c) * kBusRoof, groundY);
  const double left = W(c) * kHouseLeft, right = W(c) * kHouseRight, wallTop = H(c) * kWallTop;
  const std::array<P2, 3> roof = {P2{left - 8, wallTop + 4}, P2{right + 8, wallTop + 4},
                                  P2{(left + right) / 2.0, wallTop - 80}};
  fillPolygon(c, roof, tone(hue, 0.6));
  const std::array<P2, 4> wall = {P2{left, wallTop}, P2{right, wallTop}, P2{right, groundY}, P2{left, groundY}};
  fillPolygon(c, wall, tone(hue, 0.34));
  // The open door and a window: dark inside, lit figures in front of it.
  const double doorLeft = W(c) * kDoorLeft, doorRight = W(c) * kDoorRight, doorTop = H(c) * kDoorTop;
  const std::array<P2, 4> door = {P2{doorLeft, doorTop}, P2{doorRight, doorTop}, P2{doorRight, groundY},
                                  P2{doorLeft, groundY}};
  fillPolygon(c, door, tone(hue, 0.12));
  const std::array<P2, 4> window = {P2{left + 18, wallTop + 30}, P2{left + 62, wallTop + 30},
                                    P2{left + 62, wallTop + 72}, P2{left + 18, wallTop + 72}};
  fillPolygon(c, window, tone(hue, 0.12));
  const Group g = farewellAt(beats, W(c), H(c));
  for (size_t i = 0; i < g.poses.size(); ++i) {
    drawFigure(c, g.poses[i], tone(hue, g.levels[i]));
    // Two short arcs either side of each waving hand, as a wave is drawn.
    const P2 hand = handOf(g.poses[i], i == 2 ? 0 : 1);  // the traveller waves with the far hand
    const double r = std::max(14.0, g.poses[i].height * 0.07);
    for (int side = -1; side <= 1; side += 2) {
      std::vector<P2> arc;
      for (int k = 0; k <= 6; ++k) {
        const double a = -0.5 + k / 6.0;
        arc.push_back({hand.x + side * r * std::cos(a) * 1.2, hand.y - r * 0.2 + r * std::sin(a) * 1.2});
      }
      inkPolyline(c, arc);
    }
  }
  // The suitcase hangs from its handle in the near hand, on the near side
  // of the legs: painted after him, it hides the legs behind it, and its
  // top stays below the fist that holds the handle. A tone of its own,
  // clear of each of his (0.9, 0.7 and 0.5).
  const Pose& traveller = g.poses[2];
  const P2 handle = suitcaseHandleAt(beats, W(c), H(c));
  const double caseWidth = traveller.height * kCaseWidth, caseHeight = traveller.height * kCaseHeight;
  const double caseTop = handle.y + 9;
  const std::array<P2, 4> suitcase = {P2{handle.x - caseWidth / 2, caseTop}, P2{handle.x + caseWidth / 2, caseTop},
                                      P2{handle.x + caseWidth / 2, caseTop + caseHeight},
                                      P2{handle.x - caseWidth / 2, caseTop + caseHeight}};
  fillPolygon(c, suitcase, tone(0.08, 0.32));
  const std::array<P2, 4> grip = {P2{handle.x - 12, caseTop}, P2{handle.x - 9, handle.y - 2},
                                  P2{handle.x + 9, handle.y - 2}, P2{handle.x + 12, caseTop}};
  inkPolyline(c, grip);
}
