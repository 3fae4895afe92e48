// The folk scenes' motion, measured on the painted pictures (the tone
// picture the tracer reads), not on the code that lays them out: a planted
// foot keeps pace with the ground under it, backgrounds scroll by the same
// step every picture, a runner is highest when no foot is down.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "tools/scenes/figure.h"
#include "tools/scenes/raster.h"
#include "tools/scenes/scene_build.h"
#include "tools/scenes/scenes_folk.h"
#include "clock/timetable.h"
#include "tools/tracer/scene_sizes.h"
#include <opencv2/imgproc.hpp>

namespace {

cv::Mat tonePicture(uint32_t scene, uint32_t picture) { return paintScenePicture(scene, picture).tone; }

// The beat of picture k of a scene's clip, as the painters are called.
double beatsOfPicture(uint32_t scene, uint32_t k) {
  return kSceneBeats[scene - 1] * k / sceneShape(scene).frameCount;
}

bool near(uint8_t value, int level, int tolerance = 14) { return std::abs(int{value} - level) <= tolerance; }

// Left edges of the ground's dashes along row y: where the dash tone starts
// after the ground's own tone.
std::vector<double> dashEdges(const cv::Mat& tone, int y, int groundLevel, int dashLevel) {
  std::vector<double> edges;
  const uint8_t* row = tone.ptr<uint8_t>(y);
  for (int x = 1; x < tone.cols; ++x) {
    const int a = row[x - 1], b = row[x];
    // Crossing halfway between the two levels, to a fraction of a pixel.
    const double mid = (groundLevel + dashLevel) / 2.0;
    if (a < mid && b >= mid && near(row[std::min(x + 3, tone.cols - 1)], dashLevel, 20))
      edges.push_back(x - 1 + (mid - a) / std::max(1, b - a));
  }
  return edges;
}

// How far the dashes moved from one picture to the next (negative: left),
// matching each edge to the nearest one in the next picture within half the
// dashes' spacing.
std::optional<double> dashStep(const std::vector<double>& before, const std::vector<double>& after,
                               double spacing) {
  std::vector<double> steps;
  for (double a : before) {
    double best = 1e9;
    for (double b : after)
      if (b - a <= 0.0 && b - a > -spacing / 2.0 && std::abs(b - a) < std::abs(best)) best = b - a;
    if (best < 1e8 && a > 20 && a < 560) steps.push_back(best);
  }
  if (steps.empty()) return std::nullopt;
  std::sort(steps.begin(), steps.end());
  return steps[steps.size() / 2];
}

// The soles touching the ground: runs at least 6 px long of a foot's tone
// in the row just above the ground line, as their first and last columns
// (the heel and the toe, facing right); none when no foot of that tone is
// down. Shorter runs are the anti-aliased edges of a brighter foot.
std::vector<std::pair<double, double>> solesOnGround(const cv::Mat& tone, int groundRow, int level) {
  std::vector<std::pair<double, double>> soles;
  const uint8_t* row = tone.ptr<uint8_t>(groundRow - 2);
  int length = 0;
  for (int x = 0; x <= tone.cols; ++x) {
    if (x < tone.cols && near(row[x], level, 10)) {
      ++length;
      continue;
    }
    if (length >= 6) soles.push_back({x - length, x - 1});
    length = 0;
  }
  return soles;
}

// The columns of a foot's sole touching the ground: pixels of the foot's
// tone in the row just above the ground line, as a rightmost column (the toe,
// facing right), or nothing when that foot is off the ground.
std::optional<double> soleFront(const cv::Mat& tone, int groundRow, int level) {
  const uint8_t* row = tone.ptr<uint8_t>(groundRow - 2);
  int count = 0, right = -1;
  for (int x = 0; x < tone.cols; ++x)
    if (near(row[x], level, 10)) {
      ++count;
      right = x;
    }
  if (count < 8) return std::nullopt;
  return right;
}

struct Track {
  // |foot step - ground step| per pair of pictures with the foot down, at
  // whichever end of the sole holds still: the heel as the foot rolls down
  // off it, the toe as it rolls up onto it (the other end lifting or
  // landing); a sole both of whose ends move slides.
  std::vector<double> slides;
  std::vector<double> groundSteps;
};

// Scene whose figure faces right, held in place over scrolling ground
// dashes; near foot at nearLevel, far foot at farLevel. Pictures are
// compared step apart: 1 as painted, 2 as the viewer sees every second
// one.
Track trackFeet(uint32_t scene, int groundRow, int dashRow, int groundLevel, int dashLevel,
                int nearLevel, int farLevel, uint32_t step = 1) {
  Track track;
  const uint32_t pictures = sceneShape(scene).frameCount + 1;
  std::vector<cv::Mat> tones;
  for (uint32_t k = 0; k < pictures; ++k) tones.push_back(tonePicture(scene, k));
  // The dashes are matched picture to picture (further apart they could
  // pass half their spacing); a step over several pictures is their sum.
  std::vector<std::optional<double>> groundAfter(pictures);
  for (uint32_t k = 1; k < pictures; ++k) {
    groundAfter[k] = dashStep(dashEdges(tones[k - 1], dashRow, groundLevel, dashLevel),
                              dashEdges(tones[k], dashRow, groundLevel, dashLevel), 80.0);
    EXPECT_TRUE(groundAfter[k].has_value()) << "scene " << scene << " picture " << k;
    if (groundAfter[k] && step == 1) track.groundSteps.push_back(*groundAfter[k]);
  }
  for (uint32_t k = step; k < pictures; ++k) {
    std::optional<double> ground = 0.0;
    for (uint32_t j = k - step + 1; j <= k && ground; ++j)
      ground = groundAfter[j] ? std::optional<double>(*ground + *groundAfter[j]) : std::nullopt;
    if (!ground) continue;
    if (step != 1) track.groundSteps.push_back(*ground / step);
    for (int level : {nearLevel, farLevel}) {
      // Each sole in the earlier picture against the same sole in the later
      // one (the one whose better-held end comes nearest the ground's step;
      // none within 15 px: the foot has lifted).
      for (const auto& [heel, toe] : solesOnGround(tones[k - step], groundRow, level)) {
        double best = 1e9;
        for (const auto& [laterHeel, laterToe] : solesOnGround(tones[k], groundRow, level))
          best = std::min({best, std::abs(laterHeel - heel - *ground), std::abs(laterToe - toe - *ground)});
        if (best <= 15.0) track.slides.push_back(best);
      }
    }
  }
  return track;
}

// The tone picture's value for a colour of level share: proportional to the
// level, the figure's near limbs (level 1) being the brightest thing above
// the ground in the first picture.
double fullTone(uint32_t scene, int groundRow) {
  double most = 0.0;
  cv::minMaxLoc(tonePicture(scene, 0).rowRange(0, groundRow - 1), nullptr, &most);
  return most;
}

void expectSteady(const Track& track, uint32_t scene) {
  ASSERT_GE(track.groundSteps.size(), 10u) << "scene " << scene;
  const auto [low, high] = std::minmax_element(track.groundSteps.begin(), track.groundSteps.end());
  EXPECT_LE(*high - *low, 1.0) << "scene " << scene << ": ground steps from " << *low << " to " << *high;
  EXPECT_LT(*high, -2.0) << "scene " << scene << ": the ground moves left";
}

// The walker (scene 2) and the runner (scene 5), each held in the middle
// with the ground's dashes passing: a planted foot keeps pace with them.
// Both feet's tones are told apart (near at full tone, far at 0.55 of it).
TEST(FolkMotionTest, PlantedFeetKeepPaceWithSteadilyScrollingGround) {
  struct Case {
    uint32_t scene;
    double groundShare;          // ground row as a share of the picture's height
    double groundTone, dashTone; // the road's and its dashes', as shares of the figure's full tone
    size_t contacts;             // planted feet the clip holds at least
    int dashDepth;               // pixels from the road's edge down to a row through the dashes
  };
  const Case cases[] = {
      {2, 0.90, 0.42, 0.70, 15, 16},
      {5, 0.93, 0.10, 0.42, 4, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("scene " + std::to_string(c.scene));
    const int groundRow = static_cast<int>(std::ceil(kSceneHeight * c.groundShare));
    const double full = fullTone(c.scene, groundRow);
    const auto level = [full](double share) { return static_cast<int>(std::lround(share * full)); };
    for (uint32_t step : {1u, 2u}) {
      const Track track = trackFeet(c.scene, groundRow, groundRow + c.dashDepth, level(c.groundTone),
                                    level(c.dashTone), level(1.0), level(0.55), step);
      expectSteady(track, c.scene);
      ASSERT_GE(track.slides.size(), c.contacts / step);
      for (double slide : track.slides) EXPECT_LE(slide, 2.0) << "pictures " << step << " apart";
    }
  }
}

// Scenes 2 and 5: the walker and the runner stand on the road's edge, the
// line nearest under their feet: in every picture with a foot down (every
// picture of the walk), the lowest row of the figure's tones is within
// 2 px of the road's top, found where no figure stands (the picture's left
// edge) as the row where the road's tone starts; nothing hovers.
TEST(FolkMotionTest, PlantedSolesTouchTheRoadsEdge) {
  struct Case {
    uint32_t scene;
    double roadTone;    // share of the figure's full tone
    int picturesDown;   // pictures with a sole on the road, at least
  };
  const Case cases[] = {{2, 0.42, static_cast<int>(sceneShape(2).frameCount) + 1}, {5, 0.10, 4}};
  for (const Case& c : cases) {
    const cv::Mat first = tonePicture(c.scene, 0);
    double full = 0.0;
    cv::minMaxLoc(first.rowRange(0, first.rows * 3 / 4), nullptr, &full);
    const int road = static_cast<int>(std::lround(c.roadTone * full));
    int roadTop = -1;
    for (int y = first.rows / 2; y < first.rows && roadTop < 0; ++y)
      if (near(first.at<uint8_t>(y, 2), road, 6) && near(first.at<uint8_t>(y + 1, 2), road, 6)) roadTop = y;
    ASSERT_GT(roadTop, 0) << "scene " << c.scene << ": no road";
    int down = 0;
    for (uint32_t k = 0; k <= sceneShape(c.scene).frameCount; ++k) {
      const cv::Mat tone = tonePicture(c.scene, k);
      int lowest = -1;
      for (int y = 0; y < roadTop + 6; ++y)
        for (int x = 0; x < tone.cols; ++x)
          if (tone.at<uint8_t>(y, x) > 0.5 * full) {
            lowest = y;
            break;
          }
      if (std::abs(lowest - roadTop) <= 2) ++down;
      else EXPECT_LT(lowest, roadTop) << "scene " << c.scene << " picture " << k << ": a foot sinks into the road";
    }
    EXPECT_GE(down, c.picturesDown) << "scene " << c.scene;
  }
}

// Scenes 2 to 5: no edge of the ground (its far edge, hills, a floor's
// back edge) runs behind a figure's shins or knees, where it would cut the
// legs as if the figure waded: just beside the figure (the largest bright
// shape), over the lower half of its height down to a little above its
// soles (clear of its shadow), the background has no edge across it.
TEST(FolkMotionTest, NoGroundEdgeCutsTheLegs) {
  struct Case {
    uint32_t scene;
    double groundShare;  // the soles' row as a share of the picture's height
  };
  const Case cases[] = {{2, 0.90}, {3, 0.93}, {4, 0.90}, {5, 0.93}};
  for (const Case& c : cases) {
    const int groundRow = static_cast<int>(std::floor(kSceneHeight * c.groundShare));
    for (uint32_t k = 0; k <= sceneShape(c.scene).frameCount; ++k) {
      const cv::Mat tone = tonePicture(c.scene, k);
      double full = 0.0;
      cv::minMaxLoc(tone.rowRange(0, groundRow), nullptr, &full);
      // The figure's far limbs are 0.55 of its brightest tone, every
      // background tone (ground, hills, beam) well under 0.45.
      cv::Mat bright, labels, stats, centroids;
      cv::compare(tone.rowRange(0, groundRow), 0.45 * full, bright, cv::CMP_GT);
      const int count = cv::connectedComponentsWithStats(bright, labels, stats, centroids);
      ASSERT_GT(count, 1) << "scene " << c.scene << " picture " << k;
      int largest = 1;
      for (int l = 2; l < count; ++l)
        if (stats.at<int>(l, cv::CC_STAT_AREA) > stats.at<int>(largest, cv::CC_STAT_AREA)) largest = l;
      const int left = stats.at<int>(largest, cv::CC_STAT_LEFT), top = stats.at<int>(largest, cv::CC_STAT_TOP);
      const int width = stats.at<int>(largest, cv::CC_STAT_WIDTH), height = stats.at<int>(largest, cv::CC_STAT_HEIGHT);
      const int bandTop = top + height / 2, bandBottom = top + height - 12;
      const auto edgeAt = [&tone](int x, int y) {
        return std::abs(int{tone.at<uint8_t>(y + 1, x)} - int{tone.at<uint8_t>(y, x)}) > 10;
      };
      // Ground edges run level or gently rolling: an edge counts when it
      // is also found 3 columns further out within 3 rows (the spotlight
      // beam's steep sides do not).
      for (const auto& [x, out] : {std::pair{left - 4, -3}, std::pair{left + width + 3, 3}}) {
        if (x + out < 0 || x + out >= kSceneWidth) continue;
        int edges = 0;
        for (int y = bandTop; y < bandBottom; ++y) {
          if (!edgeAt(x, y)) continue;
          for (int dy = -3; dy <= 3; ++dy)
            if (y + dy >= 0 && y + dy + 1 < kSceneHeight && edgeAt(x + out, y + dy)) {
              ++edges;
              break;
            }
        }
        EXPECT_EQ(edges, 0) << "scene " << c.scene << " picture " << k << " column " << x;
      }
    }
  }
}

// Scene 33: the ground passes as fast as the wheels roll, at one pace.
TEST(FolkMotionTest, CyclistsGroundScrollsSteadily) {
  const int groundRow = static_cast<int>(std::ceil(kSceneHeight * 0.92));
  const double full = fullTone(33, groundRow);
  const auto level = [full](double share) { return static_cast<int>(std::lround(share * full)); };
  expectSteady(trackFeet(33, groundRow, groundRow + 12, level(0.3), level(0.6), 1000, 1000), 33);
}

// The runner is highest off the ground: the top of the head is higher in
// the pictures with no foot down than in any with a foot down.
TEST(FolkMotionTest, RunnerIsHighestInTheAir) {
  const int groundRow = static_cast<int>(std::ceil(kSceneHeight * 0.93));
  const double full = fullTone(5, groundRow);
  const auto level = [full](double share) { return static_cast<int>(std::lround(share * full)); };
  const uint32_t pictures = sceneShape(5).frameCount + 1;
  int highestDown = kSceneHeight, highestUp = kSceneHeight, lowestUp = 0;
  int flying = 0;
  for (uint32_t k = 0; k < pictures; ++k) {
    const cv::Mat tone = tonePicture(5, k);
    int top = kSceneHeight;
    for (int y = 0; y < tone.rows && top == kSceneHeight; ++y)
      for (int x = 0; x < tone.cols; ++x)
        if (tone.at<uint8_t>(y, x) > level(0.6)) {
          top = y;
          break;
        }
    const bool down = soleFront(tone, groundRow, level(1.0)) || soleFront(tone, groundRow, level(0.55));
    if (down) {
      highestDown = std::min(highestDown, top);
    } else {
      ++flying;
      highestUp = std::min(highestUp, top);
      lowestUp = std::max(lowestUp, top);
    }
  }
  ASSERT_GE(flying, 2);
  EXPECT_LT(highestUp, highestDown) << "the runner's highest point is not in the air";
}

// Runs of a tone along one row at least 6 pixels long with the background
// (black, or the ground's tone backgroundLevel where a sole stands on
// painted ground; a few pixels of anti-aliasing allowed) either side: a
// sole nothing passes in front of. Their first and last columns.
std::vector<std::pair<double, double>> runEnds(const cv::Mat& tone, int y, int level, int backgroundLevel = 0) {
  std::vector<std::pair<double, double>> ends;
  const uint8_t* row = tone.ptr<uint8_t>(y);
  int length = 0;
  for (int x = 0; x <= tone.cols; ++x) {
    if (x < tone.cols && near(row[x], level, 8)) {
      ++length;
    } else {
      const auto dark = [&](int at) {
        for (int d = 0; d < 3; ++d) {
          const int c = at + (at < x - length ? -d : d);
          if (c >= 0 && c < tone.cols && (row[c] < 24 || near(row[c], backgroundLevel, 4))) return true;
        }
        return at < 0 || at >= tone.cols;
      };
      if (length >= 6 && dark(x - length - 1) && dark(x)) ends.push_back({x - length, x - 1});
      length = 0;
    }
  }
  return ends;
}

// Soles on still ground, picture to picture: a sole in one picture is, in
// the next, either in the same place (within 2 px: held), rolling on it
// (one end, the heel or the toe, held within 1 px while the other lifts or
// lands), or gone; never a few pixels along with both ends moved (slid:
// the "moonwalk"). Each row is a sole row with the figure's tone level
// there (a share of full tone); each foot tone (the near shoe at the
// level, the far one at 0.55 of it) is followed on its own, on painted
// ground of backgroundLevel.
struct SoleMoves {
  int held = 0, slid = 0;
};
// A row of soles: its tone level (a share of full tone) and the columns
// its figure keeps within (another figure's shins may cross the row
// elsewhere).
struct SoleRow {
  int row;
  double level;
  int left = 0, right = 1 << 20;
};
SoleMoves soleMoves(uint32_t scene, const std::vector<SoleRow>& rows, double full, int backgroundLevel) {
  SoleMoves moves;
  const uint32_t pictures = sceneShape(scene).frameCount + 1;
  cv::Mat before = tonePicture(scene, 0);
  for (uint32_t k = 1; k < pictures; ++k) {
    const cv::Mat after = tonePicture(scene, k);
    for (const SoleRow& r : rows) {
      for (double share : {1.0, 0.55}) {
        const int level = static_cast<int>(std::lround(share * r.level * full));
        const auto a = runEnds(before, r.row, level, backgroundLevel), b = runEnds(after, r.row, level, backgroundLevel);
        for (const auto& [left, x] : a) {
          if (left < r.left || x > r.right) continue;
          double best = 1e9;
          bool rolled = false;
          for (const auto& [otherLeft, other] : b) {
            const double toe = std::abs(other - x), heel = std::abs(otherLeft - left);
            best = std::min(best, std::max(toe, heel));
            rolled = rolled || (std::min(toe, heel) <= 1.0 && std::max(toe, heel) <= 15.0);
          }
          if (best <= 2.0) ++moves.held;
          else if (!rolled && best <= 15.0) {
            ++moves.slid;
            ADD_FAILURE() << "scene " << scene << " picture " << k << ": a sole at x " << x << " moved " << best
                          << " px";
          }
        }
      }
    }
    before = after;
  }
  return moves;
}

// Scene 11: the crowd walks over still ground, its soles held or rolling,
// never sliding. Each walker's soles are followed in its own row (where
// it stands in the street) and the stretch of it that it walks over, at
// its own tone level, each sole on the walker's shadow (at 0.05 of full
// tone, as near black as the night).
TEST(FolkMotionTest, CrowdsPlantedFeetStayPut) {
  const Group start = crowdAt(0.0, kSceneWidth, kSceneHeight);
  const Group end = crowdAt(kSceneBeats[10], kSceneWidth, kSceneHeight);
  std::vector<SoleRow> rows;
  for (size_t i = 0; i < start.poses.size(); ++i) {
    const Pose& p = start.poses[i];
    const double reach = 0.35 * p.height;
    rows.push_back({static_cast<int>(std::ceil(p.hip.y + hipHeight(p))) - 2, start.levels[i],
                    static_cast<int>(std::min(p.hip.x, end.poses[i].hip.x) - reach),
                    static_cast<int>(std::max(p.hip.x, end.poses[i].hip.x) + reach)});
  }
  const double full = fullTone(11, rows.back().row);
  const SoleMoves moves = soleMoves(11, rows, full, static_cast<int>(std::lround(0.05 * full)));
  EXPECT_GE(moves.held, 20);
  EXPECT_EQ(moves.slid, 0);
}

// Scene 4: the dancer under the spotlight steps without shuffling: its
// soles on the pool of light (at 0.2 of full tone) are held or rolling,
// never sliding.
TEST(FolkMotionTest, SpotlitDancersFeetStayPut) {
  const int floorRow = static_cast<int>(std::ceil(kSceneHeight * 0.9));
  const double full = fullTone(4, floorRow);
  const SoleMoves moves = soleMoves(4, {{floorRow - 4, 1.0}}, full, static_cast<int>(std::lround(0.2 * full)));
  EXPECT_GE(moves.held, 5);  // the soles were found at all
  EXPECT_EQ(moves.slid, 0);
}

// Scene 4: the stage dancer steps one side every two beats, landing on the
// beat (a step a beat changed its key pose in every picture the eye
// keeps at 15 a second). Followed
// by the tones of its two shoes (the near at full tone, the far at 0.55 of
// it; the lowest pixels of each tone are its shoe): the standing shoe is on
// the floor in every picture, and on every step both are, never hovering
// over it nor sinking into it; half way through the first step of each
// pair the far foot is up behind (the heel kick) with the near one
// planted, half way through the second the near foot is up (the knee lift)
// with the far one planted; and the
// body rocks over the standing foot, its middle further forward over the
// near foot than over the far one (measured at the head's tone, which the
// near arm leaves clear half way through a step).
TEST(FolkMotionTest, StageDancerStepsOnTheBeat) {
  const double floorY = kSceneHeight * 0.9;
  const int floorRow = static_cast<int>(std::ceil(floorY));
  const double full = fullTone(4, floorRow);
  const double height = kSceneHeight * 0.68;
  struct Look {
    double gap[2];  // far and near shoe's lowest pixel above the floor line, pixels
    double middle;  // mean column of the figure's tones in the band of its head
  };
  const auto look = [&](uint32_t k) {
    const cv::Mat tone = tonePicture(4, k);
    Look l{{-1e9, -1e9}, 0.0};
    const double levels[2] = {0.55 * full, full};
    for (int i = 0; i < 2; ++i)
      for (int y = 0; y < floorRow + 4; ++y) {
        int count = 0;
        for (int x = 0; x < tone.cols; ++x) count += near(tone.at<uint8_t>(y, x), static_cast<int>(std::lround(levels[i])), 10) ? 1 : 0;
        if (count >= 3) l.gap[i] = floorY - (y + 1);
      }
    double sum = 0.0;
    int count = 0;
    // Within the beam, clear of the notes drifting in the dark either side;
    // the head's full tone only, not the far arm's rising up behind it.
    const int left = static_cast<int>(kSceneWidth / 2 - 0.4 * height), right = static_cast<int>(kSceneWidth / 2 + 0.4 * height);
    for (int y = static_cast<int>(floorY - height); y < static_cast<int>(floorY - 0.85 * height); ++y)
      for (int x = left; x < right; ++x)
        if (tone.at<uint8_t>(y, x) > 0.8 * full) {
          sum += x;
          ++count;
        }
    l.middle = count > 0 ? sum / count : 0.0;
    return l;
  };
  constexpr double kBeatsPerStep = 2.0;
  const uint32_t perStep =
      static_cast<uint32_t>(std::lround(sceneShape(4).frameCount / kSceneBeats[3] * kBeatsPerStep));
  const uint32_t steps = static_cast<uint32_t>(kSceneBeats[3] / kBeatsPerStep);
  // In every picture the foot bearing the weight (the near one through the
  // first step of each pair, the far one through the second) is on the
  // floor: the free foot never dips below it and lifts the dancer.
  for (uint32_t k = 0; k <= sceneShape(4).frameCount; ++k) {
    const int standing = (k / perStep) % 2 == 0 ? 1 : 0;
    EXPECT_NEAR(look(k).gap[standing], 0.0, 1.5) << "picture " << k << ": the standing foot is off the floor";
  }
  for (uint32_t b = 0; b <= steps; ++b) {
    const Look on = look(b * perStep);
    for (int i = 0; i < 2; ++i)
      EXPECT_NEAR(on.gap[i], 0.0, 1.5) << "step " << b << (i == 1 ? ": near" : ": far") << " shoe off the floor";
    if (b == steps) break;
    const Look mid = look(b * perStep + perStep / 2);
    const int up = b % 2 == 0 ? 0 : 1;
    EXPECT_GT(mid.gap[up], 0.08 * height) << "step " << b << ": the free foot does not lift";
    EXPECT_NEAR(mid.gap[1 - up], 0.0, 1.5) << "step " << b << ": the standing foot is not on the floor";
  }
  EXPECT_GT(look(perStep / 2).middle, look(perStep + perStep / 2).middle + 0.08 * height)
      << "the body does not rock forward over the near foot and back over the far one";
}

// Scene 4: the pictures a viewer keeps at 15 a second (every 4th)
// run through in-betweens: the figure's painted shape in one overlaps most
// of its shape in the next, with no leap from one key pose to another
// (a step a beat left the stage dancer's limbs somewhere new in every
// such picture, two of its silhouettes in a row sharing barely more than
// half their pixels).
TEST(FolkMotionTest, StageDancerMovesBySmallStepsAtFifteenPicturesASecond) {
  struct Case {
    uint32_t scene;
    double floorShare;  // the floor line, share of the picture's height
    double width;       // the band round the figure searched, share of the picture's width
    double centre;      // its middle, share of the picture's width
  };
  for (const Case& c : {Case{4, 0.9, 0.3, 0.5}}) {
    const int floorRow = static_cast<int>(std::ceil(kSceneHeight * c.floorShare));
    const double full = fullTone(c.scene, floorRow);
    const int left = static_cast<int>(kSceneWidth * (c.centre - c.width / 2));
    const int right = static_cast<int>(kSceneWidth * (c.centre + c.width / 2));
    const auto shape = [&](uint32_t k) {
      const cv::Mat tone = tonePicture(c.scene, k);
      cv::Mat mask = cv::Mat::zeros(tone.size(), CV_8U);
      for (int y = 0; y < floorRow - 1; ++y)
        for (int x = left; x < right; ++x) mask.at<uint8_t>(y, x) = tone.at<uint8_t>(y, x) > 0.45 * full ? 1 : 0;
      return mask;
    };
    for (uint32_t k = 0; k + 4 <= sceneShape(c.scene).frameCount; k += 4) {
      const cv::Mat a = shape(k), b = shape(k + 4);
      const double both = cv::countNonZero(a & b), either = cv::countNonZero(a | b);
      ASSERT_GT(either, 500.0) << "scene " << c.scene << " picture " << k << ": no figure found";
      EXPECT_GT(both / either, 0.6) << "scene " << c.scene << ": pictures " << k << " and " << k + 4;
    }
  }
}

// Scene 12: each ball flies on one parabola from the hand that throws it to
// the other (its acceleration straight down and the same in every flight)
// and otherwise sits in a hand; no ball jumps anywhere.
TEST(FolkMotionTest, JugglersBallsFlyInArcsBetweenTheHands) {
  const double w = kSceneWidth, h = kSceneHeight;
  const double dt = 1.0 / 240.0;  // beats
  std::vector<double> gravity;
  for (double beats = 2 * dt; beats < 6.0; beats += dt) {
    const JugglerMoment a = jugglerAt(beats - dt, w, h), b = jugglerAt(beats, w, h),
                        c = jugglerAt(beats + dt, w, h);
    for (size_t i = 0; i < 3; ++i) {
      // Continuous: a ball moves a few pixels at most in 1/240 beat.
      ASSERT_LT(std::hypot(c.balls[i].x - b.balls[i].x, c.balls[i].y - b.balls[i].y), 4.0)
          << "ball " << i << " jumps at beat " << beats;
      if (b.held[i]) {
        const double toHand = std::min(std::hypot(b.balls[i].x - b.hands[0].x, b.balls[i].y - b.hands[0].y),
                                       std::hypot(b.balls[i].x - b.hands[1].x, b.balls[i].y - b.hands[1].y));
        EXPECT_LT(toHand, 1e-6) << "a held ball away from both hands";
      }
      if (!a.held[i] && !b.held[i] && !c.held[i]) {
        const double ax = (a.balls[i].x - 2 * b.balls[i].x + c.balls[i].x) / (dt * dt);
        const double ay = (a.balls[i].y - 2 * b.balls[i].y + c.balls[i].y) / (dt * dt);
        EXPECT_NEAR(ax, 0.0, 1e-3 * std::abs(ay)) << "ball " << i << " kinks sideways";
        gravity.push_back(ay);
      }
    }
  }
  ASSERT_GT(gravity.size(), 100u);
  // No two balls ever touch (they would trace as one shape), flying or
  // held: the cascade's arcs cross, but not with two balls at the crossing
  // at once, and a ball arriving in a hand finds it empty.
  for (double beats = 0.0; beats < 6.0; beats += dt) {
    const JugglerMoment m = jugglerAt(beats, w, h);
    for (size_t i = 0; i < 3; ++i)
      for (size_t j = i + 1; j < 3; ++j) {
        EXPECT_GT(std::hypot(m.balls[i].x - m.balls[j].x, m.balls[i].y - m.balls[j].y), 2.0 * m.ballRadius + 4.0)
            << "balls " << i << " and " << j << " touch at beat " << beats;
      }
  }
  const auto [low, high] = std::minmax_element(gravity.begin(), gravity.end());
  EXPECT_GT(*low, 0.0) << "a ball accelerates upwards";
  EXPECT_LT(*high - *low, 0.01 * *high) << "the balls fall at different rates";
  // Every ball is thrown and caught: each spends time both held and flying.
  int heldCount = 0, flyingCount = 0;
  for (double beats = 0.0; beats < 6.0; beats += 0.01)
    for (bool held : jugglerAt(beats, w, h).held) (held ? heldCount : flyingCount)++;
  EXPECT_GT(heldCount, 0);
  EXPECT_GT(flyingCount, heldCount);
}

// Scene 12, picture by picture as the show plays it: each ball moves at
// most 10 px from one picture to the next, 40 px a frame at 15 a second
// (at 50 px a frame the eye sees it jump about instead of following its
// arc); at least two balls are in the air in
// every picture, each rising well over the juggler's crown, so any one
// picture shows a cascade above him, not balls held at his chest; and
// every throw and catch works with the hand, at the side at the waist
// (outside the shoulders, between hips and shoulders): the hand is rising
// as it lets a ball go and sinking as it takes one.
TEST(FolkMotionTest, JugglersBallsMoveInSmallStepsAndTheHandsThrowAndCatch) {
  const double w = kSceneWidth, h = kSceneHeight;
  const uint32_t last = sceneShape(12).frameCount;
  double highest[3] = {1e9, 1e9, 1e9}, crown = -1e9;
  for (uint32_t k = 1; k <= last; ++k) {
    const JugglerMoment a = jugglerAt(beatsOfPicture(12, k - 1), w, h), b = jugglerAt(beatsOfPicture(12, k), w, h);
    int flying = 0;
    for (size_t i = 0; i < 3; ++i) {
      EXPECT_LT(std::hypot(b.balls[i].x - a.balls[i].x, b.balls[i].y - a.balls[i].y), 10.0)
          << "ball " << i << " jumps into picture " << k;
      flying += b.held[i] ? 0 : 1;
      highest[i] = std::min(highest[i], b.balls[i].y);
    }
    EXPECT_GE(flying, 2) << "picture " << k << " has fewer than two balls in the air";
    crown = std::max(crown, b.body.head.y - b.body.headRadiusY);
  }
  // Over a 2-beat clip every ball passes the top of its arc at least once.
  for (size_t i = 0; i < 3; ++i)
    EXPECT_LT(highest[i], crown - 4.0 * jugglerAt(0.0, w, h).ballRadius) << "ball " << i << " never rises over the head";
  const double dt = 1.0 / 480.0;  // beats
  int throws = 0, catches = 0;
  for (double beats = dt; beats < 6.0; beats += dt) {
    const JugglerMoment before = jugglerAt(beats - dt, w, h), now = jugglerAt(beats, w, h);
    for (size_t i = 0; i < 3; ++i) {
      if (before.held[i] == now.held[i]) continue;
      // The hand at the ball when it changes hands.
      const P2 ball = now.held[i] ? now.balls[i] : before.balls[i];
      size_t hand = 0;
      for (size_t j = 1; j < 2; ++j)
        if (std::hypot(ball.x - now.hands[j].x, ball.y - now.hands[j].y) <
            std::hypot(ball.x - now.hands[hand].x, ball.y - now.hands[hand].y))
          hand = j;
      const JugglerMoment later = jugglerAt(beats + 10.0 * dt, w, h), earlier = jugglerAt(beats - 10.0 * dt, w, h);
      const P2 at = now.hands[hand], shoulder = now.body.shoulders[hand];
      EXPECT_GT(std::abs(at.x - now.body.neck.x), std::abs(shoulder.x - now.body.neck.x) + now.ballRadius)
          << "hand " << hand << " throws or catches in front of the body at beat " << beats;
      EXPECT_GT(at.y, shoulder.y) << "hand " << hand << " above the shoulder at beat " << beats;
      EXPECT_LT(at.y, now.body.pelvis.y) << "hand " << hand << " below the hips at beat " << beats;
      if (now.held[i]) {
        ++catches;
        EXPECT_GT(later.hands[hand].y, now.hands[hand].y) << "hand " << hand << " not sinking with the catch at beat " << beats;
      } else {
        ++throws;
        EXPECT_LT(now.hands[hand].y, earlier.hands[hand].y) << "hand " << hand << " not rising into the throw at beat " << beats;
      }
    }
  }
  EXPECT_GE(throws, 6);
  EXPECT_GE(catches, 6);
}

// Scene 33: at every moment of the clip each foot's ball is on its pedal,
// the pedals opposite each other across the crank at the crank's length,
// and each knee bent through the whole turn as a rider's is: never locked
// straight at the bottom (a bend of at least 30 degrees) nor folded
// tighter than a right angle and a half at the top.
TEST(FolkMotionTest, CyclistsFeetStayOnOppositePedals) {
  const double beats = 3.5;  // the scene's length
  double crankLength = -1.0;
  for (double b = 0.0; b <= beats; b += 1.0 / 64.0) {
    const CyclistMoment m = cyclistAt(b, kSceneWidth, kSceneHeight);
    for (int i = 0; i < 2; ++i) {
      const P2 ball = footBallOf(m.rider, i), pedal = m.pedals[i];
      EXPECT_LT(std::hypot(ball.x - pedal.x, ball.y - pedal.y), 1.0)
          << "foot " << i << " off its pedal at beat " << b;
      const double bend = m.rider.knee[static_cast<size_t>(i)];
      EXPECT_GT(bend, 30.0 * 3.141592653589793 / 180.0) << "knee " << i << " locked at beat " << b;
      EXPECT_LT(bend, 135.0 * 3.141592653589793 / 180.0) << "knee " << i << " folded at beat " << b;
    }
    // Opposite: the crank's centre halfway between the pedals.
    const P2 mid = {(m.pedals[0].x + m.pedals[1].x) / 2.0, (m.pedals[0].y + m.pedals[1].y) / 2.0};
    EXPECT_LT(std::hypot(mid.x - m.crank.x, mid.y - m.crank.y), 1e-6);
    const double length = std::hypot(m.pedals[1].x - m.crank.x, m.pedals[1].y - m.crank.y);
    if (crankLength < 0.0) crankLength = length;
    EXPECT_NEAR(length, crankLength, 1e-6);
  }
  // The feet really go round: over the clip the near pedal turns more than
  // once, always the same way.
  double turned = 0.0, previous = 0.0;
  for (double b = 0.0; b <= beats; b += 1.0 / 64.0) {
    const CyclistMoment m = cyclistAt(b, kSceneWidth, kSceneHeight);
    const double angle = std::atan2(m.pedals[1].y - m.crank.y, m.pedals[1].x - m.crank.x);
    if (b > 0.0) {
      const double step = std::remainder(angle - previous, 2.0 * 3.141592653589793);
      EXPECT_GT(step, 0.0) << "the crank turns back at beat " << b;
      turned += step;
    }
    previous = angle;
  }
  EXPECT_GT(turned, 2.0 * 3.141592653589793);
}

// Scene 33: the rider's upper body works with the pedals, neither frozen
// over the bars nor thrown about: over the clip each shoulder rides up and
// down by a few pixels (2 to 12), while the hands stay on the grips (the
// palm, held at the wrist, rocks a pixel or two as the forearm turns).
TEST(FolkMotionTest, CyclistsShouldersMoveWithThePedals) {
  const uint32_t last = sceneShape(33).frameCount;
  for (int i = 0; i < 2; ++i) {
    double low = 1e9, high = -1e9;
    const P2 firstHand = handOf(cyclistAt(0.0, kSceneWidth, kSceneHeight).rider, i);
    for (uint32_t k = 0; k <= last; ++k) {
      const Pose rider = cyclistAt(beatsOfPicture(33, k), kSceneWidth, kSceneHeight).rider;
      low = std::min(low, shoulderOf(rider, i).y);
      high = std::max(high, shoulderOf(rider, i).y);
      const P2 hand = handOf(rider, i);
      EXPECT_LT(std::hypot(hand.x - firstHand.x, hand.y - firstHand.y), 3.0) << "arm " << i << " picture " << k;
    }
    EXPECT_GT(high - low, 2.0) << "arm " << i;
    EXPECT_LT(high - low, 12.0) << "arm " << i;
  }
}

// Scene 33: the frame is a closed diamond. The gaps it encloses (the
// front triangle of seat tube, top tube and down tube, and the rear one of
// stays and seat tube) are walled in by the frame and whatever stands in
// front of it: the background pixels inside each, flood-filled through the
// background, stay inside the bicycle's wheelbase and height. A tube ending
// in mid-air, or one drawn as a line the size of a hair, lets the fill out
// into the night around the bicycle.
TEST(FolkMotionTest, BicycleFrameIsClosed) {
  const uint32_t pictures = sceneShape(33).frameCount + 1;
  for (uint32_t k = 0; k < pictures; k += 3) {
    const ScenePicture picture = paintScenePicture(33, k);
    const CyclistMoment m = cyclistAt(beatsOfPicture(33, k), kSceneWidth, kSceneHeight);
    cv::Mat open;
    cv::compare(picture.tone, 24, open, cv::CMP_LT);
    const cv::Rect bicycle(static_cast<int>(m.back.x), static_cast<int>(m.head.y) - 10,
                           static_cast<int>(m.front.x - m.back.x), static_cast<int>(m.groundY - m.head.y));
    struct Gap {
      const char* name;
      P2 a, b, c;  // the triangle's corners
    };
    const Gap gaps[] = {{"front", m.crank, m.seat, m.head}, {"rear", m.back, m.seat, m.crank}};
    for (const Gap& gap : gaps) {
      // Seeds well inside the triangle: its corners drawn halfway in to
      // its centre, so no seed lies on a tube.
      const P2 centre = {(gap.a.x + gap.b.x + gap.c.x) / 3.0, (gap.a.y + gap.b.y + gap.c.y) / 3.0};
      std::vector<cv::Point> inner;
      for (const P2& p : {gap.a, gap.b, gap.c})
        inner.push_back({static_cast<int>(std::lround((p.x + centre.x) / 2.0)),
                         static_cast<int>(std::lround((p.y + centre.y) / 2.0))});
      cv::Mat seeds = cv::Mat::zeros(open.size(), CV_8U);
      cv::fillConvexPoly(seeds, inner, 255);
      cv::bitwise_and(seeds, open, seeds);
      ASSERT_GT(cv::countNonZero(seeds), 20) << gap.name << " triangle hidden in picture " << k;
      cv::Mat filled = open.clone();
      for (int y = 0; y < seeds.rows; ++y)
        for (int x = 0; x < seeds.cols; ++x)
          if (seeds.at<uint8_t>(y, x) != 0 && filled.at<uint8_t>(y, x) == 255)
            cv::floodFill(filled, {x, y}, 128, nullptr, 0, 0, 4);
      cv::Mat reached;
      cv::compare(filled, 128, reached, cv::CMP_EQ);
      const cv::Rect spread = cv::boundingRect(reached);
      EXPECT_EQ(spread & bicycle, spread) << "the " << gap.name << " triangle is open in picture " << k;
    }
  }
}

// Scene 33: the rider sits astride the frame, painted in depth: the near
// leg (the body's tone) is in front of every tube, so along its bones it
// shows its own tone (or the near arm or shoe in front of it), never a
// tube's or the background's; the far leg is behind the frame, so in some
// pictures a tube crosses its bones, and it is left out inside the
// frame's main triangle (seen through it, it knotted up with the tubes and
// the near leg), so background shows on its bones there and nowhere else;
// and the tubes run right up to the
// near leg's edge, one outline between them, where a black margin round
// the leg left their ends hanging in mid-air.
TEST(FolkMotionTest, RidersNearLegIsInFrontOfTheFrameAndTheFarLegBehind) {
  const uint32_t pictures = sceneShape(33).frameCount + 1;
  int farCrossed = 0, farHidden = 0, nearMet = 0, looked = 0;
  for (uint32_t k = 0; k < pictures; k += 2) {
    const ScenePicture picture = paintScenePicture(33, k);
    const CyclistMoment m = cyclistAt(beatsOfPicture(33, k), kSceneWidth, kSceneHeight);
    ++looked;
    double full = 0.0;
    cv::minMaxLoc(picture.tone.rowRange(0, static_cast<int>(m.groundY) - 2), nullptr, &full);
    // Tones, shares of the brightest: the far limbs at 0.55, the body and
    // near leg at 0.78, the frame at about a third.
    const auto isFrame = [&](int value) { return value > 0.2 * full && value < 0.43 * full; };
    const auto isNearLeg = [&](int value) { return value > 0.68 * full; };
    const auto bones = [](const LegJoints& leg, double skip) {
      // Points along thigh and shin, clear of the round joints at the ends.
      std::vector<P2> points;
      for (const auto& [a, b] : {std::pair{leg.hip, leg.knee}, std::pair{leg.knee, leg.ankle}})
        for (double f = skip; f <= 1.0 - skip; f += 0.05) points.push_back({a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f});
      return points;
    };
    const auto at = [&](P2 p) {
      return int{picture.tone.at<uint8_t>(static_cast<int>(std::lround(p.y)), static_cast<int>(std::lround(p.x)))};
    };
    for (const P2& p : bones(legJointsOf(m.rider, 1), 0.1))
      EXPECT_TRUE(isNearLeg(at(p))) << "picture " << k << ": the near leg shows tone " << at(p) << " at (" << p.x
                                    << ", " << p.y << ")";
    // The main triangle, from the crank up the seat tube to the saddle's
    // post and over to the head tube's top, grown by a tube's width.
    const std::vector<cv::Point2f> triangle = {cv::Point2f(static_cast<float>(m.crank.x), static_cast<float>(m.crank.y)),
                                               cv::Point2f(static_cast<float>(m.seat.x), static_cast<float>(m.seat.y)),
                                               cv::Point2f(static_cast<float>(m.head.x), static_cast<float>(m.head.y))};
    bool crossed = false, hidden = false;
    for (const P2& p : bones(legJointsOf(m.rider, 0), 0.1)) {
      const int value = at(p);
      crossed = crossed || isFrame(value);
      const bool inside =
          cv::pointPolygonTest(triangle, cv::Point2f(static_cast<float>(p.x), static_cast<float>(p.y)), true) > -8.0;
      hidden = hidden || (inside && value < 0.15 * full);
      // Never the background (a black margin, or a hole) outside the
      // triangle.
      EXPECT_TRUE(value > 0.15 * full || inside)
          << "picture " << k << ": the far leg shows the background at (" << p.x << ", " << p.y << ")";
    }
    farHidden += hidden ? 1 : 0;
    farCrossed += crossed ? 1 : 0;
    // A frame pixel with a near-leg pixel beside it.
    bool met = false;
    for (int y = 1; y + 1 < picture.tone.rows && !met; ++y)
      for (int x = 1; x + 1 < picture.tone.cols && !met; ++x)
        if (isFrame(picture.tone.at<uint8_t>(y, x)))
          for (int d = -1; d <= 1 && !met; d += 2)
            met = isNearLeg(picture.tone.at<uint8_t>(y + d, x)) || isNearLeg(picture.tone.at<uint8_t>(y, x + d));
    nearMet += met ? 1 : 0;
  }
  EXPECT_GT(farCrossed, looked / 3) << "the frame hardly ever passes in front of the far leg";
  EXPECT_GT(farHidden, looked / 2) << "the far leg shows through the frame's triangle";
  EXPECT_EQ(nearMet, looked) << "a margin keeps the tubes off the near leg";
}

// The dances (scenes 4, 10 and 34: one cycle every four beats, at the
// scenes' picture rates) change no joint by more than 0.3 rad from one
// picture to the next, and the pair's partners are never in the same pose.
TEST(FolkMotionTest, DancesEaseFromPictureToPicture) {
  for (uint32_t scene : {4u, 10u, 34u}) {
    const double beatsPerPicture = kSceneBeats[scene - 1] / sceneShape(scene).frameCount;
    const double step = beatsPerPicture * 0.25 * 1.08;  // the quickest dancer's pace
    for (double style : {0.0, 0.3, 0.6, 0.8, 0.9}) {
      for (double phase = 0.0; phase < 1.0; phase += 0.01) {
        const Pose a = dancePose(phase, style), b = dancePose(phase + step, style);
        for (int i = 0; i < 2; ++i) {
          const size_t s = static_cast<size_t>(i);
          EXPECT_LT(std::abs(b.upperArm[s] - a.upperArm[s]), 0.3) << scene << " arm at " << phase;
          EXPECT_LT(std::abs(b.elbow[s] - a.elbow[s]), 0.3) << scene << " elbow at " << phase;
          EXPECT_LT(std::abs(b.upperLeg[s] - a.upperLeg[s]), 0.3) << scene << " leg at " << phase;
          EXPECT_LT(std::abs(b.knee[s] - a.knee[s]), 0.3) << scene << " knee at " << phase;
        }
      }
    }
  }
}

// Scene 3 (one jump every two beats, 50 pictures): every change of pose
// is eased over several frames at 15 a second (4 pictures apart), not
// popped between two: no leg joint turns more than 0.85 rad from one such
// frame to the next, not in the drive out of the crouch, the tuck or the
// landing (a crouch unfolding into the take-off stretch in two frames
// turned the knees over 1 rad a frame), and no arm more than 0.4 rad from
// one picture to the next, even in the swing up through the take-off.
TEST(FolkMotionTest, JumpEasesFromPictureToPicture) {
  const double picture = kSceneBeats[2] / sceneShape(3).frameCount * 0.5;  // turns of the jump a picture
  for (double phase = 0.0; phase < 1.0; phase += 0.005) {
    const Pose a = jumpPose(phase), next = jumpPose(phase + picture), frame = jumpPose(phase + 4.0 * picture);
    for (size_t s = 0; s < 2; ++s) {
      EXPECT_LT(std::abs(next.upperArm[s] - a.upperArm[s]), 0.4) << "arm at " << phase;
      EXPECT_LT(std::abs(next.elbow[s] - a.elbow[s]), 0.4) << "elbow at " << phase;
      EXPECT_LT(std::abs(frame.upperLeg[s] - a.upperLeg[s]), 0.85) << "leg at " << phase;
      EXPECT_LT(std::abs(frame.knee[s] - a.knee[s]), 0.85) << "knee at " << phase;
    }
  }
}

// Scene 3: the jumper's shadow answers the gap under its soles. The
// shadow's width (the span of its hatching on the floor, just under the
// soles' line) narrows as the jumper rises, to well under two thirds of
// its width on the ground at the top of the flight, and from one picture to
// the next changes by no more than the gap does (a pixel or two of rounding
// aside): no sudden shrink, no size held after take-off.
TEST(FolkMotionTest, JumpersShadowShrinksSmoothlyWithHeight) {
  const double floorY = kSceneHeight * 0.93;
  const double full = fullTone(3, static_cast<int>(floorY));
  const uint32_t pictures = sceneShape(3).frameCount + 1;
  std::vector<double> widths, gaps;
  for (uint32_t k = 0; k < pictures; ++k) {
    const ScenePicture picture = paintScenePicture(3, k);
    double left = kSceneWidth, right = 0.0;
    for (const std::vector<P2>& piece : picture.ink)
      for (const P2& p : piece)
        if (p.y >= floorY - 1.0 && p.y <= floorY + 16.0) {
          left = std::min(left, p.x);
          right = std::max(right, p.x);
        }
    ASSERT_LT(left, right) << "picture " << k << ": no shadow under the jumper";
    int lowest = 0;
    for (int y = 0; y < static_cast<int>(std::ceil(floorY)) + 2; ++y)
      for (int x = 0; x < picture.tone.cols; ++x)
        if (picture.tone.at<uint8_t>(y, x) > 0.45 * full) lowest = y;
    widths.push_back(right - left);
    gaps.push_back(floorY - (lowest + 1));
  }
  const size_t top = static_cast<size_t>(std::max_element(gaps.begin(), gaps.end()) - gaps.begin());
  ASSERT_GT(gaps[top], 0.15 * kSceneHeight * 0.6) << "the jumper barely leaves the floor";
  EXPECT_LT(widths[top], 0.65 * widths[0]) << "the shadow keeps its size at the top of the flight";
  for (size_t k = 1; k < widths.size(); ++k) {
    EXPECT_LE(std::abs(widths[k] - widths[k - 1]), std::abs(gaps[k] - gaps[k - 1]) + 2.0)
        << "picture " << k << ": the shadow changes faster than the jumper moves";
    // Rising, it narrows; falling, it widens (a pixel of rounding either way).
    if (gaps[k] > gaps[k - 1] + 1.0) {
      EXPECT_LE(widths[k], widths[k - 1] + 1.0) << "picture " << k;
    }
    if (gaps[k] < gaps[k - 1] - 1.0) {
      EXPECT_GE(widths[k], widths[k - 1] - 1.0) << "picture " << k;
    }
  }
}

}  // namespace

namespace {

struct GroupScene {
  uint32_t scene;
  Group (*at)(double beats, double width, double height);
  // Folk whose tone levels differ by this much may pass in front of one
  // another (their outlines stay apart in tone); closer ones never touch.
  double overlapGap;
  // The first two hold each other's near hand: they touch there only.
  bool heldHands = false;
};
// The scenes of several folk at once, with the function that poses them:
// nobody passes in front of anybody else, not even the crowd's near row in
// front of its far row (its outline would show through the nearer body),
// and the pair's partners join hands.
const GroupScene kGroupScenes[] = {
    {10, pairAt, 2.0, true}, {11, crowdAt, 2.0}, {34, fireDancersAt, 2.0}, {42, farewellAt, 2.0}};

// Where one figure alone paints, as a mask over the picture.
cv::Mat figureMask(const Pose& pose) {
  Canvas canvas = makeCanvas(kSceneWidth, kSceneHeight);
  drawFigure(canvas, pose, Rgb{1.0, 1.0, 1.0});
  cv::Mat mask;
  cv::compare(toTonePicture(canvas), 24, mask, cv::CMP_GT);
  return mask;
}

double largestJointGap(const Pose& a, const Pose& b) {
  double gap = 0.0;
  for (size_t s = 0; s < 2; ++s)
    for (const auto member : {&Pose::upperArm, &Pose::elbow, &Pose::upperLeg, &Pose::knee})
      gap = std::max(gap, std::abs((a.*member)[s] - (b.*member)[s]));
  return gap;
}

}  // namespace

// No clones: in every picture of a group scene, any two of its folk differ
// in some joint by a clear angle (a tenth of a right angle at least), so
// none is a copy of another, mirrored or not.
TEST(FolkGroupTest, NoTwoFolkOfAGroupShareAPose) {
  for (const GroupScene& g : kGroupScenes) {
    for (uint32_t k = 0; k <= sceneShape(g.scene).frameCount; ++k) {
      const Group group = g.at(beatsOfPicture(g.scene, k), kSceneWidth, kSceneHeight);
      ASSERT_GE(group.poses.size(), 2u) << "scene " << g.scene;
      ASSERT_EQ(group.levels.size(), group.poses.size()) << "scene " << g.scene;
      for (size_t i = 0; i < group.poses.size(); ++i)
        for (size_t j = i + 1; j < group.poses.size(); ++j)
          EXPECT_GT(largestJointGap(group.poses[i], group.poses[j]), 0.16)
              << "scene " << g.scene << " picture " << k << ": folk " << i << " and " << j;
    }
  }
}

// Every figure of a group stands whole inside every picture, 8 px clear of
// its sides and top, and no two touch (4 px apart at least), so none
// merges with another into one shape.
TEST(FolkGroupTest, FolkStandWholeAndApart) {
  constexpr int kMargin = 8;
  const cv::Mat gap = cv::getStructuringElement(cv::MORPH_RECT, {5, 5});
  for (const GroupScene& g : kGroupScenes) {
    const uint32_t last = sceneShape(g.scene).frameCount;
    for (uint32_t k = 0; k <= last; ++k) {
      const Group group = g.at(beatsOfPicture(g.scene, k), kSceneWidth, kSceneHeight);
      std::vector<cv::Mat> masks;
      for (const Pose& pose : group.poses) {
        masks.push_back(figureMask(pose));
        const cv::Rect box = cv::boundingRect(masks.back());
        const std::string where = "scene " + std::to_string(g.scene) + " picture " + std::to_string(k);
        ASSERT_FALSE(box.empty()) << where;
        EXPECT_GE(box.x, kMargin) << where;
        EXPECT_GE(box.y, kMargin) << where;
        EXPECT_LE(box.x + box.width, kSceneWidth - kMargin) << where;
        cv::dilate(masks.back(), masks.back(), gap);
      }
      for (size_t i = 0; i < masks.size(); ++i)
        for (size_t j = i + 1; j < masks.size(); ++j) {
          if (std::abs(group.levels[i] - group.levels[j]) >= g.overlapGap) continue;
          cv::Mat both;
          cv::bitwise_and(masks[i], masks[j], both);
          if (g.heldHands && i == 0 && j == 1) {
            // Held hands: within a tenth of the leader's height of the
            // two hands' midpoint.
            const P2 a = handOf(group.poses[0], 1), b = handOf(group.poses[1], 1);
            cv::circle(both, {static_cast<int>(std::lround((a.x + b.x) / 2)), static_cast<int>(std::lround((a.y + b.y) / 2))},
                       static_cast<int>(0.1 * group.poses[0].height), 0, cv::FILLED);
          }
          EXPECT_EQ(cv::countNonZero(both), 0)
              << "scene " << g.scene << " picture " << k << ": folk " << i << " and " << j << " touch";
        }
    }
  }
}

// Scene 4: the stage lamp hangs clear of the picture's top, in every
// picture (it follows the dancer across), so its outline is never cut by
// the edge.
TEST(FolkMotionTest, StageLampHangsClearOfTheTop) {
  constexpr int kMargin = 8;
  for (uint32_t k = 0; k <= sceneShape(4).frameCount; ++k) {
    const cv::Mat top = tonePicture(4, k).rowRange(0, kMargin);
    EXPECT_EQ(cv::countNonZero(top > 24), 0) << "picture " << k;
  }
}

namespace {

// The lower of a figure's two soles, canvas pixels.
double soleY(const Pose& pose) { return std::max(footBallOf(pose, 0).y, footBallOf(pose, 1).y); }

}  // namespace

// Scene 42: in every picture the traveller's near hand is on the
// suitcase's handle (the case never floats beside him), the handle hangs
// below his hip, and the case clears the ground.
TEST(FolkMotionTest, TravellerHoldsTheSuitcase) {
  const uint32_t last = sceneShape(42).frameCount;
  for (uint32_t k = 0; k <= last; ++k) {
    const double beats = beatsOfPicture(42, k);
    const Pose traveller = farewellAt(beats, kSceneWidth, kSceneHeight).poses.back();
    const P2 handle = suitcaseHandleAt(beats, kSceneWidth, kSceneHeight);
    const P2 hand = handOf(traveller, 1);
    EXPECT_LT(std::hypot(hand.x - handle.x, hand.y - handle.y), 0.03 * traveller.height) << "picture " << k;
    EXPECT_GT(handle.y, traveller.hip.y) << "picture " << k;
    EXPECT_LT(handle.y + 0.25 * traveller.height, soleY(traveller)) << "picture " << k;
  }
}

// Scene 42: the traveller really walks over still ground: a foot on the
// ground (its ball within 2 px of the ground line) in two pictures running
// moves at most 2 px along it, and over the scene he covers a good part of
// the picture, away from the house (rightwards). (Measured from the
// ground line, not from his lower sole: with both feet off their balls,
// heel down and heel up, the landing foot's ball still swings forward over
// the ground, as it should.)
TEST(FolkMotionTest, TravellerStepsWithPlantedFeet) {
  const uint32_t last = sceneShape(42).frameCount;
  const auto travellerAt = [](uint32_t k) {
    return farewellAt(beatsOfPicture(42, k), kSceneWidth, kSceneHeight).poses.back();
  };
  const double groundY = kSceneHeight * 0.95;
  int planted = 0;
  for (uint32_t k = 1; k <= last; ++k) {
    const Pose a = travellerAt(k - 1), b = travellerAt(k);
    for (int i = 0; i < 2; ++i) {
      const P2 before = footBallOf(a, i), after = footBallOf(b, i);
      if (groundY - before.y > 2.0 || groundY - after.y > 2.0) continue;
      ++planted;
      EXPECT_LE(std::abs(after.x - before.x), 2.0) << "picture " << k << " foot " << i;
    }
  }
  EXPECT_GE(planted, static_cast<int>(last) / 2);
  EXPECT_GT(travellerAt(last).hip.x - travellerAt(0).hip.x, 0.25 * kSceneWidth);
}

// Scene 11: every far walker's soles stand on the ground, well below its
// back edge, never on the horizon line itself.
TEST(FolkMotionTest, FarWalkersStandBelowTheHorizon) {
  const double horizon = kSceneHeight * kCrowdHorizon;
  for (uint32_t k = 0; k <= sceneShape(11).frameCount; ++k) {
    const Group g = crowdAt(beatsOfPicture(11, k), kSceneWidth, kSceneHeight);
    for (const Pose& walker : g.poses)
      EXPECT_GT(soleY(walker), horizon + 20.0) << "picture " << k;
  }
}

// Scene 34: the ring round the fire is seen in depth: in every picture the
// dancers are painted back to front (each one's feet lower than the one
// before), the nearer ones taller, every one standing on the ground well
// below its back edge; and over the scene each dancer's steps carry it
// over the ground.
TEST(FolkMotionTest, FireDancersCircleInDepth) {
  const double horizon = kSceneHeight * kFireHorizon;
  const uint32_t last = sceneShape(34).frameCount;
  for (uint32_t k = 0; k <= last; ++k) {
    const Group g = fireDancersAt(beatsOfPicture(34, k), kSceneWidth, kSceneHeight);
    for (size_t i = 0; i < g.poses.size(); ++i) {
      EXPECT_GT(soleY(g.poses[i]), horizon + 20.0) << "picture " << k << " dancer " << i;
      if (i == 0) continue;
      const Pose& behind = g.poses[i - 1];
      const Pose& front = g.poses[i];
      EXPECT_GT(front.hip.y + hipHeight(front), behind.hip.y + hipHeight(behind)) << "picture " << k;
      EXPECT_GT(front.height, behind.height) << "picture " << k;
    }
  }
  // The dancers keep their depth order over the scene (none passes
  // another), so the i-th furthest at its start and at its end is one
  // dancer: each keeps its place round the fire, its steps carrying it no
  // further than a fifth of its height from where it began.
  const Group first = fireDancersAt(0.0, kSceneWidth, kSceneHeight);
  const Group end = fireDancersAt(kSceneBeats[33], kSceneWidth, kSceneHeight);
  ASSERT_EQ(first.poses.size(), end.poses.size());
  for (size_t i = 0; i < first.poses.size(); ++i) {
    const P2 a = first.poses[i].hip, b = end.poses[i].hip;
    EXPECT_LT(std::hypot(b.x - a.x, b.y - a.y), 0.2 * first.poses[i].height) << "dancer " << i;
  }
}

// Scene 34: the ring is no troupe of clones stepping as one: each dancer
// lifts a foot (its ball clear of the other's by 2 px) at moments of its
// own, at least once in the scene, and never within a quarter of a beat
// of another dancer's lift.
TEST(FolkMotionTest, FireDancersStepEachAtAMomentOfItsOwn) {
  const uint32_t last = sceneShape(34).frameCount;
  const double picturesPerBeat = last / kSceneBeats[33];
  std::vector<std::vector<uint32_t>> lifts;
  std::vector<bool> lifted;
  for (uint32_t k = 0; k <= last; ++k) {
    const Group g = fireDancersAt(beatsOfPicture(34, k), kSceneWidth, kSceneHeight);
    lifts.resize(g.poses.size());
    lifted.resize(g.poses.size(), true);  // a foot already up at the start is no lift
    for (size_t i = 0; i < g.poses.size(); ++i) {
      const bool up = std::abs(footBallOf(g.poses[i], 0).y - footBallOf(g.poses[i], 1).y) > 2.0;
      if (up && !lifted[i]) lifts[i].push_back(k);
      lifted[i] = up;
    }
  }
  ASSERT_EQ(lifts.size(), 4u);
  for (size_t i = 0; i < lifts.size(); ++i) {
    EXPECT_FALSE(lifts[i].empty()) << "dancer " << i << " never lifts a foot";
    for (size_t j = i + 1; j < lifts.size(); ++j)
      for (uint32_t a : lifts[i])
        for (uint32_t b : lifts[j])
          EXPECT_GT(std::abs(static_cast<double>(a) - static_cast<double>(b)), 0.25 * picturesPerBeat)
              << "dancers " << i << " and " << j << " lift a foot together at pictures " << a << " and " << b;
  }
}

// Scenes 10 and 34: the ground's back edge (the dance floor's, the foot
// of the hills behind the fire) keeps clear of every dancer: in every
// picture the highest painted point of any dancer alone (a raised hand or
// a head) is at least 10 px under it, so no line of the ground crosses a
// neck or a head or seems to hold up a hand.
TEST(FolkGroupTest, DancersReachNoHigherThanTheGroundsBackEdge) {
  struct Case {
    uint32_t scene;
    Group (*at)(double beats, double width, double height);
    double edge;  // share of the picture's height
  };
  const Case cases[] = {{10, pairAt, kPairFloorBack}, {34, fireDancersAt, kFireHorizon}};
  for (const Case& c : cases) {
    for (uint32_t k = 0; k <= sceneShape(c.scene).frameCount; ++k) {
      const Group g = c.at(beatsOfPicture(c.scene, k), kSceneWidth, kSceneHeight);
      for (size_t i = 0; i < g.poses.size(); ++i) {
        const cv::Rect box = cv::boundingRect(figureMask(g.poses[i]));
        ASSERT_FALSE(box.empty());
        EXPECT_GE(box.y - c.edge * kSceneHeight, 10.0) << "scene " << c.scene << " picture " << k << " dancer " << i;
      }
    }
  }
}

// Scene 10: the partners dance as a pair: the leader on the left facing
// right, the other on the right facing left, their near hands joined in
// every picture (within a twentieth of the leader's height), the joined
// hands swinging with the dance (through 8 px up and down at least over
// the scene) yet easing (under 10 px from one picture to the next).
TEST(FolkMotionTest, PartnersHoldHandsAndFaceEachOther) {
  double top = 1e9, bottom = -1e9;
  P2 before;
  for (uint32_t k = 0; k <= sceneShape(10).frameCount; ++k) {
    const Group g = pairAt(beatsOfPicture(10, k), kSceneWidth, kSceneHeight);
    ASSERT_EQ(g.poses.size(), 2u);
    const Pose& lead = g.poses[0];
    const Pose& partner = g.poses[1];
    EXPECT_LT(lead.hip.x, partner.hip.x) << "picture " << k;
    EXPECT_FALSE(lead.facingLeft) << "picture " << k;
    EXPECT_TRUE(partner.facingLeft) << "picture " << k;
    const P2 a = handOf(lead, 1), b = handOf(partner, 1);
    EXPECT_LT(std::hypot(a.x - b.x, a.y - b.y), 0.05 * lead.height) << "picture " << k << ": the hands part";
    const P2 held = {(a.x + b.x) / 2.0, (a.y + b.y) / 2.0};
    top = std::min(top, held.y);
    bottom = std::max(bottom, held.y);
    if (k > 0) {
      EXPECT_LT(std::hypot(held.x - before.x, held.y - before.y), 10.0) << "picture " << k;
    }
    before = held;
  }
  EXPECT_GT(bottom - top, 8.0) << "the joined hands hang still";
}

// Scene 34: the fire burns in the clear. In every picture no dancer comes
// within 10 px of the fire's bounds, and the bounds hold the whole fire:
// every bright pixel of the painted picture below the horizon (the
// flames, at 0.8 of full tone and more) that no dancer paints lies inside
// them. And the flame flickers all through the scene: its painted area
// changes in every stretch of three pictures, by under a sixth from one
// picture to the next (no jumps).
TEST(FolkMotionTest, FireDancersKeepClearOfTheFire) {
  const FireBounds fire = fireBoundsAt(kSceneWidth, kSceneHeight);
  const cv::Rect bounds(static_cast<int>(std::floor(fire.left)), static_cast<int>(std::floor(fire.top)),
                        static_cast<int>(std::ceil(fire.right - fire.left)) + 1,
                        static_cast<int>(std::ceil(fire.bottom - fire.top)) + 1);
  const int horizon = static_cast<int>(std::ceil(kSceneHeight * kFireHorizon));
  const cv::Mat reach = cv::getStructuringElement(cv::MORPH_ELLIPSE, {21, 21});
  std::vector<int> flameArea;
  for (uint32_t k = 0; k <= sceneShape(34).frameCount; ++k) {
    const Group g = fireDancersAt(beatsOfPicture(34, k), kSceneWidth, kSceneHeight);
    cv::Mat dancers = cv::Mat::zeros(kSceneHeight, kSceneWidth, CV_8U);
    for (size_t i = 0; i < g.poses.size(); ++i) {
      cv::Mat mask = figureMask(g.poses[i]);
      cv::dilate(mask, mask, reach);
      EXPECT_EQ(cv::countNonZero(mask(bounds)), 0) << "picture " << k << ": dancer " << i << " reaches the fire";
      dancers |= mask;
    }
    const cv::Mat tone = tonePicture(34, k);
    double full = 0.0;
    cv::minMaxLoc(tone.rowRange(horizon, tone.rows), nullptr, &full);
    cv::Mat flame = tone > 0.7 * full;
    flame.rowRange(0, horizon).setTo(0);
    flame.setTo(0, dancers);
    const int inside = cv::countNonZero(flame(bounds));
    EXPECT_EQ(cv::countNonZero(flame), inside) << "picture " << k << ": flames outside the fire's bounds";
    EXPECT_GT(inside, 1500) << "picture " << k << ": no fire";
    flameArea.push_back(inside);
  }
  for (size_t k = 1; k < flameArea.size(); ++k) {
    EXPECT_LT(std::abs(flameArea[k] - flameArea[k - 1]), flameArea[k - 1] / 6) << "picture " << k;
    if (k >= 2) {
      EXPECT_TRUE(flameArea[k] != flameArea[k - 1] || flameArea[k - 1] != flameArea[k - 2])
          << "the flame stands still at picture " << k;
    }
  }
}

// Scenes 10, 11, 34 and 42: a foot on the ground (its ball within 1 px of
// the figure's lowest sole) in two pictures, one or two pictures apart, has
// moved at most 2 px along it: every walker's stride matches how far it
// travels, whatever its size and pace, and the folk waving at the door
// shift their weight over feet that stay put. A dancer's touching foot may brush
// the floor a little more as the weight passes to it, never skate.
TEST(FolkGroupTest, PlantedFeetDoNotSkate) {
  for (const GroupScene& g : kGroupScenes) {
    if (g.scene != 10 && g.scene != 11 && g.scene != 34 && g.scene != 42) continue;
    const double tolerance = g.scene == 11 ? 2.0 : 3.0;
    const uint32_t last = sceneShape(g.scene).frameCount;
    int planted = 0;
    for (uint32_t apart : {1u, 2u}) {
      for (uint32_t k = apart; k <= last; ++k) {
        const Group a = g.at(beatsOfPicture(g.scene, k - apart), kSceneWidth, kSceneHeight);
        const Group b = g.at(beatsOfPicture(g.scene, k), kSceneWidth, kSceneHeight);
        ASSERT_EQ(a.poses.size(), b.poses.size());
        for (size_t w = 0; w < a.poses.size(); ++w) {
          for (int i = 0; i < 2; ++i) {
            const P2 before = footBallOf(a.poses[w], i), after = footBallOf(b.poses[w], i);
            if (soleY(a.poses[w]) - before.y > 1.0 || soleY(b.poses[w]) - after.y > 1.0) continue;
            ++planted;
            EXPECT_LE(std::abs(after.x - before.x), tolerance) << "scene " << g.scene << " figure " << w << " foot " << i
                                                         << " pictures " << k - apart << " to " << k;
          }
        }
      }
    }
    EXPECT_GE(planted, static_cast<int>(last)) << "scene " << g.scene;
  }
}

// Scene 11: the walkers are not clones in size or pace: their heights
// differ by at least 2% of the picture from one another in each row, and
// over the scene no two cover the same ground (to within 4 px).
TEST(FolkMotionTest, CrowdWalkersDifferInSizeAndPace) {
  const Group start = crowdAt(0.0, kSceneWidth, kSceneHeight);
  const Group end = crowdAt(kSceneBeats[10], kSceneWidth, kSceneHeight);
  for (size_t i = 0; i < start.poses.size(); ++i)
    for (size_t j = i + 1; j < start.poses.size(); ++j) {
      if (start.levels[i] == start.levels[j]) {
        EXPECT_GT(std::abs(start.poses[i].height - start.poses[j].height), 0.02 * kSceneHeight)
            << "walkers " << i << " and " << j;
      }
      const double travelI = end.poses[i].hip.x - start.poses[i].hip.x;
      const double travelJ = end.poses[j].hip.x - start.poses[j].hip.x;
      EXPECT_GT(std::abs(travelI - travelJ), 4.0) << "walkers " << i << " and " << j;
    }
}

// Scene 11: the street is seen in one perspective from just above the
// walkers' heads: in every picture every head is under the horizon (no
// line of the ground crosses a walker) and, but for a child's, within a
// fifth of its height of it; one standing further back (its soles 20 px higher or more) is
// smaller than one standing nearer; and the walkers go both ways, at
// least two to the left and two to the right.
TEST(FolkMotionTest, CrowdStandsInOnePerspectiveAndWalksBothWays) {
  const double horizon = kSceneHeight * kCrowdHorizon;
  for (uint32_t k = 0; k <= sceneShape(11).frameCount; k += 3) {
    const Group g = crowdAt(beatsOfPicture(11, k), kSceneWidth, kSceneHeight);
    for (size_t i = 0; i < g.poses.size(); ++i) {
      const double top = cv::boundingRect(figureMask(g.poses[i])).y;
      EXPECT_GT(top, horizon + 1.0) << "picture " << k << " walker " << i;
      // A child, well under the size of someone standing beside it in
      // depth, keeps its head lower.
      const bool child = std::any_of(g.poses.begin(), g.poses.end(), [&](const Pose& other) {
        return std::abs(soleY(other) - soleY(g.poses[i])) < 10.0 && other.height > 1.4 * g.poses[i].height;
      });
      if (!child) {
        EXPECT_LT(top, horizon + 0.2 * g.poses[i].height) << "picture " << k << " walker " << i;
      }
      for (size_t j = 0; j < g.poses.size(); ++j) {
        if (soleY(g.poses[i]) + 20.0 < soleY(g.poses[j])) {
          EXPECT_LT(g.poses[i].height, g.poses[j].height) << "picture " << k << " walkers " << i << ", " << j;
        }
      }
    }
  }
  const Group start = crowdAt(0.0, kSceneWidth, kSceneHeight);
  const Group end = crowdAt(kSceneBeats[10], kSceneWidth, kSceneHeight);
  int left = 0, right = 0;
  for (size_t i = 0; i < start.poses.size(); ++i) {
    const double travel = end.poses[i].hip.x - start.poses[i].hip.x;
    EXPECT_GT(std::abs(travel), 0.1 * start.poses[i].height) << "walker " << i << " hardly moves";
    (travel < 0.0 ? left : right) += 1;
  }
  EXPECT_GE(left, 2);
  EXPECT_GE(right, 2);
}

// Scene 42: the suitcase hangs on the near side of the traveller's legs:
// in every picture the middle of the case, just below the handle, shows
// the case's own tone, the same in every picture (a leg or the other hand
// painted over it would change it), and not black.
TEST(FolkMotionTest, SuitcaseHidesTheLegsBehindIt) {
  const uint32_t last = sceneShape(42).frameCount;
  int first = -1;
  for (uint32_t k = 0; k <= last; ++k) {
    const double beats = beatsOfPicture(42, k);
    const Pose traveller = farewellAt(beats, kSceneWidth, kSceneHeight).poses.back();
    const P2 handle = suitcaseHandleAt(beats, kSceneWidth, kSceneHeight);
    const cv::Mat tone = tonePicture(42, k);
    const int x = static_cast<int>(std::lround(handle.x));
    const int y = static_cast<int>(std::lround(handle.y + 0.11 * traveller.height));
    double low = 0.0, high = 0.0;
    cv::minMaxLoc(tone(cv::Rect(x - 3, y - 3, 7, 7)), &low, &high);
    EXPECT_LE(high - low, 2.0) << "picture " << k << ": something crosses the case";
    if (first < 0) first = static_cast<int>(low);
    EXPECT_NEAR(low, first, 2.0) << "picture " << k;
    EXPECT_GT(low, 24.0) << "picture " << k;
  }
}

// Scene 42: the house stands whole inside every picture, clear of its
// left side and top by a margin (the bus runs on past the right side;
// the pavement, reaching both sides, is left out: everything brighter
// than it), and each of the goodbye's folk stands on the ground line: its
// lowest painted row within 2 px of it.
TEST(FolkMotionTest, GoodbyeFolkStandOnTheGround) {
  const double groundY = kSceneHeight * 0.95;
  const uint32_t pictures = sceneShape(42).frameCount + 1;
  for (uint32_t k = 0; k < pictures; k += 3) {
    const cv::Mat tone = tonePicture(42, k);
    const int pavement = tone.at<uint8_t>(static_cast<int>(groundY) - 4, 2);
    ASSERT_GT(pavement, 24) << "picture " << k << ": no pavement";
    cv::Mat lit;
    cv::compare(tone.rowRange(0, static_cast<int>(groundY) - 1), pavement + 8, lit, cv::CMP_GT);
    const cv::Rect box = cv::boundingRect(lit);
    EXPECT_GE(box.x, 8) << "picture " << k;
    EXPECT_GE(box.y, 8) << "picture " << k;
    for (const Pose& pose : farewellAt(beatsOfPicture(42, k), kSceneWidth, kSceneHeight).poses) {
      const cv::Rect figure = cv::boundingRect(figureMask(pose));
      EXPECT_NEAR(figure.y + figure.height, groundY, 2.0) << "picture " << k;
    }
  }
}

namespace {

// Where a figure's face is: the top 0.12 of its height of the figure
// posed alike but with both arms hanging, as a mask.
cv::Mat headMask(Pose pose) {
  for (size_t s = 0; s < 2; ++s) pose.upperArm[s] = pose.elbow[s] = 0.0;
  cv::Mat mask = figureMask(pose);
  const cv::Rect box = cv::boundingRect(mask);
  mask.rowRange(std::min(mask.rows, box.y + static_cast<int>(0.12 * pose.height)), mask.rows).setTo(0);
  return mask;
}

}  // namespace

// Scene 42: everyone waves with the whole arm and no hand passes over a
// head: in every picture each waving hand (the host's and the child's
// near hands, the child's far one, the traveller's far one) keeps a
// tenth of its figure's height from every head of the scene, no near arm
// crosses its own face, and over the
// scene each of them travels a wide arc (a quarter of its figure's height
// up and down or across, at least: a forearm rocking from the elbow
// moves the hand half that), easing: under 12 px from picture to picture
// (both measured from the arm's shoulder, so the traveller's walk does not
// count).
TEST(FolkMotionTest, GoodbyeWavesKeepClearOfTheHeads) {
  struct WavingHand {
    size_t figure;
    int arm;
  };
  const WavingHand hands[] = {{0, 1}, {1, 1}, {1, 0}, {2, 0}};
  const uint32_t last = sceneShape(42).frameCount;
  std::vector<std::vector<P2>> paths(std::size(hands));
  for (uint32_t k = 0; k <= last; ++k) {
    const Group g = farewellAt(beatsOfPicture(42, k), kSceneWidth, kSceneHeight);
    ASSERT_EQ(g.poses.size(), 3u);
    cv::Mat heads = cv::Mat::zeros(kSceneHeight, kSceneWidth, CV_8U);
    for (const Pose& pose : g.poses) heads |= headMask(pose);
    for (size_t h = 0; h < std::size(hands); ++h) {
      const Pose& pose = g.poses[hands[h].figure];
      const P2 hand = handOf(pose, hands[h].arm), shoulder = shoulderOf(pose, hands[h].arm);
      paths[h].push_back({hand.x - shoulder.x, hand.y - shoulder.y});
      cv::Mat reach = cv::Mat::zeros(kSceneHeight, kSceneWidth, CV_8U);
      cv::circle(reach, {static_cast<int>(std::lround(hand.x)), static_cast<int>(std::lround(hand.y))},
                 static_cast<int>(0.1 * pose.height), 255, cv::FILLED);
      EXPECT_EQ(cv::countNonZero(reach & heads), 0)
          << "picture " << k << ": hand " << h << " over a head";
      // A near arm (painted at the figure's full tone, in front of the
      // head) never crosses its own face: painted alone, the figure shows
      // no more of that tone on its head than it does with the arm hanging
      // at its side (the hair is painted at full tone too).
      if (hands[h].arm == 1) {
        const auto fullTone = [](const Pose& figure) {
          Canvas canvas = makeCanvas(kSceneWidth, kSceneHeight);
          drawFigure(canvas, figure, Rgb{1.0, 1.0, 1.0});
          const cv::Mat tone = toTonePicture(canvas);
          double full = 0.0;
          cv::minMaxLoc(tone, nullptr, &full);
          return cv::Mat(tone > 0.9 * full);
        };
        Pose hanging = pose;
        hanging.upperArm[1] = 0.0;
        hanging.elbow[1] = 0.1;
        EXPECT_EQ(cv::countNonZero(fullTone(pose) & ~fullTone(hanging) & headMask(pose)), 0)
            << "picture " << k << ": arm " << h << " across the face";
      }
    }
  }
  for (size_t h = 0; h < std::size(hands); ++h) {
    double left = 1e9, right = -1e9, top = 1e9, bottom = -1e9;
    for (size_t k = 0; k < paths[h].size(); ++k) {
      const P2 at = paths[h][k];
      left = std::min(left, at.x);
      right = std::max(right, at.x);
      top = std::min(top, at.y);
      bottom = std::max(bottom, at.y);
      if (k > 0) {
        EXPECT_LT(std::hypot(at.x - paths[h][k - 1].x, at.y - paths[h][k - 1].y), 12.0)
            << "hand " << h << " jumps at picture " << k;
      }
    }
    const double height = farewellAt(0.0, kSceneWidth, kSceneHeight).poses[hands[h].figure].height;
    EXPECT_GT(std::max(right - left, bottom - top), height / 4.0) << "hand " << h << " hardly waves";
  }
}

// Scene 42: the traveller never shows what is behind him: in every
// picture the whole of his outline's hull (the gaps between his legs and
// beside his arms too), but for his own painted shape, the suitcase and
// whatever other figure stands in it, shows only the night (black) or the
// ground, and no ink line (but the suitcase's grip) crosses it; the bus
// and the house stay outside it.
TEST(FolkMotionTest, TravellerHidesNothingBehindHim) {
  const uint32_t last = sceneShape(42).frameCount;
  const int groundRow = static_cast<int>(std::ceil(kSceneHeight * 0.95)) + 3;
  const cv::Mat apart = cv::getStructuringElement(cv::MORPH_RECT, {5, 5});
  for (uint32_t k = 0; k <= last; k += 2) {
    const double beats = beatsOfPicture(42, k);
    const Group g = farewellAt(beats, kSceneWidth, kSceneHeight);
    const Pose& traveller = g.poses.back();
    const cv::Mat body = figureMask(traveller);
    std::vector<cv::Point> points;
    cv::findNonZero(body, points);
    std::vector<cv::Point> hull;
    cv::convexHull(points, hull);
    cv::Mat gaps = cv::Mat::zeros(kSceneHeight, kSceneWidth, CV_8U);
    cv::fillConvexPoly(gaps, hull, 255);
    cv::Mat others = body.clone();
    for (size_t i = 0; i + 1 < g.poses.size(); ++i) others |= figureMask(g.poses[i]);
    cv::dilate(others, others, apart);
    gaps.setTo(0, others);
    // The suitcase and its grip: from above the handle to below the case.
    const P2 handle = suitcaseHandleAt(beats, kSceneWidth, kSceneHeight);
    const cv::Rect suitcase(static_cast<int>(handle.x - 0.13 * traveller.height), static_cast<int>(handle.y - 6.0),
                            static_cast<int>(0.26 * traveller.height), static_cast<int>(0.2 * traveller.height) + 12);
    gaps(suitcase & cv::Rect(0, 0, kSceneWidth, kSceneHeight)).setTo(0);
    // The ground's edge row, where the soles stand, blends both tones.
    gaps.rowRange(groundRow - 4, kSceneHeight).setTo(0);
    ASSERT_GT(cv::countNonZero(gaps), 200) << "picture " << k;
    const ScenePicture picture = paintScenePicture(42, k);
    const int groundTone = picture.tone.at<uint8_t>(groundRow, 3);
    cv::Mat shown = (picture.tone > 12) & (cv::abs(picture.tone - groundTone) > 6);
    cv::Mat seen = shown & gaps;
    EXPECT_EQ(cv::countNonZero(seen), 0) << "picture " << k << ": something shows in the traveller's gaps at "
                                         << cv::boundingRect(seen) << " " << cv::boundingRect(gaps);
    for (const auto& line : picture.ink)
      for (const P2& at : line) {
        const int x = static_cast<int>(at.x), y = static_cast<int>(at.y);
        if (x < 0 || y < 0 || x >= kSceneWidth || y >= kSceneHeight) continue;
        EXPECT_EQ(gaps.at<uint8_t>(y, x), 0) << "picture " << k << ": an ink line crosses the traveller at " << x
                                              << ", " << y;
      }
  }
}

// Scenes 10, 11, 34 and 42: no hand or foot of any figure jumps: from
// one picture to the next each moves under 16 px (a limb sweeping further
// in one picture reads as a pop). Each group keeps its order from
// picture to picture.
TEST(FolkGroupTest, HandsAndFeetNeverJump) {
  for (const GroupScene& g : kGroupScenes) {
    Group before = g.at(0.0, kSceneWidth, kSceneHeight);
    for (uint32_t k = 1; k <= sceneShape(g.scene).frameCount; ++k) {
      const Group after = g.at(beatsOfPicture(g.scene, k), kSceneWidth, kSceneHeight);
      ASSERT_EQ(before.poses.size(), after.poses.size());
      for (size_t i = 0; i < after.poses.size(); ++i) {
        const Pose& a = before.poses[i];
        const Pose& b = after.poses[i];
        for (int s = 0; s < 2; ++s) {
          for (const auto end : {&handOf, &footBallOf}) {
            const P2 from = end(a, s), to = end(b, s);
            const double step = std::hypot(to.x - from.x, to.y - from.y);
            EXPECT_LT(step, 16.0) << "scene " << g.scene << " picture " << k << " figure " << i << " limb " << s;
          }
        }
      }
      before = after;
    }
  }
}

// Scenes 10 and 34: every dancer eases from one picture to the next, as
// posed in its scene (its own pace, arm carriage and turn on the ring):
// no joint, nor the lean or the head's nod, changes by more than 0.2 rad
// between two pictures running, so no pose pops in.
TEST(FolkGroupTest, DancersEaseFromPictureToPicture) {
  for (const GroupScene& g : kGroupScenes) {
    if (g.scene != 10 && g.scene != 34) continue;
    Group before = g.at(0.0, kSceneWidth, kSceneHeight);
    for (uint32_t k = 1; k <= sceneShape(g.scene).frameCount; ++k) {
      const Group after = g.at(beatsOfPicture(g.scene, k), kSceneWidth, kSceneHeight);
      ASSERT_EQ(before.poses.size(), after.poses.size());
      for (size_t i = 0; i < after.poses.size(); ++i) {
        // The ring repaints back to front: match each dancer by its place.
        size_t j = 0;
        for (size_t c = 1; c < before.poses.size(); ++c)
          if (std::hypot(before.poses[c].hip.x - after.poses[i].hip.x, before.poses[c].hip.y - after.poses[i].hip.y) <
              std::hypot(before.poses[j].hip.x - after.poses[i].hip.x, before.poses[j].hip.y - after.poses[i].hip.y))
            j = c;
        const Pose& a = before.poses[j];
        const Pose& b = after.poses[i];
        const double gap = std::max({largestJointGap(a, b), std::abs(a.lean - b.lean), std::abs(a.headTilt - b.headTilt)});
        EXPECT_LT(gap, 0.2) << "scene " << g.scene << " picture " << k << " dancer " << i;
      }
      before = after;
    }
  }
}

// Scene 12: the juggler faces us, in the middle of the picture, and the
// cascade is in front of him. In every picture no ball in flight comes
// within 4 px of his head or neck (his face stays clear) or touches an
// arm away from the hands, and nothing is painted over a flying ball: its
// disc shows whole, in the balls' brightest tone. His body answers the
// throws: the hips sink and rise by a few pixels with the knees while the
// feet stay planted, each shoulder rides up and down with its hand (on
// the hips, by a few pixels, the way the hand goes), and the head follows
// the balls: over the clip it tips through a clear angle, towards the
// side the eyes look to, easing from picture to picture.
TEST(FolkMotionTest, JugglersCascadeFliesClearOfTheFaceAndTheBodyAnswersIt) {
  const uint32_t last = sceneShape(12).frameCount;
  double lowRoll = 1e9, highRoll = -1e9, previousRoll = 0.0, lowHip = 1e9, highHip = -1e9;
  int agreeing = 0, turned = 0;
  P2 firstAnkles[2] = {};
  double lowShoulder[2] = {1e9, 1e9}, highShoulder[2] = {-1e9, -1e9};
  int handMoves = 0, shoulderFollows = 0;
  std::optional<JugglerMoment> previous;
  for (uint32_t k = 0; k <= last; ++k) {
    const JugglerMoment m = jugglerAt(beatsOfPicture(12, k), kSceneWidth, kSceneHeight);
    const JugglerBody& body = m.body;
    for (size_t s = 0; s < 2; ++s) {
      const double shoulder = body.shoulders[s].y - body.pelvis.y;
      lowShoulder[s] = std::min(lowShoulder[s], shoulder);
      highShoulder[s] = std::max(highShoulder[s], shoulder);
      if (!previous) continue;
      const double hand = m.hands[s].y - previous->hands[s].y;
      const double rides = shoulder - (previous->body.shoulders[s].y - previous->body.pelvis.y);
      if (std::abs(hand) < 1.0) continue;
      ++handMoves;
      shoulderFollows += (hand > 0.0) == (rides > 0.0) ? 1 : 0;
    }
    previous = m;
    const ScenePicture picture = paintScenePicture(12, k);
    double full = 0.0;
    cv::minMaxLoc(picture.tone, nullptr, &full);
    for (size_t i = 0; i < 3; ++i) {
      // Balls in flight, clear of the hands (one leaving or reaching a
      // hand sits in its palm).
      const P2 b = m.balls[i];
      if (m.held[i] || std::min(std::hypot(b.x - m.hands[0].x, b.y - m.hands[0].y),
                                std::hypot(b.x - m.hands[1].x, b.y - m.hands[1].y)) < 3.0 * m.ballRadius)
        continue;
      // The head as an ellipse, tilted: the ball's centre outside it grown
      // by the ball's radius and the gap.
      const double angle = body.sway + body.headRoll;
      const double dx = b.x - body.head.x, dy = b.y - body.head.y;
      const double u = dx * std::cos(angle) + dy * std::sin(angle), v = -dx * std::sin(angle) + dy * std::cos(angle);
      const double grow = m.ballRadius + 4.0;
      EXPECT_GT(std::hypot(u / (body.headRadiusX + grow), v / (body.headRadiusY + grow)), 1.0)
          << "picture " << k << ": ball " << i << " over the face";
      // The neck from the shirt's collar (about a third of the way from
      // the shoulder line to the chin) up.
      const double along = std::clamp(((b.x - body.chest.x) * (body.neck.x - body.chest.x) +
                                       (b.y - body.chest.y) * (body.neck.y - body.chest.y)) /
                                          std::pow(std::hypot(body.neck.x - body.chest.x, body.neck.y - body.chest.y), 2),
                                      0.3, 1.0);
      const P2 onNeck = {body.chest.x + (body.neck.x - body.chest.x) * along,
                         body.chest.y + (body.neck.y - body.chest.y) * along};
      // The neck is about 12 px across.
      EXPECT_GT(std::hypot(b.x - onNeck.x, b.y - onNeck.y), grow + 6.0)
          << "picture " << k << ": ball " << i << " over the neck";
      // Nor over an arm: the ball's disc clear of each upper arm and
      // forearm, limbs of the radii the body gives.
      const auto toSegment = [](P2 p, P2 a, P2 e) {
        const double len2 = std::max(1e-9, (e.x - a.x) * (e.x - a.x) + (e.y - a.y) * (e.y - a.y));
        const double s = std::clamp(((p.x - a.x) * (e.x - a.x) + (p.y - a.y) * (e.y - a.y)) / len2, 0.0, 1.0);
        return std::hypot(p.x - (a.x + (e.x - a.x) * s), p.y - (a.y + (e.y - a.y) * s));
      };
      for (size_t s = 0; s < 2; ++s) {
        EXPECT_GT(toSegment(b, body.shoulders[s], body.elbows[s]), m.ballRadius + body.upperArmRadius)
            << "picture " << k << ": ball " << i << " over upper arm " << s;
        EXPECT_GT(toSegment(b, body.elbows[s], body.wrists[s]), m.ballRadius + body.forearmRadius)
            << "picture " << k << ": ball " << i << " over forearm " << s;
      }
      for (int y = -static_cast<int>(m.ballRadius) + 2; y <= static_cast<int>(m.ballRadius) - 2; ++y)
        for (int x = -static_cast<int>(m.ballRadius) + 2; x <= static_cast<int>(m.ballRadius) - 2; ++x) {
          if (std::hypot(x, y) > m.ballRadius - 2.0) continue;
          const int px = static_cast<int>(std::lround(b.x)) + x, py = static_cast<int>(std::lround(b.y)) + y;
          ASSERT_GT(picture.tone.at<uint8_t>(py, px), 0.9 * full) << "picture " << k << ": ball " << i << " covered";
        }
    }
    if (k == 0)
      for (size_t s = 0; s < 2; ++s) firstAnkles[s] = body.ankles[s];
    for (size_t s = 0; s < 2; ++s)
      EXPECT_LT(std::hypot(body.ankles[s].x - firstAnkles[s].x, body.ankles[s].y - firstAnkles[s].y), 0.5)
          << "foot " << s << " slides in picture " << k;
    // He stands in the middle of the picture, the cascade about him.
    EXPECT_NEAR(body.pelvis.x, kSceneWidth / 2.0, 0.02 * kSceneWidth) << "picture " << k;
    EXPECT_NEAR((m.hands[0].x + m.hands[1].x) / 2.0, kSceneWidth / 2.0, 0.05 * kSceneWidth) << "picture " << k;
    lowHip = std::min(lowHip, body.pelvis.y);
    highHip = std::max(highHip, body.pelvis.y);
    lowRoll = std::min(lowRoll, body.headRoll);
    highRoll = std::max(highRoll, body.headRoll);
    if (k > 0) {
      EXPECT_LT(std::abs(body.headRoll - previousRoll), 0.12) << "picture " << k;
    }
    previousRoll = body.headRoll;
    // The crown tips towards the side looked at: the head's own tilt, the
    // body's sway and the roll on it together, positive towards +x.
    const double look = body.gaze.x - body.neck.x;
    if (std::abs(look) > 10.0) {
      ++turned;
      agreeing += (look > 0.0) == (body.sway + body.headRoll > 0.0) ? 1 : 0;
    }
  }
  EXPECT_GT(highRoll - lowRoll, 0.15) << "the head keeps still";
  EXPECT_GT(turned, 0);
  EXPECT_EQ(agreeing, turned) << "the head tips away from where the eyes look";
  EXPECT_GT(highHip - lowHip, 2.0) << "the knees never give";
  EXPECT_LT(highHip - lowHip, 10.0) << "the juggler bobs";
  for (size_t s = 0; s < 2; ++s) EXPECT_GT(highShoulder[s] - lowShoulder[s], 3.0) << "shoulder " << s << " keeps still";
  ASSERT_GT(handMoves, 10);
  EXPECT_GT(shoulderFollows, 0.8 * handMoves) << "the shoulders do not ride with the hands";
}

// Scenes 10, 11 and 34: the ground's back edge never crosses a figure's
// legs (folk cut at the shin or knee by it seem to wade): in every picture
// it runs above every figure's hip by a tenth of its height at least, or
// below its soles.
TEST(FolkGroupTest, GroundsBackEdgeClearsEveryonesLegs) {
  struct Case {
    uint32_t scene;
    Group (*at)(double beats, double width, double height);
    double horizon;  // share of the picture's height
  };
  const Case cases[] = {{10, pairAt, kPairFloorBack}, {11, crowdAt, kCrowdHorizon}, {34, fireDancersAt, kFireHorizon}};
  for (const Case& c : cases) {
    const double horizon = c.horizon * kSceneHeight;
    for (uint32_t k = 0; k <= sceneShape(c.scene).frameCount; ++k) {
      const Group g = c.at(beatsOfPicture(c.scene, k), kSceneWidth, kSceneHeight);
      for (size_t i = 0; i < g.poses.size(); ++i) {
        const Pose& p = g.poses[i];
        const bool above = horizon < p.hip.y - 0.1 * p.height;
        EXPECT_TRUE(above || horizon > soleY(p)) << "scene " << c.scene << " picture " << k << " figure " << i;
      }
    }
  }
}

// Scenes 10, 11, 34 and 42: nobody floats. In every fifth picture, the
// floor runs back from under every figure's soles to its back edge, its
// tone clearly lighter than the night over that edge (by 25 levels of 255
// at least, sampled at the picture's left side: no figure stands there);
// beside each figure's feet, on its sole row half its height to the left
// or the right, the picture shows that floor (one side may fall on its
// shadow or on the house); and right under its standing foot lies its
// shadow, darker than the floor there by 15 levels at least.
TEST(FolkGroupTest, FolkStandOnTheFloorOverTheirShadows) {
  struct Case {
    uint32_t scene;
    Group (*at)(double beats, double width, double height);
    double back;  // the floor's back edge, share of the picture's height
  };
  const Case cases[] = {{10, pairAt, kPairFloorBack},
                        {11, crowdAt, kCrowdHorizon},
                        {34, fireDancersAt, kFireHorizon},
                        {42, farewellAt, kFarewellPavementBack}};
  for (const Case& c : cases) {
    const int back = static_cast<int>(std::lround(c.back * kSceneHeight));
    for (uint32_t k = 0; k <= sceneShape(c.scene).frameCount; k += 5) {
      const std::string where = "scene " + std::to_string(c.scene) + " picture " + std::to_string(k);
      const cv::Mat tone = tonePicture(c.scene, k);
      const Group g = c.at(beatsOfPicture(c.scene, k), kSceneWidth, kSceneHeight);
      const int night = tone.at<uint8_t>(back - 4, 2);
      for (size_t i = 0; i < g.poses.size(); ++i) {
        const Pose& p = g.poses[i];
        const int sole = static_cast<int>(std::floor(soleY(p)));
        ASSERT_GT(sole, back) << where;
        const int floor = tone.at<uint8_t>(sole, 2);
        EXPECT_GE(floor - night, 25) << where << ": the floor is no lighter than the night";
        const int standing = footBallOf(p, 0).y > footBallOf(p, 1).y ? 0 : 1;
        const double ankle = legJointsOf(p, standing).ankle.x;
        const auto at = [&](double x, int y) {
          return int{tone.at<uint8_t>(y, std::clamp(static_cast<int>(std::lround(x)), 0, kSceneWidth - 1))};
        };
        const int beside = std::max(at(ankle - 0.5 * p.height, sole - 1), at(ankle + 0.5 * p.height, sole - 1));
        EXPECT_GE(beside, floor - 6) << where << " figure " << i << ": no floor beside the feet";
        // Just under the lowest painted row of the figure (a heel may reach
        // below the ball of its foot).
        const cv::Rect body = cv::boundingRect(figureMask(p));
        const int shadow = at(ankle, body.y + body.height + 1);
        EXPECT_LE(shadow, beside - 15) << where << " figure " << i << ": no shadow under the feet";
      }
    }
  }
}
