// What every scene painter shares: the painter's signature, the canvas's
// size as doubles, smooth ramps, a fixed hash for layouts, tones of one
// hue, the ground, a figure placed on it, and the small marks of the
// night and of fire (stars of several kinds, rising embers).
//
// The look every painter keeps to: black behind the subject (no backdrop
// that depicts nothing); flat tones, each part of a shape one tone and
// neighbouring parts clearly different in value, since the tracer outlines
// differences of value, whatever the hue; nothing painted thinner than
// about 7 pixels (a thinner part traces as two lines a few pixels apart):
// thin things are ink lines; subjects at least half the picture's height,
// clear of its edges unless they pass through on purpose.
#pragma once

#include <cstdint>
#include <numbers>
#include <vector>

#include "tools/scenes/figure.h"
#include "tools/scenes/raster.h"

inline constexpr double kPi = std::numbers::pi;
inline constexpr double kTau = 2.0 * std::numbers::pi;

// A scene painter: t is the clip's progress (0 on its first picture, 1 on
// its last), beats the same moment in beats of the music since the
// scene's start, so motion can land on the beat.
using Painter = void (*)(Canvas& canvas, double t, double beats);

inline double W(const Canvas& c) { return static_cast<double>(c.width); }
inline double H(const Canvas& c) { return static_cast<double>(c.height); }

// Smooth 0..1 ramp of x between edge0 and edge1.
double smooth(double edge0, double edge1, double x);

// A deterministic hash of an integer into 0..1, for fixed layouts (building
// heights, star places); never seeded from anything outside.
double hash01(uint32_t n);

// hue at full strength (level 1) or dimmer; levels at least 0.2 apart
// trace as clean edges between parts.
Rgb tone(double hue, double level, double saturation = 0.8);

// Fills everything below y (picture pixels) with colour.
void ground(Canvas& c, double y, Rgb colour);

// A floor seen from a little above, for a thing that rests on it at
// contactY: a band of floor tone from depth pixels behind the contact line
// to the bottom, and on it the thing's shadow, hatched: level ink strokes
// filling a flattened ellipse (radii rx, ry) centred under the thing,
// shorter the closer `shadow` is to the floor's tone (a thing high above
// casts a faint shadow). Paint the thing after it. An outlined ellipse
// read as a hole or a plate; hatching is how line art shades.
void floorWithShadow(Canvas& c, double contactY, double depth, P2 shadowCentre, double rx, double ry,
                     Rgb floor, Rgb shadow);

// A pose with its feet on groundY, centred at x, standing height h, riding
// the pose's own flight (its lift) and lift pixels more.
Pose placed(Pose pose, double x, double groundY, double h, double lift = 0.0);

// A closed ink outline of an ellipse (rx, ry in pixels, turned by angle).
void inkEllipse(Canvas& c, P2 centre, double rx, double ry, double angle = 0.0);
// One ink segment.
void inkLine(Canvas& c, P2 a, P2 b);

// Rolling hills: everything below a wavy line around baseY (amplitude and
// wavelength in pixels), moved left by shift pixels.
void hills(Canvas& c, double shift, double baseY, double amplitude, double wavelength, Rgb colour);

// One star's ink mark at a fixed place, drawn as an illustrator draws a
// night sky, by how bright the star is (0..1): the faintest a tiny ring
// read as a dot, middling ones a glint (a long upright arm across a short
// level one), brighter ones a four-pointed star and the brightest a
// five-pointed star outline. All but the dots twinkle in size with the
// beat, each at its own phase (a share of a beat); no mark reaches further
// than kStarReach pixels from its place at any moment.
inline constexpr double kStarReach = 9.5;
void starMark(Canvas& c, P2 at, double brightness, double beats, double phase);
// The brightness of a sky's star number i: the stars of one sky step
// through the brightnesses by the golden ratio from a start of the seed's,
// so any handful of stars holds dots, glints and stars alike, never all
// of one kind.
double starBrightness(uint32_t seed, uint32_t i);

// Stars at fixed places (the same in every picture of a clip), spread
// across the width, marks of every brightness (starMark) twinkling with
// the beat; above maxY only.
void starField(Canvas& c, uint32_t count, uint32_t seed, double beats, double maxY);

// Ember k of count rising from a fire whose logs sit at base (size: the
// fire's size in pixels), as a short streak of ink from where it is back
// along the curving way it came. Each ember leaves the flame, drifts up
// and sideways and dies out over kEmberLife beats, the embers evenly
// staggered; its streak shrinks as it rises, from 0.26 of the size to
// 0.08 (13 pixels to 4 for a fire of 50, never under the 3 pixels a piece
// of ink needs to show), so an ember reads as a spark flying up and
// fading, unlike any star.
inline constexpr double kEmberLife = 1.6;
std::vector<P2> emberStreak(P2 base, double size, uint32_t k, uint32_t count, double beats);

// A music note: a filled oval head (radius in pixels, tilted) with an ink
// stem and flag; flags 2 joins a pair of heads with a beam instead.
void musicNote(Canvas& c, P2 head, double radius, Rgb colour, bool pair = false);
