// The scene generator's picture: a floating-point colour buffer with a depth
// buffer, and the 2D primitives painted into it in painter's order
// (gradients, polygons, shaded ellipses and limbs), plus ink: lines that go
// straight into the traced outlines instead of being painted. Coordinates
// are picture pixels: x to the right, y down, pixel (i, j) covers
// [i, i + 1) x [j, j + 1). A canvas may hold several samples per pixel
// along each axis (its scale); every sample is taken at its own centre and
// the picture is their mean, so edges come out anti-aliased. Everything is
// deterministic: the same calls give the same bytes.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include <opencv2/core.hpp>

// Linear colour, components nominally 0..1 (clamped when the picture is made).
struct Rgb {
  double r = 0.0;
  double g = 0.0;
  double b = 0.0;
};

// A colour from hue (turns, any value; wrapped), saturation and value (0..1).
Rgb hsv(double hue, double saturation, double value);
Rgb scaled(Rgb colour, double factor);
// Shaded brightness rounded up to one of kShadeBands steps: flat bands of
// tone whose borders trace into interior shading lines, where a smooth ramp
// would give the edge detector nothing to follow.
inline constexpr double kShadeBands = 6.0;
double shadeBand(double brightness);
// colour lit at brightness (0..1, banded): darker below 5/6, turning towards
// white in the top band so that the bands differ in grey as well as in
// colour (the edge detector sees only grey).
Rgb shadeColour(Rgb colour, double brightness);
// a at t = 0, b at t = 1.
Rgb mix(Rgb a, Rgb b, double t);

struct P2 {
  double x = 0.0;
  double y = 0.0;
};

// A line drawn straight into the outlines: thin parts (spokes, strings,
// hands of a clock) that painted would trace as two edges a few pixels
// apart. Hidden wherever a later primitive paints over it.
struct InkLine {
  std::vector<P2> points;  // picture pixels
  uint32_t stamp = 0;      // painting order: primitives with a higher stamp cover it
};

struct Canvas {
  int32_t width = 0;   // picture pixels
  int32_t height = 0;  // picture pixels
  int32_t scale = 1;   // samples per pixel along each axis
  int32_t sampleWidth = 0;    // width * scale
  int32_t sampleHeight = 0;   // height * scale
  std::vector<Rgb> pixels;    // samples row by row, sampleWidth * sampleHeight
  std::vector<double> depth;  // distance from the camera per sample; larger is farther
  std::vector<uint32_t> stamps;  // per sample, the stamp of the primitive that painted it last
  uint32_t nextStamp = 1;        // given to the next primitive or ink line
  std::vector<InkLine> ink;
};

// A canvas of the given size in pixels with scale x scale samples per
// pixel, black, with the depth buffer cleared and no ink.
Canvas makeCanvas(int32_t width, int32_t height, int32_t scale = 1);
// The same, in place: a canvas of the same size keeps its buffers, so a
// painter's next picture costs no fresh memory (a new picture's tens of
// megabytes, each page faulted in anew, took most of the generator's time).
void resetCanvas(Canvas& canvas, int32_t width, int32_t height, int32_t scale = 1);
// Sets every depth to "infinitely far", so the next meshes sort among
// themselves but lie in front of everything painted so far.
void clearDepth(Canvas& canvas);
// The 8-bit BGR picture (each pixel the mean of its samples, components
// rounded, clamped to 0..255): what the scene looks like, and where its
// line colour is taken from.
cv::Mat toPicture(const Canvas& canvas);
// The 8-bit grey picture the tracer reads: each pixel the mean of its
// samples' value (brightest component). Edges then follow differences of
// tone whatever the hue, so a blue part is outlined as surely as a yellow one.
cv::Mat toTonePicture(const Canvas& canvas);
// The same tones sample by sample (sampleWidth x sampleHeight), unaveraged:
// traced at this resolution, an edge is placed to a fraction of a pixel.
cv::Mat toToneSamples(const Canvas& canvas);

// A line straight into the outlines (see InkLine); closed joins the last
// point to the first. Ink never paints pixels.
void inkPolyline(Canvas& canvas, std::span<const P2> points, bool closed = false);
// The ink as it shows, in picture pixels: each line cut where later
// primitives cover it and at the picture's border; pieces shorter than
// minLength pixels are dropped.
std::vector<std::vector<P2>> visibleInk(const Canvas& canvas, double minLength = 3.0);

// Vertical gradient over the whole canvas, top colour to bottom colour.
void fillGradient(Canvas& canvas, Rgb top, Rgb bottom);
// Even-odd fill of a closed outline (the last point joins the first).
void fillPolygon(Canvas& canvas, std::span<const P2> outline, Rgb colour);
// An ellipse with radii rx, ry turned by angle (radians). shade 0 paints it
// flat; shade 1 darkens it towards the rim like a lit ball.
void fillEllipse(Canvas& canvas, P2 centre, double rx, double ry, double angle, Rgb colour,
                 double shade);
// A limb: the round-ended segment a..b, radius ra at a and rb at b, shaded
// across like a cylinder (shade as for fillEllipse).
void fillCapsule(Canvas& canvas, P2 a, P2 b, double ra, double rb, Rgb colour, double shade);
// A capsule along each segment of a polyline, constant radius.
void strokePolyline(Canvas& canvas, std::span<const P2> points, double radius, Rgb colour,
                    double shade);
