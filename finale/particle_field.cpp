// The finale's particle field: built from the point set at start-up, then
// moved and drawn over the fading last frame of the last scene.
#include "finale/particle_field.h"

#include <GL/gl.h>

#include <cmath>

#include "clock/timetable.h"
#include "data/edge_animation.h"
#include "data/palette.h"
#include "data/resource.h"
#include "data/show_format.h"
#include "render/screen_view.h"

std::vector<Particle> particles;

namespace {
// The field's points as GL takes them, x, y, z each; sized by
// buildParticles so that a finale frame allocates nothing.
std::vector<GLfloat> pointVertices;
}  // namespace

namespace {

constexpr uint32_t kLastScene = kSceneCount - 1;
constexpr int64_t kViewWidth = kScreenWidth;
constexpr int64_t kViewHeight = kScreenHeight;
constexpr float kParticleZ = -1.0f;
// View centre, where the rising half of the field gathers.
constexpr Vec3 kCentre{512.0f, 300.0f, -1.0f};
// A target farther than this from the centre is re-aimed every frame at the
// floor below the particle (view units).
constexpr float kGatherRadius = 10.0f;
// The box the particles bounce in: 20 units inside the view, depth -2..0.
constexpr Vec3 kBoxUpper{1004.0f, 580.0f, 0.0f};
constexpr Vec3 kBoxLower{20.0f, 20.0f, -2.0f};
constexpr float kPointSize = 2.0f;  // pixels

}  // namespace

void appendParticles(const uint8_t* bytes, size_t size, int32_t width, int32_t height,
                     std::vector<Particle>& out) {
  if (bytes == nullptr || size < kPointSetHeaderSize || width <= 0 || height <= 0) return;
  const std::span<const uint8_t> set(bytes, size);
  const size_t pairs = (size - kPointSetHeaderSize) / kPointPairSize;
  out.reserve(out.size() + pairs);
  for (size_t i = 0; i < pairs; ++i) {
    const uint64_t pair = kPointSetHeaderSize + kPointPairSize * i;
    // 64-bit products: no source coordinate can overflow the scaling.
    const int64_t sx = int64_t{*readInt32(set, pair)} * kViewWidth / width;
    const int64_t sy = int64_t{*readInt32(set, pair + 4)} * kViewHeight / height;
    Particle p;
    // The source y is not turned over: it becomes the view's y (up).
    p.position = {static_cast<float>(sx), static_cast<float>(sy), kParticleZ};
    // The upper half of the view falls to the floor below; the lower half
    // gathers at the centre.
    p.target = sy >= kViewHeight / 2 ? Vec3{static_cast<float>(sx), 0.0f, kParticleZ} : kCentre;
    p.velocity = {0.0f, 0.0f, 0.0f};
    out.push_back(p);
  }
}

void buildParticles() {
  std::vector<uint8_t> pointSet;
  loadResource("IDR_SCEN42FRAME", pointSet);
  const EdgeAnimation& last = edgeAnimations[kLastScene];
  particles.clear();
  appendParticles(pointSet.data(), pointSet.size(), last.width, last.height, particles);
  pointVertices.clear();
  pointVertices.reserve(3 * particles.size());
}

void drawFinale(double musicSeconds, double elapsedSeconds) {
  EdgeAnimation& last = edgeAnimations[kLastScene];
  // The last drawable frame of the last scene, as the scene path shows it.
  const bool haveFrame = last.frameCount > 0;
  const uint32_t row = haveFrame ? last.frameCount - 1 : 0;
  const Vec3 rgb = pickFrameColour(scenePalette(kLastScene), row);
  // 1 at the finale's start, falling by 0.5 per beat; from two beats on it is
  // 0 or below and GL clamps it, so the lines are gone.
  const auto alpha = static_cast<float>(1.0 - beatsPastLastScene(musicSeconds) * 0.5);
  const Rgba lineColour{rgb.x, rgb.y, rgb.z, alpha};
  const auto dtMs = static_cast<float>(elapsedSeconds * 1000.0);

  pushScreenProjection();
  moveToScreenCentre();
  if (haveFrame) last.drawFrame(row, kPictureSize, lineColour, kJitterAmplitude, kJitterPeriod, dtMs, 1.0f);

  // From here on coordinates are view units, (0, 0) at the bottom left.
  glLoadIdentity();
  glPointSize(kPointSize * viewScale);
  glColor4f(rgb.x, rgb.y, rgb.z, 1.0f);
  pointVertices.clear();
  for (Particle& p : particles) {
    const float dx = p.target.x - kCentre.x;
    const float dy = p.target.y - kCentre.y;
    const float dz = p.target.z - kCentre.z;
    if (std::sqrt(dx * dx + dy * dy + dz * dz) > kGatherRadius)
      p.target = {p.position.x, 0.0f, kParticleZ};
    stepParticle(p, dtMs, kBoxUpper, kBoxLower);
    pointVertices.insert(pointVertices.end(), {p.position.x, p.position.y, p.position.z});
  }
  if (!particles.empty()) {
    // The whole field in one draw.
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, pointVertices.data());
    glDrawArrays(GL_POINTS, 0, static_cast<GLsizei>(particles.size()));
    glDisableClientState(GL_VERTEX_ARRAY);
  }
  popScreenProjection();
}
