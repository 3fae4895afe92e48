// What every scene painter shares: the painter's signature, the canvas's
// size as doubles, smooth ramps, a fixed hash for layouts, tones of one
// hue, the ground, and a figure placed on it.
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

// Stars at fixed places (the same in every picture of a clip), each a small
// ink cross whose arms twinkle in length with the beat; above maxY only.
void starField(Canvas& c, uint32_t count, uint32_t seed, double beats, double maxY);

// A music note: a filled oval head (radius in pixels, tilted) with an ink
// stem and flag; flags 2 joins a pair of heads with a beam instead.
void musicNote(Canvas& c, P2 head, double radius, Rgb colour, bool pair = false);
