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

// A road seen from a little above, moving left by shift pixels under a
// figure that stays in the middle of the picture: its far edge is groundY
// (the caller's ground, where the soles stand), dashes along its middle
// from top to bottom pixels below that edge, and its near edge, a kerb in
// the dashes' tone, as far below them as they are below the far edge
// (capped by the picture's bottom). Without the near edge the dashes hung
// in the dark under a line.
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
  const double kerb = std::min(groundY + bottom + top, H(c) - 3.0);
  ground(c, kerb, colour);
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

// A follow spot hanging over the stage: the lamp's can, its light drawn
// the way line art draws light (the beam's two edges as broken rays from
// the mouth down to a pool on the floor, and short rays fanning just under
// the mouth), not as a solid wedge: an outlined wedge read as a giant
// lampshade over the dancer. The pool is a flat ellipse of light on the
// dark stage, centred on floorY where the dancer stands, wide enough to
// hold a dancer whole, so the rays reach it clear of the limbs; flat
// enough that its back rim stays down by the feet (higher, it ran across
// the shins).
void spotlight(Canvas& c, P2 lamp, double mouth, double floorY, double poolRadius, Rgb colour,
               Rgb beamColour) {
  constexpr double kPoolDepth = 8.0;  // pixels, half the pool's height
  fillEllipse(c, {lamp.x, floorY}, poolRadius, kPoolDepth, 0.0, beamColour, 0.0);
  // Dashes long enough (and slanted) that none is a speck, gaps a little
  // shorter than the dashes.
  constexpr double kDash = 26.0, kGap = 16.0;
  for (const double side : {-1.0, 1.0}) {
    const P2 from = {lamp.x + side * mouth / 2, lamp.y + 22};
    const P2 to = {lamp.x + side * poolRadius * 0.96, floorY - 3};
    const double length = std::hypot(to.x - from.x, to.y - from.y);
    for (double a = 0.0; a < length; a += kDash + kGap) {
      const double b = std::min(length, a + kDash);
      inkLine(c, {from.x + (to.x - from.x) * a / length, from.y + (to.y - from.y) * a / length},
              {from.x + (to.x - from.x) * b / length, from.y + (to.y - from.y) * b / length});
    }
  }
  for (const double share : {-0.3, 0.0, 0.3}) {
    const P2 from = {lamp.x + share * mouth, lamp.y + 24};
    const P2 toward = {lamp.x + share * 2.0 * poolRadius, floorY};
    const double length = std::hypot(toward.x - from.x, toward.y - from.y);
    const double reach = 30.0;
    inkLine(c, from, {from.x + (toward.x - from.x) * reach / length, from.y + (toward.y - from.y) * reach / length});
  }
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

// The stage dancer's step, one side each time steps passes a whole number
// (it counts from the clip's start, which falls on a beat; the scene feeds
// it half its beats, a side every two), as a pose h tall with its feet on groundY
// at two fixed spots either side of x: on the first step of each pair the
// weight rocks forward over the near foot while the far heel kicks up
// behind, on the second back over the far foot while the near knee lifts
// in front. The free foot leaves its spot after the step and comes back
// to it just before the next, so both feet stand through each step while
// the weight passes over; a standing foot is reached by the leg from the
// hip (two-bone IK), so it neither slides nor lifts. The knees give on
// each step and straighten as the other leg lifts; the arms sweep through
// big arcs against each other, the near one from behind the back up to
// shoulder height in front, the far one out behind the back at about
// shoulder height (never up behind the head, nor across the face), each
// elbow straightening as the arm rises and folding as it falls.
Pose stageDancer(double steps, double x, double groundY, double h) {
  constexpr double kSpot = 0.09;      // each foot's spot ahead of or behind x, share of h
  constexpr double kSway = 0.05;      // the hip's rock over the standing foot, share of h
  constexpr double kHipTall = 0.49;   // hip above the floor between steps, share of h
  constexpr double kGive = 0.03;      // its drop on each step
  constexpr double kFree = 0.08;      // share of its step the free foot waits before it leaves
  const double rock = std::sin(kPi * steps);  // 1 over the near foot, -1 over the far
  // 1 on each step (just after it: the weight lands), 0 between.
  const auto onBeat = [](double b) { return 0.5 + 0.5 * std::cos(kTau * (b - 0.08)); };
  Pose p;
  p.height = 1.0;
  p.twist = 0.2 * rock;
  p.shoulderDrop = 0.02 * rock;
  const double hipX = kSway * rock;
  const double ankleUp = footBallFromAnkle(0.0, 1.0).y;  // a flat foot's ankle above its sole
  const double hip = kHipTall - kGive * onBeat(steps);
  const double side = std::floor(steps) - 2.0 * std::floor(steps / 2.0);  // 0 near stands, 1 far stands
  const double within = steps - std::floor(steps);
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
    // The kick folds the knee past square, so the shin rises behind
    // instead of lying out level near the floor, but no further than
    // the foot can travel in easy steps over the step's 50 pictures
    // (folded up to the seat it swept some 35 px a frame at 15 a second
    // and popped).
    const double thigh = i == 1 ? 1.15 : -0.25, knee = i == 1 ? 1.3 : 1.6;
    const P2 planted = legJointsOf(p, i).ankle;
    p.upperLeg[k] += thigh * lifting;
    p.knee[k] += knee * lifting;
    p.ankle[k] += (thigh - knee) * lifting + 0.5 * lifting * lifting;
    // Turning at hip and knee first carries a nearly straight leg's foot
    // along the floor, and only later up: a flat sole would drag back
    // there. So until the foot is kLiftClear clear of its spot it mostly
    // rises, the leg reaching for a point over the spot, and it swings out
    // to its kick (or in from it) as it clears the floor, over a lift tall
    // enough that the swing out eases in over several pictures.
    constexpr double kLiftClear = 0.06;  // share of h
    const P2 kicked = legJointsOf(p, i).ankle;
    const double clear = std::clamp((planted.y - kicked.y) / kLiftClear, 0.0, 1.0);
    if (clear < 1.0) {
      const double pitch = p.ankle[k] - (p.upperLeg[k] - p.knee[k]);
      reachWithLeg(p, i, {planted.x + (kicked.x - planted.x) * clear, kicked.y});
      p.ankle[k] = p.upperLeg[k] - p.knee[k] + pitch;
    }
  }
  // Arms: near from behind the back to shoulder height in front over the
  // first step of each pair and back over the second, far the other way
  // round, from low behind the back out to shoulder height behind and down
  // again (behind the body and below the crown, so seen from the side it
  // never rises out of the back of the head nor crosses the face); each
  // turns a third of a step after
  // the step, so on the step itself, while the feet stand, the arms are
  // still sweeping and no two pictures round it look alike. The forearm
  // trails the upper arm by a share of a step, so the near elbow opens on
  // the way up and folds on the way down; the far one stays nearly open,
  // its hand reaching out behind at the top.
  constexpr double kTrail = 0.15, kArmTurn = 0.3;  // steps
  for (size_t k = 0; k < 2; ++k) {
    const auto swing = [k](double b) {
      const double c = std::cos(kPi * (b - kArmTurn));
      return k == 1 ? 0.45 - 1.25 * c : -1.2 - 0.75 * c;
    };
    const double trail = swing(steps - kTrail) - swing(steps);
    p.upperArm[k] = swing(steps);
    p.elbow[k] = k == 1 ? 0.7 + 0.5 * trail : std::max(0.1, 0.35 - 0.4 * trail);
    p.openHand[k] = 0.8;
  }
  // The body rocks with the weight, forward over the kick and back over
  // the raised knee, the chest a little after the hips; the head nods on
  // each step after the chest.
  p.lean = 0.02 + 0.1 * rock;
  p.bend = 0.04 * std::sin(kPi * (steps - 0.1)) + 0.05 * onBeat(steps - 0.05);
  p.headTilt = -0.12 + 0.1 * onBeat(steps - 0.12);
  p.look = {Hair::kCurly, Outfit::kSkirt, Build::kAverage};
  return placed(p, x + hipX * h, groundY, h);
}

}  // namespace

void folkWalking(Canvas& c, [[maybe_unused]] double t, double beats) {
  const double hue = 0.55;
  const double groundY = H(c) * 0.9;
  // Two steps per walk cycle, one step per beat; the ground passes at the
  // stride's pace, so the standing foot stays put on it.
  const double height = H(c) * 0.72;
  const double cycles = beats * 0.5;
  const double travel = cycles * kWalkStride * height;
  // The walker stands on a ground plane whose far edge (low hills, slow
  // with distance) runs well above his head: an edge at knee or shin
  // height would cut the legs as if he waded, and one across the chest
  // lay along the swinging arms. The road's near edge is the line the
  // soles stand on (dashes alone, a few pixels below the soles, left the
  // feet hovering over them), its dashes along its middle.
  scrollingHills(c, travel * 0.08, H(c) * 0.14, 22.0, 70.0, tone(hue, 0.22));
  ground(c, groundY, tone(hue, 0.42));
  groundMarks(c, groundY, travel, tone(hue, 0.7));
  // Alone in the middle of the picture, the walker swings a little more
  // freely than the crowd's: the arms a touch further out each way (the
  // forward hand still below the chest), the forward elbow bending a
  // little more, and the head nodding a touch deeper with each step.
  Pose pose = walkPose(cycles);
  pose.look = {Hair::kShort, Outfit::kJacket, Build::kAverage};
  for (size_t i = 0; i < 2; ++i) {
    pose.upperArm[i] *= 1.1;
    pose.elbow[i] += 0.15 * std::max(0.0, pose.upperArm[i]);
  }
  pose.headTilt *= 1.4;
  // The shoulders tip a little further against the hips with each step,
  // so the chest rides the weight from foot to foot instead of gliding
  // along stiff over the legs.
  pose.shoulderDrop *= 1.6;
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
  pose.look = {Hair::kPonytail, Outfit::kShirt, Build::kSlim};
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
  // The floor's back edge runs high over the jumper's head, even at the top
  // of the flight: an edge at shin height would cut through the crouch, and
  // one behind the chest ran along the arms reaching forward.
  // The floor, and its front edge: a darker step right under the soles,
  // so the jumper has a ground line to leave and land on (the shadow alone
  // left the feet standing on nothing). The shadow is hatched on the step,
  // its middle a little behind the near toe's place, the rows clear of the
  // soles' line (at the soles' own height they read as short lines the
  // feet stood on, over the floor's line).
  ground(c, H(c) * 0.07, tone(hue, 0.32));
  // The step's edge 1 px under the soles' line, the hatching's middle 11.
  constexpr double kShadowDrop = 11.0;
  floorWithShadow(c, groundY + kShadowDrop + 1.0, kShadowDrop, {x + standing - 0.03 * height, groundY + kShadowDrop},
                  52.0 * (1.0 - 0.5 * ease), 7.0 * (1.0 - 0.35 * ease), tone(hue, 0.2),
                  tone(hue, 0.04 + 0.08 * ease));
  drawFigure(c, pose, tone(hue, 1.0));
}

void folkDancing(Canvas& c, [[maybe_unused]] double t, double beats) {
  const double hue = 0.07;
  const double groundY = H(c) * 0.9;
  // The stage is dark but for the lamp's pool, which the dancer stands in:
  // a lit floor's edge ran just behind the pool and the feet, as if the
  // dancer stood on the pool's back rim.
  // The lamp stands still over the middle of the stage, the dancer under it
  // on two fixed spots, inside the beam throughout.
  const double x = W(c) * 0.5;
  // The lamp's top 12 px below the picture's; the dancer short enough that
  // a raised hand stays well under the lamp's mouth. The pool's front edge
  // stays 10 px clear of the picture's bottom.
  spotlight(c, {x, 28}, 130, groundY, 235, tone(hue, 0.6), tone(hue, 0.2));
  // High in the dark either side of the beam, clear of its edges and of
  // the dancer's reach.
  floatingNotes(c, beats, {P2{W(c) * 0.13, 120}, P2{W(c) * 0.86, 110}}, tone(hue, 0.8));
  // One step every two beats (144 beats a minute, a step every 0.83 s),
  // still landing on the beat: at a step a beat the 15-fps strips showed a
  // new key pose in every picture, with nothing between.
  drawFigure(c, stageDancer(beats * 0.5, x, groundY, H(c) * 0.68), tone(hue, 1.0));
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
  groundMarks(c, groundY, travel, tone(hue, 0.42), 6.0, 14.0);
  drawFigure(c, placed(runPose(cycles), W(c) * 0.45, groundY, height), tone(hue, 1.0));
}

namespace {

// The pair's floor and sizes, shares of the picture's height: the line
// their soles stand on and the partners' heights, the leader the taller.
constexpr double kPairGround = 0.93, kLeadHeight = 0.72, kPartnerHeight = 0.64;
// The platform's front edge, share of the picture's height: under the
// soles by a little more than the shadows reach.
constexpr double kPairFloorFront = 0.965;

// Where the partners' near hands hold each other at a moment: midway
// between their near shoulders and well below them, near the waist, so
// both arms reach down and in to the clasp and the hands sit in the clear
// between the bodies (at shoulder height the fists piled up over the
// forearms), yet within easy reach: an arm near its full length flicks
// its elbow open and shut as the clasp swings. The clasp swings gently up and
// down with the music (one swing every two beats) and a little sideways.
P2 heldHands(const Pose& lead, const Pose& partner, double beats) {
  const P2 a = shoulderOf(lead, 1), b = shoulderOf(partner, 1);
  const double h = lead.height;
  return {(a.x + b.x) / 2.0 + 0.01 * h * std::sin(kTau * beats * 0.25),
          (a.y + b.y) / 2.0 + 0.16 * h + 0.03 * h * std::sin(kTau * beats * 0.5)};
}

// Bends arm i so that its palm's centre (handOf) lands on at, rather than
// its wrist: the wrist is moved by whatever the palm still misses by, a
// few times over (the palm's offset turns a little with the forearm).
void reachWithPalm(Pose& pose, int i, P2 at) {
  P2 wrist = at;
  for (int pass = 0; pass < 3; ++pass) {
    reachWithArm(pose, i, wrist);
    const P2 hand = handOf(pose, i);
    wrist = {wrist.x + at.x - hand.x, wrist.y + at.y - hand.y};
  }
  reachWithArm(pose, i, wrist);
}

// A partner's rock step, one weight shift a beat (beats counts from the
// clip's start, which falls on a beat), as a pose h tall on groundY with
// its feet at two fixed spots either side of x, the front one towards the
// other partner (the answering one faces left):
// on even beats the weight lands over the front foot, on odd ones over the
// back (answer = true rocks the other way, so the partners lean in and out
// together and the joined hands keep their reach). Both legs reach their
// spots from the hip (two-bone IK), so no foot slides; the foot the weight
// has left lifts off the floor just after the beat and sets down again
// before the weight comes back: the one brief step. The knees give as the
// weight lands, the chest follows the hips, the head nods on the beat.
// The free (far) arm rides out behind, clear of the hip and of the joined
// hands, swinging a little each beat.
Pose pairStep(double beats, bool answer, double x, double groundY, double h) {
  constexpr double kSpot = 0.085;    // each foot ahead of or behind the middle, share of h
  constexpr double kSway = 0.045;    // the hip's rock over the standing foot, share of h
  constexpr double kHipTall = 0.485; // hip above the floor between beats, share of h
  constexpr double kGive = 0.035;    // its drop as the weight lands
  constexpr double kHeel = 0.035;    // how high the light foot lifts, share of h
  const double rock = (answer ? -1.0 : 1.0) * std::cos(kPi * beats);  // 1 over the front foot
  const double within = beats - std::floor(beats);
  const auto onBeat = [](double w) { return std::pow(0.5 + 0.5 * std::cos(kTau * (w - 0.06)), 2.0); };
  Pose p;
  p.look = castLook(answer ? 4 : 2);
  p.height = 1.0;
  const double hipX = kSway * rock;
  const double hip = kHipTall - kGive * onBeat(beats);
  const double ankleUp = footBallFromAnkle(0.0, 1.0).y;
  // The light foot: the back one when the weight is over the front.
  const int light = rock > 0.0 ? 0 : 1;
  const double lift = within > 0.1 && within < 0.5 ? std::pow(std::sin(kPi * (within - 0.1) / 0.4), 2.0) : 0.0;
  for (int i = 0; i < 2; ++i) {
    const size_t k = static_cast<size_t>(i);
    const double spot = i == 1 ? kSpot : -kSpot;
    const double up = i == light ? kHeel * lift : 0.0;
    reachWithLeg(p, i, {spot - hipX, hip - ankleUp - up});
    // Flat: a lifted sole rises straight off its spot, so nothing of it
    // slides along the floor.
    p.ankle[k] = p.upperLeg[k] - p.knee[k];
  }
  p.lean = 0.03 + 0.06 * rock;
  p.bend = 0.05 * onBeat(beats - 0.04);
  p.twist = 0.1 * rock;
  p.shoulderDrop = 0.015 * rock;
  p.headTilt = -0.05 + 0.12 * onBeat(beats - 0.1);
  const double swing = std::sin(kPi * (beats - 0.25));
  p.upperArm[0] = (answer ? -1.15 : -0.9) + 0.2 * swing;
  p.elbow[0] = (answer ? 0.25 : 0.45) + 0.15 * swing;
  p.openHand[0] = 0.7;
  p.facingLeft = answer;
  return placed(p, x + (answer ? -hipX : hipX) * h, groundY, h);
}

// The pair's dance floor, a low platform seen from a little above: its
// top of one tone clearly lighter than the dark behind it, running back
// from its front edge, just under the partners' soles, to a back edge over
// both partners' heads (so no edge crosses a body), and below the front
// edge the platform's darker face; under each partner a flattened shadow
// round both feet, darker than the boards, so the soles rest on the floor.
// No board seams: behind the legs and arms they showed as lines through
// the figures. Painted before the partners. Tones: the top 0.3, its face
// and the shadows 0.16, each at least 0.12 from every tone of the partners
// (0.44 and up).
void danceFloor(Canvas& c, const Group& pair, double hue) {
  const double back = H(c) * kPairFloorBack;
  ground(c, back, tone(hue, 0.3, 0.55));
  const double front = H(c) * kPairFloorFront;
  ground(c, front, tone(hue, 0.16, 0.55));
  for (const Pose& p : pair.poses) {
    const double sole = std::max(footBallOf(p, 0).y, footBallOf(p, 1).y);
    const LegJoints far = legJointsOf(p, 0), nearLeg = legJointsOf(p, 1);
    const double middle = (far.ankle.x + nearLeg.ankle.x) / 2.0;
    fillEllipse(c, {middle, sole - 0.004 * p.height}, 0.2 * p.height, 0.035 * p.height, 0.0,
                tone(hue, 0.16, 0.55), 0.0);
  }
}

}  // namespace

Group pairAt(double beats, double width, double height) {
  // Partners facing each other, near hands joined between them: the taller
  // one leads, the other answers, rocking the opposite way over the same
  // beat, so the two lean in and out together while their feet stay on
  // their spots and they are never caught in the same pose. The one who
  // answers follows the lead a little behind it (kFollow beats), as a
  // partner feeling the lead through the joined hands does, so the two
  // never move as one mirrored copy.
  constexpr double kFollow = 0.07;
  const double groundY = height * kPairGround;
  Group g;
  g.poses = {pairStep(beats, false, width * 0.5 - 0.09 * width, groundY, height * kLeadHeight),
             pairStep(beats - kFollow, true, width * 0.5 + 0.09 * width, groundY, height * kPartnerHeight)};
  // One clasp: both palms on the same point, the leader's (larger, and
  // painted over hers, see folkPair) closing round the smaller one, so
  // one fist shows with a forearm going into it from either side.
  const P2 hands = heldHands(g.poses[0], g.poses[1], beats);
  reachWithPalm(g.poses[0], 1, hands);
  reachWithPalm(g.poses[1], 1, hands);
  g.poses[0].openHand[1] = g.poses[1].openHand[1] = 0.0;
  g.levels = {1.0, 0.8};
  return g;
}

void folkPair(Canvas& c, [[maybe_unused]] double t, double beats) {
  const double hue = 0.95;
  const Group g = pairAt(beats, W(c), H(c));
  danceFloor(c, g, hue);
  // A string of lamps hangs across over the floor's back edge, sagging
  // between the picture's sides: a dance on a summer night.
  std::vector<P2> wire;
  for (int k = 0; k <= 24; ++k) {
    const double x = -10.0 + (W(c) + 20.0) * k / 24.0, u = x / W(c) - 0.5;
    wire.push_back({x, 12.0 + 18.0 * (1.0 - 4.0 * u * u)});
  }
  inkPolyline(c, wire);
  for (int k = 1; k < 12; ++k) {
    const double x = W(c) * k / 12.0, u = x / W(c) - 0.5;
    fillEllipse(c, {x, 12.0 + 18.0 * (1.0 - 4.0 * u * u) + 7.0}, 5.0, 6.0, 0.0,
                tone(hue + 0.06 * (k % 3), 0.9, 0.5), 0.0);
  }
  // A note either side of the pair, out of reach of the free arms,
  // drifting up and swaying as it rises, steadily through the whole clip
  // (no note starts again mid-clip).
  const P2 hands = heldHands(g.poses[0], g.poses[1], 0.0);
  for (int k = 0; k < 2; ++k) {
    const double side = k == 0 ? -1.0 : 1.0;
    const P2 at = {hands.x + side * 0.72 * g.poses[0].height - 12.0 * k + 6.0 * std::sin(kTau * (beats * 0.3 + 0.4 * k)),
                   hands.y - 10.0 - 24.0 * k - 8.0 * beats};
    musicNote(c, at, 7.0, tone(hue, 0.8), k == 1);
  }
  // The partner first, so the leader's fist closes over her hand.
  for (size_t i = g.poses.size(); i-- > 0;)
    drawFigure(c, g.poses[i], tone(hue - 0.03 * static_cast<double>(i), g.levels[i]));
}

namespace {

// What a walker or a dancer wears over its figure, painted in the body's
// own tone so it merges with the torso into one shape: nothing, a skirt to
// the knees, or a long coat past them.
enum class Dress { kNone, kSkirt, kCoat };
// The torso's tone as a share of the figure's colour (see drawFigure).
constexpr double kBodyShare = 0.78;

struct Walker {
  double start;    // hip's x when the clip starts, share of the width
  double depth;    // how tall a grown-up stands at its place, share of the picture's height
  double size;     // its own height as a share of a grown-up's (a child under 0.7)
  double cadence;  // walk cycles per beat
  double lead;     // the walker's point in its stride at the clip's start, cycles
  double armSwing; // the arms' swing, share of the gait's own
  double elbows;   // added bend of both elbows, radians: forearms carried forward
  double lean;     // added forward tilt of the torso, radians
  double hue;      // added to the scene's hue
  bool left;       // walks towards the left
  Dress dress;
  bool bag;        // carries a bag in the near hand
};
// The street seen from just above the walkers' heads: every grown-up's
// feet stand kCrowdEye times its height below the horizon, so the far
// folk are smaller and higher, every grown-up's head just under the
// horizon and a child's well under it. Two depths: the far walkers and
// the near ones. Those walking left start in the picture's left half and
// those walking right in its right half, so the two ways draw apart and no
// path crosses another; each walker keeps clear of the next (none passes
// in front of another, no outline shows through a body), the faster of two
// going the same way ahead of the slower. Each has a pace, a point in its
// stride, an arm swing and a carriage of its own (a brisk walker leaning
// in, one in a coat with the forearms carried in front), some in a skirt
// or a coat or with a bag; a child walks ahead of its grown-up with
// quicker, shorter steps. Nobody leaves the picture over the scene's two
// beats.
constexpr double kCrowdEye = 1.07;
constexpr std::array<Walker, 2> kFarRow = {{
    {0.2, 0.3, 1.0, 0.45, 0.0, 0.95, 0.0, 0.04, 0.0, true, Dress::kNone, false},
    {0.51, 0.325, 1.0, 0.24, 0.35, 0.6, 0.75, -0.02, 0.05, false, Dress::kCoat, false},
}};
constexpr std::array<Walker, 3> kNearRow = {{
    {0.625, 0.58, 1.0, 0.22, 0.25, 0.75, 0.0, 0.03, 0.03, false, Dress::kNone, true},
    {0.8, 0.58, 0.6, 0.4, 0.75, 0.9, 0.0, 0.0, -0.06, false, Dress::kNone, false},
    {0.37, 0.55, 1.0, 0.2, 0.65, 0.85, 0.2, 0.05, -0.03, true, Dress::kSkirt, false},
}};
// Tone levels: the far row dimmer (no walker ever passes in front of
// another, so the rows' tones need not keep apart), its darkest limbs
// (0.55 of its level) 0.12 over the pavement; the walkers' shadows darker
// than the pavement, nearly black.
constexpr double kFarLevel = 0.55, kNearLevel = 1.0;
constexpr double kCrowdGroundLevel = 0.18, kCrowdShadowLevel = 0.05;
// The kerb, shares of the picture's height: the pavement's front edge just
// under the near walkers' soles, and the foot of its stone face, where
// the road begins.
constexpr double kKerbTop = 0.91, kKerbFoot = 0.945;

// The walker's pose with its hip over x = 0: its own gait and carriage.
Pose walkerPose(const Walker& w, double beats, double height) {
  Pose p = walkPose(beats * w.cadence + w.lead);
  p.look = castLook(static_cast<int>(w.start * 10.0));
  // An easy street pace: the thighs open to three quarters of the gait's
  // own stride (the standing foot still planted, see walkerAt), so no
  // step reads as a lunge.
  constexpr double kStreetStride = 0.75;
  for (size_t s = 0; s < 2; ++s) {
    p.upperLeg[s] *= kStreetStride;
    p.upperArm[s] *= w.armSwing;
    p.elbow[s] = 0.15 + (p.elbow[s] - 0.15) * w.armSwing + w.elbows;
  }
  // A bag's weight keeps the near arm hanging, swinging a little.
  if (w.bag) {
    p.upperArm[1] *= 0.35;
    p.elbow[1] = 0.1 + 0.3 * (p.elbow[1] - 0.1);
  }
  p.lean += w.lean;
  p.headTilt -= 0.5 * w.lean;
  p.facingLeft = w.left;
  const double groundY = height * (kCrowdHorizon + kCrowdEye * w.depth);
  return placed(p, 0.0, groundY, height * w.depth * w.size);
}

// The walker placed where its standing foot has carried it: the hip moves
// by whatever the planted foot would otherwise slide (see plantedShift),
// so every stride covers exactly the ground the legs pass over, whatever
// the walker's pace, size and way.
Pose walkerAt(const Walker& w, double beats, double width, double height) {
  const auto at = [&](double b) { return walkerPose(w, b, height); };
  Pose p = at(beats);
  p.hip.x += width * w.start + plantedShift(at, beats);
  return p;
}

// A skirt (to just above the knees) or a coat (past them) over the
// walker's hips and thighs, widening from the waist to its hem across both
// legs, in the torso's tone.
void dress(Canvas& c, const Pose& p, Dress kind, Rgb body) {
  if (kind == Dress::kNone) return;
  const double h = p.height, reach = kind == Dress::kSkirt ? 0.8 : 1.2;
  const LegJoints far = legJointsOf(p, 0), nearLeg = legJointsOf(p, 1);
  const P2 waist = {(far.hip.x + nearLeg.hip.x) / 2.0, (far.hip.y + nearLeg.hip.y) / 2.0 - 0.05 * h};
  P2 a = {far.hip.x + (far.knee.x - far.hip.x) * reach, far.hip.y + (far.knee.y - far.hip.y) * reach};
  P2 b = {nearLeg.hip.x + (nearLeg.knee.x - nearLeg.hip.x) * reach,
          nearLeg.hip.y + (nearLeg.knee.y - nearLeg.hip.y) * reach};
  if (a.x > b.x) std::swap(a, b);
  const double flare = 0.045 * h, hem = std::max(a.y, b.y);
  const std::array<P2, 4> shape = {P2{waist.x - 0.06 * h, waist.y}, P2{waist.x + 0.06 * h, waist.y},
                                   P2{b.x + flare, hem}, P2{a.x - flare, hem}};
  fillPolygon(c, shape, body);
}

// The figure with its dress: behind the dress its far arm and leg, in
// front of it the rest. The dress has the torso's and near leg's tone, so
// the three merge into one shape, the near arm over them.
void dressedFigure(Canvas& c, const Pose& p, Dress kind, Rgb colour) {
  if (kind == Dress::kNone) {
    drawFigure(c, p, colour);
    return;
  }
  drawFigure(c, p, colour, FigureLayer::kFar);
  dress(c, p, kind, scaled(colour, kBodyShare));
  drawFigure(c, p, colour, FigureLayer::kNear);
}

// A bag hanging from the near hand by a short strap, swinging with it.
void handBag(Canvas& c, const Pose& p, Rgb colour) {
  const P2 hand = handOf(p, 1);
  const double w = 0.1 * p.height, h = 0.085 * p.height, top = hand.y + 0.035 * p.height;
  const std::array<P2, 4> bag = {P2{hand.x - w / 2, top}, P2{hand.x + w / 2, top}, P2{hand.x + w / 2, top + h},
                                 P2{hand.x - w / 2, top + h}};
  fillPolygon(c, bag, colour);
  const std::array<P2, 3> strap = {P2{hand.x - w / 3, top}, hand, P2{hand.x + w / 3, top}};
  inkPolyline(c, strap);
}

// The pavement the crowd walks along, seen from just above the walkers'
// heads: its slabs of one tone, lighter than the night behind, from the
// back edge over every head down to the kerb just under the near row's
// soles; the kerb's lit stone face and the dark road below it. Under each
// walker a flattened shadow round both feet, nearly black, so the soles
// rest on the pavement. Painted before the walkers, who hide what of it
// lies behind them; no line of it crosses a body.
void pavement(Canvas& c, const Group& crowd, double hue) {
  ground(c, H(c) * kCrowdHorizon, tone(hue, kCrowdGroundLevel, 0.45));
  ground(c, H(c) * kKerbTop, tone(hue, 0.36, 0.3));
  ground(c, H(c) * kKerbFoot, tone(hue, 0.07, 0.5));
  for (const Pose& p : crowd.poses) {
    const double sole = std::max(footBallOf(p, 0).y, footBallOf(p, 1).y);
    const double middle = (legJointsOf(p, 0).ankle.x + legJointsOf(p, 1).ankle.x) / 2.0;
    fillEllipse(c, {middle, sole + 0.006 * p.height}, 0.26 * p.height, 0.042 * p.height, 0.0,
                tone(hue, kCrowdShadowLevel, 0.5), 0.0);
  }
}

const Walker& crowdWalker(size_t i) { return i < kFarRow.size() ? kFarRow[i] : kNearRow[i - kFarRow.size()]; }

}  // namespace

Group crowdAt(double beats, double width, double height) {
  Group g;
  for (size_t i = 0; i < kFarRow.size() + kNearRow.size(); ++i) {
    g.poses.push_back(walkerAt(crowdWalker(i), beats, width, height));
    g.levels.push_back(i < kFarRow.size() ? kFarLevel : kNearLevel);
  }
  return g;
}

void folkCrowd(Canvas& c, [[maybe_unused]] double t, double beats) {
  const double hue = 0.46;
  const Group g = crowdAt(beats, W(c), H(c));
  pavement(c, g, hue);
  for (size_t i = 0; i < g.poses.size(); ++i) {
    const Walker& w = crowdWalker(i);
    const Rgb colour = tone(hue + w.hue, g.levels[i]);
    dressedFigure(c, g.poses[i], w.dress, colour);
    if (w.bag) handBag(c, g.poses[i], tone(0.08, 0.42 * g.levels[i]));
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
// steeply past the face at the side and crosses above the crown. Slow,
// long throws (over two beats in the air) on arcs only a little over the
// head keep a ball's step from one picture to the next under about 9 px
// even leaving and reaching a hand, and a few px at the top, so at 15
// pictures a second the eye sees each ball along its arc instead of
// jumping about. The cascade starts a little into its pattern (kThrowStart
// throws), so that over the clip's two beats every ball passes the top of
// its arc.
constexpr double kThrow = 0.9, kDwell = 0.5, kThrowStart = 1.2;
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
  l.apex = 0.7 * h;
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
  const double u = beats / kThrow + kThrowStart;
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
  const double dip = 0.035 * h * (0.5 + 0.5 * std::cos(kTau * (u - 0.15)));
  body.sway = 0.05 * std::sin(kPi * (u - 0.5));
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
      const std::optional<P2> ball = ballInFlight(l, at / kThrow + kThrowStart, b);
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
  body.headRoll = 0.28 * std::clamp((body.gaze.x - body.neck.x) / (0.2 * h), -1.0, 1.0) - 0.5 * body.sway;
  body.head = onBody(body.neck, body.sway + body.headRoll, h, 0.0, 0.06);
  // The arms: the upper arms hang close at the sides, the elbows
  // following the hands a little; the forearms reach out and forward to
  // the wrists, just under the hands that cup the balls.
  for (int i = 0; i < 2; ++i) {
    const size_t k = static_cast<size_t>(i);
    const double side = i == 0 ? -1.0 : 1.0;
    const P2 hand = m.hands[k];
    // Each shoulder rides with its hand, a third of the hand's rise into a
    // throw and of its sink under a catch, so the arm drives from the
    // shoulder instead of swinging from a fixed joint.
    body.shoulders[k] = onBody(body.pelvis, body.sway, h, side * 0.095, 0.265);
    body.shoulders[k].y += 0.35 * (hand.y - l.inner[k].y);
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
constexpr double kRingRadius = 19.0;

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
  rider.look = {.hair = Hair::kCurly, .outfit = Outfit::kShirt, .innerLines = false};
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
  groundMarks(c, b.groundY, m.spin * b.wheelRadius, tone(hue, 0.6), 7.0, 16.0);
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
  // Inside the frame's main triangle the far leg is left out: seen
  // through the tubes, crossing them and the near leg in front, it tied
  // legs, frame and crank into one knot of outlines. The far leg shows
  // above the top tube and below the down tube, as behind the frame.
  fillPolygon(c, std::array<P2, 4>{b.cluster, b.headTop, b.headBottom, b.crank}, Rgb{});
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
  // The chainring: a disc round the crank's spindle, nearly the crank's
  // length across, so the far crank hides behind it but for its pedal's
  // end; the tubes meet behind it.
  fillEllipse(c, b.crank, kRingRadius, kRingRadius, 0.0, bike, 0.0);
  crankArm(c, b.crank, m.pedals[1], bike);
  fillEllipse(c, b.crank, 4.5, 4.5, 0.0, bike, 0.0);
  drawFigure(c, rider, riderColour, FigureLayer::kNear);
}

namespace {

// The dance round the fire, seen from a little above the dancers' heads:
// the ground runs back to low hills on the horizon, and everyone standing
// on it is drawn at a size that grows with how far below the horizon its
// feet are (feet at horizon + kFireEye x its height), so the far dancers
// are smaller and higher, their heads just under the hills.
constexpr double kFireEye = 1.2;
// The fire's base (where the logs cross), shares of the picture, between
// the far dancers' feet and the near ones', and its size in pixels (the
// flames reach a little over twice it).
constexpr double kFireX = 0.5, kFireBaseY = 0.78, kFireSize = 50.0;
// The hills' height over the horizon, pixels: the sky's stars keep above
// their highest point.
constexpr double kFireHills = 22.0;

struct FireDancer {
  double x;          // where its feet stand, share of the width
  double height;     // standing height, share of the picture's height
  double side;       // its place in the dance, steps (two beats each) after the first dancer's
  double armRaise;   // both arms carried this much higher, radians
  double elbowBend;  // and the elbows bent this much more
  double lean;       // carriage: added forward tilt of the torso, radians
  Dress dress;       // what it wears over the figure
};
// Two beyond the fire, left and right of it, two before it, further out:
// from the viewer's seat the four stand round the fire with the fire in
// the clear between them, each facing it. All step every second beat,
// the weight passing from foot to foot, a heel kicking up behind or a knee
// rising in front (see stageDancer), each at a moment of its own, half a
// beat after another (on the beat or on the half beat between), so no two
// move together, the two on each side of the fire a beat apart; and each
// has a size and an arm carriage of its
// own (one high, one low with elbows out; one in a skirt, one in a long
// coat): no two are copies, mirrored or not. Painted in this order, back
// to front.
constexpr std::array<FireDancer, 4> kFireDancers = {{
    {0.325, 0.24, 0.0, -0.35, 0.3, 0.04, Dress::kSkirt},
    {0.685, 0.265, 0.75, -0.25, 0.7, -0.02, Dress::kNone},
    {0.17, 0.44, 0.5, 0.1, 0.0, 0.05, Dress::kNone},
    {0.835, 0.47, 0.25, 0.3, -0.2, 0.0, Dress::kCoat},
}};

// One tongue of the flame: where it stands across the fire and how tall
// and wide it is (shares of the fire's size), and its phase in the
// flicker.
struct Tongue {
  double across, height, width, phase;
};
// The outer flame, four tongues of one tone merging into one shape, and
// the bright core inside it, two more.
constexpr std::array<Tongue, 4> kOuterFlame = {
    {{-0.42, 1.25, 0.34, 0.0}, {-0.12, 1.9, 0.42, 1.7}, {0.2, 1.6, 0.4, 3.1}, {0.48, 1.1, 0.3, 4.4}}};
constexpr std::array<Tongue, 2> kFlameCore = {{{-0.1, 1.05, 0.24, 2.3}, {0.17, 0.85, 0.2, 5.2}}};
// The largest share by which a tongue's height flickers either way.
constexpr double kFlicker = 0.18;

// How much taller than its own height a tongue stands at a moment, a share
// either way: two slow waves of its own phase (periods under two beats and
// over one), so the flame never stops flickering yet its tallest tongue
// changes by under a tenth of its height from picture to picture.
double flicker(double beats, double phase) {
  return kFlicker * (0.62 * std::sin(kTau * 0.55 * beats + phase) + 0.38 * std::sin(kTau * 0.95 * beats + 1.9 * phase));
}

// A tongue of flame: a teardrop, round at the bottom, drawn out to a tip
// that sways slowly from side to side.
void tongue(Canvas& c, P2 base, double size, const Tongue& t, double beats, Rgb colour) {
  const double height = size * t.height * (1.0 + flicker(beats, t.phase));
  const double sway = size * 0.16 * std::sin(kTau * 0.4 * beats + 0.7 * t.phase);
  std::vector<P2> flame;
  for (int i = 0; i <= 28; ++i) {
    const double a = kTau * i / 28.0;
    const double u = 0.5 - 0.5 * std::cos(a);  // 0 at the bottom, 1 at the tip
    const double r = size * t.width * std::sin(a) * (1.0 - 0.7 * u);
    flame.push_back({base.x + t.across * size + r + sway * u * u, base.y - size * 0.2 - height * u});
  }
  fillPolygon(c, flame, colour);
}

// A campfire on a patch of firelit ground: two crossed logs, the flame
// flickering over them and embers rising from it (emberStreak). The
// embers are ink painted before the flame, so each shows once it has
// risen out of it.
void campfire(Canvas& c, P2 base, double size, double beats, double hue) {
  fillEllipse(c, {base.x, base.y + size * 0.05}, size * 2.0, size * 0.38, 0.0, tone(hue, 0.26), 0.0);
  constexpr int kEmbers = 5;
  for (int k = 0; k < kEmbers; ++k) {
    const std::vector<P2> streak = emberStreak(base, size, static_cast<uint32_t>(k), kEmbers, beats);
    inkPolyline(c, streak);
  }
  fillCapsule(c, {base.x - size * 0.9, base.y}, {base.x + size * 0.7, base.y - size * 0.28},
              size * 0.13, size * 0.13, tone(0.07, 0.45), 0.0);
  fillCapsule(c, {base.x + size * 0.9, base.y}, {base.x - size * 0.7, base.y - size * 0.28},
              size * 0.13, size * 0.13, tone(0.07, 0.6), 0.0);
  // A bed of flame along the tongues' feet (and one along the core's), so
  // the flame sits on the logs along one smooth edge: between round feet,
  // slivers of log showed and traced as specks.
  fillCapsule(c, {base.x - size * 0.42, base.y - size * 0.4}, {base.x + size * 0.48, base.y - size * 0.4},
              size * 0.2, size * 0.2, tone(hue, 0.8), 0.0);
  for (const Tongue& t : kOuterFlame) tongue(c, base, size, t, beats, tone(hue, 0.8));
  fillCapsule(c, {base.x - size * 0.1, base.y - size * 0.34}, {base.x + size * 0.17, base.y - size * 0.34},
              size * 0.14, size * 0.14, tone(hue, 1.0, 0.55), 0.0);
  for (const Tongue& t : kFlameCore) tongue(c, base, size, t, beats, tone(hue, 1.0, 0.55));
}

// The night over the hills: a crescent moon and stars spread evenly, one
// to each cell of a grid over the sky at a fixed point inside it (so none
// bunch up or overlap), of every brightness by turns, each twinkling at
// its own moment; every mark whole above skyBottom and clear of the moon.
void nightSky(Canvas& c, double skyBottom, double beats, double hue) {
  const P2 moon = {W(c) * 0.8, skyBottom * 0.38};
  constexpr double kMoonRadius = 24.0;
  fillEllipse(c, moon, kMoonRadius, kMoonRadius, 0.0, tone(hue, 0.85, 0.25), 0.0);
  fillEllipse(c, {moon.x + 11.0, moon.y - 6.0}, kMoonRadius * 0.9, kMoonRadius * 0.9, 0.0, Rgb{}, 0.0);
  // Fewer, livelier stars than a dense field of like marks: seven columns.
  constexpr int kColumns = 7, kRows = 3;
  const double top = 14.0, bottom = skyBottom - kStarReach - 2.0;
  const double cellW = (W(c) - 24.0) / kColumns, cellH = (bottom - top) / kRows;
  uint32_t shown = 0;
  for (int row = 0; row < kRows; ++row)
    for (int column = 0; column < kColumns; ++column) {
      const uint32_t key = 9100u + 5u * static_cast<uint32_t>(row * kColumns + column);
      const P2 at = {12.0 + cellW * (column + 0.2 + 0.6 * hash01(key)), top + cellH * (row + 0.2 + 0.6 * hash01(key + 1))};
      if (std::hypot(at.x - moon.x, at.y - moon.y) < kMoonRadius + kStarReach + 12.0) continue;
      starMark(c, at, starBrightness(34, shown++), 0.75 * beats, hash01(key + 3));
    }
}

// A dancer's shadow cast by the fire: a long flat oval on the ground,
// darker than it, from under the feet away from the fire (along the line
// from the fire's base to the feet, as the ground is seen), so each
// dancer stands on the firelit ground. Painted before every dancer, so
// none shows through a body.
void fireShadow(Canvas& c, const Pose& p, P2 fire, Rgb colour) {
  // From the standing foot (the lower one; a kicking foot is off the
  // ground), or when both stand from the one nearer the fire, so that it
  // runs on under the other.
  const double far = footBallOf(p, 0).y, nearFoot = footBallOf(p, 1).y;
  const double ankles[2] = {legJointsOf(p, 0).ankle.x, legJointsOf(p, 1).ankle.x};
  const double both = std::clamp(1.0 - std::abs(far - nearFoot) / (0.02 * p.height), 0.0, 1.0);
  const double standing = ankles[far > nearFoot ? 0 : 1];
  const double fireSide = std::abs(ankles[0] - fire.x) < std::abs(ankles[1] - fire.x) ? ankles[0] : ankles[1];
  const P2 feet = {standing + both * (fireSide - standing), std::max(far, nearFoot)};
  const double away = std::atan2(feet.y - fire.y, feet.x - fire.x);
  const double length = 0.28 * p.height;
  // It starts a little behind the feet (towards the fire), so it is
  // broad under them.
  const P2 centre = {feet.x + std::cos(away) * (length - 0.1 * p.height),
                     feet.y + std::sin(away) * (length - 0.1 * p.height)};
  fillEllipse(c, centre, length, 0.06 * p.height, away, colour, 0.0);
  // And a pool of it round both feet, one shape with the streak, so every
  // foot that stands has the shadow under it whichever way the streak runs.
  fillEllipse(c, {(ankles[0] + ankles[1]) / 2.0, feet.y + 0.006 * p.height},
              std::abs(ankles[1] - ankles[0]) / 2.0 + 0.12 * p.height, 0.04 * p.height, 0.0, colour, 0.0);
}

}  // namespace

FireBounds fireBoundsAt(double width, double height) {
  // The logs reach 0.9 of the size and their round ends a little more; the
  // tallest tongue at its tallest (its tip swaying by up to 0.16 of the
  // size).
  double top = 0.0, reach = 1.03;
  for (const Tongue& t : kOuterFlame) {
    top = std::max(top, 0.2 + t.height * (1.0 + kFlicker));
    reach = std::max(reach, std::abs(t.across) + t.width + 0.16);
  }
  const P2 base = {width * kFireX, height * kFireBaseY};
  return {base.x - reach * kFireSize, base.y - top * kFireSize, base.x + reach * kFireSize,
          base.y + 0.15 * kFireSize};
}

Group fireDancersAt(double beats, double width, double height) {
  const double horizon = height * kFireHorizon;
  Group g;
  for (const FireDancer& d : kFireDancers) {
    const double h = height * d.height;
    const P2 feet = {width * d.x, horizon + kFireEye * h};
    // The step keeps both feet on their spots (the hip sways between
    // them); facing left mirrors the pose about the hip, so the sway is
    // mirrored too, to keep the feet where they were.
    // A step every two beats, as on the stage: at a step a beat the heel
    // kick turned a knee by over a fifth of a radian a picture.
    Pose p = stageDancer(beats * 0.5 + d.side, feet.x, feet.y, h);
    p.look = castLook(static_cast<int>(d.x * 10.0));
    const double sway = p.hip.x - feet.x;
    for (size_t s = 0; s < 2; ++s) {
      p.upperArm[s] += d.armRaise;
      p.elbow[s] += d.elbowBend;
    }
    p.lean += d.lean;
    // Each faces the fire.
    p.facingLeft = feet.x > width * kFireX;
    if (p.facingLeft) p.hip.x = feet.x - sway;
    g.poses.push_back(p);
    // Nearer is brighter, lit by the fire.
    g.levels.push_back(0.62 + 0.8 * (d.height - 0.235));
  }
  return g;
}

void circleDance(Canvas& c, [[maybe_unused]] double t, double beats) {
  const double hue = 0.18;
  const double horizon = H(c) * kFireHorizon;
  nightSky(c, horizon - kFireHills - 12.0, beats, hue);
  // The ground a tone lighter than the hills, so its back edge shows along
  // their foot, well above the far dancers' feet: everyone stands on it.
  scrollingHills(c, 0.0, horizon, kFireHills, 80.0, tone(hue, 0.07));
  ground(c, horizon, tone(hue, 0.24));
  // Back to front: the dancers' shadows, the dancers beyond the fire, the
  // fire, those before it.
  const Group g = fireDancersAt(beats, W(c), H(c));
  const P2 fire = {W(c) * kFireX, H(c) * kFireBaseY};
  for (const Pose& p : g.poses) fireShadow(c, p, fire, tone(hue, 0.1));
  bool fireDone = false;
  for (size_t i = 0; i < g.poses.size(); ++i) {
    // A dancer whose feet stand lower than the fire's base is before it.
    if (!fireDone && g.poses[i].hip.y + hipHeight(g.poses[i]) > fire.y) {
      campfire(c, fire, kFireSize, beats, 0.1);
      fireDone = true;
    }
    dressedFigure(c, g.poses[i], kFireDancers[i].dress, tone(hue, g.levels[i]));
  }
  if (!fireDone) campfire(c, fire, kFireSize, beats, 0.1);
}

namespace {

// The goodbye's places, shares of the picture: the house at the left, its
// open door, the ground, and the bus waiting at the right that takes the
// traveller away (its rear end, where its door stands open, and its roof).
constexpr double kFarewellGround = 0.95;
// The doorstep's front edge, just under the host's soles, share of the
// picture's height; its top runs back to the door's foot, on the
// pavement's back edge.
constexpr double kStepFront = 0.965;
constexpr double kHouseLeft = 0.03, kHouseRight = 0.3, kWallTop = 0.3;
constexpr double kDoorLeft = 0.155, kDoorRight = 0.275, kDoorTop = 0.36;
constexpr double kBusRear = 0.79, kBusRoof = 0.14;
// The traveller's walk: where his hip starts (share of the width), his
// height, his pace (walk cycles per beat: a step about every 1.4 beats,
// an unhurried street pace) and his stride (the thighs' swing, a share
// of the gait's own, so no step reads as a lunge); the scene's four beats
// take him from the folk at the house up to the bus's open door, his
// leading foot stopping short of the bus.
constexpr double kTravellerStart = 0.437, kTravellerHeight = 0.6, kTravellerCadence = 0.36;
constexpr double kTravellerStride = 0.72;
// The suitcase, shares of the traveller's height: its size, and where its
// handle hangs from the hip (forward, down), within the hanging arm's reach.
constexpr double kCaseWidth = 0.22, kCaseHeight = 0.15;
constexpr double kCaseForward = 0.04, kCaseDrop = 0.06;

double travellerHeight(double height) { return height * kTravellerHeight; }

// The traveller's legs and body at a moment, placed where his planted foot
// has carried him (see plantedShift): every stride covers exactly the
// ground his legs pass over, so no foot slides.
Pose travellerWalk(double beats, double width, double height) {
  const auto at = [&](double b) {
    Pose p = walkPose(b * kTravellerCadence + 0.1);
    for (size_t s = 0; s < 2; ++s) p.upperLeg[s] *= kTravellerStride;
    return placed(p, width * kTravellerStart, height * kFarewellGround, travellerHeight(height));
  };
  Pose p = at(beats);
  p.hip.x += plantedShift(at, beats);
  return p;
}

// A wave with the whole arm: the upper arm swings to and fro from the
// shoulder about centre radians (sweep radians each way), the forearm
// following a little behind, the hand open; wave in turns, one to and fro
// per turn. The arm is out of the way of the head at both ends of the
// swing: forward and up clear of the face, or raised behind the head.
void wholeArmWave(Pose& p, size_t arm, double wave, double centre, double sweep, double bend) {
  const double w = kTau * wave;
  p.upperArm[arm] = centre + sweep * std::sin(w);
  p.elbow[arm] = bend + 0.3 * std::abs(bend) * std::sin(w - 0.7);
  p.openHand[arm] = 1.0;
}

// A bus seen from the side, facing right (the way it will leave), its rear
// at x and its body running on past the picture's right edge: solid flat
// tones (a body, dark windows and the dark open door near its rear, a
// route sign, the rear light, a wheel), so it stands as one large shape.
void bus(Canvas& c, double rear, double roof, double groundY, double hue) {
  const double right = W(c) + 20.0, wheelR = 22.0, skirt = groundY - 12.0;
  const double wheelX = rear + 104.0, archR = wheelR + 7.0;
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
  fillPolygon(c, body, tone(hue, 0.42));
  // The wheel: a dark tyre round a lighter hub.
  const P2 wheel = {wheelX, groundY - wheelR};
  fillEllipse(c, wheel, wheelR, wheelR, 0.0, tone(hue, 0.12), 0.0);
  fillEllipse(c, wheel, wheelR * 0.45, wheelR * 0.45, 0.0, tone(hue, 0.5), 0.0);
  // The open door (dark inside, its steps a lighter tone) and the route
  // sign over it; the rear window and the row of windows past the door.
  const double doorL = rear + 16, doorR = rear + 66, doorTop = roof + 40;
  const std::array<P2, 4> door = {P2{doorL, skirt}, P2{doorL, doorTop}, P2{doorR, doorTop}, P2{doorR, skirt}};
  fillPolygon(c, door, tone(hue, 0.14));
  const std::array<P2, 4> step = {P2{doorL, skirt}, P2{doorL, skirt - 14}, P2{doorR, skirt - 14}, P2{doorR, skirt}};
  fillPolygon(c, step, tone(hue, 0.28));
  const std::array<P2, 4> sign = {P2{doorL, roof + 10}, P2{doorR, roof + 10}, P2{doorR, roof + 28},
                                  P2{doorL, roof + 28}};
  fillPolygon(c, sign, tone(hue, 0.85));
  for (double x = doorR + 12; x < right; x += 60) {
    const std::array<P2, 4> pane = {P2{x, roof + 14}, P2{x + 48, roof + 14}, P2{x + 48, roof + 84},
                                    P2{x, roof + 84}};
    fillPolygon(c, pane, tone(hue, 0.16));
  }
  const std::array<P2, 4> light = {P2{rear + 3, skirt - 60}, P2{rear + 11, skirt - 60}, P2{rear + 11, skirt - 36},
                                   P2{rear + 3, skirt - 36}};
  fillPolygon(c, light, tone(0.0, 0.8));
}

// The doorstep, a stone slab seen from a little above, across the door's
// foot between left and right: its top from the door's foot to a front
// edge just under the host's soles, and its face below that.
void doorstep(Canvas& c, double left, double right, double hue) {
  const double back = std::round(H(c) * kFarewellPavementBack), front = H(c) * kStepFront, foot = front + 8.0;
  const std::array<P2, 4> top = {P2{left + 4, back}, P2{right - 4, back}, P2{right, front}, P2{left, front}};
  fillPolygon(c, top, tone(hue, 0.42));
  const std::array<P2, 4> face = {P2{left, front}, P2{right, front}, P2{right, foot}, P2{left, foot}};
  fillPolygon(c, face, tone(hue, 0.3));
}

// pose (its legs aside) standing h tall with its soles flat on groundY,
// the feet planted either side of x by spread (share of h) whatever the
// body does over them: the hip swayed by sway (share of h, forward
// positive) and hipTall over the ground (share of h; lower bends the
// knees), both legs reaching their spots from the hip (two-bone IK).
Pose standingOn(Pose pose, double spread, double sway, double hipTall, double x, double groundY, double h) {
  pose.height = 1.0;
  pose.hip = {};
  const double ankleUp = footBallFromAnkle(0.0, 1.0).y;
  for (int i = 0; i < 2; ++i) {
    const size_t k = static_cast<size_t>(i);
    reachWithLeg(pose, i, {(i == 1 ? spread : -spread) - sway, hipTall - ankleUp});
    pose.ankle[k] = pose.upperLeg[k] - pose.knee[k];
  }
  return placed(pose, x + (pose.facingLeft ? -sway : sway) * h, groundY, h);
}

}  // namespace

P2 suitcaseHandleAt(double beats, double width, double height) {
  const double h = travellerHeight(height);
  const Pose walk = travellerWalk(beats, width, height);
  // The case swings a little with the step, against the stride, as a
  // weight held at arm's length does.
  const double swing = 0.015 * h * std::sin(kTau * (beats * kTravellerCadence + 0.1) + 0.6);
  return {walk.hip.x + kCaseForward * h + swing, walk.hip.y + kCaseDrop * h};
}

Group farewellAt(double beats, double width, double height) {
  const double groundY = height * kFarewellGround;
  Group g;
  // In the doorway, someone sees the traveller off, waving after him with
  // the whole near arm raised forward (the hand high and out in front of
  // the face), the body swaying with the wave and the weight shifting
  // from foot to foot, leaning out of the door towards him.
  // The weight shifts over feet that stay where they stand.
  const double shift = std::sin(kTau * beats * 0.35);
  Pose host = wavePose(beats * 0.4 + 0.2, 1);
  host.look = {Hair::kBun, Outfit::kDress, Build::kAverage};
  wholeArmWave(host, 1, beats * 0.4, 1.7, 0.5, 0.6);
  host.lean += 0.03 + 0.04 * shift;
  host.shoulderDrop += 0.012 * shift;
  g.poses.push_back(standingOn(host, 0.065, 0.022 * shift, 0.502, width * (kDoorLeft + kDoorRight) / 2.0 + 1.0,
                               groundY, height * 0.6));
  g.levels.push_back(1.0);
  // A child by the wall waves too, eagerly, with both arms, quicker than
  // the host and each arm at its own moment of the swing, bobbing on its
  // knees.
  Pose child = wavePose(beats * 0.72 + 0.65, 1);
  child.look = {Hair::kPonytail, Outfit::kSkirt, Build::kSlim};
  wholeArmWave(child, 1, beats * 0.72 + 0.3, 1.7, 0.45, 0.6);
  wholeArmWave(child, 0, beats * 0.72 + 0.75, 1.85, 0.45, 0.4);
  const double bob = 0.5 - 0.5 * std::cos(kTau * beats * 0.72);
  child.lean += 0.05 * bob;
  g.poses.push_back(standingOn(child, 0.065, -0.02 * shift, 0.502 - 0.035 * bob, width * 0.075, groundY,
                               height * 0.36));
  g.levels.push_back(0.8);
  // The traveller walks away from the house to the bus, body and legs
  // facing the way he goes, the suitcase in the near hand; he waves back
  // over his shoulder with the far arm raised out behind him, the forearm
  // up and the hand at his head's height well behind it (raised straight
  // over the head, the hand stood on the crown like a second head),
  // swinging from the shoulder, his head tipped up and back towards the
  // folk.
  const double h = travellerHeight(height);
  Pose traveller = travellerWalk(beats, width, height);
  traveller.look = {Hair::kShort, Outfit::kJacket, Build::kTall};
  wholeArmWave(traveller, 0, beats * 0.5 + 0.75, -1.6, 0.4, -0.6);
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
// that waits to take him away, waving back to the folk at the door, who
// wave after him: read as a farewell from any single picture. Everything
// is painted solid, and everyone stands whole inside the picture: the last
// picture is where the finale's points start, gathered from what is
// painted in it.
void closingWave(Canvas& c, [[maybe_unused]] double t, double beats) {
  const double hue = 0.55;
  const double groundY = H(c) * kFarewellGround;
  // Levels at least 0.1 apart wherever two meet: pavement 0.22, wall 0.34,
  // door and window 0.12, roof 0.6, doorstep 0.42 with its face 0.3; the
  // child's far arm (0.44) crosses the wall, the host stands in the door on
  // the step (his darkest tone 0.55). The traveller walks up to the bus
  // and never in front of it. The pavement, lighter than the night over
  // it, runs back from the kerb to the house's foot, behind everyone's
  // ankles, so everyone stands on it.
  const double pavementBack = std::round(H(c) * kFarewellPavementBack);
  ground(c, pavementBack, tone(hue, 0.22));
  // The kerb: the pavement's front edge just under the soles, the dark
  // road beyond it.
  ground(c, groundY + 7.0, tone(hue, 0.1));
  bus(c, W(c) * kBusRear, H(c) * kBusRoof, groundY, hue);
  const double left = W(c) * kHouseLeft, right = W(c) * kHouseRight, wallTop = H(c) * kWallTop;
  const std::array<P2, 3> roof = {P2{left - 8, wallTop + 4}, P2{right + 8, wallTop + 4},
                                  P2{(left + right) / 2.0, wallTop - 80}};
  fillPolygon(c, roof, tone(hue, 0.6));
  const std::array<P2, 4> wall = {P2{left, wallTop}, P2{right, wallTop}, P2{right, pavementBack},
                                  P2{left, pavementBack}};
  fillPolygon(c, wall, tone(hue, 0.34));
  // The open door and a window: dark inside, lit figures in front of it.
  const double doorLeft = W(c) * kDoorLeft, doorRight = W(c) * kDoorRight, doorTop = H(c) * kDoorTop;
  const std::array<P2, 4> door = {P2{doorLeft, doorTop}, P2{doorRight, doorTop}, P2{doorRight, pavementBack},
                                  P2{doorLeft, pavementBack}};
  fillPolygon(c, door, tone(hue, 0.12));
  doorstep(c, doorLeft - 10.0, doorRight + 10.0, hue);
  const std::array<P2, 4> window = {P2{left + 18, wallTop + 30}, P2{left + 62, wallTop + 30},
                                    P2{left + 62, wallTop + 72}, P2{left + 18, wallTop + 72}};
  fillPolygon(c, window, tone(hue, 0.12));
  const Group g = farewellAt(beats, W(c), H(c));
  for (size_t i = 0; i < g.poses.size(); ++i) {
    // A contact shadow under each sole line, darker than the pavement and
    // the doorstep, below the soles only.
    const Pose& p = g.poses[i];
    const double a = legJointsOf(p, 0).ankle.x, b = legJointsOf(p, 1).ankle.x;
    fillEllipse(c, {(a + b) / 2.0, groundY + 3.0}, std::abs(b - a) / 2.0 + 0.11 * p.height, 3.0, 0.0,
                tone(hue, 0.1), 0.0);
  }
  for (size_t i = 0; i < g.poses.size(); ++i) drawFigure(c, g.poses[i], tone(hue, g.levels[i]));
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
