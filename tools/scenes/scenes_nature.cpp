// Living things: plants that grow and open, animals that fly and swim.
// Each is drawn as a child would: a few big flat parts of clearly different
// tone, thin parts (twigs, veins, antennae, tentacles) as ink.
#include "tools/scenes/scenes_nature.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <tuple>
#include <vector>

#include "tools/scenes/scene_kit.h"

namespace {

// A Catmull-Rom curve through the points, steps samples per span; closed
// curves join the last point to the first.
std::vector<P2> spline(std::span<const P2> points, int steps, bool closed) {
  std::vector<P2> out;
  const int n = static_cast<int>(points.size());
  if (n < 2) return {points.begin(), points.end()};
  const auto at = [&](int i) {
    if (closed) return points[static_cast<size_t>(((i % n) + n) % n)];
    return points[static_cast<size_t>(std::clamp(i, 0, n - 1))];
  };
  const int spans = closed ? n : n - 1;
  for (int i = 0; i < spans; ++i) {
    const P2 p0 = at(i - 1), p1 = at(i), p2 = at(i + 1), p3 = at(i + 2);
    for (int s = 0; s < steps; ++s) {
      const double u = static_cast<double>(s) / steps, u2 = u * u, u3 = u2 * u;
      const auto blend = [&](double a, double b, double c, double d) {
        return 0.5 * (2.0 * b + (c - a) * u + (2.0 * a - 5.0 * b + 4.0 * c - d) * u2 +
                      (3.0 * b - a - 3.0 * c + d) * u3);
      };
      out.push_back({blend(p0.x, p1.x, p2.x, p3.x), blend(p0.y, p1.y, p2.y, p3.y)});
    }
  }
  if (!closed) out.push_back(points[static_cast<size_t>(n - 1)]);
  return out;
}

// An ink arc of the ellipse from angle a0 to a1 (radians, y down).
void inkArc(Canvas& c, P2 centre, double rx, double ry, double a0, double a1) {
  const int count = std::max(4, static_cast<int>(std::abs(a1 - a0) * std::max(rx, ry) / 3.0));
  std::vector<P2> arc;
  for (int i = 0; i <= count; ++i) {
    const double a = a0 + (a1 - a0) * i / count;
    arc.push_back({centre.x + rx * std::cos(a), centre.y + ry * std::sin(a)});
  }
  inkPolyline(c, arc);
}

// The points mapped by a rotation of angle about pivot, then moved by shift.
std::vector<P2> turned(std::span<const P2> points, P2 pivot, double angle, P2 shift = {}) {
  const double ca = std::cos(angle), sa = std::sin(angle);
  std::vector<P2> out;
  out.reserve(points.size());
  for (const P2& p : points) {
    const double x = p.x - pivot.x, y = p.y - pivot.y;
    out.push_back({pivot.x + x * ca - y * sa + shift.x, pivot.y + x * sa + y * ca + shift.y});
  }
  return out;
}

// A leaf or petal: pointed at tip, rounded at its widest near the middle,
// from base along angle (radians, y down) with the given length and width.
// bluntness 0 gives a pointed tip, 1 a round one.
std::vector<P2> leafShape(P2 base, double angle, double length, double width, double bluntness) {
  std::vector<P2> side;
  const int count = std::max(12, static_cast<int>(length / 3.0));
  for (int i = 0; i <= count; ++i) {
    const double u = static_cast<double>(i) / count;
    // Half-width along the leaf: zero at both ends, rounder towards the tip as bluntness rises.
    const double half = 0.5 * width * std::pow(std::sin(kPi * u), 0.8) *
                        (1.0 - (1.0 - bluntness) * 0.35 * u * u) *
                        (u > 0.5 ? std::pow(std::sin(kPi * u), bluntness * 0.5) : 1.0);
    side.push_back({u * length, half});
  }
  std::vector<P2> outline;
  for (const P2& p : side) outline.push_back(p);
  for (auto it = side.rbegin(); it != side.rend(); ++it) outline.push_back({it->x, -it->y});
  return turned(outline, {0, 0}, angle, base);
}

// A petal: narrow at its base, widest two thirds out, with a round tip;
// from base along angle (radians, y down).
std::vector<P2> petalShape(P2 base, double angle, double length, double width) {
  std::vector<P2> side;
  const int count = std::max(16, static_cast<int>(length / 2.5));
  for (int i = 0; i <= count; ++i) {
    // Points crowd towards the tip, where the outline turns fastest.
    const double u = std::sin(0.5 * kPi * i / count);
    side.push_back({u * length, 0.5 * width * std::sqrt(std::sin(kPi * std::pow(u, 1.5)))});
  }
  std::vector<P2> outline;
  for (const P2& p : side) outline.push_back(p);
  for (auto it = side.rbegin() + 1; it != side.rend(); ++it) outline.push_back({it->x, -it->y});
  return turned(outline, {0, 0}, angle, base);
}

// Whether p lies inside the closed outline (even-odd, as it is filled).
bool insideOutline(std::span<const P2> outline, P2 p) {
  bool in = false;
  for (size_t i = 0, j = outline.size() - 1; i < outline.size(); j = i++) {
    const P2 a = outline[i], b = outline[j];
    if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (b.x - a.x) * (p.y - a.y) / (b.y - a.y)) in = !in;
  }
  return in;
}

}  // namespace

// One tree with its foot at root: a flared trunk, boughs forking out to
// the crown, and the crown's clumps of leaves. grown (0.5 to 1) says how
// far it has grown: later boughs and clumps swell out from inside the
// crown as it rises; size turns the full tree's units into pixels; lean
// tips the crown (units across per unit up).
void paintTree(Canvas& c, P2 root, double size, double grown, double lean, Rgb wood, Rgb leaves) {
  const auto at = [&](double x, double up) {
    return P2{root.x + (x + lean * up) * size, root.y - up * size};
  };
  // Never thinner than 7 pixels across.
  const auto radius = [&](double r) { return std::max(3.8, r * size); };

  // The trunk: a flared foot narrowing towards the fork.
  const double trunkTop = 150.0;
  std::vector<P2> trunk;
  for (int i = 0; i <= 10; ++i) {
    const double up = trunkTop * i / 10.0;
    const double half = 13.0 + 13.0 * std::pow(1.0 - up / trunkTop, 4.0);
    trunk.push_back(at(-half, up));
  }
  for (int i = 10; i >= 0; --i) {
    const double up = trunkTop * i / 10.0;
    const double half = 13.0 + 13.0 * std::pow(1.0 - up / trunkTop, 4.0);
    trunk.push_back(at(half, up));
  }
  fillPolygon(c, trunk, wood);
  if (size * 26.0 < 7.6) fillCapsule(c, at(0, 0), at(0, trunkTop), 3.8, 3.8, wood, 0);

  // The crown: big clumps of one tone, merging into one cloud outline.
  struct Clump {
    double x, up, r, appear;
  };
  const std::array<Clump, 11> clumps = {{
      {0, 265, 58, 0.0},
      {-70, 235, 50, 0.2},
      {72, 240, 50, 0.25},
      {-35, 300, 46, 0.35},
      {40, 298, 46, 0.4},
      {-120, 200, 38, 0.5},
      {125, 212, 38, 0.55},
      {2, 215, 48, 0.3},
      {-150, 222, 36, 0.7},
      {152, 232, 36, 0.72},
      {-8, 318, 38, 0.5},
  }};
  // Where each clump is now (local units) and its radius; zero while it
  // has not begun. The sapling's one clump is there from the start; the
  // others swell out from inside the crown, so none shows as a speck.
  struct Shown {
    P2 centre;
    double r = 0.0;
  };
  std::array<Shown, clumps.size()> shown{};
  for (size_t i = 0; i < clumps.size(); ++i) {
    const Clump& k = clumps[i];
    const double out = k.appear == 0.0 ? 1.0 : smooth(k.appear, k.appear + 0.35, grown);
    if (out <= 0.0) continue;
    const double fromX = 0.0, fromUp = 250.0;
    shown[i] = {{fromX + (k.x - fromX) * out, fromUp + (k.up - fromUp) * out},
                k.r * (k.appear == 0.0 ? 0.8 + 0.2 * grown : 0.35 + 0.65 * out)};
  }

  // Boughs: the trunk's leader up into the crown's heart, and the boughs
  // forking out from it well inside the crown. Each grows only as far as
  // reaches well inside the nearest clump to its end as that clump is now,
  // and shows only once it does: ahead of their leaves boughs stuck out of
  // the crown as bare, blunt sticks. Boughs forking off below the crown
  // crossed its scalloped bottom and seemed to poke through it, so the only
  // wood under the leaves is the trunk and its leader.
  struct Bough {
    P2 from, to;
    double r0, r1;
  };
  const std::array<Bough, 5> boughs = {{
      {{0, 140}, {-2, 260}, 12, 7},
      {{-2, 235}, {-50, 275}, 7, 5},
      {{0, 240}, {46, 282}, 7, 5},
      {{-2, 250}, {-8, 300}, 6, 5},
      {{2, 245}, {60, 250}, 6, 5},
  }};
  for (const Bough& b : boughs) {
    size_t end = 0;
    for (size_t i = 1; i < clumps.size(); ++i)
      if (std::hypot(clumps[i].x - b.to.x, clumps[i].up - b.to.y) <
          std::hypot(clumps[end].x - b.to.x, clumps[end].up - b.to.y))
        end = i;
    const Shown& leaf = shown[end];
    if (leaf.r <= 0.0) continue;
    // The first point along the bough 0.6 of the clump's radius inside it.
    double reach = -1.0;
    for (int step = 4; step <= 40 && reach < 0.0; ++step) {
      const double u = step / 40.0;
      const P2 p = {b.from.x + (b.to.x - b.from.x) * u, b.from.y + (b.to.y - b.from.y) * u};
      if (std::hypot(p.x - leaf.centre.x, p.y - leaf.centre.y) < 0.6 * leaf.r) reach = u;
    }
    if (reach < 0.0) continue;
    const P2 tip = {b.from.x + (b.to.x - b.from.x) * reach, b.from.y + (b.to.y - b.from.y) * reach};
    fillCapsule(c, at(b.from.x, b.from.y), at(tip.x, tip.y), radius(b.r0), radius(b.r1), wood, 0);
  }
  for (const Shown& k : shown)
    if (k.r > 0.0) fillEllipse(c, at(k.centre.x, k.centre.y), k.r * size, k.r * size * 0.92, 0, leaves, 0);
}

void treeGrowing(Canvas& c, double t, double beats) {
  const double hue = 0.28;
  // A tree growing on a grassy hill, with two smaller trees of a grove
  // further back on its slopes, a tone darker, growing with it.
  const double crestY = H(c) - 62.0;
  const auto hillTop = [&](double x) {
    const double u = (x - W(c) * 0.5) / (W(c) * 0.5);
    return crestY + 30.0 * u * u;
  };
  // From a young tree that already reads as a tree (a viewer may see any
  // one moment of the clip), quick at first, easing into the full tree near
  // the clip's end.
  const double u = std::clamp(t / 0.88, 0.0, 1.0);
  const double grown = 0.52 + 0.48 * 0.5 * (u + smooth(0.0, 1.0, u));
  // The crown leans a little with the beat, more the higher it is.
  const double lean = 0.04 * std::sin(kPi * beats / 2.0) * grown;
  // Two clouds drifting slowly right high in the sky either side of the
  // crown, clear of it even fully grown: overlapping ovals of one pale
  // tone, one outline each.
  for (const auto& [x0, y, size] : {std::tuple{68.0, 52.0, 50.0}, std::tuple{W(c) - 96.0, 84.0, 40.0}}) {
    const double x = x0 + 26.0 * t;
    const Rgb pale = hsv(hue, 0.25, 0.85);
    // A long flat base under two humps: a round-bottomed cluster read as
    // one more tree crown floating loose.
    fillEllipse(c, {x, y + 0.14 * size}, 1.05 * size, 0.2 * size, 0, pale, 0);
    fillEllipse(c, {x - 0.3 * size, y - 0.02 * size}, 0.42 * size, 0.32 * size, 0, pale, 0);
    fillEllipse(c, {x + 0.3 * size, y + 0.03 * size}, 0.34 * size, 0.25 * size, 0, pale, 0);
  }
  const Rgb farWood = hsv(0.1, 0.6, 0.42), farLeaves = hsv(hue, 0.8, 0.75);
  for (const auto& [share, scale] : {std::pair{0.15, 0.5}, std::pair{0.85, 0.46}}) {
    const double x = W(c) * share;
    paintTree(c, {x, hillTop(x) + 6.0}, (0.22 + 0.3 * grown) * scale / 0.52, grown, 0.8 * lean, farWood,
              farLeaves);
  }
  // The hill in front of the grove's feet, bare: a band of tufted grass
  // along the bottom traced as a zigzag that read as the picture's border.
  std::vector<P2> hill;
  for (double x = -6; x <= W(c) + 6; x += 4) hill.push_back({x, hillTop(x)});
  hill.push_back({W(c) + 6, H(c) + 6});
  hill.push_back({-6, H(c) + 6});
  fillPolygon(c, hill, hsv(hue, 0.6, 0.3));
  const Rgb wood = hsv(0.1, 0.6, 0.55);
  const Rgb leaves = hsv(hue, 0.8, 0.95);
  paintTree(c, {W(c) * 0.5, crestY + 3.0}, 0.36 + 0.41 * grown, grown, lean, wood, leaves);
}

void flowerOpening(Canvas& c, double t, double beats) {
  const double hue = 0.9;
  const double open = smooth(0.0, 0.8, t);
  const double groundY = H(c) - 18.0;
  // Greens pale enough that the petals' pink stays the picture's colour
  // from the bud on: the line colour is the picture's dominant hue.
  const Rgb green = hsv(0.3, 0.2, 0.5);
  const double sway = 4.0 * std::sin(kPi * beats / 2.0);
  const P2 head = {W(c) * 0.5 + sway, 128.0};
  // The stem bends gently from the ground to the head.
  const std::array<P2, 4> stemPath = {P2{W(c) * 0.5, groundY + 4}, P2{W(c) * 0.5 - 8, 280},
                                      P2{W(c) * 0.5 + 4 + sway * 0.5, 200}, head};
  const std::vector<P2> stem = spline(stemPath, 8, false);
  strokePolyline(c, stem, 5.5, green, 0);
  // The ground after the stem, so that it cuts the stem's foot off square
  // at the ground line instead of the stem showing below it.
  ground(c, groundY, hsv(0.3, 0.3, 0.25));
  // Two leaves of the stem's tone, each with an ink midrib.
  const std::array<std::pair<P2, double>, 2> leafAt = {
      {{P2{W(c) * 0.5 - 6, 285}, -kPi + 0.55}, {P2{W(c) * 0.5 - 2, 250}, -0.5}}};
  for (const auto& [base, angle] : leafAt) {
    const double a = angle + 0.05 * std::sin(kPi * beats / 2.0 + base.y);
    fillPolygon(c, leafShape(base, a, 92, 34, 0.0), green);
  }
  for (const auto& [base, angle] : leafAt) {
    const double a = angle + 0.05 * std::sin(kPi * beats / 2.0 + base.y);
    inkLine(c, {base.x + std::cos(a) * 14, base.y + std::sin(a) * 14},
            {base.x + std::cos(a) * 78, base.y + std::sin(a) * 78});
  }
  // The sepals cup the bud and shrink away under the petals as it opens,
  // gone before the petals part (left, their rims showed between the lower
  // petals as loose scraps around the stem's top).
  const double sepals = 1.0 - smooth(0.0, 0.3, open);
  if (sepals > 0.0) fillEllipse(c, {head.x, head.y + 14 * sepals}, 20 * sepals, 16 * sepals, 0, green, 0);

  // Petals: a back ring darker, a front ring bright, so each petal's edge
  // shows where it overlaps another. Closed, they all point up in a bud;
  // open, they fan out all round.
  // The back ring stays smaller than the front one, hidden behind it, until
  // the front petals have parted, and then grows out between them: the
  // same size in the bud, its rim showed a few pixels outside the front
  // petals' and the head traced with a doubled outline.
  // The front petals are one tone, so where one overlaps the next no tone
  // edge tells them apart and the half-open head traced as one scalloped
  // cloud: each front petal's edge is inked where it lies over another
  // front petal (over black the traced edge already shows it; the petals
  // painted after it hide the rest).
  const int petals = 5;
  const double backGrow = smooth(0.45, 0.95, open);
  for (int ring = 0; ring < 2; ++ring) {
    const Rgb colour = ring == 0 ? hsv(hue, 0.7, 0.6) : hsv(hue, 0.6, 0.97);
    const double frontScale = 0.55 + 0.45 * open;
    const double scale = ring == 0 ? frontScale * (0.6 + 0.4 * backGrow) : frontScale;
    const double length = (ring == 0 ? 100.0 : 92.0) * scale;
    const double width = (ring == 0 ? 58.0 : 56.0) * scale;
    std::vector<std::vector<P2>> shapes;
    for (int i = 0; i < petals; ++i) {
      // Slot in the open flower; the back ring sits between the front petals.
      const double slot = (i + 0.5 * ring) / petals - 0.5 + 0.5 / petals;
      const double budAngle = slot * 0.7;
      const double a = -kPi / 2 + budAngle + (slot * kTau - budAngle) * open;
      // In the bud the petals start below the head; open, at its centre.
      const P2 base = {head.x, head.y + 12.0 * (1.0 - open)};
      shapes.push_back(petalShape(base, a, length, width));
    }
    for (size_t i = 0; i < shapes.size(); ++i) {
      fillPolygon(c, shapes[i], colour);
      if (ring == 0) continue;
      // Inked only where well inside an earlier petal: near another
      // petal's edge the line would run beside that traced edge.
      const auto over = [&](P2 p) {
        for (size_t j = 0; j < i; ++j) {
          bool deep = true;
          for (double a = 0; a < kTau && deep; a += kTau / 8)
            deep = insideOutline(shapes[j], {p.x + 3.0 * std::cos(a), p.y + 3.0 * std::sin(a)});
          if (deep) return true;
        }
        return false;
      };
      std::vector<P2> run;
      for (const P2& p : shapes[i]) {
        if (over(p)) {
          run.push_back(p);
          continue;
        }
        if (run.size() > 2) inkPolyline(c, run);
        run.clear();
      }
      if (run.size() > 2) inkPolyline(c, run);
    }
  }
  // The centre disc appears as the petals part, with a ring of seeds in ink.
  const double disc = 28.0 * smooth(0.25, 0.8, open);
  if (disc > 8.0) {  // smaller, it traced as a speck
    fillEllipse(c, head, disc, disc, 0, hsv(0.13, 0.85, 0.7), 0);
    if (disc > 16.0) inkEllipse(c, head, disc * 0.55, disc * 0.55);
  }
}

void flock(Canvas& c, double t, double beats) {
  const double hue = 0.58;
  // A loose flock flying right, its birds at different distances: the
  // nearer, the bigger, the brighter and the faster across the picture
  // (from 35 to 110 pixels over the clip), each with its own wing beat (the
  // smaller, the quicker) and its own phase and bank. Their places keep
  // every pair's reach (span and sway) apart through the whole clip.
  struct Bird {
    P2 at;           // picture pixels, halfway through the clip
    double span;     // wing tip to wing tip, pixels
    double travel;   // pixels across over the clip
    double rate;     // wing beats a beat
    double phase;    // wing beats
    double bank;     // radians, clockwise
  };
  const std::array<Bird, 6> birds = {{
      {{440, 175}, 124, 90, 1.0, 0.0, 0.06},
      {{300, 110}, 86, 60, 1.15, 0.37, -0.08},
      {{290, 285}, 140, 110, 0.9, 0.71, 0.1},
      {{175, 60}, 60, 40, 1.3, 0.15, -0.04},
      {{150, 185}, 72, 50, 1.25, 0.55, 0.12},
      {{515, 72}, 48, 35, 1.4, 0.85, -0.1},
  }};
  for (size_t i = 0; i < birds.size(); ++i) {
    const Bird& b = birds[i];
    const double k = static_cast<double>(i);
    const double span = b.span;
    const Rgb wingTone = hsv(hue, 0.75, 0.55 + 0.42 * (span - 48.0) / (140.0 - 48.0));
    const double phase = b.rate * beats + b.phase;
    const P2 at = {b.at.x + b.travel * (t - 0.5) + 3.0 * std::sin(kPi * beats + k),
                   b.at.y + 5.0 * std::sin(kTau * phase + 1.0)};
    // Wing tip height: high in a V on the upstroke, lower on the downstroke,
    // where the elbow stays higher and bends the wing into an M. The tips
    // never come down level with the body: level wings read as a leaf.
    const double beat = std::cos(kTau * phase);
    const double tipUp = span * (0.33 + 0.14 * beat);
    const double elbowUp = span * (0.17 + 0.06 * beat);
    for (int side = -1; side <= 1; side += 2) {
      const double s = side;
      // Leading edge root - elbow - tip, trailing edge back under it: a
      // broad wing, its chord a fifth of the span at the elbow.
      const std::array<P2, 6> outline = {
          P2{at.x + s * 2.0, at.y - span * 0.08},          P2{at.x + s * span * 0.24, at.y - elbowUp - span * 0.03},
          P2{at.x + s * span * 0.5, at.y - tipUp},          P2{at.x + s * span * 0.36, at.y - elbowUp + span * 0.1},
          P2{at.x + s * span * 0.18, at.y - elbowUp * 0.5 + span * 0.1}, P2{at.x - s * 4.0, at.y + span * 0.02}};
      // Sharp at the tip, rounded elsewhere: a spline through each edge.
      const std::array<P2, 3> lead = {outline[0], outline[1], outline[2]};
      const std::array<P2, 4> trail = {outline[2], outline[3], outline[4], outline[5]};
      std::vector<P2> wing = spline(lead, 10, false);
      const std::vector<P2> back = spline(trail, 8, false);
      wing.insert(wing.end(), back.begin() + 1, back.end());
      fillPolygon(c, turned(wing, at, b.bank), wingTone);
    }
    // Seen from behind, as a flying bird is drawn: a small body and head
    // between the wings, all of the wings' tone so the bird is one
    // silhouette. A side-on body under front-on wings read as a boat.
    fillEllipse(c, {at.x, at.y}, span * 0.07, span * 0.12, b.bank, wingTone, 0);
    const P2 head = turned(std::array<P2, 1>{P2{at.x, at.y - span * 0.12}}, at, b.bank)[0];
    fillEllipse(c, head, span * 0.05, span * 0.05, 0, wingTone, 0);
  }
}

void fishSwimming(Canvas& c, double t, double beats) {
  const double hue = 0.5;
  const double seabed = H(c) - 18.0;
  ground(c, seabed, hsv(0.12, 0.5, 0.3));
  // Seaweed: thick strands of one tone swaying from the seabed, at the
  // sides, clear of every fish's path at any sway: a fish crossing a strand
  // reads as tangled in it. At least 10 pixels wide even at the tip, so a
  // strand never traces as two lines a few pixels apart.
  const Rgb weed = hsv(0.4, 0.7, 0.55);
  const std::array<double, 4> weedX = {30.0, 82.0, 528.0, 578.0};
  const std::array<double, 4> weedH = {160.0, 110.0, 120.0, 170.0};
  for (size_t w = 0; w < weedX.size(); ++w) {
    const double k = static_cast<double>(w);
    std::vector<P2> strand;
    for (int s = 0; s <= 12; ++s) {
      const double u = s / 12.0;
      strand.push_back({weedX[w] + 12.0 * u * std::sin(kPi * beats / 2.0 + 3.0 * u + k * 1.3) +
                            8.0 * std::sin(7.0 * u + k),
                        seabed + 2.0 - weedH[w] * u});
    }
    for (size_t s = 0; s + 1 < strand.size(); ++s) {
      const double u = static_cast<double>(s) / 12.0;
      fillCapsule(c, strand[s], strand[s + 1], 9.0 - 4.0 * u, 9.0 - 4.0 * (u + 1.0 / 12.0), weed, 0);
    }
  }

  // Three different fish: a striped one with a forked tail, a deep round
  // one with a fan tail, a slim small one. Each has a white eye with a
  // dark pupil near its snout, an ink mouth at the snout's front, a gill
  // arc, and fins of a darker tone: a dorsal and an anal fin behind the
  // body, a pectoral fin behind the gill.
  struct Fish {
    P2 at;
    double length, dir, speed, level;
    double deep;   // the body's half height for its length
    bool fork;     // a forked tail, else a round fan
    int stripes;
  };
  const std::array<Fish, 3> school = {{
      {{262, 104}, 150, 1.0, 60.0, 0.97, 0.22, true, 2},
      {{370, 200}, 124, -1.0, 50.0, 0.85, 0.31, false, 0},
      {{232, 282}, 104, 1.0, 70.0, 0.9, 0.17, true, 0},
  }};
  // Bubbles rising from the fish, ink rings that swell as they rise;
  // painted before the fish so that a fish swimming past hides them.
  for (int b = 0; b < 4; ++b) {
    const Fish& f = school[static_cast<size_t>(b % 2)];  // the two upper fish
    const double rise = std::fmod(t * 1.0 + b * 0.37, 1.0);
    // Each bubble stays where the fish let it go.
    const double released = t - rise;
    const P2 mouth = {f.at.x + f.dir * f.speed * (released - 0.5) + f.dir * f.length * 0.5, f.at.y - 10.0};
    const double y = mouth.y - 28.0 - rise * 84.0;
    if (y < 14.0) continue;
    const double r = 3.5 + 4.5 * rise;
    inkEllipse(c, {mouth.x + 6.0 * std::sin(kTau * rise + b), y}, r, r);
  }
  for (size_t i = 0; i < school.size(); ++i) {
    const Fish& f = school[i];
    const double k = static_cast<double>(i);
    const double L = f.length, d = f.dir, deep = f.deep * L;
    const P2 at = {f.at.x + d * f.speed * (t - 0.5),
                   f.at.y + 8.0 * std::sin(kPi * beats / 2.0 + k * 2.0)};
    const Rgb body = hsv(hue + 0.02 * k, 0.75, f.level);
    const Rgb fins = hsv(hue + 0.02 * k, 0.85, f.level - 0.45);
    const Rgb stripe = hsv(hue + 0.02 * k, 0.8, f.level - 0.25);
    const double wag = 0.3 * std::sin(kTau * beats + k);  // tail swing, radians
    // The body's half height along it: u from the tail's stock (0) to the
    // snout (1), deepest a little behind the middle, round at the snout.
    const auto half = [&](double u) { return deep * std::pow(std::sin(kPi * (0.03 + 0.97 * std::pow(u, 0.8))), 0.6); };
    const auto xAt = [&](double u) { return at.x + d * L * (-0.42 + 0.92 * u); };
    const auto side = [&](double u0, double u1, double shrink) {
      std::vector<P2> outline;
      for (int s = 0; s <= 24; ++s) {
        const double u = u0 + (u1 - u0) * s / 24.0;
        outline.push_back({xAt(u), at.y - shrink * half(u)});
      }
      for (int s = 24; s >= 0; --s) {
        const double u = u0 + (u1 - u0) * s / 24.0;
        outline.push_back({xAt(u), at.y + 0.9 * shrink * half(u)});
      }
      return outline;
    };
    // Tail: a forked or a round fan hinged at the body's stock.
    const P2 hinge = {xAt(0.02), at.y};
    std::vector<P2> tail;
    if (f.fork) {
      const std::array<P2, 5> tailLocal = {P2{0, -L * 0.05}, P2{-L * 0.3, -L * 0.24}, P2{-L * 0.2, 0},
                                           P2{-L * 0.3, L * 0.24}, P2{0, L * 0.05}};
      for (const P2& p : tailLocal) tail.push_back({hinge.x + d * p.x, hinge.y + p.y});
    } else {
      const std::array<P2, 6> tailLocal = {P2{0, -L * 0.06}, P2{-L * 0.2, -L * 0.2}, P2{-L * 0.3, -L * 0.12},
                                           P2{-L * 0.3, L * 0.12}, P2{-L * 0.2, L * 0.2}, P2{0, L * 0.06}};
      std::vector<P2> keys;
      for (const P2& p : tailLocal) keys.push_back({hinge.x + d * p.x, hinge.y + p.y});
      tail = spline(keys, 6, true);
    }
    fillPolygon(c, turned(tail, hinge, d * wag), fins);
    // Dorsal and anal fins, their roots inside the body.
    const std::array<P2, 4> dorsal = {P2{xAt(0.3), at.y - half(0.3) + 4}, P2{xAt(0.36), at.y - half(0.36) - 0.5 * deep},
                                      P2{xAt(0.58), at.y - half(0.58) - 0.32 * deep}, P2{xAt(0.66), at.y - half(0.66) + 4}};
    fillPolygon(c, spline(dorsal, 6, false), fins);
    const std::array<P2, 3> anal = {P2{xAt(0.2), at.y + 0.9 * half(0.2) - 4}, P2{xAt(0.18), at.y + 0.9 * half(0.2) + 0.4 * deep},
                                    P2{xAt(0.38), at.y + 0.9 * half(0.38) - 4}};
    fillPolygon(c, anal, fins);
    fillPolygon(c, side(0.0, 1.0, 1.0), body);
    // Stripes: bands across the body, a tone between the body's and the
    // fins', so each shows its edges against both.
    // They lie behind the pectoral fin, clear of it.
    for (int band = 0; band < f.stripes; ++band) {
      const double u0 = 0.15 + 0.15 * band;
      fillPolygon(c, side(u0, u0 + 0.08, 1.0), stripe);
    }
    // The gill arc, the pectoral fin behind it, the eye and the mouth.
    const double gillU = 0.72;
    const double gill = half(gillU);
    std::vector<P2> arc;
    for (int s = 0; s <= 12; ++s) {
      const double v = -0.75 + 1.5 * s / 12.0;
      arc.push_back({xAt(gillU) - d * 0.12 * gill * (1.0 - v * v), at.y + v * gill * (v < 0 ? 1.0 : 0.9)});
    }
    inkPolyline(c, arc);
    const P2 finRoot = {xAt(gillU - 0.06), at.y + 0.3 * deep};
    fillPolygon(c, leafShape(finRoot, (d > 0 ? kPi : 0.0) - d * (0.45 + 0.25 * wag), L * 0.2, L * 0.08, 0.6), fins);
    const double eyeR = std::max(5.0, 0.05 * L + 1.0);
    const P2 eye = {xAt(0.86), at.y - 0.3 * deep};
    fillEllipse(c, eye, eyeR, eyeR, 0, hsv(hue, 0.12, 1.0), 0);
    // The pupil looks ahead, touching the eye's front rim, so eye and pupil
    // trace as one mark rather than a speck inside a ring.
    fillEllipse(c, {eye.x + d * 0.45 * eyeR, eye.y}, 0.55 * eyeR, 0.55 * eyeR, 0, hsv(hue, 0.6, 0.15), 0);
    // The mouth: a curve from the snout's front back under the eye.
    inkPolyline(c, std::array<P2, 4>{P2{xAt(0.995), at.y + 0.12 * deep}, P2{xAt(0.93), at.y + 0.22 * deep},
                                     P2{xAt(0.86), at.y + 0.22 * deep}, P2{xAt(0.8), at.y + 0.15 * deep}});
  }
}

void butterfly(Canvas& c, double t, double beats) {
  const double hue = 0.83;
  // A butterfly flying up and to the right over a meadow's flowers, seen
  // from above: its body nearly upright, leaning a little into its flight,
  // the two sides' wings mirror images (narrowed far wings read as
  // lopsided rather than as perspective).
  const double groundY = H(c) - 22.0;
  // The flowers first, the butterfly in front of them.
  const Rgb stemTone = hsv(0.3, 0.5, 0.45);
  struct Flower {
    double x, height, size, hue;
  };
  const std::array<Flower, 3> flowers = {{{W(c) * 0.1, 96, 22, 0.93}, {W(c) * 0.92, 120, 26, 0.13},
                                          {W(c) * 0.8, 64, 18, 0.93}}};
  for (const Flower& f : flowers) {
    const double sway = 3.0 * std::sin(kPi * beats / 2.0 + f.x);
    const P2 head = {f.x + sway, groundY - f.height};
    fillCapsule(c, {f.x, groundY + 4}, head, 4.0, 4.0, stemTone, 0);
    for (int k = 0; k < 6; ++k) {
      const double a = kTau * k / 6.0 + 0.3;
      fillEllipse(c, {head.x + 0.9 * f.size * std::cos(a), head.y + 0.9 * f.size * std::sin(a)}, 0.6 * f.size,
                  0.6 * f.size, 0, hsv(f.hue, 0.55, 0.9), 0);
    }
    fillEllipse(c, head, 0.5 * f.size, 0.5 * f.size, 0, hsv(0.12, 0.8, 0.55), 0);
  }
  // The meadow after the stems, so it cuts their feet off square.
  ground(c, groundY, hsv(0.3, 0.55, 0.28));

  // Tilted, it reaches 150 pixels above its waist and 143 below: it keeps a
  // margin under the picture's top and above the flowers' ground.
  const P2 body = {W(c) * 0.46 + 40.0 * t, 168.0 - 4.0 * t + 5.0 * std::sin(kPi * beats)};
  const double tilt = 0.1 + 0.03 * std::sin(kPi * beats);  // radians, head to the right
  constexpr double kSize = 1.0;                             // the wings' keys are in pixels at size 1
  // One flap a beat: the wings fold up towards the viewer, narrowing in
  // perspective, and open flat again.
  const double open = 0.3 + 0.7 * (0.5 + 0.5 * std::cos(kTau * beats));
  const Rgb upper = hsv(hue, 0.75, 0.97);
  const Rgb lower = hsv(hue + 0.04, 0.8, 0.65);
  const Rgb spot = hsv(hue - 0.05, 0.8, 0.5);
  const Rgb bright = hsv(hue + 0.02, 0.4, 0.97);
  const double ca = std::cos(tilt), sa = std::sin(tilt);
  // Local (x outwards from the body, y down from its waist) to picture pixels.
  const auto map = [&](double x, double y) {
    return P2{body.x + kSize * (x * ca - y * sa), body.y + kSize * (x * sa + y * ca)};
  };
  // Outlines of the right wings, x outwards and y down from the body's waist.
  const std::array<P2, 8> upperLocal = {P2{6, -8},     P2{40, -70},  P2{100, -118}, P2{150, -122},
                                        P2{172, -96},  P2{160, -45}, P2{115, -10},  P2{55, 2}};
  const std::array<P2, 8> lowerLocal = {P2{6, 4},    P2{60, 8},    P2{112, 30},  P2{128, 70},
                                        P2{112, 112}, P2{72, 130}, P2{34, 115}, P2{12, 60}};
  const std::vector<P2> upperCurve = spline(upperLocal, 10, true);
  const std::vector<P2> lowerCurve = spline(lowerLocal, 10, true);
  const auto widthOf = [&](double) { return open; };
  const auto place = [&](std::span<const P2> local, double side) {
    std::vector<P2> out;
    for (const P2& p : local) out.push_back(map(side * p.x * widthOf(side), p.y));
    return out;
  };
  const auto spotAt = [&](double side, double x, double y, double rx, double ry, Rgb colour) {
    const double w = widthOf(side);
    // Spots narrow with their wing; the small ones go while they would be
    // thinner than 7 pixels.
    if (kSize * rx * w < 4.0) return;
    fillEllipse(c, map(side * x * w, y), kSize * rx * w, kSize * ry, tilt, colour, 0);
  };
  for (int side = -1; side <= 1; side += 2) {
    const double s = side;
    fillPolygon(c, place(lowerCurve, s), lower);
    spotAt(s, 78, 78, 20, 20, bright);
    fillPolygon(c, place(upperCurve, s), upper);
    spotAt(s, 112, -72, 32, 26, spot);
    spotAt(s, 112, -72, 12, 10, bright);
    spotAt(s, 58, -30, 14, 12, spot);
  }
  // Body, head, and ink antennae curling at their tips.
  const Rgb dark = hsv(hue, 0.6, 0.3);
  // Body in three parts of one tone, so one outline with waists between
  // them: a round head, a stout thorax between the wings' roots and a long
  // abdomen tapering to its tip, curling a little with each flap (a
  // straight capsule read as a stiff stick).
  const double curl = 6.0 * (1.0 - open);
  std::vector<P2> abdomen;
  for (int i = 0; i <= 20; ++i) {
    const double u = i / 20.0;
    const double half = 8.5 * std::pow(std::sin(kPi * (0.1 + 0.9 * u)), 0.6) * (1.0 - 0.55 * u);
    abdomen.push_back(map(half + curl * u * u, 10 + 82 * u));
  }
  for (int i = 20; i >= 0; --i) {
    const double u = i / 20.0;
    const double half = 8.5 * std::pow(std::sin(kPi * (0.1 + 0.9 * u)), 0.6) * (1.0 - 0.55 * u);
    abdomen.push_back(map(-half + curl * u * u, 10 + 82 * u));
  }
  fillPolygon(c, abdomen, dark);
  fillEllipse(c, map(0, -22), 11 * kSize, 30 * kSize, tilt, dark, 0);
  fillEllipse(c, map(0, -60), 11 * kSize, 11 * kSize, tilt, dark, 0);
  for (int side = -1; side <= 1; side += 2) {
    const double s = side;
    std::vector<P2> antenna;
    // Steep enough that the curls stay well above the wing tips even with
    // the wings folded up narrow: spread wider, they ran into the tips.
    for (int i = 0; i <= 16; ++i) {
      const double u = i / 16.0;
      antenna.push_back(map(s * (4 + 20 * u), -66 - 78 * u + 6 * u * u));
    }
    // The curl: a spiral turning outwards, over and down, about a centre
    // just outside the tip.
    const double r0 = 8.0;
    const P2 end = {s * 24.0, -66.0 - 78.0 + 6.0};
    const P2 centre = {end.x + s * r0, end.y};
    for (int i = 1; i <= 16; ++i) {
      const double a = kPi + 1.6 * kPi * i / 16.0;
      const double r = r0 * (1.0 - 0.55 * i / 16.0);
      antenna.push_back(map(centre.x + s * r * std::cos(a), centre.y + r * std::sin(a)));
    }
    inkPolyline(c, antenna);
  }
}

void jellyfish(Canvas& c, [[maybe_unused]] double t, double beats) {
  const double hue = 0.8;
  // Three jellyfish of their own sizes and shapes (a broad dome, a tall
  // bell, a small flat one), each pulsing at its own rate and phase.
  struct Jelly {
    P2 at;
    double width, level, lag;
    double tall;      // the bell's height for its width
    double rate;      // pulses a beat
    int tentacles;
    double trail;     // tentacle length for the bell's width
    int scallops;
  };
  // A low sandy floor along the bottom, under the longest tentacles'
  // reach, and a few bubbles rising from it in two thin trails in the gaps
  // between the jellies (through a bell they read as spots on it), each
  // bubble swelling as it rises and wobbling from side to side.
  std::vector<P2> sand;
  for (double x = -6; x <= W(c) + 6; x += 4)
    sand.push_back({x, H(c) - 14.0 + 5.0 * std::sin(x / 61.0 + 0.7) + 3.0 * std::sin(x / 23.0)});
  sand.push_back({W(c) + 6, H(c) + 6});
  sand.push_back({-6, H(c) + 6});
  fillPolygon(c, sand, hsv(hue - 0.05, 0.45, 0.55));
  for (const auto& [from, offset] : {std::pair{W(c) * 0.62, 0.0}, std::pair{W(c) * 0.93, 0.45}}) {
    for (int b = 0; b < 2; ++b) {
      const double u = std::fmod(beats / 6.0 + offset + b * 0.45, 1.0);  // 0 at the floor, 1 at the top
      const double y = H(c) - 24.0 - u * (H(c) - 40.0);
      const double r = 8.5 + 3.0 * u;  // over 16 pixels across: smaller is a small mark
      inkEllipse(c, {from + 6.0 * std::sin(kTau * 2.0 * u + b), y}, r, r);
    }
  }
  // Spread across the whole width, the small one high between the others.
  const std::array<Jelly, 3> jellies = {{
      {{150, 182}, 150, 0.97, 0.0, 0.48, 1.0, 5, 0.85, 7},
      {{458, 200}, 104, 0.82, 0.35, 0.72, 0.8, 4, 1.2, 5},
      {{306, 88}, 68, 0.9, 0.6, 0.4, 1.3, 3, 1.05, 4},
  }};
  for (const Jelly& j : jellies) {
    // Each pulse the bell squeezes narrow and tall, then relaxes; each
    // squeeze pushes the jelly up.
    const double phase = j.rate * beats + j.lag;
    const double squeeze = 0.5 - 0.5 * std::cos(kTau * phase);
    const double rate = 8.0 * j.width / 150.0 / j.rate;  // pixels a pulse
    const double rise = rate * (phase - std::sin(kTau * phase) / kTau - j.lag);
    const double w = j.width * (1.0 - 0.16 * squeeze);
    const double h = j.width * (j.tall + 0.12 * squeeze);
    const P2 rim = {j.at.x, j.at.y - rise};
    // Tentacles first, so the bell hides where they start. They all sway
    // in one wave running down them, nearly in step, its reach under half
    // their spacing at the root growing to the tips as they spread apart,
    // so neighbours never cross.
    const int count = j.tentacles;
    const double spacing = w * 0.8 / count;
    for (int k = 0; k < count; ++k) {
      const double u = (k + 0.5) / count - 0.5;
      std::vector<P2> strand;
      const double len = j.width * j.trail * (0.9 + 0.1 * std::cos(k * 2.1));
      for (int s = 0; s <= 24; ++s) {
        const double v = s / 24.0;
        strand.push_back({rim.x + u * w * 0.8 * (1.0 + 0.25 * v) +
                              v * 0.4 * spacing * std::sin(kTau * (v * 1.1 - phase * 0.8) + 0.15 * k),
                          rim.y - 4.0 + v * len * (1.0 - 0.12 * squeeze)});
      }
      inkPolyline(c, strand);
    }
    // The bell: a dome over a rim of scallops.
    std::vector<P2> bell;
    for (int i = 0; i <= 40; ++i) {
      const double a = kPi + kPi * i / 40.0;
      bell.push_back({rim.x + 0.5 * w * std::cos(a), rim.y + h * std::sin(a)});
    }
    const int scallops = j.scallops;
    for (int s = 0; s < scallops; ++s) {
      const double x0 = rim.x + 0.5 * w - w * s / scallops, x1 = x0 - w / scallops;
      for (int i = 1; i <= 8; ++i) {
        const double a = kPi * i / 8.0;
        bell.push_back({x0 + (x1 - x0) * (0.5 - 0.5 * std::cos(a)), rim.y + w * 0.06 * std::sin(a)});
      }
    }
    fillPolygon(c, bell, hsv(hue, 0.7, j.level));
    // The inner dome, in ink.
    inkArc(c, {rim.x, rim.y - 2.0}, 0.3 * w, h * 0.55, kPi + 0.15, kTau - 0.15);
  }
}

void whale(Canvas& c, [[maybe_unused]] double t, double beats) {
  const double hue = 0.6;
  // The whale rides the swell, rising and settling once a beat, and blows
  // a spout that leaps up on each beat and falls back. It wallows in the
  // sea, the body one solid shape in front of the water: a body seen a tone
  // darker under the surface drew the water line straight across it, eye
  // to tail, as if it showed through. The surface's waves, short and
  // steep enough to read as waves, stop at the body's outline either side;
  // the belly, the throat's grooves and the flipper fill the picture's
  // lower half, and a swell rolls along the bottom in front.
  const double bob = 6.0 * std::sin(kTau * beats);
  const P2 mid = {W(c) * 0.46, H(c) * 0.6 + bob};
  constexpr double kSize = 1.15;  // the body's keys are in pixels at size 1
  const auto at = [&](double x, double y) { return P2{mid.x + kSize * x, mid.y + kSize * y}; };
  const Rgb back = hsv(hue, 0.75, 0.85), under = hsv(hue, 0.7, 0.55), dark = hsv(hue, 0.8, 0.22);
  const Rgb sea = hsv(hue, 0.8, 0.32), swell = hsv(hue, 0.45, 0.78);
  const auto surface = [&](double x) {
    return H(c) * 0.55 + 7 * std::sin(x / 19.0 - kTau * beats) + 2 * std::sin(x / 9.0 + kPi * beats);
  };
  // The body and the flukes are one outline: a blunt head on the left
  // tapering to a narrow tail stock that opens into two lobes, a notch
  // between them; the tail beats up and down, more towards its end.
  const double flick = 10.0 * std::sin(kTau * beats + 1.0);
  const std::array<P2, 16> shape = {{{-170, -10}, {-120, -62}, {-20, -74}, {90, -48}, {150, -44}, {174, -62},
                                     {160, -96}, {152, -108}, {182, -88}, {198, -80}, {226, -100}, {246, -106},
                                     {226, -72}, {190, -42}, {110, 20}, {-20, 52}}};
  std::vector<P2> bodyKeys;
  for (const P2& p : shape) bodyKeys.push_back(at(p.x, p.y + flick * std::clamp((p.x - 90.0) / 120.0, 0.0, 1.0)));
  bodyKeys.push_back(at(-140, 38));
  const std::vector<P2> body = spline(bodyKeys, 8, true);
  // The sea first, then the whale whole in front of it.
  std::vector<P2> water;
  for (double x = -6; x <= W(c) + 6; x += 3) water.push_back({x, surface(x)});
  water.push_back({W(c) + 6, H(c) + 6});
  water.push_back({-6, H(c) + 6});
  fillPolygon(c, water, sea);
  fillPolygon(c, body, back);
  fillEllipse(c, at(-108, -32), 8, 7, 0, dark, 0);
  // The spout: ink jets fanning from the blowhole, their height leaping on
  // the beat and sinking through it.
  const double phase = beats - std::floor(beats);
  const double height = 44.0 + 36.0 * std::exp(-3.0 * phase);
  const P2 hole = at(-60, -74);
  for (int k = -2; k <= 2; ++k) {
    std::vector<P2> jet;
    for (int i = 0; i <= 12; ++i) {
      const double u = i / 12.0;
      jet.push_back({hole.x + k * 20.0 * u * u, hole.y - 4 - height * u + k * k * 6.0 * u * u});
    }
    inkPolyline(c, jet);
  }
  // The mouth line, the throat's grooves running back under the head, and
  // the flipper, swept back, paddling with the bob.
  // Each ink line is kept to where it lies 4 pixels and more inside the
  // body, so none spills past the outline.
  const auto insideBody = [&](P2 p) {
    bool in = false;
    for (size_t i = 0, j = body.size() - 1; i < body.size(); j = i++) {
      const P2 a = body[i], b = body[j];
      if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (b.x - a.x) * (p.y - a.y) / (b.y - a.y)) in = !in;
    }
    return in;
  };
  const auto deepInside = [&](P2 p) {
    for (double a = 0; a < kTau; a += kTau / 8)
      if (!insideBody({p.x + 4.0 * std::cos(a), p.y + 4.0 * std::sin(a)})) return false;
    return true;
  };
  const auto inkInside = [&](std::span<const P2> keys) {
    std::vector<P2> run;
    for (const P2& p : spline(keys, 10, false)) {
      if (deepInside(p)) {
        run.push_back(p);
        continue;
      }
      if (run.size() > 1) inkPolyline(c, run);
      run.clear();
    }
    if (run.size() > 1) inkPolyline(c, run);
  };
  // The mouth curving up from the snout's front towards under the eye.
  inkInside(std::array<P2, 4>{at(-172, 4), at(-146, 12), at(-118, 8), at(-100, -2)});
  // The grooves lie under the mouth, from behind the chin back to about
  // the mouth's corner: run on towards the flipper they reached back past
  // the jaw and read as loose strokes.
  for (int g = 0; g < 3; ++g) {
    const double dy = 16.0 + 8.0 * g;
    inkInside(std::array<P2, 3>{at(-150 + 8 * g, dy), at(-122 + 4 * g, dy + 5), at(-92 + 2 * g, dy + 3)});
  }
  const double paddle = 0.12 * std::sin(kTau * beats - 0.8);
  const P2 shoulder = at(-40, 30);
  const std::array<P2, 5> flipperKeys = {shoulder, at(-8, 40), at(32, 68), at(18, 78), at(-34, 52)};
  const std::vector<P2> flipper = turned(spline(flipperKeys, 8, true), shoulder, paddle);
  fillPolygon(c, flipper, under);
  inkPolyline(c, flipper, true);
  // The swell in front along the bottom, 14 pixels and more under the
  // flipper's tip at the bob's lowest: run over the belly's lowest part
  // and the flipper's tip, its line merged with theirs.
  std::vector<P2> front;
  for (double x = -6; x <= W(c) + 6; x += 4)
    front.push_back({x, H(c) * 0.92 + 6 * std::sin(x / 52.0 + kPi * beats) + 3 * std::sin(x / 23.0)});
  front.push_back({W(c) + 6, H(c) + 6});
  front.push_back({-6, H(c) + 6});
  fillPolygon(c, front, swell);
}

void snail(Canvas& c, double t, double beats) {
  const double hue = 0.3;
  const double groundY = H(c) * 0.8;
  // The snail creeps along the leaf, its foot stretching on each beat.
  const double stretch = 8.0 * (0.5 - 0.5 * std::cos(kTau * beats));
  const double x = W(c) * 0.47 + 30.0 * t;
  const Rgb leaf = hsv(hue, 0.7, 0.3), body = hsv(hue - 0.05, 0.55, 0.95), shell = hsv(hue + 0.05, 0.8, 0.6);
  // The leaf lies across the picture seen a little from above, its stalk
  // at the left and its tip at the right, both inside the frame: a broad
  // blade with its midrib and veins in ink. The snail's sole rests on the
  // blade's surface, clear of its edges and 6 pixels and more below the
  // midrib wherever it covers it, so neither runs along the sole as a
  // second line.
  const P2 stalk = {W(c) * 0.07, groundY + 14}, leafTip = {W(c) - 20.0, groundY - 14};
  const double blade = std::hypot(leafTip.x - stalk.x, leafTip.y - stalk.y);
  const double tilt = std::atan2(leafTip.y - stalk.y, leafTip.x - stalk.x);
  fillCapsule(c, {12.0, stalk.y + 16.0}, stalk, 4.5, 4.5, leaf, 0);
  fillPolygon(c, leafShape(stalk, tilt, blade, 118.0, 0.3), leaf);
  const auto onRib = [&](double u) { return P2{stalk.x + (leafTip.x - stalk.x) * u, stalk.y + (leafTip.y - stalk.y) * u}; };
  inkLine(c, onRib(0.02), onRib(0.97));
  // Veins only where the snail never crawls over them (towards the stalk
  // and the tip, clear of its whole path): veins running under it showed
  // as short stubs between its foot, neck and shell.
  for (double u : {0.08, 0.14, 0.87, 0.94}) {
    for (int side = -1; side <= 1; side += 2) {
      const P2 from = onRib(u - 0.07), to = onRib(u);
      inkLine(c, from, {to.x, to.y + side * 34.0 * std::sin(kPi * u)});
    }
  }
  // The shell on the back: a disc with its spiral in ink, painted first,
  // so the body's mantle and neck lie in front of its lower rim.
  const P2 centre = {x - 22, groundY - 112};
  const double r = 92.0;
  // The body: one smooth outline from the tail's tip along the foot, up
  // under the shell and out of its front as the neck to the head, down the
  // neck's front to the foot's nose and back along the sole. The neck's
  // back edge leaves the shell's rim, so no gap between them shows the
  // leaf's edge behind.
  const double g = groundY, f = stretch;
  const std::array<P2, 14> bodyKeys = {{{x - 150, g - 2},      {x - 116, g - 20},    {x - 40, g - 28},
                                        {x + 40, g - 52},      {x + 72, g - 86},     {x + 94 + f, g - 104},
                                        {x + 116 + f, g - 102}, {x + 126 + f, g - 84}, {x + 118 + f, g - 56},
                                        {x + 122 + f, g - 18}, {x + 142 + f, g + 6}, {x + 122 + f, g + 16},
                                        {x - 60, g + 17},      {x - 134, g + 15}}};
  const std::vector<P2> bodyOutline = spline(bodyKeys, 10, true);
  fillEllipse(c, centre, r, r, 0, shell, 0);
  std::vector<P2> spiral;
  for (int i = 0; i <= 160; ++i) {
    const double a = kTau * 2.6 * i / 160.0;
    const double rr = r * 0.86 * (1.0 - a / (kTau * 2.9));
    spiral.push_back({centre.x + rr * std::cos(a + kPi * 0.5), centre.y + rr * std::sin(a + kPi * 0.5)});
  }
  inkPolyline(c, spiral);
  fillPolygon(c, bodyOutline, body);
  // Eye stalks in ink from two roots apart on the head's crown, spreading
  // into a V (from one point they read as a sprouting twig), the eyes at
  // their tips, waving a little; below them a wide smile on the head's
  // front.
  const P2 head = {x + 108 + f, g - 92};
  for (int k = 0; k < 2; ++k) {
    const double wave = 4.0 * std::sin(kPi * beats + k * 1.3);
    const P2 root = {head.x - 6 + 18 * k, head.y - 6 + 4 * k};
    const P2 tip = {root.x - 10 + 28 * k + wave, root.y - 50 + 8 * k};
    inkLine(c, root, tip);
    fillEllipse(c, tip, 8.5, 8.5, 0, body, 0);  // over 16 pixels across: not a speck
  }
  inkArc(c, {x + 108 + f, g - 80}, 16, 12, 0.2 * kPi, 0.75 * kPi);
}
