// Mesh builders and the z-buffered triangle rasteriser.
#include "tools/scenes/mesh.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Builds triangle meshes by index and paints them through a perspective camera. The builders lay
// down points with one normal each and then join them: smooth shapes share points between
// neighbouring quads so that light blends across them, while flat-faced shapes repeat their
// corners so that creases stay sharp. Grid normals are read from neighbouring points, so they are
// worked out after the whole grid is laid. drawMesh projects and lights each point once, then
// fills triangles sample by sample, keeping the nearest depth and marking what it paints with a
// stamp from the canvas's counter.
constexpr double kTau = 2.0 * std::numbers::pi;
// Points at this depth or nearer are not projected: dividing by a depth near zero would fling them
// far off the canvas, and a negative one would mirror them.
constexpr double kNearPlane = 0.05;  // world units in front of the eye

// Points and normals grow together, so the returned index names both.
uint32_t addPoint(Mesh& mesh, V3 point, V3 normal) {
  mesh.points.push_back(point);
  mesh.normals.push_back(normalised(normal));
  return static_cast<uint32_t>(mesh.points.size() - 1);
}

// The corners must go round the quad in order, as it is split along the diagonal from a to c.
void addQuad(Mesh& mesh, uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
  mesh.triangles.push_back({a, b, c});
  mesh.triangles.push_back({a, c, d});
}

// A flat polygon (convex or star-shaped about its first point) with one normal.
void addFlatFace(Mesh& mesh, const std::vector<V3>& corners, V3 normal) {
  // The face gets points of its own even where another face has a corner in the same place,
  // because one point can hold only one normal.
  const uint32_t first = static_cast<uint32_t>(mesh.points.size());
  for (const V3& corner : corners) addPoint(mesh, corner, normal);
  // A fan from the first corner: four corners give (0, 1, 2) and (0, 2, 3). Adding to i, not
  // subtracting from the unsigned size, keeps an empty list from wrapping round.
  for (uint32_t i = 1; i + 1 < corners.size(); ++i)
    mesh.triangles.push_back({first, first + i, first + i + 1});
}

// Smooth normals of a grid of rows x cols points (row-major), from the
// central differences of its neighbours; wraps along the columns when
// wrapCols and along the rows when wrapRows.
void gridNormals(Mesh& mesh, uint32_t first, uint32_t rows, uint32_t cols, bool wrapRows,
                 bool wrapCols) {
  auto index = [&](uint32_t r, uint32_t c) { return first + r * cols + c; };
  for (uint32_t r = 0; r < rows; ++r) {
    for (uint32_t c = 0; c < cols; ++c) {
      // At an open edge the missing neighbour is replaced by the point itself, so the difference
      // becomes one-sided. On a wrapped edge it comes from the opposite end.
      const uint32_t rPrev = r > 0 ? r - 1 : (wrapRows ? rows - 1 : r);
      const uint32_t rNext = r + 1 < rows ? r + 1 : (wrapRows ? 0 : r);
      const uint32_t cPrev = c > 0 ? c - 1 : (wrapCols ? cols - 1 : c);
      const uint32_t cNext = c + 1 < cols ? c + 1 : (wrapCols ? 0 : c);
      const V3 alongRow = mesh.points[index(r, cNext)] - mesh.points[index(r, cPrev)];
      const V3 alongCol = mesh.points[index(rNext, c)] - mesh.points[index(rPrev, c)];
      // The order of the product picks the side. For revolve, a profile listed upwards gives up x
      // along the ring, which points away from the axis; for heightField, z x x gives up.
      mesh.normals[index(r, c)] = normalised(cross(alongCol, alongRow));
    }
  }
}

// An open direction has one band fewer than it has points; a wrapped one adds the band from last
// to first. Three rows of four points wrapped along the columns make 2 x 4 quads, 16 triangles.
void gridTriangles(Mesh& mesh, uint32_t first, uint32_t rows, uint32_t cols, bool wrapRows,
                   bool wrapCols) {
  const uint32_t rowQuads = wrapRows ? rows : rows - 1;
  const uint32_t colQuads = wrapCols ? cols : cols - 1;
  for (uint32_t r = 0; r < rowQuads; ++r) {
    for (uint32_t c = 0; c < colQuads; ++c) {
      // The remainder matters only in the closing band of a wrapped direction; elsewhere r + 1 and
      // c + 1 stay inside the grid.
      const uint32_t r1 = (r + 1) % rows, c1 = (c + 1) % cols;
      addQuad(mesh, first + r * cols + c, first + r * cols + c1, first + r1 * cols + c1,
              first + r1 * cols + c);
    }
  }
}

}  // namespace

V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 operator*(V3 a, double k) { return {a.x * k, a.y * k, a.z * k}; }
double dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V3 cross(V3 a, V3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
V3 normalised(V3 a) {
  // The test for zero keeps a vector without direction from turning into NaNs.
  const double length = std::sqrt(dot(a, a));
  return length > 0.0 ? a * (1.0 / length) : V3{};
}

// A positive angle turns +y towards +z.
Mat3 rotateX(double radians) {
  const double c = std::cos(radians), s = std::sin(radians);
  return {{1, 0, 0, 0, c, -s, 0, s, c}};
}
// A positive angle turns +z towards +x.
Mat3 rotateY(double radians) {
  const double c = std::cos(radians), s = std::sin(radians);
  return {{c, 0, s, 0, 1, 0, -s, 0, c}};
}
// A positive angle turns +x towards +y.
Mat3 rotateZ(double radians) {
  const double c = std::cos(radians), s = std::sin(radians);
  return {{c, -s, 0, s, c, 0, 0, 0, 1}};
}
// The product applies b first, then a.
Mat3 operator*(const Mat3& a, const Mat3& b) {
  Mat3 out;
  for (size_t r = 0; r < 3; ++r)
    for (size_t c = 0; c < 3; ++c)
      out.m[r * 3 + c] =
          a.m[r * 3] * b.m[c] + a.m[r * 3 + 1] * b.m[3 + c] + a.m[r * 3 + 2] * b.m[6 + c];
  return out;
}
V3 operator*(const Mat3& a, V3 v) {
  return {a.m[0] * v.x + a.m[1] * v.y + a.m[2] * v.z, a.m[3] * v.x + a.m[4] * v.y + a.m[5] * v.z,
          a.m[6] * v.x + a.m[7] * v.y + a.m[8] * v.z};
}

Mesh transformed(const Mesh& mesh, const Mat3& rotation, V3 offset) {
  Mesh out = mesh;
  for (V3& p : out.points) p = rotation * p + offset;
  // Normals take no offset, being directions. Turning them with the same matrix is right only
  // because it is a pure rotation; a scale or shear would spoil both their angle and their length.
  for (V3& n : out.normals) n = rotation * n;
  return out;
}

void appendMesh(Mesh& into, const Mesh& part) {
  // Taken before the points are added, since it is the shift for the part's indices: its point 0
  // becomes point `first`.
  const uint32_t first = static_cast<uint32_t>(into.points.size());
  into.points.insert(into.points.end(), part.points.begin(), part.points.end());
  into.normals.insert(into.normals.end(), part.normals.begin(), part.normals.end());
  for (const auto& t : part.triangles)
    into.triangles.push_back({t[0] + first, t[1] + first, t[2] + first});
}

// Each profile point becomes one ring of `segments` points. The seam is closed by wrapping the
// indices, not by a repeated column, so shading runs across it unbroken. Too short a profile or
// fewer than three segments gives an empty mesh.
Mesh revolve(const std::vector<P2>& profile, uint32_t segments) {
  Mesh mesh;
  if (profile.size() < 2 || segments < 3) return mesh;
  const uint32_t rows = static_cast<uint32_t>(profile.size());
  for (const P2& p : profile) {
    for (uint32_t s = 0; s < segments; ++s) {
      const double a = kTau * s / segments;
      // The empty normal only holds the place until gridNormals overwrites it.
      addPoint(mesh, {p.x * std::cos(a), p.y, p.x * std::sin(a)}, {});
    }
  }
  gridNormals(mesh, 0, rows, segments, false, true);
  gridTriangles(mesh, 0, rows, segments, false, true);
  return mesh;
}

// Sets a ring of `sides` points square to the curve at each of its points. Fewer than three curve
// points or sides give an empty mesh, and an open tube gets no end caps.
Mesh tube(const std::vector<V3>& curve, double radius, uint32_t sides, bool closed) {
  Mesh mesh;
  const size_t n = curve.size();
  if (n < 3 || sides < 3) return mesh;
  // A frame carried along the curve (parallel transport) so the tube does
  // not twist between neighbouring rings.
  V3 previousNormal{};
  for (size_t i = 0; i < n; ++i) {
    const V3 next = curve[closed ? (i + 1) % n : std::min(i + 1, n - 1)];
    // Adding n before subtracting keeps the unsigned index from going below zero: at i = 0 on a
    // closed curve it gives n - 1.
    const V3 prev = curve[closed ? (i + n - 1) % n : (i > 0 ? i - 1 : 0)];
    const V3 tangent = normalised(next - prev);
    V3 normal;
    if (i == 0) {
      // The helper must not run along the tangent, or the cross product would vanish. Within about
      // 26 degrees of vertical the x axis takes over from y.
      const V3 helper = std::abs(tangent.y) < 0.9 ? V3{0, 1, 0} : V3{1, 0, 0};
      // The double cross product leaves the part of the helper that is at right angles to the
      // tangent.
      normal = normalised(cross(cross(tangent, helper), tangent));
    } else {
      // Takes the last ring's normal and removes what lies along the new tangent, so the frame
      // turns only as far as the curve does.
      normal = normalised(previousNormal - tangent * dot(previousNormal, tangent));
    }
    previousNormal = normal;
    const V3 binormal = cross(tangent, normal);
    for (uint32_t s = 0; s < sides; ++s) {
      const double a = kTau * s / sides;
      const V3 out = normal * std::cos(a) + binormal * std::sin(a);
      // The unit vector `out` is both the way from the curve to the surface and the surface
      // normal, so a tube has no need of gridNormals.
      addPoint(mesh, curve[i] + out * radius, out);
    }
  }
  gridTriangles(mesh, 0, static_cast<uint32_t>(n), sides, closed, true);
  return mesh;
}

// Six faces with four corners of their own: 24 points and 12 triangles.
Mesh box(V3 half) {
  Mesh mesh;
  const double x = half.x, y = half.y, z = half.z;
  addFlatFace(mesh, {{x, -y, -z}, {x, y, -z}, {x, y, z}, {x, -y, z}}, {1, 0, 0});
  addFlatFace(mesh, {{-x, -y, z}, {-x, y, z}, {-x, y, -z}, {-x, -y, -z}}, {-1, 0, 0});
  addFlatFace(mesh, {{-x, y, -z}, {-x, y, z}, {x, y, z}, {x, y, -z}}, {0, 1, 0});
  addFlatFace(mesh, {{-x, -y, z}, {-x, -y, -z}, {x, -y, -z}, {x, -y, z}}, {0, -1, 0});
  addFlatFace(mesh, {{-x, -y, z}, {x, -y, z}, {x, y, z}, {-x, y, z}}, {0, 0, 1});
  addFlatFace(mesh, {{x, -y, -z}, {-x, -y, -z}, {-x, y, -z}, {x, y, -z}}, {0, 0, -1});
  return mesh;
}

Mesh prism(const std::vector<P2>& outline, P2 centre, double thickness) {
  Mesh mesh;
  const size_t n = outline.size();
  if (n < 3) return mesh;
  const double h = thickness / 2.0;
  for (int side = 0; side < 2; ++side) {
    const double z = side == 0 ? h : -h;
    const uint32_t first = static_cast<uint32_t>(mesh.points.size());
    // The hub goes in first, so the outline's points start at first + 1 and the fan below can
    // count from there.
    const uint32_t hub = addPoint(mesh, {centre.x, centre.y, z}, {0, 0, side == 0 ? 1.0 : -1.0});
    for (const P2& p : outline) addPoint(mesh, {p.x, p.y, z}, {0, 0, side == 0 ? 1.0 : -1.0});
    for (uint32_t i = 0; i < n; ++i)
      mesh.triangles.push_back(
          {hub, first + 1 + i, first + 1 + static_cast<uint32_t>((i + 1) % n)});
  }
  for (size_t i = 0; i < n; ++i) {
    const P2 a = outline[i], b = outline[(i + 1) % n];
    // The edge turned by a right angle: from (1, 0) to (0, 1) it gives (1, 1).
    const V3 normal = {b.y - a.y, a.x - b.x, 0.0};
    // Flipped if it points towards the centre, so the outline may run either way round.
    const V3 sideNormal = dot(normal, V3{a.x - centre.x, a.y - centre.y, 0}) >= 0 ? normal
                                                                                  : normal * -1.0;
    addFlatFace(mesh, {{a.x, a.y, h}, {a.x, a.y, -h}, {b.x, b.y, -h}, {b.x, b.y, h}}, sideNormal);
  }
  return mesh;
}

Mesh gear(uint32_t teeth, double rootRadius, double tipRadius, double holeRadius,
          double thickness) {
  std::vector<P2> outline;
  // Each tooth: root, rise, tip, fall, in four equal steps of angle.
  for (uint32_t t = 0; t < teeth; ++t) {
    const double base = kTau * t / teeth;
    // A quarter of a tooth's angle: with 10 teeth each takes 36 degrees and a step is 9.
    const double step = kTau / teeth / 4.0;
    const double radii[4] = {rootRadius, rootRadius, tipRadius, tipRadius};
    // In steps from the tooth's start. With a step of 9 degrees the root runs to 8.1, the flank
    // rises to 11.7, the tip lasts to 19.8, and the fall ends at the next tooth's start at 36.
    const double offsets[4] = {0.0, 0.9, 1.3, 2.2};
    for (int k = 0; k < 4; ++k) {
      const double a = base + offsets[k] * step;
      outline.push_back({radii[k] * std::cos(a), radii[k] * std::sin(a)});
    }
  }
  Mesh mesh = prism(outline, {0, 0}, thickness);
  // The hub: a short tube standing proud of both faces.
  std::vector<P2> hubProfile = {{holeRadius, thickness * 0.8},
                                {holeRadius * 1.6, thickness * 0.8},
                                {holeRadius * 1.6, -thickness * 0.8},
                                {holeRadius, -thickness * 0.8}};
  // revolve turns about y, so a quarter turn about x lays the hub's axis along z. Its ends lie at
  // 0.8 of the thickness and the gear's faces at 0.5, so it stands out by 0.3 on each side.
  appendMesh(mesh, transformed(revolve(hubProfile, 24), rotateX(std::numbers::pi / 2), {}));
  return mesh;
}

Mesh sphere(double radius, uint32_t rings, uint32_t segments) {
  std::vector<P2> profile;
  for (uint32_t r = 0; r <= rings; ++r) {
    // From the bottom pole to the top: four rings give -90, -45, 0, 45 and 90 degrees.
    const double a = std::numbers::pi * r / rings - std::numbers::pi / 2;
    // The tiny addition keeps the pole rings from having a radius of exactly zero.
    profile.push_back({radius * std::cos(a) + 1e-9, radius * std::sin(a)});
  }
  Mesh mesh = revolve(profile, segments);
  // About the origin a point's own direction is the exact normal, so it replaces the estimate from
  // neighbours, which is one-sided at the poles.
  for (size_t i = 0; i < mesh.points.size(); ++i) mesh.normals[i] = normalised(mesh.points[i]);
  return mesh;
}

// nx by nz cells need one more point each way, and height is called once for each of them.
Mesh heightField(double x0, double x1, double z0, double z1, uint32_t nx, uint32_t nz,
                 const std::function<double(double, double)>& height) {
  Mesh mesh;
  if (nx < 1 || nz < 1) return mesh;
  for (uint32_t r = 0; r <= nz; ++r) {
    const double z = z0 + (z1 - z0) * r / nz;
    for (uint32_t c = 0; c <= nx; ++c) {
      const double x = x0 + (x1 - x0) * c / nx;
      addPoint(mesh, {x, height(x, z), z}, {0, 1, 0});
    }
  }
  gridNormals(mesh, 0, nz + 1, nx + 1, false, false);
  // Bounds given in reverse order would turn the grid's normals downwards; this keeps them facing
  // up.
  for (V3& n : mesh.normals)
    if (n.y < 0) n = n * -1.0;
  gridTriangles(mesh, 0, nz + 1, nx + 1, false, false);
  return mesh;
}

void drawMesh(Canvas& canvas, const Mesh& mesh, const Camera& camera, Rgb colour,
              const Light& light) {
  if (canvas.sampleWidth <= 0 || mesh.points.size() != mesh.normals.size()) return;
  // One stamp serves the whole mesh, so it hides ink drawn before it and leaves later ink showing.
  const uint32_t stamp = canvas.nextStamp++;
  const V3 forward = normalised(camera.target - camera.eye);
  const V3 right = normalised(cross(forward, camera.up));
  // Already of unit length, as right and forward are unit vectors at right angles. camera.up need
  // only not run along the view.
  const V3 up = cross(right, forward);
  // Projected in samples: the canvas's picture scaled by its sampling.
  const double focal = canvas.sampleHeight / 2.0 / std::tan(camera.fovY / 2.0);
  // The focal length fits fovY to the canvas's height and serves x as well: 720 samples at 0.8
  // radians give 360 / tan(0.4), about 851.
  const double cx = canvas.sampleWidth / 2.0, cy = canvas.sampleHeight / 2.0;
  const V3 toLight = normalised(light.towards);

  struct Projected {
    double x = 0, y = 0, depth = 0, brightness = 0;
  };
  std::vector<Projected> projected(mesh.points.size());
  for (size_t i = 0; i < mesh.points.size(); ++i) {
    const V3 rel = mesh.points[i] - camera.eye;
    const double depth = dot(rel, forward);
    Projected& p = projected[i];
    p.depth = depth;
    if (depth > kNearPlane) {
      p.x = cx + focal * dot(rel, right) / depth;
      // Subtracted because canvas y runs downwards while the world's y runs up.
      p.y = cy - focal * dot(rel, up) / depth;
    }
    // Surfaces seen from behind are lit as their front would be, so open
    // shapes (a cup's inside, a leaf's back) are not left black.
    V3 n = mesh.normals[i];
    // rel runs from the eye to the point, so a positive product means the normal faces away from
    // the viewer.
    if (dot(n, rel) > 0.0) n = n * -1.0;
    const double lambert = std::max(0.0, dot(n, toLight));
    // Ambient is the floor and the light fills the rest: 0.25 ambient with a lambert of 0.5 gives
    // 0.625.
    p.brightness = light.ambient + (1.0 - light.ambient) * lambert;
  }

  for (const auto& tri : mesh.triangles) {
    if (tri[0] >= projected.size() || tri[1] >= projected.size() || tri[2] >= projected.size())
      continue;
    const Projected& a = projected[tri[0]];
    const Projected& b = projected[tri[1]];
    const Projected& c = projected[tri[2]];
    // One corner too near drops the whole triangle; nothing is clipped, and such corners were
    // never given an x and y.
    if (a.depth <= kNearPlane || b.depth <= kNearPlane || c.depth <= kNearPlane) continue;
    // Twice the signed area. Its sign follows the winding and is kept, so that dividing by it
    // makes the weights inside positive either way round.
    const double area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    // A triangle seen edge-on covers nothing and would divide by almost zero.
    if (std::abs(area) < 1e-12) continue;
    const int32_t x0 = std::max(0, static_cast<int32_t>(std::floor(std::min({a.x, b.x, c.x}))));
    const int32_t y0 = std::max(0, static_cast<int32_t>(std::floor(std::min({a.y, b.y, c.y}))));
    const int32_t x1 = std::min(canvas.sampleWidth - 1,
                                static_cast<int32_t>(std::ceil(std::max({a.x, b.x, c.x}))));
    const int32_t y1 = std::min(canvas.sampleHeight - 1,
                                static_cast<int32_t>(std::ceil(std::max({a.y, b.y, c.y}))));
    for (int32_t y = y0; y <= y1; ++y) {
      const double py = y + 0.5;
      for (int32_t x = x0; x <= x1; ++x) {
        const double px = x + 0.5;
        // The weight of a is the share of the triangle facing it: 1 at a, 0 on the edge from b to
        // c.
        const double wa = ((b.x - px) * (c.y - py) - (b.y - py) * (c.x - px)) / area;
        const double wb = ((c.x - px) * (a.y - py) - (c.y - py) * (a.x - px)) / area;
        const double wc = 1.0 - wa - wb;
        // Samples exactly on an edge count as inside, so neighbouring triangles leave no gap
        // between them.
        if (wa < 0.0 || wb < 0.0 || wc < 0.0) continue;
        const double depth = wa * a.depth + wb * b.depth + wc * c.depth;
        const size_t index =
            static_cast<size_t>(y) * static_cast<size_t>(canvas.sampleWidth) + static_cast<size_t>(x);
        // At equal depth the earlier surface stays. The buffer is not cleared here, so meshes
        // drawn one after another hide each other correctly in any order.
        if (depth >= canvas.depth[index]) continue;
        canvas.depth[index] = depth;
        canvas.stamps[index] = stamp;
        const double brightness = wa * a.brightness + wb * b.brightness + wc * c.brightness;
        canvas.pixels[index] =
            light.bands ? shadeColour(colour, brightness) : scaled(colour, brightness);
      }
    }
  }
}
