// CPU cost of EdgeAnimation::drawFrame for the heaviest frame of the
// embedded show, against a loop that submits the same strips and vertices to
// GL with no other work. Both draw into the same offscreen Mesa context
// (OSMesa, 1024 x 600), so the GL's own cost is the same on both sides; the
// ratio printed at the end is the drawing's overhead over the bare
// submission, measured in this one run.
#include <GL/gl.h>
#include <GL/osmesa.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "render/random.h"
#include "data/edge_animation.h"
#include "data/resource.h"
#include "tests/render/animation_fixture.h"

namespace {

constexpr int kViewWidth = 1024;
constexpr int kViewHeight = 600;
const Rgba kColour{0.8f, 0.6f, 0.4f, 1.0f};

struct Subject {
  EdgeAnimation animation;
  uint32_t frame = 0;
  std::string source;  // where the frame came from, for the report
};

Subject subject;
// The same frame as plain strips, the vertices already transformed.
std::vector<uint32_t> stripLengths;
std::vector<float> vertexData;  // x, y, z per vertex

// The frame with the most values among the embedded scenes' drawable
// frames; a synthetic frame of the largest shipped size when no scene is
// embedded or indexed.
void chooseSubject() {
  size_t most = 0;
  for (uint32_t n = 1; n <= kSceneCount; ++n) {
    EdgeAnimation a;
    loadResource("IDR_SCEN" + std::to_string(n) + "KANTSMART", a.stream);
    a.buildFrameIndex();
    if (a.frameStarts.size() < static_cast<size_t>(a.frameCount) + 2) continue;
    for (uint32_t k = 0; k < a.frameCount; ++k) {
      const size_t values = (a.frameStarts[k + 1] - a.frameStarts[k]) / 4;
      if (values <= most) continue;
      most = values;
      subject.frame = k;
      subject.source = "IDR_SCEN" + std::to_string(n) + "KANTSMART frame " + std::to_string(k);
      subject.animation = a;
    }
  }
  if (most > 0) return;
  // About 30,000 points in polylines of 1 to 12 points.
  fixture::Frame frame;
  uint32_t state = 1;
  for (int32_t s = 0; s < 5000; ++s) {
    fixture::Polyline line;
    state = state * 1664525u + 1013904223u;
    const int32_t length = 1 + static_cast<int32_t>((state >> 16) % 12);
    for (int32_t p = 0; p < length; ++p)
      line.push_back({(s * 7 + p) % 474, (s * 3 + p * 2) % 354});
    frame.push_back(line);
  }
  subject.animation = fixture::animation(474, 354, {frame});
  subject.frame = 0;
  subject.source = "synthetic frame (no embedded scene)";
}

// Reads the frame's strips and turns them into vertices the way the drawing
// does, offsets included, so that both loops hand GL the same work.
void buildPlainStrips() {
  const EdgeAnimation& a = subject.animation;
  const JitterOffset* offsets = a.frameJitter(subject.frame).data();
  const double xScale = static_cast<double>(static_cast<float>(static_cast<double>(a.width) / a.height) * 600.0f);
  uint32_t point = 0;
  uint32_t length = 0;
  for (uint32_t at = a.frameStarts[subject.frame]; at < a.frameStarts[subject.frame + 1];) {
    uint32_t x;
    std::memcpy(&x, a.stream.data() + at, 4);
    at += 4;
    if (x >= 0xFFFFFFFEu) {
      stripLengths.push_back(length);
      length = 0;
      continue;
    }
    uint32_t y;
    std::memcpy(&y, a.stream.data() + at, 4);
    at += 4;
    const JitterOffset& d = offsets[point++];
    vertexData.push_back(static_cast<float>((static_cast<double>(x) + d.dx - a.width / 2) / static_cast<double>(a.width) * xScale));
    vertexData.push_back(static_cast<float>((static_cast<double>(a.height - static_cast<int32_t>(y)) - d.dy - a.height / 2) /
                                            static_cast<double>(a.height) * 600.0));
    vertexData.push_back(0.0f);
    ++length;
  }
}

void submitPlainStrips() {
  const float* v = vertexData.data();
  for (uint32_t length : stripLengths) {
    glColor4f(kColour.red, kColour.green, kColour.blue, kColour.alpha);
    glBegin(GL_LINE_STRIP);
    for (uint32_t k = 0; k < length; ++k, v += 3) glVertex3f(v[0], v[1], v[2]);
    glEnd();
  }
}

// At 60 frames per second: every 4th call renews the frame's offsets.
void BM_DrawFrame(benchmark::State& state) {
  for (auto _ : state)
    subject.animation.drawFrame(subject.frame, 600.0f, kColour, 1.0f, 40.0f, 16.7f, 1.0f);
  glFinish();
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(vertexData.size() / 3));
}

// No music time passes: the countdown never runs out, so no renewal; only
// reading, transforming and submitting.
void BM_DrawFrameNoRenewal(benchmark::State& state) {
  subject.animation.jitterCountdown = 40.0;
  for (auto _ : state)
    subject.animation.drawFrame(subject.frame, 600.0f, kColour, 1.0f, 40.0f, 0.0f, 1.0f);
  glFinish();
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(vertexData.size() / 3));
}

void BM_SubmitPlainStrips(benchmark::State& state) {
  for (auto _ : state) submitPlainStrips();
  glFinish();
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(vertexData.size() / 3));
}

// Medians of repeated runs: the shared GL's queueing makes single runs noisy.
BENCHMARK(BM_SubmitPlainStrips)->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(BM_DrawFrame)->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(BM_DrawFrameNoRenewal)->Unit(benchmark::kMicrosecond)->Repetitions(5);

// Keeps the CPU time per iteration of every run for the closing ratios.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
        cpuPerIteration[run.run_name.function_name] = run.GetAdjustedCPUTime();
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> cpuPerIteration;
};

}  // namespace

int main(int argc, char** argv) {
  OSMesaContext context = OSMesaCreateContextExt(OSMESA_RGBA, 16, 0, 0, nullptr);
  std::vector<uint8_t> pixels(static_cast<size_t>(kViewWidth) * kViewHeight * 4);
  if (context == nullptr ||
      !OSMesaMakeCurrent(context, pixels.data(), GL_UNSIGNED_BYTE, kViewWidth, kViewHeight)) {
    std::fprintf(stderr, "draw_frame_bench: cannot create an offscreen Mesa context\n");
    return 1;
  }
  // The show's fixed state and screen projection, the picture centred.
  glViewport(0, 0, kViewWidth, kViewHeight);
  glDisable(GL_DEPTH_TEST);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_BLEND);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, 1024, 0, 600, 1, 100);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glTranslatef(512.0f, 300.0f, -1.0f);

  seedRandom(1);
  chooseSubject();
  // One draw gives the frame its offsets, which the plain loop then reuses.
  subject.animation.drawFrame(subject.frame, 600.0f, kColour, 1.0f, 40.0f, 16.7f, 1.0f);
  buildPlainStrips();
  // Warm the GL up so that its first-use costs fall on neither side.
  for (int k = 0; k < 200; ++k) submitPlainStrips();
  glFinish();
  std::printf("frame: %s, %zu strips, %zu vertices\n", subject.source.c_str(), stripLengths.size(),
              vertexData.size() / 3);

  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  const auto& t = reporter.cpuPerIteration;
  const auto plain = t.find("BM_SubmitPlainStrips");
  if (plain != t.end() && plain->second > 0) {
    for (const char* name : {"BM_DrawFrame", "BM_DrawFrameNoRenewal"}) {
      const auto it = t.find(name);
      if (it != t.end())
        std::printf("ratio %s / BM_SubmitPlainStrips (median CPU time): %.3f (goal <= 1.15)\n", name,
                    it->second / plain->second);
    }
  }
  OSMesaDestroyContext(context);
  return 0;
}
