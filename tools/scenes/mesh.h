// Simple triangle meshes for the scene generator: builders for the shapes
// the scenes show (surfaces of revolution, tubes along curves, boxes, gears,
// height fields, spheres), rigid transforms, and a z-buffered rasteriser
// with Lambert lighting interpolated across each triangle. World units are
// arbitrary; y is up, the camera looks along its view direction.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "tools/scenes/raster.h"

struct V3 {
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
};

V3 operator+(V3 a, V3 b);
V3 operator-(V3 a, V3 b);
V3 operator*(V3 a, double k);
double dot(V3 a, V3 b);
V3 cross(V3 a, V3 b);
// a / |a|; the zero vector stays zero.
V3 normalised(V3 a);

// Row-major 3 x 3 rotation.
struct Mat3 {
  std::array<double, 9> m = {1, 0, 0, 0, 1, 0, 0, 0, 1};
};
Mat3 rotateX(double radians);
Mat3 rotateY(double radians);
Mat3 rotateZ(double radians);
Mat3 operator*(const Mat3& a, const Mat3& b);
V3 operator*(const Mat3& a, V3 v);

struct Mesh {
  std::vector<V3> points;
  std::vector<V3> normals;  // one per point, unit length, outward
  std::vector<std::array<uint32_t, 3>> triangles;
};

// rotation * point + offset, normals turned with it.
Mesh transformed(const Mesh& mesh, const Mat3& rotation, V3 offset);
void appendMesh(Mesh& into, const Mesh& part);

// A surface of revolution about the y axis: profile points are (radius,
// height), from one end to the other; smooth normals.
Mesh revolve(const std::vector<P2>& profile, uint32_t segments);
// A tube of the given radius along a closed curve (the last point joins the
// first), smooth normals.
Mesh tube(const std::vector<V3>& curve, double radius, uint32_t sides, bool closed);
// An axis-aligned box centred on the origin with the given half sizes; flat faces.
Mesh box(V3 half);
// A gear lying in the x-y plane, centred, thickness along z; flat faces.
Mesh gear(uint32_t teeth, double rootRadius, double tipRadius, double holeRadius,
          double thickness);
// A sphere of the given radius, smooth.
Mesh sphere(double radius, uint32_t rings, uint32_t segments);
// Heights y = height(x, z) over [x0, x1] x [z0, z1] on an nx by nz grid of
// cells, smooth normals from the grid.
Mesh heightField(double x0, double x1, double z0, double z1, uint32_t nx, uint32_t nz,
                 const std::function<double(double, double)>& height);
// A closed 2D outline (x, y), star-shaped about centre (its caps are fans
// from there), extruded along z by thickness; flat faces.
Mesh prism(const std::vector<P2>& outline, P2 centre, double thickness);

struct Camera {
  V3 eye;
  V3 target;
  V3 up = {0.0, 1.0, 0.0};
  double fovY = 0.8;  // radians, full vertical angle
};

struct Light {
  V3 towards = {-0.4, 0.7, 0.6};  // direction to the light (need not be unit length)
  double ambient = 0.25;         // brightness of surfaces facing away
  // Banded light turns smooth surfaces into rings of flat tone, each ring
  // edge a traced line; unbanded light shades smoothly, so only silhouettes,
  // creases between flat faces and changes of part show as lines.
  bool bands = false;
};

// Rasterises mesh through camera into canvas, testing and writing the depth
// buffer. Triangles reaching behind the camera's near plane are skipped.
void drawMesh(Canvas& canvas, const Mesh& mesh, const Camera& camera, Rgb colour,
              const Light& light = {});
