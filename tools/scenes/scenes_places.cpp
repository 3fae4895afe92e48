// Places and vehicles: an aeroplane over mountains, a lighthouse, a city
// at night, a windmill, a balloon, a sailing boat, moonrise over hills, a
// steam train and a ferris wheel. Flat tones on black, thin parts as ink.
#include "tools/scenes/scenes_places.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <tuple>
#include <utility>
#include <vector>

#include "tools/scenes/scene_kit.h"

namespace {

using Outline = std::vector<P2>;

// A turned and moved drawing frame: local (x, y) in pixels, rotated by
// angle (radians, clockwise on screen since y points down) about origin
// and enlarged by scale.
struct Frame2 {
  P2 origin;
  double angle = 0.0;
  double scale = 1.0;
  P2 at(double x, double y) const {
    const double ca = scale * std::cos(angle), sa = scale * std::sin(angle);
    return {origin.x + x * ca - y * sa, origin.y + x * sa + y * ca};
  }
  Outline map(std::initializer_list<P2> local) const {
    Outline out;
    for (const P2& p : local) out.push_back(at(p.x, p.y));
    return out;
  }
};

void fillRect(Canvas& c, double x0, double y0, double x1, double y1, Rgb colour) {
  const std::array<P2, 4> r = {P2{x0, y0}, P2{x1, y0}, P2{x1, y1}, P2{x0, y1}};
  fillPolygon(c, r, colour);
}

void fillDisc(Canvas& c, P2 centre, double r, Rgb colour) {
  fillEllipse(c, centre, r, r, 0.0, colour, 0.0);
}

void inkRect(Canvas& c, double x0, double y0, double x1, double y1) {
  const std::array<P2, 4> r = {P2{x0, y0}, P2{x1, y0}, P2{x1, y1}, P2{x0, y1}};
  inkPolyline(c, r, true);
}

// Everything below the curve y = top(x), sampled every 3 pixels across the
// picture (and a little beyond, so no edge shows at the sides).
template <typename Top>
void fillBelow(Canvas& c, Top top, Rgb colour) {
  Outline outline;
  for (double x = -6.0; x <= W(c) + 6.0; x += 3.0) outline.push_back({x, top(x)});
  outline.push_back({W(c) + 6.0, H(c) + 6.0});
  outline.push_back({-6.0, H(c) + 6.0});
  fillPolygon(c, outline, colour);
}

// A mountain range: sharp peaks every spacing pixels (in the range's own
// coordinates, x = screen x + shift), heights between low and high fixed
// by seed, straight flanks down to valleys of varying depth.
struct Range {
  double spacing = 100.0;
  double low = 40.0;
  double high = 90.0;
  uint32_t seed = 1;
  double baseY = 300.0;  // screen y of height 0
  double shift = 0.0;    // pixels the range has slid left
  // Valleys lie between valleyLow and valleyLow + valleySpread of the lower
  // neighbouring peak's height.
  double valleyLow = 0.15;
  double valleySpread = 0.3;

  static uint32_t key(double i) { return static_cast<uint32_t>(static_cast<int64_t>(i) + 4096); }
  double peak(double i) const { return low + (high - low) * hash01(seed * 131u + key(i)); }
  // Where the valley after peak i lies (share of the way to peak i + 1) and
  // its height.
  double valleyAt(double i) const { return 0.4 + 0.2 * hash01(seed * 17u + key(i)); }
  // Valleys no deeper than keeps both flanks at most kMaxFlank pixels of
  // rise per pixel across: a tall peak after a deep, narrow valley rose in
  // a near-vertical stroke, and a steep flank running into the picture's
  // side read as the ridge ending in a wall cut by the frame.
  static constexpr double kMaxFlank = 0.9;
  double valley(double i) const {
    const double m = valleyAt(i);
    const double v = (valleyLow + valleySpread * hash01(seed * 29u + key(i))) * std::min(peak(i), peak(i + 1.0));
    return std::max({v, peak(i) - kMaxFlank * m * spacing, peak(i + 1.0) - kMaxFlank * (1.0 - m) * spacing});
  }
  double height(double screenX) const {
    const double u = (screenX + shift) / spacing;
    const double k = std::floor(u), f = u - k, m = valleyAt(k);
    const double a = peak(k), b = peak(k + 1.0), v = valley(k);
    return f < m ? a + (v - a) * (f / m) : v + (b - v) * ((f - m) / (1.0 - m));
  }
  double top(double screenX) const { return baseY - height(screenX); }
};

// The range filled in one tone, and a snow cap of another on each peak
// taller than snowAbove: the top capDepth pixels, with a zigzag hem.
void paintRange(Canvas& c, const Range& r, Rgb rock, double snowAbove, double capDepth, Rgb snow) {
  fillBelow(c, [&](double x) { return r.top(x); }, rock);
  const double first = std::floor((r.shift - r.spacing) / r.spacing);
  for (double i = first; i * r.spacing - r.shift < W(c) + r.spacing; i += 1.0) {
    const double h = r.peak(i);
    if (h < snowAbove) continue;
    const P2 tip = {i * r.spacing - r.shift, r.baseY - h};
    const P2 left = {(i - 1.0 + r.valleyAt(i - 1.0)) * r.spacing - r.shift, r.baseY - r.valley(i - 1.0)};
    const P2 right = {(i + r.valleyAt(i)) * r.spacing - r.shift, r.baseY - r.valley(i)};
    // The cap reaches at most 40% of the way down a flank: on a shallow
    // flank capDepth alone ran it almost to the valley.
    const auto onFlank = [&](P2 foot, double depth) {
      const double s = std::min(depth / (foot.y - tip.y), 0.4);
      return P2{tip.x + (foot.x - tip.x) * s, tip.y + (foot.y - tip.y) * s};
    };
    const P2 l = onFlank(left, capDepth), rr = onFlank(right, capDepth);
    // The flank's y at x: the hem's teeth stay a share of the cap's depth
    // below it, so no tooth rises past the slope and shows outside the rock.
    const auto flankY = [&](double x) {
      const P2 foot = x >= tip.x ? rr : l;
      return tip.y + (foot.y - tip.y) * std::clamp((x - tip.x) / (foot.x - tip.x), 0.0, 1.0);
    };
    Outline cap = {tip, rr};
    for (int k = 1; k < 6; ++k) {
      const double u = k / 6.0;
      const double x = rr.x + (l.x - rr.x) * u;
      const double hem = l.y + (rr.y - l.y) * (1.0 - u) + (k % 2 == 0 ? -0.45 : 0.2) * capDepth;
      cap.push_back({x, std::max(hem, flankY(x) + 0.3 * capDepth)});
    }
    cap.push_back(l);
    fillPolygon(c, cap, snow);
  }
}

// A rolling wave front: everything below a trochoid around baseY with sharp
// crests (radius r, wavelength in pixels), moved right by phase radians.
void waveBand(Canvas& c, double baseY, double r, double wavelength, double phase, Rgb colour) {
  const double k = kTau / wavelength;
  Outline outline;
  const double s0 = -wavelength, s1 = W(c) + wavelength;
  for (double s = s0; s <= s1; s += 3.0) {
    const double th = k * s - phase;
    outline.push_back({s - 0.55 * r * std::sin(th), baseY - r * std::cos(th)});
  }
  outline.push_back({s1, H(c) + 6.0});
  outline.push_back({s0, H(c) + 6.0});
  fillPolygon(c, outline, colour);
}

// A cloud: overlapping discs of one tone, so it traces as one bumpy outline.
void cloud(Canvas& c, P2 centre, double size, Rgb colour) {
  fillEllipse(c, {centre.x - 0.55 * size, centre.y + 0.12 * size}, 0.45 * size, 0.3 * size, 0, colour, 0);
  fillEllipse(c, {centre.x + 0.55 * size, centre.y + 0.12 * size}, 0.45 * size, 0.3 * size, 0, colour, 0);
  fillEllipse(c, {centre.x - 0.15 * size, centre.y - 0.1 * size}, 0.45 * size, 0.38 * size, 0, colour, 0);
  fillEllipse(c, {centre.x + 0.3 * size, centre.y - 0.05 * size}, 0.35 * size, 0.3 * size, 0, colour, 0);
}

// A crescent moon: a bright disc with a black disc over one side (the
// black disc also hides the stars behind the moon's dark part).
void crescent(Canvas& c, P2 centre, double r, Rgb colour) {
  fillDisc(c, centre, r, colour);
  fillDisc(c, {centre.x + 0.45 * r, centre.y - 0.25 * r}, 0.85 * r, {0, 0, 0});
}

// A pine of height h (pixels) standing at x on a hill whose top is top(x):
// three stacked tiers of the hill's tone on a trunk sunk into the hill.
// The lowest tier sits 3 pixels above the hill's highest point under it,
// so the hill's line meets only the trunk's sides: a tier sunk into the
// slope cut a notch into the hill line at every tree. slim narrows the
// tiers (1 the full width), so that no two pines look stamped alike.
// The height of a pine's lowest tier: lift pixels above the hill's highest
// point under it.
template <typename Top>
double pineBase(double x, Top top, double h, double slim, double lift) {
  const double half0 = 0.34 * h * slim;
  double highest = top(x);
  for (int i = -6; i <= 6; ++i) highest = std::min(highest, top(x + half0 * i / 6.0));
  return highest - lift;
}

// A pine's tiers alone, the lowest at base.
void pineTiers(Canvas& c, double x, double base, double h, double slim, Rgb colour) {
  for (int i = 0; i < 3; ++i) {
    const double bottom = base - i * 0.26 * h;
    const double half = (0.34 - 0.07 * i) * h * slim;
    const std::array<P2, 3> tier = {P2{x - half, bottom}, P2{x + half, bottom}, P2{x, bottom - 0.42 * h}};
    fillPolygon(c, tier, colour);
  }
}

template <typename Top>
void pine(Canvas& c, double x, Top top, double h, double slim, Rgb colour) {
  const double base = pineBase(x, top, h, slim, 3.0);
  fillRect(c, x - 4.5, base - 0.2 * h, x + 4.5, top(x) + 8.0, colour);
  pineTiers(c, x, base, h, slim, colour);
}

// A pine standing on its hill on a trunk of two ink lines, 18 pixels at
// least (shorter, they were small marks) from the hill's line up under the
// lowest tier: a painted trunk of the hill's tone ran its sides on into
// the hill's line, and one of a tone of its own left a speck of outline
// along its foot. Ink it after the hill and paint the crown after it,
// which hides the lines' tops.
template <typename Top>
void pineTrunk(Canvas& c, double x, Top top, double h, double slim) {
  const double base = pineBase(x, top, h, slim, std::max(0.25 * h, 18.0));
  for (const double side : {-4.0, 4.0}) inkLine(c, {x + side, top(x + side)}, {x + side, base - 0.1 * h});
}
template <typename Top>
void pineCrown(Canvas& c, double x, Top top, double h, double slim, Rgb colour) {
  pineTiers(c, x, pineBase(x, top, h, slim, std::max(0.25 * h, 18.0)), h, slim, colour);
}

// Stars like the kit's star field (fixed places, marks of every
// brightness twinkling, above maxY), but only where blocked(place) is
// false: blocked says where a star's mark, at its largest (kStarReach),
// would touch something in the sky at any picture of the clip. Stars also
// stand 40 pixels apart, so two marks never run into each other. Candidate
// places are tried in a fixed order until count stars stand, so the layout
// is the same in every picture.
template <typename Blocked>
void starsClearOf(Canvas& c, uint32_t count, uint32_t seed, double beats, double maxY, Blocked blocked) {
  std::vector<P2> placed;
  for (uint32_t i = 0; placed.size() < count && i < 40 * count; ++i) {
    const uint32_t key = seed * 7919u + i * 3u;
    // From 30 pixels down a mark stays a clear band below the picture's top.
    const P2 at = {14.0 + hash01(key) * (W(c) - 28.0), 30.0 + hash01(key + 1) * (maxY - 44.0)};
    if (blocked(at)) continue;
    const auto tooClose = [&](P2 other) { return std::hypot(at.x - other.x, at.y - other.y) < 40.0; };
    if (std::any_of(placed.begin(), placed.end(), tooClose)) continue;
    starMark(c, at, starBrightness(seed, static_cast<uint32_t>(placed.size())), beats, hash01(key + 3));
    placed.push_back(at);
  }
}

// Spokes of a wheel turned by angle, from hub radius r0 to rim radius r1.
void inkSpokes(Canvas& c, P2 centre, double r0, double r1, int count, double angle) {
  for (int i = 0; i < count; ++i) {
    const double a = angle + kTau * i / count;
    const P2 d = {std::cos(a), std::sin(a)};
    inkLine(c, {centre.x + d.x * r0, centre.y + d.y * r0}, {centre.x + d.x * r1, centre.y + d.y * r1});
  }
}


// A hot-air balloon whose envelope has radius R (pixels) about centre: a
// sphere tapering to the mouth, gores in ink, a skirt, ropes in ink and a
// wicker basket. Its whole height is 2.4 R from the crown to the basket's
// floor. Behind the ropes it paints the rigging's silhouette in black, so
// nothing painted earlier (a hill, a cloud) shows between them: the balloon
// stands in front of it all.
void hotAirBalloon(Canvas& c, P2 centre, double R, Rgb envelopeTone, Rgb skirtTone, Rgb basketTone) {
  const double s = R / 80.0;  // the shape's keys are in pixels for R = 80
  const double neck = centre.y + 0.3 * R, mouthY = centre.y + 1.42 * R;
  const double mouth = 0.22 * R;
  // Half width of the envelope at height y: a sphere above the neck, a
  // smooth taper (matching the sphere's slope) down to the mouth.
  const auto halfWidth = [&](double y) {
    if (y <= neck) return std::sqrt(std::max(0.0, R * R - (y - centre.y) * (y - centre.y)));
    const double u = (y - neck) / (mouthY - neck), len = mouthY - neck;
    const double w0 = std::sqrt(R * R - 0.09 * R * R);
    const double m0 = -0.3 / 0.954 * len, m1 = -0.45 * R;
    const double u2 = u * u, u3 = u2 * u;
    return (2 * u3 - 3 * u2 + 1) * w0 + (u3 - 2 * u2 + u) * m0 + (-2 * u3 + 3 * u2) * mouth + (u3 - u2) * m1;
  };
  const double skirtBottom = mouthY + 13 * s, basketTop = mouthY + 36 * s, basketBottom = basketTop + 28 * s;
  const double basketHalf = 22 * s;
  // The rigging's silhouette, from the skirt's foot to the basket's rim.
  const std::array<P2, 4> rigging = {P2{centre.x - mouth * 0.8, skirtBottom - 2}, P2{centre.x + mouth * 0.8, skirtBottom - 2},
                                     P2{centre.x + basketHalf + 2, basketTop + 2}, P2{centre.x - basketHalf - 2, basketTop + 2}};
  fillPolygon(c, rigging, {0, 0, 0});
  Outline envelope;
  std::vector<double> ys;
  for (double y = centre.y - R; y <= mouthY; y += 2.5) ys.push_back(y);
  ys.push_back(mouthY);
  for (double y : ys) envelope.push_back({centre.x + halfWidth(y), y});
  for (auto it = ys.rbegin(); it != ys.rend(); ++it) envelope.push_back({centre.x - halfWidth(*it), *it});
  fillPolygon(c, envelope, envelopeTone);
  // Gores: meridians from the crown to the mouth, kept well inside the rim
  // so that no gore runs alongside the outline; a small balloon has fewer.
  const std::vector<double> gores = R > 40 ? std::vector<double>{-0.75, -0.4, 0.0, 0.4, 0.75}
                                           : std::vector<double>{-0.5, 0.0, 0.5};
  for (double g : gores) {
    Outline gore;
    for (double y : ys) gore.push_back({centre.x + g * halfWidth(y), y});
    inkPolyline(c, gore);
  }
  const std::array<P2, 4> skirt = {P2{centre.x - mouth, mouthY - 1}, P2{centre.x + mouth, mouthY - 1},
                                   P2{centre.x + mouth * 0.75, skirtBottom}, P2{centre.x - mouth * 0.75, skirtBottom}};
  fillPolygon(c, skirt, skirtTone);
  // Ropes from the skirt's foot to the basket's corners and to two points
  // between them. A small, far balloon's rigging is one painted shape of
  // the basket's tone from the skirt to the basket: its ropes and basket
  // apart traced as specks.
  if (R > 40) {
    for (double k : {-1.0, -1.0 / 3.0, 1.0 / 3.0, 1.0})
      inkLine(c, {centre.x + k * mouth * 0.75, skirtBottom}, {centre.x + k * (basketHalf - 2 * s), basketTop});
  } else {
    const std::array<P2, 4> cords = {P2{centre.x - mouth * 0.75, skirtBottom - 1}, P2{centre.x + mouth * 0.75, skirtBottom - 1},
                                     P2{centre.x + basketHalf - 2 * s, basketTop + 1}, P2{centre.x - basketHalf + 2 * s, basketTop + 1}};
    fillPolygon(c, cords, basketTone);
  }
  const std::array<P2, 4> basket = {P2{centre.x - basketHalf, basketTop}, P2{centre.x + basketHalf, basketTop},
                                    P2{centre.x + basketHalf - 4 * s, basketBottom},
                                    P2{centre.x - basketHalf + 4 * s, basketBottom}};
  fillPolygon(c, basket, basketTone);
  if (R > 40) inkLine(c, {centre.x - basketHalf + 1, basketTop + 9 * s}, {centre.x + basketHalf - 1, basketTop + 9 * s});
}

}  // namespace

void aeroplane(Canvas& c, double t, double beats) {
  const double hue = 0.33;
  // Three layers, the farther the slower, all sliding left under the
  // plane: snowy peaks, wooded hills, rolling foothills.
  const double scroll = 520.0 * t;
  // Each layer keeps clear of the next one down: the far range's valleys
  // stay above the wooded hills, the hills' hollows above the foothills. Layers that touched would trace as outlines running into
  // each other, which a viewer reads as ranges crossing.
  // The far range's seed and start chosen so that, over the whole clip, no
  // steep flank climbs into either side of the picture.
  // Its base sits low enough, and the plane flies high enough, that the
  // tallest peak stays a few pixels under the wing's tip: a tip passing
  // just over a peak seemed to rest on it.
  Range far{150, 100, 150, 79, H(c) * 0.84 + 10.0, 0.22 * scroll + 20.0};
  far.valleyLow = 0.58;
  far.valleySpread = 0.12;
  paintRange(c, far, tone(hue, 0.25), 0, 24, tone(hue, 0.72, 0.35));
  // Below them rounded wooded hills: a second zigzag under the first read
  // as a pattern rather than a landscape. Their tops stay below the far
  // range's lowest valley (297 - 50 pixels).
  const double nearShift = 0.5 * scroll + 40.0;
  const auto nearTop = [&](double x) {
    const double u = x + nearShift;
    return H(c) * 0.935 - 56.0 - 14.0 * std::sin(u / 62.0) - 6.0 * std::sin(u / 27.0 + 1.0);
  };
  const Rgb wood = tone(hue, 0.47);
  fillBelow(c, nearTop, wood);
  // Pines every 85 pixels or so along the hills, sliding with them.
  constexpr double kPineStep = 85.0;
  for (double k = std::floor((nearShift - 40.0) / kPineStep); k * kPineStep - nearShift < W(c) + 40.0; k += 1.0) {
    const uint32_t key = static_cast<uint32_t>(static_cast<int64_t>(k) + 4096);
    const double x = k * kPineStep + 30.0 * hash01(key * 7u) - nearShift;
    pine(c, x, nearTop, 24.0 + 16.0 * hash01(key * 11u), 0.8 + 0.25 * hash01(key * 13u), wood);
  }
  fillBelow(c, [&](double x) {
    const double u = x + scroll;
    return H(c) * 0.945 - 6 * std::sin(u / 60.0) - 4 * std::sin(u / 23.0 + 1.0);
  }, tone(hue, 0.75));

  // A light propeller plane, nose to the right, bobbing on the beat and
  // banking gently: a short body, a windscreen and two cabin windows, a
  // low wing whose root lies on the lower body, below the windows.
  const Frame2 f{{W(c) * 0.5 + 12.0 * std::sin(kTau * t), H(c) * 0.26 + 5.0 * std::sin(kPi * beats / 2.0)},
                 -0.07 * std::sin(kTau * t + 0.6), 1.1};
  const Rgb body = tone(hue, 1.0, 0.5);
  const Rgb wing = tone(hue, 0.6);
  // The tail plane, behind the body: its root lies inside the body, which
  // hides it, so the body's underside runs on as one line. Painted over
  // the body it ran in a second line just under the body's tail.
  fillPolygon(c, f.map({{-84, -10}, {-112, -10}, {-134, 6}, {-122, 6}}), wing);
  // The far wing, reaching up and back behind the body.
  fillPolygon(c, f.map({{22, -10}, {-6, -10}, {-34, -44}, {-18, -44}}), wing);
  // Body: straight back, the belly sweeping up to the tail, round nose.
  Outline hull;
  for (double x = -112; x <= 70; x += 3) hull.push_back(f.at(x, -19.0 + 6.0 * smooth(-40, -112, x)));
  for (int i = -12; i <= 12; ++i) {
    const double a = kPi / 2 * i / 12.0;
    hull.push_back(f.at(70 + 19 * std::cos(a), 19 * std::sin(a)));
  }
  for (double x = 70; x >= -112; x -= 3) hull.push_back(f.at(x, 19.0 - 26.0 * smooth(-20, -112, x)));
  fillPolygon(c, hull, body);
  // Tail fin in the body's tone: one silhouette with it, its trailing edge
  // running down over the body's blunt end to its underside, so the end
  // shows no stub of its own beside the fin.
  fillPolygon(c, f.map({{-74, -16}, {-102, -52}, {-120, -52}, {-114, -6}, {-100, -6}}), body);
  // The near wing, a tone down; its root runs along the lower body, 10
  // pixels under the windows.
  fillPolygon(c, f.map({{34, 8}, {-14, 8}, {-50, 44}, {-28, 44}}), wing);
  // The windscreen sloping down to the nose, and two cabin windows, all
  // with a band of the body's tone above them, so the body's top edge runs
  // on unbroken.
  const Rgb glass = {0, 0, 0};
  fillPolygon(c, f.map({{24, -14}, {42, -14}, {56, -4}, {24, -4}}), glass);
  for (double x0 : {-32.0, -6.0}) fillPolygon(c, f.map({{x0, -14}, {x0 + 18, -14}, {x0 + 18, -3}, {x0, -3}}), glass);
  // Spinner and the propeller: seen edge on, its blades sweep up and down.
  fillEllipse(c, f.at(95, 0), 9 * f.scale, 8 * f.scale, f.angle, wing, 0);
  // Two blades: the taller one's height sets the line's length.
  const double spin = kTau * beats * 0.9;
  const double blade = std::max(std::abs(std::cos(spin)), std::abs(std::sin(spin)));
  inkLine(c, f.at(102, -40 * blade), f.at(102, 40 * blade));
}

void lighthouse(Canvas& c, [[maybe_unused]] double t, double beats) {
  const double hue = 0.56;
  const double cx = W(c) * 0.5;
  const P2 lamp = {cx, 76};
  // No star within 16 pixels of the tower and its roof's finial, or of
  // either beam at its longest and widest (215 pixels out, the spread
  // growing 0.16 pixels per pixel out).
  starsClearOf(c, 6, 14, beats, H(c) * 0.5, [&](P2 at) {
    const double out = std::abs(at.x - cx);
    if (out < 45.0 + 16.0) return true;
    return out < 215.0 + 16.0 && std::abs(at.y - lamp.y) < 6.0 + 0.16 * out + 16.0;
  });
  // Two beams from the lamp, sweeping round once every four beats: seen
  // from the side each reaches out as far as it points across the picture.
  // Each is light, not a thing: four ink rays fanning out from the lamp
  // room, the middle ones reaching farthest and each broken once, so the
  // beam reads as rays of light where a filled wedge read as a solid wing.
  const double sweep = std::cos(kTau * beats / 4.0);
  for (int side = -1; side <= 1; side += 2) {
    const double reach = 215.0 * sweep * side;
    if (std::abs(reach) < 40.0) continue;
    const double spread = 6.0 + 0.16 * std::abs(reach);
    for (int ray = 0; ray < 4; ++ray) {
      const double across = -1.0 + 2.0 * ray / 3.0;  // -1 at the beam's top edge, 1 at its bottom
      const double length = 1.0 - 0.18 * across * across;
      const P2 end = {lamp.x + reach * length, lamp.y + spread * across * length};
      const auto along = [&](double u) { return P2{lamp.x + (end.x - lamp.x) * u, lamp.y + (end.y - lamp.y) * u}; };
      // Each ray starts where it stands 6 pixels and more from the next
      // (nearer the lamp they ran side by side as doubled lines), and
      // breaks once along the rest.
      const double from = std::min(0.5, 9.0 / spread);
      const double gap = from + (1.0 - from) * (0.45 + 0.08 * ray);
      inkLine(c, along(from), along(gap - 0.05));
      inkLine(c, along(gap + 0.05), along(1.0));
    }
  }
  // The sea rolling in along the bottom, behind the rock.
  waveBand(c, 300, 7, 95, kTau * beats * 0.5, tone(hue, 0.5));
  waveBand(c, 326, 8, 120, kTau * beats * 0.5 + 2.0, tone(hue, 0.85));
  // The rock in front of the waves, down to the picture's bottom, so no
  // wave line crosses it; then the tower standing on it.
  const std::array<P2, 10> rock = {P2{cx - 116, H(c) + 6}, P2{cx - 110, 320}, P2{cx - 92, 282},
                                   P2{cx - 60, 262},       P2{cx - 20, 255},  P2{cx + 30, 256},
                                   P2{cx + 68, 266},       P2{cx + 96, 290},  P2{cx + 112, 320},
                                   P2{cx + 118, H(c) + 6}};
  fillPolygon(c, rock, tone(hue, 0.22));
  const double baseY = 262, topY = 106, baseHalf = 40, topHalf = 27;
  const auto halfAt = [&](double y) { return topHalf + (baseHalf - topHalf) * (y - topY) / (baseY - topY); };
  for (int band = 0; band < 4; ++band) {
    const double y0 = topY + (baseY - topY) * band / 4.0, y1 = topY + (baseY - topY) * (band + 1) / 4.0;
    const std::array<P2, 4> stripe = {P2{cx - halfAt(y0), y0}, P2{cx + halfAt(y0), y0},
                                      P2{cx + halfAt(y1), y1}, P2{cx - halfAt(y1), y1}};
    fillPolygon(c, stripe, tone(hue, band % 2 == 0 ? 1.0 : 0.55, 0.5));
  }
  // Door on the bottom stripe, a window on the white one above it.
  Outline door;
  for (int i = 0; i <= 12; ++i) door.push_back({cx + 9 * std::cos(kPi * i / 12), 236 - 9 * std::sin(kPi * i / 12)});
  door.push_back({cx - 9, 262});
  door.push_back({cx + 9, 262});
  fillPolygon(c, door, tone(hue, 0.15));
  fillRect(c, cx - 7, 160, cx + 7, 178, tone(hue, 0.3));
  // Gallery, lamp room with its glazing bars, roof and finial.
  // (The finial's tip stays a clear band below the picture's top.)
  fillRect(c, cx - 38, 94, cx + 38, 107, tone(hue, 0.5));
  inkRect(c, cx - 34, 82, cx + 34, 94);
  fillRect(c, cx - 20, 60, cx + 20, 94, tone(hue, 1.0, 0.3));
  inkLine(c, {cx - 7, 60}, {cx - 7, 94});
  inkLine(c, {cx + 7, 60}, {cx + 7, 94});
  const std::array<P2, 3> roof = {P2{cx - 29, 61}, P2{cx + 29, 61}, P2{cx, 34}};
  fillPolygon(c, roof, tone(hue, 0.5));
  inkLine(c, {cx, 34}, {cx, 24});
}

void citySkyline(Canvas& c, double t, double beats) {
  const double hue = 0.7;
  // Stars only in the band above the tallest antenna's tip: a star over a
  // mast read as a stray mark. (The moon hides one of them whole.)
  starField(c, 9, 15, beats, 56.0);
  crescent(c, {W(c) * 0.68, H(c) * 0.15}, 28, tone(0.14, 1.0, 0.3));
  // Back row: tall towers shoulder to shoulder, drifting slowly, in two
  // tones by turns so each tower shows its own sides down to where the
  // front row hides them; between the front blocks they run down to the
  // street. The drifts move in whole pixels, so a building's outline is
  // the same shape in every picture, only moved, and never wobbles.
  const double frontDrift = 130.0;  // pixels over the clip
  const double backShift = std::round(40.0 * t), frontShift = std::round(frontDrift * t);
  const double slotBack = 58.0, slotFront = 112.0;
  const double streetY = H(c) - 10.0;
  // Enough towers to reach past the right side at the end of the drift.
  const int backCount = static_cast<int>(std::ceil((W(c) + backShift) / slotBack));
  for (int k = -1; k < backCount; ++k) {
    const uint32_t key = static_cast<uint32_t>(k + 16);
    const double x0 = k * slotBack - backShift;
    const double top = H(c) - 150.0 - 110.0 * hash01(key * 3u + 1u);
    const Rgb back = tone(hue, key % 2 == 0 ? 0.2 : 0.4);
    fillRect(c, x0, top, x0 + slotBack, H(c) + 4, back);
    if (key % 4 == 1) {
      // A narrower crown and a radio mast on it, its legs tapering up from
      // the roof to a warning light on the tip: a ball that flares on
      // every beat, each mast at its own moment (a tip of ink crosses read
      // as one more star).
      fillRect(c, x0 + 14, top - 22, x0 + slotBack - 14, top + 1, back);
      const double ax = x0 + slotBack * 0.5;
      // The ball is an ink ring (a painted one traced with twice the
      // points), the legs meeting just under it.
      const double flare = std::pow(0.5 + 0.5 * std::cos(kTau * (beats + 0.3 * k)), 4.0);
      const double r = 3.5 + 1.5 * flare;
      const P2 light = {ax, top - 63};
      inkLine(c, {ax - 7, top - 22}, {ax - 0.5, light.y + r});
      inkLine(c, {ax + 7, top - 22}, {ax + 0.5, light.y + r});
      inkLine(c, {ax - 4.4, top - 36}, {ax + 4.4, top - 36});
      std::array<P2, 6> ball;
      for (size_t i = 0; i < ball.size(); ++i) {
        const double a = kTau * static_cast<double>(i) / 6.0;
        ball[i] = {light.x + r * std::sin(a), light.y - r * std::cos(a)};
      }
      inkPolyline(c, ball, true);
    }
  }
  // Front row: lower blocks with gaps, even rows of lit windows, a water
  // tower. Every window of a block is lit, in columns spaced evenly across
  // it and rows 30 pixels apart down to the street: gaps left at random
  // read as a broken pattern.
  const Rgb block = tone(hue, 0.62, 0.6), lit = tone(0.14, 1.0, 0.3);
  const int frontCount = static_cast<int>(std::ceil((W(c) + frontShift) / slotFront));
  for (int k = -1; k < frontCount; ++k) {
    const uint32_t key = static_cast<uint32_t>(k + 16);
    const double x0 = k * slotFront - frontShift + std::round(8.0 * hash01(key * 5u));
    const double w = std::round(78.0 + 22.0 * hash01(key * 5u + 1u));
    const double top = std::round(H(c) - 95.0 - 80.0 * hash01(key * 5u + 2u));
    fillRect(c, x0, top, x0 + w, H(c) + 4, block);
    const int cols = w > 90 ? 3 : 2;
    const double winW = 14.0, winH = 18.0;
    const double gap = std::round((w - cols * winW) / (cols + 1));
    const double side = std::round(0.5 * (w - cols * winW - (cols - 1) * gap));
    // Only whole windows: one cut by a side traced as an open bracket.
    for (double wy = top + 16; wy + winH <= streetY - 12; wy += 30)
      for (int col = 0; col < cols; ++col) {
        const double wx = x0 + side + col * (winW + gap);
        if (wx < 2.0 || wx + winW > W(c) - 2.0) continue;
        fillRect(c, wx, wy, wx + winW, wy + winH, lit);
      }
    // Water tower: a tank with a pointed lid on ink legs, only on a block
    // whose tower stays whole in the picture for the whole drift: a tower
    // cut by a side read as sliced, where a plain block running off reads
    // as more city. Decided from the clip's whole path, so no tower pops.
    const double tx = x0 + w * 0.5;
    const double txStart = tx + frontShift, txEnd = txStart - frontDrift;
    const double towerHalf = 19.0, towerMargin = 6.0;
    const bool towerStaysIn = txEnd - towerHalf >= towerMargin && txStart + towerHalf <= W(c) - towerMargin;
    if (key % 3 == 1 && towerStaysIn) {
      const double legTop = top - 22;
      inkLine(c, {tx - 13, legTop}, {tx - 17, top});
      inkLine(c, {tx + 13, legTop}, {tx + 17, top});
      inkLine(c, {tx, legTop}, {tx, top});
      inkLine(c, {tx - 15, top - 8}, {tx + 15, top - 8});
      fillRect(c, tx - 16, legTop - 28, tx + 16, legTop, tone(hue, 0.62, 0.6));
      const std::array<P2, 3> lid = {P2{tx - 19, legTop - 27}, P2{tx + 19, legTop - 27}, P2{tx, legTop - 44}};
      fillPolygon(c, lid, tone(hue, 0.62, 0.6));
    }
  }
  // The street the blocks stand on, running to both sides.
  ground(c, streetY, tone(hue, 0.9, 0.35));
}


void windmill(Canvas& c, [[maybe_unused]] double t, double beats) {
  const double hue = 0.13;
  const double cx = W(c) * 0.5;
  // The hill, then the tower, its cap and door. No window: the sails
  // sweep over the tower's middle and left only slivers of one.
  // A broad hill running off both sides, its top under the tower's foot.
  fillBelow(c, [&](double x) { return 290.0 + 44.0 * ((x - cx) / cx) * ((x - cx) / cx); },
            tone(hue, 0.3, 0.6));
  const std::array<P2, 4> tower = {P2{cx - 30, 150}, P2{cx + 30, 150}, P2{cx + 52, 300}, P2{cx - 52, 300}};
  fillPolygon(c, tower, tone(hue, 0.65, 0.6));
  // The cap: a dome wider than the tower's top, tall enough that between
  // the sails whole arcs of it show and read as the cap behind them rather
  // than as stray roof strokes.
  Outline cap;
  for (int i = 0; i <= 24; ++i) cap.push_back({cx - 56 * std::cos(kPi * i / 24), 150 - 54 * std::sin(kPi * i / 24)});
  fillPolygon(c, cap, tone(hue, 0.38, 0.7));
  Outline door;
  // The door's arch tops out at y = 269, 17 pixels under the lowest reach
  // of a sail's tip (the hub's 148 plus the sails' 104).
  for (int i = 0; i <= 12; ++i) door.push_back({cx - 11 * std::cos(kPi * i / 12), 280 - 11 * std::sin(kPi * i / 12)});
  door.push_back({cx + 11, 300});
  door.push_back({cx - 11, 300});
  fillPolygon(c, door, tone(hue, 0.25, 0.7));
  // Four sails turning about a round hub in front of the cap. Each sail is
  // a painted stock (a dark bar along its leading edge, from the hub's
  // centre to the tip) with a lattice frame of cloth beside it: a rail
  // down its middle and cross bars in ink. The hub, painted last, covers
  // where the four stocks cross, so the sails meet at it.
  const P2 hub = {cx, 148};
  const double hubR = 17;
  const double turn = kTau * beats / 10.0;
  const Rgb stock = tone(hue, 0.5, 0.7), sailcloth = tone(hue, 1.0, 0.45);
  for (int i = 0; i < 4; ++i) {
    const double a = turn + i * kPi / 2;
    const Frame2 s{hub, a};
    // A sail's outer corner, pointing up, stays a clear band below the top.
    // The cloth starts at the hub's rim (its corner by the stock under the
    // hub), so each stock's edge by the cloth is one line from hub to tip.
    const double r0 = 15, r1 = 104, width = 32;
    fillPolygon(c, s.map({{0, -4}, {r1, -4}, {r1, 4}, {0, 4}}), stock);
    fillPolygon(c, s.map({{r0, 4}, {r1, 4}, {r1, width}, {r0, width}}), sailcloth);
    inkLine(c, s.at(r0, 0.5 * (4 + width)), s.at(r1, 0.5 * (4 + width)));
    for (int k = 1; k < 5; ++k) {
      const double r = r0 + (r1 - r0) * k / 5.0;
      inkLine(c, s.at(r, 4), s.at(r, width));
    }
  }
  fillDisc(c, hub, hubR, tone(hue, 0.75, 0.5));
}

void balloon(Canvas& c, double t, [[maybe_unused]] double beats) {
  const double hue = 0.05;
  // The ground falls away as the balloon climbs: a far ridge with small
  // pines, and a near one with big trees at the sides that sinks faster
  // (the nearer, the more it moves), which tells the climb and gives the
  // ground its depth. A second, small balloon far off rises more slowly.
  // Both balloons hang whole above the far ridge all through the clip, so
  // no hill line runs behind an envelope, its rigging or a basket, and the
  // baskets stand clear of every ground line.
  const Rgb cloudTone = tone(hue, 0.35, 0.35);
  // The clouds keep clear of the picture's sides and top (cut by an edge a
  // cloud reads as something sliced open), of the balloons and the trees.
  cloud(c, {W(c) * 0.17, 56 + 120 * t}, 66, cloudTone);
  cloud(c, {W(c) * 0.86, 44 + 86 * t}, 62, cloudTone);
  const auto farTop = [&](double x) {
    return H(c) * 0.78 + 22 * t - 14 * std::sin(x / 80.0 + 1.0) - 7 * std::sin(x / 37.0);
  };
  const Rgb farTone = tone(0.3, 0.3, 0.5);
  fillBelow(c, farTop, farTone);
  for (const auto& [share, height, slim] : {std::tuple{0.3, 24.0, 0.9}, std::tuple{0.58, 17.0, 1.05},
                                            std::tuple{0.66, 26.0, 0.8}, std::tuple{0.78, 20.0, 1.0}})
    pine(c, W(c) * share, farTop, height, slim, farTone);
  // The near ridge stays 20 pixels and more below the far one and over 7
  // pixels tall along the bottom all through the clip.
  const auto nearTop = [&](double x) {
    return H(c) * 0.88 + 26 * t - 10 * std::sin(x / 64.0 + 2.0) - 4 * std::sin(x / 29.0);
  };
  const Rgb field = tone(0.3, 0.6, 0.55);
  fillBelow(c, nearTop, field);
  for (const auto& [share, height, slim] :
       {std::tuple{0.07, 92.0, 0.95}, std::tuple{0.18, 62.0, 0.82}, std::tuple{0.92, 80.0, 1.05}})
    pine(c, W(c) * share, nearTop, height, slim, field);
  // The near balloon rises 22 pixels, the far one 12.
  hotAirBalloon(c, {W(c) * 0.45 + 7 * std::sin(kTau * t), 102 - 22 * t}, 66, tone(hue, 1.0, 0.6),
                tone(hue, 0.6, 0.7), tone(0.08, 0.6, 0.7));
  hotAirBalloon(c, {W(c) * 0.69, 112 - 12 * t}, 24, tone(hue, 0.62, 0.6), tone(hue, 0.36, 0.7),
                tone(0.08, 0.36, 0.7));
}

void sailingBoat(Canvas& c, double t, double beats) {
  const double hue = 0.6;
  // The sun with ink rays.
  const P2 sun = {W(c) * 0.16, H(c) * 0.18};
  fillDisc(c, sun, 25, tone(0.13, 1.0, 0.5));
  inkSpokes(c, sun, 34, 46, 10, 0.15 * beats);
  // Open sea behind the boat.
  waveBand(c, H(c) * 0.79, 5, 70, kTau * beats * 0.35, tone(hue, 0.25));
  // The boat, rocking on the beat and drifting right.
  const double rockAngle = 0.06 * std::sin(kPi * beats / 2.0);
  const Frame2 f{{W(c) * 0.55 + 50.0 * (t - 0.5), H(c) * 0.77 + 5 * std::sin(kPi * beats / 2.0 + 0.8)}, rockAngle};
  const Rgb wood = tone(hue, 0.55, 0.6);
  const Rgb cloth = tone(hue, 1.0, 0.25);
  // The hull: the deck's sheer rising to the bow, a raked stem curving
  // down and back from the bow's point into the keel, a flat-ish keel and a
  // raked transom at the stern.
  const auto deckY = [](double x) {
    const double u = (x + 110.0) / 238.0;
    return -20.0 - 10.0 * u * u;
  };
  Outline hullLocal;
  for (int i = 0; i <= 16; ++i) {
    const double x = -110.0 + 238.0 * i / 16.0;
    hullLocal.push_back({x, deckY(x)});
  }
  // The stem: a quadratic curve from the bow's point (128, -30) through a
  // control point ahead of it under the deck to the forefoot (70, 24).
  for (int i = 1; i <= 12; ++i) {
    const double u = i / 12.0, a0 = (1 - u) * (1 - u), a1 = 2 * u * (1 - u), a2 = u * u;
    hullLocal.push_back({128 * a0 + 118 * a1 + 70 * a2, -30 * a0 + 14 * a1 + 24 * a2});
  }
  for (int i = 1; i <= 8; ++i) {
    const double x = 70.0 - 156.0 * i / 8.0;
    hullLocal.push_back({x, 24.0 - 3.0 * std::pow((70.0 - x) / 156.0, 2.0)});
  }
  hullLocal.push_back({-100, 10});
  // Two tones: the hull, and its topsides above a line 10 pixels under
  // the deck's lowest point, a tone lighter: the part of the hull above
  // the line is the hull's outline with every point held at or above it.
  const auto hullPart = [&](double limitY, bool above) {
    Outline out;
    for (const P2& p : hullLocal) out.push_back(f.at(p.x, above ? std::min(p.y, limitY) : p.y));
    return out;
  };
  fillPolygon(c, hullPart(0.0, false), wood);
  fillPolygon(c, hullPart(-10.0, true), tone(hue, 0.8, 0.35));
  // The mainsail, its luff on the mast, its foot along the boom, its
  // leech bowing out a little between the head and the clew.
  Outline main = {f.at(0, -192), f.at(0, -40)};
  for (int i = 0; i <= 10; ++i) {
    const double u = i / 10.0;
    main.push_back(f.at(-100 + 100 * u - 14 * std::sin(kPi * u), -40 - 152 * u));
  }
  fillPolygon(c, main, cloth);
  // The jib from high on the mast down to its tack on the bow's deck, its
  // clew well forward of the mast so that its leech opens away from the
  // mast instead of running beside it as a second mast line.
  fillPolygon(c, f.map({{0, -180}, {116, deckY(116) - 1}, {54, -50}}), cloth);
  // The mast in ink from the deck to the gooseneck and from the sail's head
  // to the masthead; between them the mainsail's luff is the mast's line
  // (ink along it traced as a second, broken line beside it). The boom is
  // the sail's foot, one line from the gooseneck on the mast to the clew:
  // a painted spar under the foot traced as a box of its own that seemed
  // to float over the deck, and a stub run on past the clew stuck out
  // behind the sail like a stray stick. The pennant flies
  // from the masthead, its luff on the mast's top, its tail rippling.
  inkLine(c, f.at(0, deckY(0) - 1.5), f.at(0, -40));
  inkLine(c, f.at(0, -192), f.at(0, -202));
  Outline flag;
  for (int i = 0; i <= 8; ++i) {
    const double u = i / 8.0;
    flag.push_back(f.at(-1 + 37 * u, -202 + 4 * std::sin(kTau * (beats - u * 0.5)) * u + 7 * u));
  }
  for (int i = 8; i >= 0; --i) {
    const double u = i / 8.0;
    flag.push_back(f.at(-1 + 37 * u, -187 + 4 * std::sin(kTau * (beats - u * 0.5)) * u - 7 * u));
  }
  fillPolygon(c, flag, cloth);
  // Waves rolling past in front, just below the keel: the hull keeps its
  // whole outline.
  waveBand(c, H(c) * 0.9, 8, 110, kTau * beats * 0.5, tone(hue, 0.85, 0.55));
}

void nightHills(Canvas& c, double t, double beats) {
  const double hue = 0.64;
  // The moon rises from behind the far hills over the whole clip; no star
  // stands within 16 pixels of any place it passes.
  const double moonX = W(c) * 0.7, moonR = 34.0;
  const double moonY = H(c) * (0.56 - 0.4 * t);
  // The far hills' phase puts a crest or a falling slope at both sides (a
  // slope climbing into a side read as a ridge cut by the frame) and a
  // rise in front of the moon's start, so it comes up from behind them.
  // The cottage stands on a knoll of the near hills, against the sky; the
  // far hills dip behind the knoll, their line 12 pixels and more below
  // its top across the cottage's width, so no far ridge runs into a wall.
  const double hx = W(c) * 0.27;
  const auto knoll = [&](double x, double depth, double reach) {
    return depth * std::exp(-((x - hx) / reach) * ((x - hx) / reach));
  };
  const auto farTop = [&](double x) {
    const double u = x + 265.0;
    return H(c) * 0.56 + 20 * std::sin(u / 70.0) + 12 * std::sin(u / 31.0 + 2.0) + knoll(x, 60.0, 90.0);
  };
  const auto nearTop = [&](double x) {
    return H(c) * 0.74 + 24 * std::sin(x / 95.0 + 1.3) + 6 * std::sin(x / 41.0) - knoll(x, 85.0, 110.0);
  };
  // The cottage's foot lies a little into the knoll at both corners, so it
  // stands on the hill with no gap under a corner.
  const double gy = std::max(nearTop(hx - 36), nearTop(hx + 36)) + 4;
  // Nor over the far hills' pines (34 pixels tall) or the cottage (96
  // pixels to its chimney's top, 46 either side).
  starsClearOf(c, 7, 26, beats, H(c) * 0.45, [&](P2 at) {
    const double nearestY = std::clamp(at.y, H(c) * 0.16, H(c) * 0.56);
    const bool nearCottage = std::abs(at.x - hx) < 46.0 + 16.0 && at.y > gy - 96.0 - 16.0;
    return std::hypot(at.x - moonX, at.y - nearestY) < moonR + 16.0 || at.y > farTop(at.x) - 34.0 - 16.0 ||
           nearCottage;
  });
  fillDisc(c, {moonX, moonY}, moonR, tone(0.14, 1.0, 0.25));
  const Rgb far = tone(hue, 0.3), near = tone(hue, 0.9, 0.5);
  constexpr std::array<std::tuple<double, double, double>, 3> farPines = {
      {{0.06, 34.0, 0.9}, {0.14, 25.0, 1.1}, {0.86, 30.0, 0.8}}};
  constexpr std::array<std::tuple<double, double, double>, 4> nearPines = {
      {{0.52, 70.0, 0.95}, {0.6, 50.0, 0.85}, {0.68, 76.0, 0.9}, {0.92, 60.0, 1.1}}};
  // The far pines keep their stub of a trunk in the hill's tone: raised
  // on ink trunks long enough not to be specks they stood on stilts, up
  // into the sky kept clear for the stars.
  fillBelow(c, farTop, far);
  for (const auto& [x, height, slim] : farPines) pine(c, W(c) * x, farTop, height, slim, far);
  fillBelow(c, nearTop, near);
  for (const auto& [x, height, slim] : nearPines) {
    pineTrunk(c, W(c) * x, nearTop, height, slim);
    pineCrown(c, W(c) * x, nearTop, height, slim, near);
  }
  // The cottage: walls, a lit window, a door, the roof with its chimney.
  const Rgb wall = tone(hue, 0.58, 0.6), roof = tone(hue, 0.9, 0.5);
  fillRect(c, hx + 14, gy - 96, hx + 28, gy - 60, roof);
  const std::array<P2, 3> gable = {P2{hx - 46, gy - 50}, P2{hx + 46, gy - 50}, P2{hx, gy - 86}};
  fillPolygon(c, gable, roof);
  fillRect(c, hx - 36, gy - 50, hx + 36, gy, wall);
  fillRect(c, hx - 26, gy - 38, hx - 6, gy - 20, tone(0.14, 1.0, 0.4));
  inkLine(c, {hx - 16, gy - 38}, {hx - 16, gy - 20});
  inkLine(c, {hx - 26, gy - 29}, {hx - 6, gy - 29});
  fillRect(c, hx + 9, gy - 34, hx + 25, gy, tone(hue, 0.2));
  // The nearest slope, a tone down, so the foreground is not one blank field.
  fillBelow(c, [&](double x) { return H(c) * 0.91 + 9 * std::sin(x / 75.0 + 0.5) + 4 * std::sin(x / 29.0); },
            tone(hue, 0.55));
}

void train(Canvas& c, [[maybe_unused]] double t, double beats) {
  const double hue = 0.0;
  const double railY = H(c) * 0.88;
  // The locomotive's nose (picture x): 55 pixels a beat, so over the
  // three-beat clip the engine and its coach stay whole inside the picture,
  // its last coach clear of the left edge at the start and the cowcatcher
  // clear of the right at the end; the sleepers passing show the speed.
  const double frontPerBeat = 55.0;
  const double front = 418.0 + frontPerBeat * beats;
  const double roll = front / 28.0;                // drive wheel turn, radians
  const Rgb smokeTone = tone(hue, 0.36, 0.15);
  // The smoke: a trail of separate puffs, one chuffed out of the chimney
  // every half beat. Each stays where the engine left it, drifting back on
  // the wind, rising and swelling as it ages, so the trail grows and
  // climbs away behind the engine; neighbours stand a clear gap apart
  // (puffs following closer ran together into one big blob). The newest
  // rises out of the rim, which is painted over its foot; the oldest,
  // near the picture's top left, shrinks away.
  const double chimneyBack = 43.0, chimneyTop = railY - 163.0;
  constexpr double kPuffEvery = 0.5, kPuffLife = 3.4;  // beats
  constexpr double kDrift = 52.0, kRise = 44.0;        // pixels a beat
  for (int i = static_cast<int>(std::floor((beats - kPuffLife) / kPuffEvery));
       i <= static_cast<int>(std::floor(beats / kPuffEvery)); ++i) {
    const double born = i * kPuffEvery, age = beats - born;
    if (age < 0.0 || age > kPuffLife) continue;
    // Blown out with the engine's speed, a puff falls behind only once
    // clear of the chimney (left behind at once it stood beside the
    // chimney rather than coming out of it).
    const double behind = age - 0.2 * (1.0 - std::exp(-age / 0.2));  // beats' worth of falling back
    const double x = front - chimneyBack - (frontPerBeat + kDrift) * behind;
    // Rising fast out of the chimney, clear over the cab's roof, and
    // slower as it cools, so the oldest stays below the picture's top.
    const double rise = kRise * age - 6.0 * age * age;
    const double y = chimneyTop + 2.0 - rise - 1.5 * std::sin(2.3 * i) * smooth(0.0, 0.6, age);
    const double r = (9.0 + 4.5 * age) * (1.0 - smooth(2.8, kPuffLife, age));
    if (r > 7.0) fillEllipse(c, {x, y}, r * 1.15, r, 0, smokeTone, 0);
  }
  // Rails and sleepers stay put.
  inkLine(c, {-4, railY}, {W(c) + 4, railY});
  for (double x = 12; x < W(c); x += 36) inkLine(c, {x - 8, railY + 9}, {x + 8, railY + 9});
  const auto lx = [&](double x) { return front + x; };
  const auto ly = [&](double y) { return railY + y; };
  // A coach behind the locomotive, coupled to the engine's frame by a
  // drawbar whose ends the coach and the frame cover.
  {
    const double x1 = lx(-244), x0 = x1 - 152;
    fillRect(c, x1 - 6, ly(-55), lx(-214), ly(-46), tone(hue, 0.3, 0.6));
    fillRect(c, x0 - 5, ly(-124), x1 + 5, ly(-110), tone(hue, 0.45, 0.6));
    fillRect(c, x0, ly(-110), x1, ly(-26), tone(hue, 0.8, 0.6));
    for (int w = 0; w < 3; ++w) fillRect(c, x0 + 16 + w * 46, ly(-96), x0 + 42 + w * 46, ly(-68), {0, 0, 0});
    for (int w = 0; w < 2; ++w) {
      const P2 wheel = {x0 + 32 + w * 88, ly(-17)};
      fillDisc(c, wheel, 17, tone(hue, 0.45, 0.6));
      inkSpokes(c, wheel, 0, 13, 4, front / 17.0);
    }
  }
  // The locomotive: frame, cylinder, boiler with dome, chimney, cab.
  const Rgb dark = tone(hue, 0.3, 0.6), mid = tone(hue, 0.6, 0.7), light = tone(hue, 0.92, 0.55);
  fillRect(c, lx(-220), ly(-60), lx(-20), ly(-42), dark);
  fillRect(c, lx(-78), ly(-62), lx(-44), ly(-32), dark);
  const std::array<P2, 4> catcher = {P2{lx(-26), ly(-48)}, P2{lx(-18), ly(-48)}, P2{lx(14), ly(-4)}, P2{lx(-26), ly(-4)}};
  fillPolygon(c, catcher, mid);
  Outline dome;
  for (int i = 0; i <= 12; ++i) dome.push_back({lx(-100 - 16 * std::cos(kPi * i / 12)), ly(-118 - 16 * std::sin(kPi * i / 12))});
  fillPolygon(c, dome, light);
  Outline boiler = {{lx(-152), ly(-120)}};
  for (int i = -8; i <= 8; ++i) {
    const double a = kPi / 2 * i / 8.0;
    boiler.push_back({lx(-30 + 9 * std::cos(a)), ly(-90 + 30 * std::sin(a))});
  }
  boiler.push_back({lx(-152), ly(-60)});
  fillPolygon(c, boiler, light);
  const std::array<P2, 4> funnel = {P2{lx(-54), ly(-120)}, P2{lx(-32), ly(-120)}, P2{lx(-26), ly(-152)}, P2{lx(-60), ly(-152)}};
  fillPolygon(c, funnel, mid);
  fillRect(c, lx(-64), ly(-163), lx(-22), ly(-150), mid);
  fillRect(c, lx(-226), ly(-176), lx(-144), ly(-164), mid);
  fillRect(c, lx(-218), ly(-165), lx(-152), ly(-56), mid);
  fillRect(c, lx(-204), ly(-150), lx(-168), ly(-114), {0, 0, 0});
  // Wheels: a small leading pair, two big drivers joined by the rod.
  const P2 lead = {lx(-46), ly(-17)};
  fillDisc(c, lead, 17, mid);
  inkSpokes(c, lead, 0, 13, 6, front / 17.0);
  std::array<P2, 2> pins{};
  for (int w = 0; w < 2; ++w) {
    const P2 wheel = {lx(-112 - w * 66.0), ly(-29)};
    // Six spokes round a painted hub: ten meeting at one point, crossed by
    // the rods, traced as a scribble.
    fillDisc(c, wheel, 29, mid);
    inkSpokes(c, wheel, 0, 24, 6, roll);
    inkEllipse(c, wheel, 24, 24);
    fillDisc(c, wheel, 7, dark);
    pins[static_cast<size_t>(w)] = {wheel.x + 15 * std::cos(roll), wheel.y + 15 * std::sin(roll)};
  }
  // The coupling rod, a painted bar over both drivers between their crank
  // pins (its round ends the pins), and the connecting rod from the front
  // pin into the cylinder, which is painted again over the rod's far end so
  // the rod runs into it. As ink lines they cut across the spokes and
  // stopped short on the cylinder's face.
  fillCapsule(c, pins[1], pins[0], 4.5, 4.5, light, 0.0);
  fillCapsule(c, pins[0], {lx(-66), ly(-47)}, 4.0, 3.0, light, 0.0);
  fillRect(c, lx(-78), ly(-62), lx(-44), ly(-32), dark);
}

void ferrisWheel(Canvas& c, [[maybe_unused]] double t, double beats) {
  const double hue = 0.92;
  // The ground runs to both sides; the wheel stands whole on a platform
  // above it: the top of the rim and the lowest gondola clear the
  // picture's edges.
  const double groundY = H(c) - 14, platformY = groundY - 13;
  const double r = 118;
  const P2 hub = {W(c) * 0.5, r + 28};
  const Rgb frame = tone(hue, 0.6, 0.6);
  ground(c, groundY, tone(hue, 0.2, 0.6));
  // The wheel: two rims and the spokes in ink, turning slowly.
  const double turn = kTau * beats / 14.0;
  inkEllipse(c, hub, r, r);
  inkEllipse(c, hub, r - 14, r - 14);
  // Eight spokes, each to a gondola's pivot: sixteen crowded the frame.
  inkSpokes(c, hub, 12, r, 8, turn + kTau / 32);
  // Platform and the A-frame legs in front of the wheel's rims and spokes,
  // which stop at the legs' edges. No cross brace: between the legs it cut
  // the spokes into a muddle of short pieces.
  fillRect(c, hub.x - 150, platformY, hub.x + 150, groundY, tone(hue, 0.4, 0.6));
  for (int side = -1; side <= 1; side += 2) {
    const std::array<P2, 4> leg = {P2{hub.x - 5.0 * side, hub.y}, P2{hub.x + 5.0 * side, hub.y - 6},
                                   P2{hub.x + side * 120.0, platformY}, P2{hub.x + side * 100.0, platformY}};
    fillPolygon(c, leg, frame);
  }
  // Gondolas hang level from the rim whatever the wheel's angle, in front
  // of the frame: each a rounded cabin (32 x 24 pixels, corners of radius
  // 7) on a short hanger of its own tone, with a darker window.
  const Rgb cabTone = tone(hue, 1.0, 0.5), windowTone = tone(hue, 0.45, 0.5);
  for (int i = 0; i < 8; ++i) {
    const double a = turn + kTau * i / 8 + kTau / 32;
    const P2 pivot = {hub.x + r * std::cos(a), hub.y + r * std::sin(a)};
    fillCapsule(c, pivot, {pivot.x, pivot.y + 10}, 3.0, 3.0, cabTone, 0.0);
    const double top = pivot.y + 8, bottom = top + 24, halfW = 16, corner = 7;
    Outline cab;
    const std::array<P2, 4> centres = {P2{pivot.x + halfW - corner, top + corner},
                                       P2{pivot.x + halfW - corner, bottom - corner},
                                       P2{pivot.x - halfW + corner, bottom - corner},
                                       P2{pivot.x - halfW + corner, top + corner}};
    for (size_t q = 0; q < centres.size(); ++q)
      for (int k = 0; k <= 4; ++k) {
        const double ang = -kPi / 2 + kPi / 2 * (static_cast<double>(q) + k / 4.0);
        cab.push_back({centres[q].x + corner * std::cos(ang), centres[q].y + corner * std::sin(ang)});
      }
    fillPolygon(c, cab, cabTone);
    fillRect(c, pivot.x - 10, top + 5, pivot.x + 10, top + 14, windowTone);
  }
  fillDisc(c, hub, 13, tone(hue, 0.95, 0.4));
}
