// showFrame against the recording GL and the null audio clock: which scene,
// row and colour a music time shows, the black frames of a paused music, the
// end-of-show step.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "app/show_loop.h"
#include "clock/music.h"
#include "clock/timetable.h"
#include "data/palette.h"
#include "finale/particle_field.h"
#include "platform/audio_null.h"
#include "render/screen_view.h"
#include "tests/render/animation_fixture.h"
#include "tests/support/gl_recorder.h"

namespace {

constexpr double kBeat = 5.0 / 12.0;  // seconds at 144 beats per minute
constexpr uint32_t kRows = 5;         // drawable frames of most test scenes
constexpr uint32_t kLongScene = 18;   // has 42 drawable frames, as in the show

// Scene i's colour k: red names the scene, green the colour.
Vec3 sceneColour(uint32_t scene, uint32_t k) {
  return {static_cast<float>(scene + 1) / 64.0f, static_cast<float>(k + 1) / 256.0f, 0.5f};
}

float mean(float a, float b) {
  return static_cast<float>((static_cast<double>(a) + static_cast<double>(b)) / 2.0);
}

Vec3 expectedColour(uint32_t scene, uint32_t row) {
  if (row == 0) return sceneColour(scene, 0);
  const Vec3 a = sceneColour(scene, row - 1);
  const Vec3 b = sceneColour(scene, row);
  return {mean(a.x, b.x), mean(a.y, b.y), mean(a.z, b.z)};
}

class ShowFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    palettes.clear();
    for (uint32_t i = 0; i < kSceneCount; ++i) {
      // Frame k is one strip of k + 1 points, so the vertex count names the row.
      const uint32_t rows = i == kLongScene ? 42 : kRows;
      std::vector<fixture::Frame> frames;
      for (uint32_t k = 0; k < rows; ++k) {
        fixture::Polyline strip;
        for (uint32_t p = 0; p <= k; ++p) strip.push_back({static_cast<int32_t>(p), 10});
        frames.push_back({strip});
      }
      edgeAnimations[i] = fixture::animation(474, 354, frames);
      ScenePalette palette;
      for (uint32_t k = 0; k <= rows; ++k) palette.push_back(sceneColour(i, k));
      palettes.push_back(palette);
    }
    particles.clear();
    nullAudioReset();
    nullAudio.streamMade = true;
    nullAudio.activity = kAudioPlaying;
    musicChannel = 1;
    sceneIndex = 0;
    musicTime = 0.0;
    glRecorderReset();
  }
  void TearDown() override {
    for (EdgeAnimation& a : edgeAnimations) a.reset();
    palettes.clear();
    nullAudioReset();
    musicChannel = 0;
    glRecorderReset();
  }
};

struct SceneCase {
  const char* name;
  uint32_t sceneBefore;
  double musicSeconds;
  uint32_t scene;
  uint32_t row;
};

TEST_F(ShowFrameTest, MusicTimeChoosesSceneRowAndColour) {
  const SceneCase cases[] = {
      {"start of the show", 0, 0.0, 0, 0},
      {"exactly at a scene's start", 0, 4 * kBeat, 1, 0},
      {"just before a scene's start", 0, std::nextafter(4 * kBeat, 0.0), 0, kRows - 1},
      {"30 s: three quarters of scene 18", 0, 30.0, 18, 31},
      {"several scenes passed in one call", 2, 69 * kBeat, 18, 0},
      {"middle of the last scene", 40, 166 * kBeat, 41, 2},
      {"just before the last scene ends", 41, std::nextafter(168 * kBeat, 0.0), 41, kRows - 1},
      {"slightly before the current scene", 18, 69 * kBeat - 0.001, 18, 0},
      {"a whole row before the current scene", 18, 60 * kBeat, 18, 0},
  };
  for (const SceneCase& c : cases) {
    SCOPED_TRACE(c.name);
    glRecorderReset();
    sceneIndex = c.sceneBefore;
    musicTime = c.musicSeconds;
    showFrame(0.0167);
    EXPECT_EQ(sceneIndex, c.scene);
    // Row k is one strip of k + 1 points, in the row's colour.
    const std::vector<GlPrimitive> strips = glPrimitivesOf(GL_LINE_STRIP);
    ASSERT_EQ(strips.size(), 1u);
    EXPECT_EQ(strips[0].vertices.size(), c.row + 1);
    const Vec3 expected = expectedColour(c.scene, c.row);
    EXPECT_EQ(strips[0].colour, (std::vector<double>{expected.x, expected.y, expected.z, 1.0}));
  }
}

TEST_F(ShowFrameTest, ElapsedMusicTimeDrivesTheCountdown) {
  musicTime = 0.5;
  edgeAnimations[0].jitterCountdown = 30.0;
  showFrame(0.0125);
  EXPECT_EQ(edgeAnimations[0].jitterCountdown, 30.0 - static_cast<double>(12.5f));
  EXPECT_EQ(edgeAnimations[1].jitterCountdown, 0.0);  // other scenes stand still
}

TEST_F(ShowFrameTest, MusicNotPlayingGivesBlackFrames) {
  const int states[] = {kAudioPaused, kAudioStopped, kAudioStalled};
  for (int state : states) {
    SCOPED_TRACE(state);
    glRecorderReset();
    nullAudio.activity = state;
    sceneIndex = 3;
    musicTime = 30.0;  // far into the show: the scene would advance if it played
    edgeAnimations[3].jitterCountdown = 20.0;
    showFrame(0.0167);
    // The frame is cleared and nothing is drawn on it.
    EXPECT_EQ(glCallsNamed("glClear").size(), 1u);
    EXPECT_TRUE(glPrimitives.empty());
    EXPECT_EQ(sceneIndex, 3u);
    EXPECT_EQ(edgeAnimations[3].jitterCountdown, 20.0);
  }
}

struct EndCase {
  const char* name;
  bool playing;
  uint32_t sceneBefore;
  double musicSeconds;
  uint32_t sceneAfter;
  bool finaleDrawn;
};

TEST_F(ShowFrameTest, ShowEndsFourBeatsAfterTheLastScene) {
  const EndCase cases[] = {
      {"finale frame at beat 172 ends the show", true, 42, 172 * kBeat, 43, true},
      {"finale frame just before beat 172", true, 42, std::nextafter(172 * kBeat, 0.0), 42, true},
      {"last scene passes into the finale", true, 41, 168 * kBeat, 42, true},
      {"a stall past the end still draws the finale once", true, 30, 180 * kBeat, 43, true},
      {"ended show draws nothing, steps on", true, 43, 172 * kBeat, 44, false},
      {"paused past the end steps on", false, 42, 172 * kBeat, 43, false},
      {"paused before the end stays", false, 42, 171 * kBeat, 42, false},
  };
  for (const EndCase& c : cases) {
    SCOPED_TRACE(c.name);
    glRecorderReset();
    nullAudio.activity = c.playing ? kAudioPlaying : kAudioPaused;
    sceneIndex = c.sceneBefore;
    musicTime = c.musicSeconds;
    showFrame(0.0167);
    EXPECT_EQ(sceneIndex, c.sceneAfter);
    // The finale sizes its particles (the fixture may have none to draw);
    // the lines' round dots take the line's own width.
    const std::vector<GlCall> sizes = glCallsNamed("glPointSize");
    const bool finaleDrawn = std::any_of(sizes.begin(), sizes.end(), [](const GlCall& call) {
      return static_cast<float>(call.args[0]) != kLineWidth * viewScale;
    });
    EXPECT_EQ(finaleDrawn, c.finaleDrawn);
    if (!c.finaleDrawn) {
      EXPECT_TRUE(glPrimitives.empty());
    }
    ASSERT_FALSE(glCalls.empty());
    EXPECT_EQ(glCalls.back().name, "glFlush");
  }
}

TEST_F(ShowFrameTest, EndStepRepeatsWhileTheMusicDoesNotPlay) {
  nullAudio.activity = kAudioStopped;
  sceneIndex = 43;
  musicTime = 172 * kBeat;
  for (uint32_t expected = 44; expected <= 46; ++expected) {
    showFrame(0.0);
    EXPECT_EQ(sceneIndex, expected);
  }
}

TEST_F(ShowFrameTest, SceneWithoutFramesDrawsNothing) {
  edgeAnimations[0] = fixture::animationFromValues(474, 354, {{1, 1, kFrameEnd}});
  musicTime = 0.5;
  showFrame(0.0167);
  EXPECT_EQ(sceneIndex, 0u);
  EXPECT_TRUE(glPrimitives.empty());
}

TEST_F(ShowFrameTest, SceneWithoutPaletteDrawsWhite) {
  palettes.resize(3);  // scenes 3 and up have no colour list
  sceneIndex = 5;
  musicTime = 14 * kBeat;  // start of scene 5
  showFrame(0.0167);
  EXPECT_EQ(sceneIndex, 5u);
  const std::vector<GlPrimitive> strips = glPrimitivesOf(GL_LINE_STRIP);
  ASSERT_EQ(strips.size(), 1u);
  EXPECT_EQ(strips[0].colour, (std::vector<double>{1.0, 1.0, 1.0, 1.0}));
}

}  // namespace
