// A frame allocates nothing: drawing an edge frame (with and without new
// offsets), a scene frame through showFrame, and a finale frame. This
// program replaces the global allocation functions to count their calls.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "app/show_loop.h"
#include "app/show_window.h"
#include "data/edge_animation.h"
#include "clock/music.h"
#include "clock/timetable.h"
#include "data/palette.h"
#include "finale/particle_field.h"
#include "platform/audio_null.h"
#include "platform/platform_null.h"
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
    // The show's own start-up over the fixture show: whatever room drawing
    // needs is made here, not during a frame.
    nullPlatformReset();
    nullAudioReset();
    glRecorderReset();
    glRecording = false;  // the recorder allocates only while it records
    ASSERT_TRUE(initShow());
    ASSERT_FALSE(particles.empty());
    nullAudio.activity = kAudioPlaying;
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
