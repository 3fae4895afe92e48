// A frame allocates nothing: drawing an edge frame (with and without new
// offsets), a scene frame through showFrame, and a finale frame. This
// program replaces the global allocation functions to count their calls.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "app/show_loop.h"
#include "clock/music.h"
#include "clock/timetable.h"
#include "data/palette.h"
#include "finale/particle_field.h"
#include "platform/audio_null.h"
#include "tests/render/animation_fixture.h"
#include "tests/support/gl_recorder.h"

namespace {
size_t allocations = 0;  // calls of any operator new since program start
}

namespace {
[[gnu::noinline]] void* acquire(size_t size) {
  ++allocations;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
[[gnu::noinline]] void release(void* p) noexcept { std::free(p); }
}  // namespace

void* operator new(size_t size) { return acquire(size); }
void* operator new[](size_t size) { return acquire(size); }
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, size_t) noexcept { release(p); }
void operator delete[](void* p, size_t) noexcept { release(p); }

namespace {

class FrameAllocationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::vector<fixture::Frame> frames;
    for (int32_t k = 0; k < 4; ++k) {
      fixture::Frame frame;
      for (int32_t s = 0; s < 50; ++s) frame.push_back({{s, k}, {s + 1, k + 2}, {s + 3, k + 5}});
      frames.push_back(frame);
    }
    for (EdgeAnimation& a : edgeAnimations) a = fixture::animation(474, 354, frames);
    palettes.assign(kSceneCount, ScenePalette{{0.1f, 0.2f, 0.3f}, {0.4f, 0.5f, 0.6f},
                                              {0.7f, 0.8f, 0.9f}, {1.0f, 1.0f, 1.0f},
                                              {0.5f, 0.5f, 0.5f}});
    const std::vector<uint8_t> bytes = [] {
      std::vector<uint8_t> b;
      for (int32_t v : {474, 354, 6, 6, 470, 350, 100, 200, 300, 100}) appendInt32(b, v);
      return b;
    }();
    particles.clear();
    appendParticles(bytes.data(), bytes.size(), 474, 354, particles);
    nullAudioReset();
    nullAudio.streamMade = true;
    nullAudio.activity = kAudioPlaying;
    musicChannel = 1;
    glRecorderReset();
    glRecording = false;  // the recorder allocates only while it records
  }
  void TearDown() override {
    glRecorderReset();
    for (EdgeAnimation& a : edgeAnimations) a.reset();
    palettes.clear();
    particles.clear();
    nullAudioReset();
    musicChannel = 0;
  }
};

TEST_F(FrameAllocationTest, FramesAllocateNothing) {
  struct Case {
    const char* name;
    uint32_t scene;
    double musicSeconds;
  };
  const Case cases[] = {
      {"first scene, fresh offsets", 0, 0.1},
      {"a later scene after a stall", 0, 30.0},
      {"the finale", 41, 168 * kSecondsPerBeat},
      {"after the end", 43, 172 * kSecondsPerBeat},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sceneIndex = c.scene;
    musicTime = c.musicSeconds;
    const size_t before = allocations;
    // Enough frames for the jitter countdown to run out and renew.
    for (int frame = 0; frame < 10; ++frame) showFrame(0.0167);
    EXPECT_EQ(allocations, before);
  }
}

TEST_F(FrameAllocationTest, CountingSeesAllocations) {
  // The counter itself works: a vector that grows is counted.
  const size_t before = allocations;
  std::vector<int> grown(100);
  EXPECT_GT(allocations, before);
  EXPECT_EQ(grown.size(), 100u);
}

}  // namespace
