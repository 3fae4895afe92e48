// The folk figure: whatever the pose, hipHeight puts the lower foot on the
// ground line and the figure stands its given height; the gaits loop without
// a jump; the figure is painted in a few flat tones with no part thin
// enough to trace as a hollow tube; facing left mirrors it.
#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "tools/scenes/figure.h"
#include "tools/tracer/edge_tracer.h"

namespace {

struct GaitCase {
  const char* name;
  Pose (*gait)(double);
};

const GaitCase kGaits[] = {{"walk", walkPose},
                           {"run", runPose},
                           {"dance", dancePose},
                           {"jump", jumpPose},
                           {"wave", [](double phase) { return wavePose(phase); }},
                           {"wave far arm", [](double phase) { return wavePose(phase, 0, 0.55); }},
                           {"juggle", jugglePose}};

bool painted(const Rgb& p) { return p.r > 0.0 || p.g > 0.0 || p.b > 0.0; }

// Lowest and highest painted rows.
std::pair<int32_t, int32_t> paintedRows(const Canvas& canvas) {
  int32_t top = canvas.height, bottom = -1;
  for (int32_t y = 0; y < canvas.height; ++y)
    for (int32_t x = 0; x < canvas.width; ++x)
      if (painted(canvas.pixels[static_cast<size_t>(y * canvas.width + x)])) {
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  return {top, bottom};
}

// A figure h pixels tall on a square black canvas of even width, its lowest
// sole two rows above the bottom, the hip on the canvas's middle column
// boundary.
Canvas paintFigure(Pose pose, double h, Rgb colour = {0.2, 0.6, 0.9}) {
  const int32_t size = 2 * static_cast<int32_t>(std::ceil(h * 0.75));
  Canvas canvas = makeCanvas(size, size);
  pose.height = h;
  pose.hip = {static_cast<double>(size / 2), static_cast<double>(size) - 2.0 - hipHeight(pose)};
  drawFigure(canvas, pose, colour);
  return canvas;
}

// Share of the traced outline that runs alongside another stretch of
// outline 1.5 to 4.5 pixels away: a part thin enough (or a sliver of a
// darker part showing beside a brighter one) to come out as two close
// parallel lines instead of one edge. The outline is resampled every pixel;
// a sample counts when some sample of another line, or of the same line at
// least 12 pixels further along it, lies across from it, running the same
// way.
double doubledShare(const EdgeFrame& frame) {
  struct Sample {
    double x, y, tx, ty, arc;
    size_t line;
  };
  std::vector<Sample> samples;
  for (size_t l = 0; l < frame.size(); ++l) {
    double arc = 0.0;
    for (size_t i = 1; i < frame[l].size(); ++i) {
      const double x0 = frame[l][i - 1].x, y0 = frame[l][i - 1].y;
      const double dx = frame[l][i].x - x0, dy = frame[l][i].y - y0;
      const double length = std::hypot(dx, dy);
      if (length == 0.0) continue;
      for (double s = 0.0; s < length; s += 1.0)
        samples.push_back({x0 + dx * s / length, y0 + dy * s / length, dx / length, dy / length,
                           arc + s, l});
      arc += length;
    }
  }
  size_t doubled = 0;
  for (const Sample& a : samples) {
    for (const Sample& b : samples) {
      if (a.line == b.line && std::abs(a.arc - b.arc) < 12.0) continue;
      const double ox = b.x - a.x, oy = b.y - a.y;
      const double d = std::hypot(ox, oy);
      if (d < 1.5 || d > 4.5) continue;
      const bool parallel = std::abs(a.tx * b.tx + a.ty * b.ty) > 0.9;
      const bool across = std::abs(ox * a.tx + oy * a.ty) < 1.0;
      if (parallel && across) {
        ++doubled;
        break;
      }
    }
  }
  return samples.empty() ? 0.0 : static_cast<double>(doubled) / static_cast<double>(samples.size());
}

TEST(FigureTest, EveryGaitKeepsAFootOnTheGround) {
  constexpr double kGround = 400.0;
  for (const GaitCase& gait : kGaits) {
    // The far crowd row and a figure filling most of the picture.
    for (double height : {90.0, 300.0}) {
      for (double phase : {0.0, 0.1, 0.2, 0.35, 0.45, 0.6, 0.7, 0.85, 0.95}) {
        Pose pose = gait.gait(phase);
        pose.height = height;
        pose.hip = {250.0, kGround - hipHeight(pose)};
        Canvas canvas = makeCanvas(500, 450);
        drawFigure(canvas, pose, {1, 1, 1});
        const auto [top, bottom] = paintedRows(canvas);
        // The lowest painted row is the one just above the ground line.
        EXPECT_NEAR(bottom, kGround - 1.0, 1.0) << gait.name << " " << height << " at " << phase;
        // Nothing reaches above raised hands: hip 0.52 + shoulder 0.28 +
        // arm and hand 0.37 of the height.
        EXPECT_GE(top, static_cast<int32_t>(kGround - height * 1.25))
            << gait.name << " " << height << " at " << phase;
      }
    }
  }
}

TEST(FigureTest, StandingStraightReachesTheFullHeight) {
  for (double height : {90.0, 200.0, 300.0}) {
    const Canvas canvas = paintFigure(Pose{}, height);  // every angle 0: limbs hang straight
    const auto [top, bottom] = paintedRows(canvas);
    EXPECT_NEAR(bottom - top + 1, height, height * 0.04) << height;
  }
}

// One cycle runs into the next without a jump, and nothing jumps inside it:
// a step of 1/400 turn moves no joint, nor the lift, by more than a smooth
// blend of the key poses does (the fastest, the jump's arm fling, turns
// about 0.08 rad in such a step).
TEST(FigureTest, GaitsLoopSmoothly) {
  auto angles = [](const Pose& p) {
    return std::vector<double>{p.lean,        p.headTilt,   p.upperArm[0], p.upperArm[1],
                               p.elbow[0],    p.elbow[1],   p.upperLeg[0], p.upperLeg[1],
                               p.knee[0],     p.knee[1],    p.ankle[0],    p.ankle[1]};
  };
  for (const GaitCase& gait : kGaits) {
    const std::vector<double> start = angles(gait.gait(0.0));
    const std::vector<double> end = angles(gait.gait(0.9999));
    for (size_t j = 0; j < start.size(); ++j)
      EXPECT_NEAR(start[j], end[j], 0.005) << gait.name << " angle " << j;
    EXPECT_NEAR(gait.gait(0.0).lift, gait.gait(0.9999).lift, 0.001) << gait.name;
    // The same gait one cycle later is the same pose.
    EXPECT_NEAR(gait.gait(0.3).upperLeg[1], gait.gait(1.3).upperLeg[1], 1e-9) << gait.name;

    constexpr int kSteps = 400;
    for (int s = 0; s < kSteps; ++s) {
      const double phase = static_cast<double>(s) / kSteps;
      const Pose a = gait.gait(phase), b = gait.gait(phase + 1.0 / kSteps);
      const std::vector<double> before = angles(a), after = angles(b);
      for (size_t j = 0; j < before.size(); ++j)
        ASSERT_LT(std::abs(after[j] - before[j]), 0.12) << gait.name << " angle " << j << " at " << phase;
      ASSERT_LT(std::abs(b.lift - a.lift), 0.01) << gait.name << " lift at " << phase;
    }
  }
}

// The jump loads into a crouch (the hips sitting back but staying above
// the knees: a crouch, not a squat) with both arms swung back behind the
// body, drives up to stretched legs with the arms swung through to reach
// out in front above the shoulders, rises well clear of the ground (the
// hip, not only the tucked feet) and lands on knees that give deep and
// straighten again. Take-off and touch-down are found from the lift, not
// assumed.
TEST(FigureTest, JumpCrouchesFliesAndLands) {
  // In shares of the height (a tall figure, so the thinnest-part floor in
  // pixels plays no part).
  constexpr double kHeight = 1000.0;
  constexpr int kSteps = 400;
  auto hipAboveGround = [](double phase) {
    Pose p = jumpPose(phase);
    p.height = kHeight;
    return hipHeight(p) / kHeight + p.lift;
  };
  Pose upright;
  upright.height = kHeight;
  const double standingHip = hipHeight(upright) / kHeight;
  int takeOff = -1, touchDown = -1;
  for (int s = 0; s < kSteps; ++s) {
    const bool flying = jumpPose(static_cast<double>(s) / kSteps).lift > 0.0;
    if (flying && takeOff < 0) takeOff = s;
    if (flying) touchDown = s + 1;
  }
  ASSERT_GT(takeOff, 0) << "never leaves the ground";
  const auto at = [](int s) { return static_cast<double>(s) / kSteps; };
  // The flight is one unbroken stretch of at least a quarter of the cycle,
  // the hip at its top a sixth of the height above standing.
  double top = 0.0;
  for (int s = takeOff; s < touchDown; ++s) {
    EXPECT_GT(jumpPose(at(s)).lift, 0.0) << "touches down mid-flight at " << at(s);
    top = std::max(top, hipAboveGround(at(s)));
  }
  EXPECT_GT(touchDown - takeOff, kSteps / 4);
  EXPECT_GT(top, standingHip + 0.16);
  // Before take-off: a crouch deeper than four fifths of the standing
  // hip, then the legs stretched as the feet leave.
  int deepestAt = 0;
  for (int s = 0; s < takeOff; ++s)
    if (hipAboveGround(at(s)) < hipAboveGround(at(deepestAt))) deepestAt = s;
  EXPECT_LT(hipAboveGround(at(deepestAt)), standingHip * 0.8);
  EXPECT_LT(jumpPose(at(takeOff)).knee[1], 0.3) << "legs not stretched at take-off";
  // At the crouch's bottom the hips stay above the knees and both hands
  // are behind the hip; at take-off both are ahead of it, the near one
  // above its shoulder.
  const auto placedAt = [](double phase) {
    Pose p = jumpPose(phase);
    p.height = kHeight;
    p.hip = {0.0, -hipHeight(p) - p.lift * kHeight};
    return p;
  };
  const Pose crouch = placedAt(at(deepestAt)), leaving = placedAt(at(takeOff));
  for (int i = 0; i < 2; ++i) {
    EXPECT_LT(crouch.hip.y, legJointsOf(crouch, i).knee.y) << "squats: the hip sinks below knee " << i;
    EXPECT_LT(handOf(crouch, i).x, crouch.hip.x) << "arm " << i << " not swung back in the crouch";
    EXPECT_GT(handOf(leaving, i).x, leaving.hip.x + 0.1 * kHeight) << "arm " << i << " not forward at take-off";
  }
  EXPECT_LT(handOf(leaving, 1).y, shoulderOf(leaving, 1).y) << "the near arm not raised at take-off";
  // Raised arms reach out in front, never overhead: a hand above its
  // shoulder is well ahead of it (the face reaches about 0.08 of the
  // height ahead of the shoulders), so no arm crosses the face or comes
  // up from behind the head.
  for (int s = 0; s < kSteps; ++s) {
    const Pose p = placedAt(at(s));
    for (int i = 0; i < 2; ++i) {
      if (handOf(p, i).y < shoulderOf(p, i).y) {
        EXPECT_GT(handOf(p, i).x - shoulderOf(p, i).x, 0.18 * kHeight) << "arm " << i << " overhead at " << at(s);
      }
    }
  }
  // After touch-down the knees give past 1.2 rad within a fifth of the
  // cycle and are soft again (under 0.4) by its end.
  double deepestKnee = 0.0;
  for (int s = touchDown; s < std::min(kSteps, touchDown + kSteps / 5); ++s)
    deepestKnee = std::max(deepestKnee, jumpPose(at(s)).knee[1]);
  EXPECT_GT(deepestKnee, 1.2) << "a stiff landing";
  EXPECT_LT(jumpPose(0.999).knee[1], 0.4) << "never recovers from the landing";
  for (int s = touchDown; s < kSteps; ++s) EXPECT_EQ(jumpPose(at(s)).lift, 0.0) << "bounces at " << at(s);
}

// A run, not a march: between the steps both feet are off the ground for a
// good share of the cycle, the hip bounces (lowest over the bent standing
// knee, highest in the flight), and the arms pump against the legs, one
// hand forward while the other is back.
TEST(FigureTest, RunFliesBouncesAndPumpsItsArms) {
  constexpr double kHeight = 1000.0;
  constexpr int kSteps = 200;
  int flying = 0;
  double lowest = 1.0, highest = 0.0, bentestStance = 0.0;
  for (int s = 0; s < kSteps; ++s) {
    Pose p = runPose(static_cast<double>(s) / kSteps);
    p.height = kHeight;
    const double hip = hipHeight(p) / kHeight + p.lift;
    lowest = std::min(lowest, hip);
    highest = std::max(highest, hip);
    if (p.lift > 0.005) {
      ++flying;
    } else {
      bentestStance = std::max(bentestStance, std::max(p.knee[0], p.knee[1]));
    }
    p.hip = {0.0, 0.0};
    // Hands along the body's forward direction (facing right), in heights.
    const double farHand = handOf(p, 0).x / kHeight, nearHand = handOf(p, 1).x / kHeight;
    if (s == 0) {
      EXPECT_LT(nearHand, farHand - 0.15) << "near leg forward, near arm back";
      EXPECT_LT(nearHand, 0.0) << "the back hand not behind the hip";
    }
    if (s == kSteps / 2) {
      EXPECT_GT(nearHand, farHand + 0.15) << "far leg forward, far arm back";
      EXPECT_LT(farHand, 0.0) << "the back hand not behind the hip";
    }
  }
  EXPECT_GT(flying, kSteps / 4) << "no flight between the steps";
  EXPECT_GT(highest - lowest, 0.06) << "no bounce";
  // One steady forward lean of the chest (pelvis and bend together), and
  // elbows held near a right angle all the way through the pump: a lean or
  // an arm that opens and closes from picture to picture reads as a pop.
  double leastLean = 10.0, mostLean = -10.0, leastElbow = 10.0, mostElbow = 0.0;
  for (int s = 0; s < kSteps; ++s) {
    const Pose p = runPose(static_cast<double>(s) / kSteps);
    leastLean = std::min(leastLean, p.lean + p.bend);
    mostLean = std::max(mostLean, p.lean + p.bend);
    leastElbow = std::min({leastElbow, p.elbow[0], p.elbow[1]});
    mostElbow = std::max({mostElbow, p.elbow[0], p.elbow[1]});
  }
  EXPECT_GT(leastLean, 0.2) << "the runner straightens up";
  EXPECT_LT(mostLean - leastLean, 0.08) << "the lean rocks";
  EXPECT_GT(leastElbow, 1.2) << "an arm swings out straight";
  EXPECT_LT(mostElbow, 1.95) << "a fist folds up to the shoulder";
  // The knee that takes the weight gives.
  EXPECT_GT(bentestStance, 0.6);
}

// A running foot comes forward high and drops onto its spot: over ground
// moving back at the stride's pace (the runner held in place), a foot
// standing or coming down within 3% of the height of the ground (about
// 14 px in the scene) moves over it by at most 2 px a picture at the
// scene's 50 pictures a cycle; skimming forward just over the road reads
// as a planted foot slipping. (A foot leaving rises some 20 px a picture.)
TEST(FigureTest, RunningFootDropsOntoItsSpot) {
  constexpr double kHeight = 468.0;  // the runner's height in the scene, pixels
  constexpr int kPictures = 50;
  constexpr int kSub = 8;
  int low = 0;
  for (int s = 0; s < kPictures * kSub; ++s) {
    const double a = static_cast<double>(s) / (kPictures * kSub), b = a + 1.0 / kPictures;
    Pose pa = runPose(a), pb = runPose(b);
    for (Pose* p : {&pa, &pb}) {
      p->height = kHeight;
      p->hip = {0.0, -hipHeight(*p) - p->lift * kHeight};
    }
    for (int i = 0; i < 2; ++i) {
      const P2 from = footBallOf(pa, i), to = footBallOf(pb, i);
      if (std::max(from.y, to.y) < -0.03 * kHeight || to.y < from.y - 0.5) continue;
      ++low;
      const double over = (to.x + kRunStride * kHeight * b) - (from.x + kRunStride * kHeight * a);
      EXPECT_LE(std::abs(over), 2.0) << "foot " << i << " at " << a << ", " << -from.y << " px up";
    }
  }
  EXPECT_GT(low, kPictures * kSub / 2) << "the feet never come near the ground";
}

// A walk, not a glide: the hip bobs once a step, the knee that takes the
// weight is soft just after the heel strike, and each hand swings from
// well behind the other to well ahead of it as the legs change over.
TEST(FigureTest, WalkBobsOnSoftKneesAndSwingsTheArms) {
  constexpr double kHeight = 1000.0;
  double lowest = 1.0, highest = 0.0;
  for (int s = 0; s < 100; ++s) {
    Pose p = walkPose(s / 100.0);
    p.height = kHeight;
    const double hip = hipHeight(p) / kHeight + p.lift;
    lowest = std::min(lowest, hip);
    highest = std::max(highest, hip);
  }
  EXPECT_GT(highest - lowest, 0.058) << "no bob";
  EXPECT_GT(walkPose(0.05).knee[1], 0.3) << "the near knee locked as it takes the weight";
  EXPECT_GT(walkPose(0.55).knee[0], 0.3) << "the far knee locked as it takes the weight";
  const auto handGap = [](double phase) {
    Pose p = walkPose(phase);
    p.height = kHeight;
    return (handOf(p, 1).x - handOf(p, 0).x) / kHeight;
  };
  // The near leg strides forward at 0, so the near hand is back.
  EXPECT_LT(handGap(0.05), -0.22);
  EXPECT_GT(handGap(0.55), 0.22);
}

// The walk's timing, as an animator keys it: the hip is lowest just after
// each heel strike (by a tenth of the cycle) and highest as it passes over
// the standing foot (a quarter to a third of the cycle on); the heel
// strikes first, toes up, and the foot is flat a tenth of the cycle
// later; and at every moment some hand swings clear of the hip, so the arms
// never both vanish into the torso's outline.
TEST(FigureTest, WalkStrikesWithTheHeelAndBobsInTime) {
  constexpr double kHeight = 1000.0;
  constexpr int kSteps = 200;
  double lowest = 1.0, highest = 0.0, lowAt = 0.0, highAt = 0.0, leastSwing = 1.0;
  for (int s = 0; s < kSteps / 2; ++s) {  // one step: the second is the mirror of the first
    const double phase = static_cast<double>(s) / kSteps;
    Pose p = walkPose(phase);
    p.height = kHeight;
    const double hip = hipHeight(p) / kHeight + p.lift;
    if (hip < lowest) std::tie(lowest, lowAt) = std::pair{hip, phase};
    if (hip > highest) std::tie(highest, highAt) = std::pair{hip, phase};
    p.hip = {0.0, 0.0};
    leastSwing = std::min(leastSwing, std::max(std::abs(handOf(p, 0).x), std::abs(handOf(p, 1).x)) / kHeight);
  }
  EXPECT_LE(lowAt, 0.1) << "the hip is lowest at " << lowAt;
  EXPECT_GE(highAt, 0.22) << "the hip is highest at " << highAt;
  EXPECT_LE(highAt, 0.35) << "the hip is highest at " << highAt;
  EXPECT_GT(leastSwing, 0.08) << "both hands hang at the hip";
  // The near ball of the foot above the sole line at the strike, on it
  // once the foot has rolled down.
  const auto ballAbove = [](double phase) {
    Pose p = walkPose(phase);
    p.height = kHeight;
    p.hip = {0.0, 0.0};
    return (hipHeight(p) - footBallOf(p, 1).y) / kHeight;
  };
  EXPECT_GT(ballAbove(0.0), 0.02) << "the foot lands flat";
  EXPECT_LT(ballAbove(0.1), 0.003) << "the foot never rolls down flat";
}

// The juggler stands on soft knees that give with the throws, so the hip
// bobs; however the shoulders turn to carry the hands out, the feet stay
// where they stand.
TEST(FigureTest, JugglerGivesAtTheKneesWithFeetPlanted) {
  constexpr double kHeight = 300.0, kGround = 400.0;
  constexpr int kSteps = 100;
  double lowest = kGround, highest = 0.0, stiffest = 10.0;
  P2 firstBall[2] = {};
  for (int s = 0; s < kSteps; ++s) {
    Pose p = jugglePose(static_cast<double>(s) / kSteps);
    p.height = kHeight;
    p.hip = {200.0, kGround - hipHeight(p)};
    lowest = std::min(lowest, kGround - p.hip.y);
    highest = std::max(highest, kGround - p.hip.y);
    for (int i = 0; i < 2; ++i) {
      stiffest = std::min(stiffest, p.knee[static_cast<size_t>(i)]);
      const P2 ball = footBallOf(p, i);
      if (s == 0) firstBall[i] = ball;
      EXPECT_NEAR(ball.x, firstBall[i].x, 1.0) << "foot " << i << " slides at " << s;
      EXPECT_NEAR(ball.y, kGround, 1.0) << "foot " << i << " leaves the ground at " << s;
    }
  }
  EXPECT_GT(stiffest, 0.25) << "locked knees";
  EXPECT_GT(highest - lowest, 0.01 * kHeight) << "no give";
}

// Every part is filled flat in one of a few tones of the colour: the near
// limbs at full colour, the far ones clearly darker. Round shading would
// paint bands of many tones, each tracing into an extra line.
TEST(FigureTest, PaintsAFewFlatTones) {
  const Rgb colour = {0.2, 0.6, 0.9};
  for (const GaitCase& gait : kGaits) {
    const Canvas canvas = paintFigure(gait.gait(0.3), 280.0, colour);
    std::vector<double> tones;
    for (const Rgb& p : canvas.pixels) {
      if (!painted(p)) continue;
      const double factor = p.g / colour.g;
      // Every painted colour is the figure's colour scaled.
      ASSERT_NEAR(p.r, colour.r * factor, 1e-9) << gait.name;
      ASSERT_NEAR(p.b, colour.b * factor, 1e-9) << gait.name;
      if (std::none_of(tones.begin(), tones.end(),
                       [&](double t) { return std::abs(t - factor) < 1e-9; }))
        tones.push_back(factor);
    }
    ASSERT_FALSE(tones.empty()) << gait.name;
    EXPECT_LE(tones.size(), 3u) << gait.name;
    EXPECT_NEAR(*std::max_element(tones.begin(), tones.end()), 1.0, 1e-9) << gait.name;
    EXPECT_LE(*std::min_element(tones.begin(), tones.end()), 0.6) << gait.name;
  }
}

// No part of the silhouette is thinner than 6 pixels, at the smallest height
// the scenes use as well as at full size: opening the silhouette with a disc
// 5 pixels across shaves a pixel or two off corners and rims, but removes
// no whole part (a shoe or wrist too thin for the disc goes as one blob of
// a dozen pixels or more).
TEST(FigureTest, NoPartIsThin) {
  const cv::Mat disc = cv::getStructuringElement(cv::MORPH_ELLIPSE, {5, 5});
  for (const GaitCase& gait : kGaits) {
    for (double height : {90.0, 280.0}) {
      for (double phase : {0.0, 0.125, 0.3, 0.5, 0.625, 0.8}) {
        const Canvas canvas = paintFigure(gait.gait(phase), height);
        cv::Mat mask(canvas.height, canvas.width, CV_8UC1);
        for (int32_t y = 0; y < canvas.height; ++y)
          for (int32_t x = 0; x < canvas.width; ++x)
            mask.at<uint8_t>(y, x) =
                painted(canvas.pixels[static_cast<size_t>(y * canvas.width + x)]) ? 255 : 0;
        cv::Mat opened, labels, stats, centroids;
        cv::morphologyEx(mask, opened, cv::MORPH_OPEN, disc);
        const int blobs = cv::connectedComponentsWithStats(mask - opened, labels, stats, centroids, 8);
        int biggest = 0;
        for (int i = 1; i < blobs; ++i) biggest = std::max(biggest, stats.at<int>(i, cv::CC_STAT_AREA));
        EXPECT_LT(biggest, 6) << gait.name << " " << height << " at " << phase;
      }
    }
  }
}

// The measure itself: a bar 4 pixels wide traces as two lines along its
// length; one 24 pixels wide as one outline whose sides lie far apart.
TEST(FigureTest, DoubledShareFindsHollowTubes) {
  auto barShare = [](double width) {
    Canvas canvas = makeCanvas(200, 120);
    fillCapsule(canvas, {30, 60}, {170, 60}, width / 2, width / 2, {1, 1, 1}, 0.0);
    return doubledShare(tracePicture(toPicture(canvas), 1.0));
  };
  EXPECT_GT(barShare(4.0), 0.6);
  EXPECT_LT(barShare(24.0), 0.05);
}

// A figure about 280 pixels tall traces as one clean outline per part
// edge: almost nowhere do two lines run side by side a few pixels apart.
TEST(FigureTest, TracesWithoutDoubledLines) {
  for (const GaitCase& gait : kGaits) {
    for (double phase : {0.0, 0.125, 0.3, 0.5, 0.625, 0.8}) {
      const Canvas canvas = paintFigure(gait.gait(phase), 280.0);
      const double share = doubledShare(tracePicture(toPicture(canvas), 1.0));
      EXPECT_LT(share, 0.1) << gait.name << " at " << phase;
    }
  }
}

// Painted pixels of the silhouette on the line through `centre` across
// `along` (a unit vector), within `reach` pixels either side: how wide the
// figure is there, measured square to the body instead of along a row.
int widthAcross(const Canvas& canvas, P2 centre, P2 along, double reach) {
  const P2 across = {-along.y, along.x};
  int count = 0;
  for (double s = -reach; s <= reach; s += 1.0) {
    const auto x = static_cast<int32_t>(std::floor(centre.x + across.x * s));
    const auto y = static_cast<int32_t>(std::floor(centre.y + across.y * s));
    if (x < 0 || y < 0 || x >= canvas.width || y >= canvas.height) continue;
    count += painted(canvas.pixels[static_cast<size_t>(y * canvas.width + x)]) ? 1 : 0;
  }
  return count;
}

// A neck joins the head to the body: measured square to the chest's axis,
// going up from the shoulders to the crown, the silhouette narrows to
// under 0.6 of the head's greatest width and under half the shoulders'
// over a stretch a fortieth of the height long or more (a head sat on the
// shoulders, or a neck as thick as the head, has no such stretch). The
// arms hang, out of the way; the chest leans and bends as each gait has it.
TEST(FigureTest, NeckIsNarrowerThanTheHeadAndTheShoulders) {
  constexpr double kHeight = 280.0;
  for (const GaitCase& gait : kGaits) {
    for (double phase : {0.0, 0.3, 0.6}) {
      Pose pose = gait.gait(phase);
      pose.upperArm[0] = pose.upperArm[1] = 0.0;
      pose.elbow[0] = pose.elbow[1] = 0.1;
      pose.height = kHeight;
      pose.hip = {250.0, 300.0};
      Canvas canvas = makeCanvas(500, 400);
      drawFigure(canvas, pose, {0.2, 0.6, 0.9});
      // Up the chest, y down on the canvas.
      const double a = pose.lean + pose.bend;
      const P2 up = {std::sin(a), -std::cos(a)};
      const auto widthAt = [&](double rise) {
        const P2 at = {pose.hip.x + up.x * rise * kHeight, pose.hip.y + up.y * rise * kHeight};
        return widthAcross(canvas, at, up, 0.15 * kHeight);
      };
      int shoulders = 0, head = 0;
      for (double t = 0.22; t <= 0.29; t += 0.5 / kHeight) shoulders = std::max(shoulders, widthAt(t));
      for (double t = 0.38; t <= 0.46; t += 0.5 / kHeight) head = std::max(head, widthAt(t));
      double narrow = 0.0;
      for (double t = 0.28; t <= 0.40; t += 0.5 / kHeight) {
        const int w = widthAt(t);
        if (w < 0.6 * head && w < 0.5 * shoulders) narrow += 0.5 / kHeight;
      }
      EXPECT_GT(narrow, 0.025) << gait.name << " at " << phase << ": head " << head << ", shoulders "
                               << shoulders;
    }
  }
}

// The head shows which way the figure faces: its profile has a nose, a
// point of the face standing at least 0.008 of the height ahead of the
// face a fortieth of the height above it (the brow) and below it (the
// lips), and the hair (the brighter tone on the head) lies behind the
// face.
// Facing either way, standing straight.
TEST(FigureTest, HeadShowsWhichWayItFaces) {
  constexpr double kHeight = 280.0;
  const Rgb colour = {0.2, 0.6, 0.9};
  for (bool left : {false, true}) {
    Pose pose;
    pose.facingLeft = left;
    const Canvas canvas = paintFigure(pose, kHeight, colour);
    const double side = left ? -1.0 : 1.0;
    const int32_t crown = paintedRows(canvas).first;
    // The head's rows: crown to chin, 0.14 of the height.
    const int32_t chin = crown + static_cast<int32_t>(0.14 * kHeight);
    std::vector<double> front;
    double hairX = 0.0, faceX = 0.0;
    int hair = 0, face = 0;
    double brightest = 0.0;
    for (const Rgb& p : canvas.pixels) brightest = std::max(brightest, p.g);
    for (int32_t y = crown; y < chin; ++y) {
      double most = -1e9;
      for (int32_t x = 0; x < canvas.width; ++x) {
        const Rgb& p = canvas.pixels[static_cast<size_t>(y * canvas.width + x)];
        if (!painted(p)) continue;
        most = std::max(most, side * (x + 0.5));
        // The hair is at full colour, the face in the body's tone (0.78
        // of it).
        if (p.g > 0.9 * brightest) {
          hairX += x;
          ++hair;
        } else {
          faceX += x;
          ++face;
        }
      }
      front.push_back(most);
    }
    ASSERT_GT(hair, 0) << "no hair, facing " << (left ? "left" : "right");
    ASSERT_GT(face, 0);
    EXPECT_LT(side * (hairX / hair), side * (faceX / face))
        << "the hair in front, facing " << (left ? "left" : "right");
    const auto gap = static_cast<size_t>(kHeight / 40.0);
    double nose = -1.0;
    for (size_t k = gap; k + gap < front.size(); ++k)
      nose = std::max(nose, std::min(front[k] - front[k - gap], front[k] - front[k + gap]));
    EXPECT_GT(nose, 0.008 * kHeight) << "no nose, facing " << (left ? "left" : "right");
  }
}

// At every step of the walk and the run the legs stay two shapes: wherever
// the far leg shows against the near one (below the hips and the hands),
// the traced outlines, made as the scenes make them, run along the border
// between the two, so the legs never merge into one lump.
TEST(FigureTest, FarLegTracesAsItsOwnShapeAtEveryStep) {
  constexpr double kHeight = 200.0;
  const Rgb colour = {0.2, 0.6, 0.9};
  const GaitCase steps[] = {kGaits[0], kGaits[1]};
  for (const GaitCase& gait : steps) {
    size_t touching = 0;
    for (int s = 0; s < 40; ++s) {
      const double phase = s / 40.0;
      Pose pose = gait.gait(phase);
      pose.height = kHeight;
      pose.hip = {150.0, 280.0 - hipHeight(pose)};
      Canvas whole = makeCanvas(300, 300), far = makeCanvas(300, 300);
      drawFigure(whole, pose, colour);
      drawFigure(far, pose, colour, FigureLayer::kFar);
      const double body = 0.78 * colour.g;
      cv::Mat edges = cv::Mat::zeros(300, 300, CV_8UC1);
      for (const Polyline& line : tracePicture(toPicture(whole), 0.0, kMinEdgeGradient))
        for (const PixelPoint& p : line) edges.at<uint8_t>(p.y, p.x) = 255;
      // Within 2 px: where a sliver of the far leg 2 or 3 px wide shows
      // beside the near one, its two edges trace as one line along it.
      cv::dilate(edges, edges, cv::getStructuringElement(cv::MORPH_RECT, {5, 5}));
      const auto at = [](const Canvas& c, int32_t x, int32_t y) {
        return c.pixels[static_cast<size_t>(y * c.width + x)];
      };
      const int32_t below = static_cast<int32_t>(pose.hip.y + 0.14 * kHeight);
      size_t border = 0, traced = 0;
      for (int32_t y = below; y < 299; ++y)
        for (int32_t x = 1; x < 299; ++x) {
          // A far-leg pixel that shows, beside a pixel of the near leg.
          const bool farShows =
              painted(at(far, x, y)) && std::abs(at(whole, x, y).g - at(far, x, y).g) < 1e-9;
          if (!farShows) continue;
          bool besideNear = false;
          for (const auto& [dx, dy] : {std::pair{1, 0}, std::pair{-1, 0}, std::pair{0, 1}, std::pair{0, -1}})
            besideNear = besideNear || std::abs(at(whole, x + dx, y + dy).g - body) < 1e-9;
          if (!besideNear) continue;
          ++border;
          traced += edges.at<uint8_t>(y, x) != 0 ? 1u : 0u;
        }
      if (border == 0) continue;  // the legs apart: two shapes already
      ++touching;
      EXPECT_GT(static_cast<double>(traced) / static_cast<double>(border), 0.75)
          << gait.name << " at " << phase << ", border " << border;
    }
    // The legs do pass each other in the cycle, so the check above was met.
    EXPECT_GT(touching, 5u) << gait.name;
  }
}

// The near thigh grows out of the seat: whatever the legs do, the body
// above the hip joint is one shape in one tone, with no seam or cap of the
// thigh drawn across it. The arms are held overhead, out of the way.
TEST(FigureTest, HipShowsNoSeamAcrossTheBody) {
  constexpr double kHeight = 280.0;
  const GaitCase legs[] = {kGaits[0], kGaits[1], kGaits[2], kGaits[3]};
  for (const GaitCase& gait : legs) {
    for (double phase : {0.0, 0.125, 0.3, 0.5, 0.625, 0.8}) {
      Pose pose = gait.gait(phase);
      pose.upperArm[0] = pose.upperArm[1] = 2.6;
      pose.elbow[0] = pose.elbow[1] = 0.2;
      pose.height = kHeight;
      pose.hip = {200.0, 200.0};
      Canvas canvas = makeCanvas(400, 400);
      drawFigure(canvas, pose, {0.2, 0.6, 0.9});
      // The half disc above the hip, 0.05 of the height across: belly,
      // seat and the top of the thigh.
      const double radius = 0.05 * kHeight;
      std::vector<double> tones;
      for (int32_t y = 185; y < 200; ++y)
        for (int32_t x = 185; x < 215; ++x) {
          if (std::hypot(x + 0.5 - 200.0, y + 0.5 - 200.0) > radius) continue;
          const double g = canvas.pixels[static_cast<size_t>(y * canvas.width + x)].g;
          if (std::none_of(tones.begin(), tones.end(), [&](double t) { return std::abs(t - g) < 1e-9; }))
            tones.push_back(g);
        }
      EXPECT_EQ(tones.size(), 1u) << gait.name << " at " << phase;
    }
  }
}

// Two legs at every phase: where the legs pass each other the far leg still
// shows beside the near one (a good part of it, not a sliver along its
// edge), so each keeps an outline of its own. Measured below the reach of
// the hands.
TEST(FigureTest, FarLegShowsBesideTheNearOne) {
  constexpr double kHeight = 280.0;
  const Rgb colour = {0.2, 0.6, 0.9};
  for (const GaitCase& gait : kGaits) {
    for (int s = 0; s < 40; ++s) {
      const double phase = s / 40.0;
      Pose pose = gait.gait(phase);
      pose.height = kHeight;
      pose.hip = {200.0, 360.0 - hipHeight(pose)};
      const int32_t below = static_cast<int32_t>(pose.hip.y + 0.14 * kHeight);
      Canvas whole = makeCanvas(400, 400), far = makeCanvas(400, 400);
      drawFigure(whole, pose, colour);
      drawFigure(far, pose, colour, FigureLayer::kFar);
      size_t farAlone = 0, farShowing = 0;
      for (int32_t y = below; y < 400; ++y)
        for (int32_t x = 0; x < 400; ++x) {
          const size_t i = static_cast<size_t>(y * 400 + x);
          if (!painted(far.pixels[i])) continue;
          ++farAlone;
          farShowing += std::abs(whole.pixels[i].g - far.pixels[i].g) < 1e-9 ? 1u : 0u;
        }
      ASSERT_GT(farAlone, 0u) << gait.name << " at " << phase;
      EXPECT_GT(static_cast<double>(farShowing) / static_cast<double>(farAlone), 0.25)
          << gait.name << " at " << phase;
    }
  }
}

// The far shoulder stays behind the chest however the shoulders turn
// against the hips: round its joint (within its own radius, 0.03 of the
// height) little of the far arm shows (the upper arm leaving the chest's
// edge, a fifth at most), where a far shoulder poking out of the chest's
// outline shows as a dark corner beside the neck, half of it or more.
TEST(FigureTest, FarShoulderHidesBehindTheChest) {
  constexpr double kHeight = 280.0;
  const Rgb colour = {0.2, 0.6, 0.9};
  for (const GaitCase& gait : kGaits) {
    for (int s = 0; s < 20; ++s) {
      const double phase = s / 20.0;
      Pose pose = gait.gait(phase);
      pose.height = kHeight;
      pose.hip = {200.0, 360.0 - hipHeight(pose)};
      const P2 shoulder = shoulderOf(pose, 0);
      Canvas whole = makeCanvas(400, 400), far = makeCanvas(400, 400);
      drawFigure(whole, pose, colour);
      drawFigure(far, pose, colour, FigureLayer::kFar);
      const double radius = 0.03 * kHeight;
      size_t farAlone = 0, farShowing = 0;
      for (int32_t y = 0; y < 400; ++y)
        for (int32_t x = 0; x < 400; ++x) {
          if (std::hypot(x + 0.5 - shoulder.x, y + 0.5 - shoulder.y) > radius) continue;
          const size_t i = static_cast<size_t>(y * 400 + x);
          if (!painted(far.pixels[i])) continue;
          ++farAlone;
          farShowing += std::abs(whole.pixels[i].g - far.pixels[i].g) < 1e-9 ? 1u : 0u;
        }
      ASSERT_GT(farAlone, 0u) << gait.name << " at " << phase;
      EXPECT_LT(static_cast<double>(farShowing) / static_cast<double>(farAlone), 0.2)
          << gait.name << " at " << phase;
    }
  }
}

// Runs of pixels of the arm's tone (green component `level`) met going once
// round a circle: how many separate parts of that arm cross it.
int partsCrossing(const Canvas& canvas, P2 centre, double radius, double level) {
  constexpr int kSamples = 720;
  int runs = 0;
  bool first = false, previous = false;
  for (int k = 0; k < kSamples; ++k) {
    const double a = 2.0 * 3.141592653589793 * k / kSamples;
    const int32_t x = static_cast<int32_t>(std::floor(centre.x + radius * std::cos(a)));
    const int32_t y = static_cast<int32_t>(std::floor(centre.y + radius * std::sin(a)));
    const bool on = std::abs(canvas.pixels[static_cast<size_t>(y * canvas.width + x)].g - level) < 1e-9;
    if (k == 0) first = on;
    if (on && !previous) ++runs;
    previous = on;
  }
  // A run through the starting angle was counted twice.
  return runs - (first && previous && runs > 1 ? 1 : 0);
}

// A waving hand is open, its fingers and thumb spread apart: a circle round
// the hand crosses the wrist and at least three of them. A hand at rest is
// a fist: the circle crosses only the wrist. The near arm is the one part
// at full colour; the far arm is painted alone.
TEST(FigureTest, WavingHandOpensItsFingers) {
  constexpr double kHeight = 300.0;
  struct Case {
    const char* name;
    Pose pose;
    int arm;
    int fewest, most;
  };
  const Case cases[] = {
      {"waving near hand", wavePose(0.3, 1), 1, 4, 5},
      {"waving far hand", wavePose(0.7, 0, 0.55), 0, 4, 5},
      {"walker's hand", walkPose(0.3), 1, 1, 1},
      {"runner's hand", runPose(0.6), 1, 1, 1},
  };
  for (const Case& c : cases) {
    Pose pose = c.pose;
    pose.height = kHeight;
    pose.hip = {250.0, 260.0};
    Canvas canvas = makeCanvas(500, 500);
    drawFigure(canvas, pose, {1, 1, 1}, c.arm == 0 ? FigureLayer::kFar : FigureLayer::kAll);
    // Only the far limbs painted: their tone is the brightest there is.
    double armLevel = 1.0;
    if (c.arm == 0) {
      armLevel = 0.0;
      for (const Rgb& p : canvas.pixels) armLevel = std::max(armLevel, p.g);
    }
    const int parts = partsCrossing(canvas, handOf(pose, c.arm), 0.05 * kHeight, armLevel);
    EXPECT_GE(parts, c.fewest) << c.name;
    EXPECT_LE(parts, c.most) << c.name;
  }
}

// Facing left paints the mirror image about the hip.
TEST(FigureTest, FacingLeftMirrorsAboutTheHip) {
  for (const GaitCase& gait : kGaits) {
    for (double phase : {0.1, 0.6}) {
      Pose right = gait.gait(phase);
      Pose left = right;
      left.facingLeft = true;
      const Canvas a = paintFigure(right, 200.0), b = paintFigure(left, 200.0);
      // The hip sits on the boundary between columns width/2 - 1 and width/2.
      size_t paintedCount = 0, mismatched = 0;
      for (int32_t y = 0; y < a.height; ++y)
        for (int32_t x = 0; x < a.width; ++x) {
          const Rgb& p = a.pixels[static_cast<size_t>(y * a.width + x)];
          const Rgb& q = b.pixels[static_cast<size_t>(y * b.width + (a.width - 1 - x))];
          paintedCount += painted(p) ? 1u : 0u;
          mismatched += std::abs(p.g - q.g) > 1e-9 ? 1u : 0u;
        }
      ASSERT_GT(paintedCount, 1000u) << gait.name;
      // Only pixel centres on a part's exact rim may round the other way.
      EXPECT_LT(static_cast<double>(mismatched) / static_cast<double>(paintedCount), 0.002)
          << gait.name << " at " << phase;
    }
  }
}

// The dance at the pictures' pace of the scenes that show it (pictures over
// beats, a cycle every four beats, the quickest dancer 4% quicker) and in
// each dancer's manner.
struct DanceRate {
  const char* scene;
  double pictures, beats;
};
const DanceRate kDanceRates[] = {{"spotlight", 22, 3.0}, {"pair", 17, 2.5}, {"fire", 32, 4.0}};
const double kDanceStyles[] = {0.0, 0.45, 0.7, 0.85, 1.0};

double danceStep(const DanceRate& rate) { return rate.beats / rate.pictures * 0.25 * 1.04; }

// Where the far leg shows beside the near one, it shows as a leg: the far
// leg's visible pixels below the hands' reach, opened with a disc 5 pixels
// across, lose only rims and corners (a few pixels), never a strip along
// the near leg's edge (a sliver a few pixels wide, which traces as a
// doubled line: legs passing each other mid-step left 60 to 80 pixels).
// The figure at the spotlit dancer's size, at every picture of a cycle.
TEST(FigureTest, DancersFarLegNeverShowsAsASliver) {
  constexpr double kHeight = 240.0;
  const Rgb colour = {0.2, 0.6, 0.9};
  const cv::Mat disc = cv::getStructuringElement(cv::MORPH_ELLIPSE, {5, 5});
  const double step = danceStep(kDanceRates[0]);
  for (double style : kDanceStyles) {
    for (double phase = 0.0; phase < 1.0; phase += step) {
      Pose pose = dancePose(phase, style);
      pose.height = kHeight;
      pose.hip = {200.0, 360.0 - hipHeight(pose)};
      const int32_t below = static_cast<int32_t>(pose.hip.y + 0.14 * kHeight);
      Canvas whole = makeCanvas(400, 400), far = makeCanvas(400, 400);
      drawFigure(whole, pose, colour);
      drawFigure(far, pose, colour, FigureLayer::kFar);
      cv::Mat showing = cv::Mat::zeros(400, 400, CV_8UC1);
      for (int32_t y = below; y < 400; ++y)
        for (int32_t x = 0; x < 400; ++x) {
          const size_t i = static_cast<size_t>(y * 400 + x);
          if (painted(far.pixels[i]) && std::abs(whole.pixels[i].g - far.pixels[i].g) < 1e-9)
            showing.at<uint8_t>(y, x) = 255;
        }
      cv::Mat opened, labels, stats, centroids;
      cv::morphologyEx(showing, opened, cv::MORPH_OPEN, disc);
      const int blobs = cv::connectedComponentsWithStats(showing - opened, labels, stats, centroids, 8);
      int biggest = 0;
      for (int i = 1; i < blobs; ++i) biggest = std::max(biggest, stats.at<int>(i, cv::CC_STAT_AREA));
      EXPECT_LT(biggest, 20) << "style " << style << " at " << phase;
    }
  }
}

// From one picture to the next no joint turns by more than a fifth of a
// radian, in any manner, at any of the scenes' rates: a bigger turn pops.
TEST(FigureTest, DanceEasesFromPictureToPicture) {
  const auto angles = [](const Pose& p) {
    return std::vector<double>{p.lean,        p.bend,        p.headTilt,    p.twist,
                               p.upperArm[0], p.upperArm[1], p.elbow[0],    p.elbow[1],
                               p.upperLeg[0], p.upperLeg[1], p.knee[0],     p.knee[1],
                               p.ankle[0],    p.ankle[1]};
  };
  for (const DanceRate& rate : kDanceRates) {
    const double step = danceStep(rate);
    for (double style : kDanceStyles) {
      for (double phase = 0.0; phase < 1.0; phase += 0.005) {
        const std::vector<double> a = angles(dancePose(phase, style));
        const std::vector<double> b = angles(dancePose(phase + step, style));
        for (size_t j = 0; j < a.size(); ++j)
          EXPECT_LT(std::abs(b[j] - a[j]), 0.2)
              << rate.scene << " style " << style << " angle " << j << " at " << phase;
      }
    }
  }
}

// The dancer holds still over its feet (the scenes keep the hip in place):
// each foot, whenever it is down, is down on the same spot (within a pixel
// at the spotlit dancer's size), and each stands for a good part of the
// cycle, the far one behind the near one.
TEST(FigureTest, DancersFeetComeDownWhereTheyLeft) {
  constexpr double kHeight = 240.0;
  for (double style : kDanceStyles) {
    double lowest[2] = {1e9, 1e9}, highest[2] = {-1e9, -1e9};
    int down[2] = {0, 0};
    constexpr int kSamples = 200;
    for (int k = 0; k < kSamples; ++k) {
      Pose pose = dancePose(static_cast<double>(k) / kSamples, style);
      pose.height = kHeight;
      pose.hip = {0.0, 0.0};
      const double ground = hipHeight(pose);
      for (int i = 0; i < 2; ++i) {
        const P2 ball = footBallOf(pose, i);
        if (ball.y < ground - 0.5) continue;
        ++down[i];
        lowest[i] = std::min(lowest[i], ball.x);
        highest[i] = std::max(highest[i], ball.x);
      }
    }
    for (int i = 0; i < 2; ++i) {
      EXPECT_GT(down[i], kSamples * 2 / 5) << "style " << style << " leg " << i;
      EXPECT_LT(highest[i] - lowest[i], 1.0) << "style " << style << " leg " << i;
    }
    EXPECT_LT(highest[0], lowest[1] - 0.1 * kHeight) << "style " << style;
  }
}

// Weight: the hip sinks and the standing knee gives on every beat (a
// quarter cycle, phase 0 on a beat) and rises between; the body leans over
// the foot that stands, forward over the near (front) foot, back over the
// far one.
TEST(FigureTest, DancerGivesOnTheBeatAndRocksOverTheStandingFoot) {
  const auto standingKnee = [](const Pose& pose) {
    Pose p = pose;
    p.height = 1000.0;
    return footBallOf(p, 1).y >= footBallOf(p, 0).y ? p.knee[1] : p.knee[0];
  };
  const auto hip = [](Pose p) {
    p.height = 1000.0;
    return hipHeight(p);
  };
  for (double style : kDanceStyles) {
    for (int beat = 0; beat < 4; ++beat) {
      const double on = beat * 0.25, off = on + 0.125;
      const Pose down = dancePose(on, style), up = dancePose(off, style);
      EXPECT_LT(hip(down), hip(up) - 8.0) << "style " << style << " beat " << beat;
      EXPECT_GT(standingKnee(down), standingKnee(up) + 0.1) << "style " << style << " beat " << beat;
    }
    EXPECT_GT(dancePose(0.25, style).lean, dancePose(0.75, style).lean + 0.05) << "style " << style;
  }
}

// Dancers in different manners are never caught in the same pose: at every
// point of the cycle the two silhouettes, hip on hip, differ over a good
// share of what either paints (arms carried apart, a wider stance, a
// higher kick). Measured: a third for the pair's manners, a fifth for the
// two nearest of the fire's; one dancer a picture later differs by a
// twentieth or more.
TEST(FigureTest, DanceStylesMakeDifferentDancers) {
  const auto differing = [](double phase, double a, double b) {
    const Canvas p = paintFigure(dancePose(phase, a), 240.0), q = paintFigure(dancePose(phase, b), 240.0);
    size_t either = 0, one = 0;
    for (size_t i = 0; i < p.pixels.size(); ++i) {
      const bool x = painted(p.pixels[i]), y = painted(q.pixels[i]);
      either += x || y ? 1u : 0u;
      one += x != y ? 1u : 0u;
    }
    return static_cast<double>(one) / static_cast<double>(either);
  };
  struct Manners {
    double a, b, least;
  };
  for (const Manners& m : {Manners{0.0, 0.85, 0.2}, Manners{0.45, 0.9, 0.12}})
    for (double phase = 0.0; phase < 1.0; phase += 0.02)
      EXPECT_GT(differing(phase, m.a, m.b), m.least) << m.a << " and " << m.b << " at " << phase;
}

// ---- looks ---------------------------------------------------------------------

// Every look of the cast, and each with its inner lines off.
std::vector<Look> everyLook() {
  std::vector<Look> looks;
  for (int n = 0; n < 8; ++n) looks.push_back(castLook(n));
  return looks;
}

bool sameTone(const Rgb& p, double level) { return std::abs(p.g - level) < 1e-9; }

// Clothes, hair and build change how a figure is drawn, never where its
// joints are: whatever it wears, its hip rides at the same height, its
// feet and hands are where the gaits and the scenes put them, and its
// lowest sole still rests on the ground line.
TEST(FigureLookTest, EveryLookKeepsTheSkeletonAndStandsOnTheGround) {
  constexpr double kGround = 400.0, kHeight = 280.0;
  for (const GaitCase& gait : kGaits) {
    for (double phase : {0.1, 0.45, 0.8}) {
      Pose plain = gait.gait(phase);
      plain.height = kHeight;
      plain.hip = {250.0, kGround - hipHeight(plain)};
      for (const Look& look : everyLook()) {
        Pose pose = plain;
        pose.look = look;
        const std::string where = std::string(gait.name) + " at " + std::to_string(phase);
        EXPECT_EQ(hipHeight(pose), hipHeight(plain)) << where;
        for (int i = 0; i < 2; ++i) {
          EXPECT_EQ(handOf(pose, i).x, handOf(plain, i).x) << where;
          EXPECT_EQ(handOf(pose, i).y, handOf(plain, i).y) << where;
          EXPECT_EQ(footBallOf(pose, i).y, footBallOf(plain, i).y) << where;
        }
        Canvas canvas = makeCanvas(500, 450);
        drawFigure(canvas, pose, {1, 1, 1});
        EXPECT_NEAR(paintedRows(canvas).second, kGround - 1.0, 1.0) << where;
      }
    }
  }
}

// A figure stands its given height whatever its build and hair: a small
// head sits on a longer neck, a bun or curls do not stack on the crown.
// The builds differ in width: measured across the chest, slim is
// narrower than average and stocky broader, each by a few pixels at
// least on a figure 280 pixels tall.
TEST(FigureLookTest, BuildsDifferInWidthNotInHeight) {
  constexpr double kHeight = 280.0;
  const auto chestWidth = [&](Build build) {
    Pose pose;
    pose.look.build = build;
    const Canvas canvas = paintFigure(pose, kHeight);
    const auto [top, bottom] = paintedRows(canvas);
    // A fifth of the height above the hip joint (0.48 of it above the sole).
    const int32_t row = bottom - static_cast<int32_t>(0.68 * kHeight);
    int width = 0;
    for (int32_t x = 0; x < canvas.width; ++x)
      width += painted(canvas.pixels[static_cast<size_t>(row * canvas.width + x)]) ? 1 : 0;
    return width;
  };
  EXPECT_LT(chestWidth(Build::kSlim) + 3, chestWidth(Build::kAverage));
  EXPECT_LT(chestWidth(Build::kAverage) + 3, chestWidth(Build::kStocky));
  for (const Look& look : everyLook()) {
    Pose pose;
    pose.look = look;
    for (double height : {120.0, kHeight}) {
      const auto [top, bottom] = paintedRows(paintFigure(pose, height));
      EXPECT_NEAR(bottom - top + 1, height, height * 0.04)
          << static_cast<int>(look.hair) << " " << static_cast<int>(look.build) << " at " << height;
    }
  }
}

// Each hair style is its own shape: standing side by side, the hair (the
// full colour above the near arm's shoulder) of any two styles differs
// over a fifth or more of what either covers. And every style lies on the
// back of the head, behind the face, facing either way, whatever it
// adds there (a tail, a knot, a fringe).
TEST(FigureLookTest, HairStylesDifferAndSitBehindTheFace) {
  constexpr double kHeight = 280.0;
  const Rgb colour = {0.2, 0.6, 0.9};
  const Hair styles[] = {Hair::kShort, Hair::kBob, Hair::kPonytail, Hair::kBun, Hair::kCurly};
  for (bool left : {false, true}) {
    std::vector<std::vector<bool>> masks;
    for (Hair hair : styles) {
      Pose pose;
      pose.facingLeft = left;
      pose.look.hair = hair;
      const Canvas canvas = paintFigure(pose, kHeight, colour);
      Pose placedPose = pose;
      placedPose.height = kHeight;
      placedPose.hip = {static_cast<double>(canvas.width / 2),
                        static_cast<double>(canvas.height) - 2.0 - hipHeight(placedPose)};
      // Above the near shoulder's round cap, the full colour is hair.
      const int32_t below = static_cast<int32_t>(shoulderOf(placedPose, 1).y - 0.045 * kHeight);
      std::vector<bool> mask(canvas.pixels.size(), false);
      double hairX = 0.0, faceX = 0.0;
      int hairCount = 0, faceCount = 0;
      for (int32_t y = 0; y < below; ++y)
        for (int32_t x = 0; x < canvas.width; ++x) {
          const size_t i = static_cast<size_t>(y * canvas.width + x);
          if (sameTone(canvas.pixels[i], colour.g)) {
            mask[i] = true;
            hairX += x;
            ++hairCount;
          } else if (sameTone(canvas.pixels[i], 0.78 * colour.g)) {
            faceX += x;
            ++faceCount;
          }
        }
      const std::string name = "style " + std::to_string(static_cast<int>(hair)) + (left ? " facing left" : "");
      ASSERT_GT(hairCount, 0) << name;
      ASSERT_GT(faceCount, 0) << name;
      const double side = left ? -1.0 : 1.0;
      EXPECT_LT(side * hairX / hairCount, side * faceX / faceCount - 0.02 * kHeight) << name;
      masks.push_back(mask);
    }
    for (size_t a = 0; a < masks.size(); ++a)
      for (size_t b = a + 1; b < masks.size(); ++b) {
        size_t either = 0, one = 0;
        for (size_t i = 0; i < masks[a].size(); ++i) {
          either += masks[a][i] || masks[b][i] ? 1u : 0u;
          one += masks[a][i] != masks[b][i] ? 1u : 0u;
        }
        EXPECT_GT(static_cast<double>(one), 0.2 * static_cast<double>(either)) << a << " and " << b;
      }
  }
}

// A skirt or a dress covers the thighs and leaves the knees bare, through
// a whole walk and a whole dance: the far thigh shows (in the far tone) nowhere
// on its upper third, and the far knee's round shows whole. Only the parts
// of the far leg clear of the near leg count, which covers them in any
// dress.
TEST(FigureLookTest, SkirtsCoverTheThighsAndClearTheKnees) {
  constexpr double kHeight = 280.0;
  const Rgb colour = {0.2, 0.6, 0.9};
  const double farTone = 0.55 * colour.g;
  const GaitCase gaits[] = {kGaits[0], kGaits[2]};
  for (Outfit outfit : {Outfit::kSkirt, Outfit::kDress}) {
    for (Build build : {Build::kAverage, Build::kStocky}) {
      for (const GaitCase& gait : gaits) {
        int kneesSeen = 0, thighsSeen = 0;
        for (int s = 0; s < 20; ++s) {
          Pose pose = gait.gait(s / 20.0);
          pose.look.outfit = outfit;
          pose.look.build = build;
          pose.height = kHeight;
          pose.hip = {200.0, 360.0 - hipHeight(pose)};
          Canvas whole = makeCanvas(400, 400), far = makeCanvas(400, 400);
          drawFigure(whole, pose, colour);
          drawFigure(far, pose, colour, FigureLayer::kFar);
          const LegJoints farLeg = legJointsOf(pose, 0), nearLeg = legJointsOf(pose, 1);
          const auto distance = [](P2 p, P2 a, P2 b) {
            const double dx = b.x - a.x, dy = b.y - a.y;
            const double u = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
            return std::hypot(p.x - a.x - u * dx, p.y - a.y - u * dy);
          };
          // Clear of the near leg: farther from its bones than its widest part.
          const auto clearOfNearLeg = [&](P2 p) {
            return std::min(distance(p, nearLeg.hip, nearLeg.knee), distance(p, nearLeg.knee, nearLeg.ankle)) >
                   0.075 * kHeight;
          };
          size_t thigh = 0, thighShowing = 0, knee = 0, kneeShowing = 0;
          for (int32_t y = 0; y < 400; ++y)
            for (int32_t x = 0; x < 400; ++x) {
              const size_t i = static_cast<size_t>(y * 400 + x);
              const P2 p = {x + 0.5, y + 0.5};
              if (!sameTone(far.pixels[i], farTone) || !clearOfNearLeg(p)) continue;
              const bool shows = sameTone(whole.pixels[i], farTone);
              // The upper third of the far thigh, below the seat.
              const P2 along = {farLeg.knee.x - farLeg.hip.x, farLeg.knee.y - farLeg.hip.y};
              const double u = ((p.x - farLeg.hip.x) * along.x + (p.y - farLeg.hip.y) * along.y) /
                               (along.x * along.x + along.y * along.y);
              // (The far arm, painted in the same tone, hangs beside it.)
              if (u > 0.15 && u < 0.33 && distance(p, farLeg.hip, farLeg.knee) < 0.05 * kHeight) {
                ++thigh;
                thighShowing += shows ? 1u : 0u;
              }
              if (std::hypot(p.x - farLeg.knee.x, p.y - farLeg.knee.y) < 0.025 * kHeight) {
                ++knee;
                kneeShowing += shows ? 1u : 0u;
              }
            }
          const std::string where = std::string(gait.name) + " at " + std::to_string(s / 20.0);
          if (thigh > 20) {
            ++thighsSeen;
            EXPECT_EQ(thighShowing, 0u) << where;
          }
          if (knee > 20) {
            ++kneesSeen;
            EXPECT_EQ(kneeShowing, knee) << where;
          }
        }
        // The far leg stood clear of the near one often enough to judge.
        EXPECT_GT(kneesSeen, 4) << gait.name;
        EXPECT_GT(thighsSeen, 4) << gait.name;
      }
    }
  }
}

// The inner lines (hems and cuffs across parts of the same tone, belt,
// eye, ear) lie inside the figure, never out on the background; a figure
// 280 pixels tall shows some in every look (its face at least), and none
// with its inner lines turned off.
TEST(FigureLookTest, InnerLinesLieInsideTheFigure) {
  constexpr double kHeight = 280.0;
  for (const GaitCase& gait : kGaits) {
    for (double phase : {0.15, 0.55, 0.9}) {
      for (Look look : everyLook()) {
        for (bool lines : {true, false}) {
          look.innerLines = lines;
          Pose pose = gait.gait(phase);
          pose.look = look;
          const Canvas canvas = paintFigure(pose, kHeight);
          const auto ink = visibleInk(canvas, 0.0);
          const std::string where = std::string(gait.name) + " at " + std::to_string(phase);
          if (!lines) {
            EXPECT_TRUE(ink.empty()) << where;
            continue;
          }
          EXPECT_FALSE(ink.empty()) << where;
          for (const auto& line : ink)
            for (const P2& p : line) {
              const int32_t x = static_cast<int32_t>(std::floor(p.x)), y = static_cast<int32_t>(std::floor(p.y));
              EXPECT_TRUE(painted(canvas.pixels[static_cast<size_t>(y * canvas.width + x)]))
                  << where << " at " << x << ", " << y;
            }
        }
      }
    }
  }
}
}  // namespace
