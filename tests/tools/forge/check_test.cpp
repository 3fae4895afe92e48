// The validators of wirefolk-forge check: each broken file names the rule
// and the byte offset of its first fault; the command line reports them.
#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "data/resource.h"
#include "tests/data/test_bytes.h"
#include "tests/platform/mp3_fixture.h"
#include "tests/tools/forge/forge_run.h"
#include "tools/forge/check.h"

namespace {

// Feeds hand-built byte sequences to the validators and checks the exact offset and wording of the
// first fault reported. Small builders make a valid file or a variant with one rule broken, and
// tables of BrokenFile go through expectFault. The later tests run the wirefolk-forge program on
// files written to a scratch folder and check its exit codes and output. An exit code of 1 stands
// for a bad or unreadable file, 2 for a wrong command line.
struct BrokenFile {
  const char* what;
  std::vector<uint8_t> bytes;
  uint64_t offset;
  const char* rule;  // a part of the rule's wording
};

// Puts the values behind a 26-byte header for a 474 x 354 picture, so valid x runs from 0 to 473
// and y from 0 to 353.
std::vector<uint8_t> stream(std::initializer_list<int32_t> values) {
  return makeStream(26, 474, 354, values);
}

// The 82-byte two-frame stream; value i lies at offset 26 + 4i.
std::vector<uint8_t> validStream() {
  // A -2 separates polylines, a -1 closes a frame and one more -1 ends the stream. Here the first
  // frame holds the polylines (10,20)-(30,40) and (50,60), the second holds (1,2)-(3,4): five
  // points in all. The info test below relies on these figures.
  return stream({10, 20, 30, 40, -2, 50, 60, -1, 1, 2, 3, 4, -1, -1});
}

// Overwrites four bytes in little-endian order on a copy, so the caller's bytes stay as they were.
// The value goes through uint32_t so that negative numbers shift as plain bits. The bytes must
// reach at least to at + 4.
std::vector<uint8_t> withInt32(std::vector<uint8_t> bytes, size_t at, int32_t value) {
  const auto raw = static_cast<uint32_t>(value);
  for (size_t i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(raw >> (8 * i));
  return bytes;
}

// The filler 0xFF makes four extra bytes read as the int32 -1, so the stream case below gets a
// further end marker, not a random number.
std::vector<uint8_t> withExtra(std::vector<uint8_t> bytes, size_t count) {
  bytes.resize(bytes.size() + count, 0xFF);
  return bytes;
}

// The offset must match exactly, but the rule only has to contain the given words, so a message
// may grow without breaking the tables.
void expectFault(const CheckResult& result, const BrokenFile& c) {
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.offset, c.offset);
  EXPECT_NE(result.rule.find(c.rule), std::string::npos) << "rule: " << result.rule;
}

TEST(CheckTest, AcceptsWellFormedFiles) {
  EXPECT_TRUE(checkStream(validStream()).ok);
  // Single-point polylines and values at the picture's far edges.
  EXPECT_TRUE(checkStream(stream({473, 353, -2, 0, 0, -1, 5, 5, -1, 6, 6, -1, -1})).ok);
  EXPECT_TRUE(checkColourList(floatBytes({0.0f, 0.5f, 1.0f})).ok);
  // A list with no colours is valid, since zero bytes is a multiple of 12.
  EXPECT_TRUE(checkColourList({}).ok);
  std::vector<uint8_t> points;
  // The first two values are the width and height; the remaining six are three distinct points.
  for (int32_t v : {474, 354, 6, 6, 470, 350, 6, 350}) appendLe32(points, v);
  EXPECT_TRUE(checkPointSet(points).ok);
}

TEST(CheckTest, NamesTheFirstFaultOfAStream) {
  // Offsets follow from the value's index. In "-2 before -1" the fault is placed on the closing
  // -1, index 3, so 26 + 4 * 3 = 38, not on the -2 at 34. Where something is lacking, the offset
  // is the end of the data: six values without a final -1 give 26 + 24 = 50. Header faults point
  // at the field: 0 for dataOffset, 4 for the width, 8 for the height.
  const BrokenFile cases[] = {
      {"short header", std::vector<uint8_t>(20, 0), 0, "shorter than its 26-byte header"},
      {"dataOffset in the header", withInt32(validStream(), 0, 20), 0, "into the 26-byte header"},
      {"dataOffset past the end", withInt32(validStream(), 0, 83), 0, "beyond the end"},
      {"zero width", withInt32(validStream(), 4, 0), 4, "width"},
      {"huge height", withInt32(validStream(), 8, 70000), 8, "height"},
      {"no final -1", stream({1, 2, -1, 3, 4, -1}), 50, "ends before its final -1"},
      {"unclosed frame", stream({1, 2, -1, 3, 4}), 46, "ends inside a frame"},
      {"single frame", stream({1, 2, -1, -1}), 38, "at least two frames"},
      {"empty first frame", stream({-1, -1}), 26, "frame without a polyline"},
      {"frame starting with -2", stream({-2, 1, 2, -1, 3, 4, -1, -1}), 26, "starts with -2"},
      {"-2 before -1", stream({1, 2, -2, -1, 3, 4, -1, -1}), 38, "-2 directly before"},
      {"empty polyline", stream({1, 2, -2, -2, 3, 4, -1, 5, 6, -1, -1}), 38, "empty polyline"},
      {"marker inside a pair", stream({1, -1, 3, 4, -1, -1}), 30, "splits a coordinate pair"},
      {"x at the width", stream({474, 0, -1, 1, 1, -1, -1}), 26, "x outside"},
      {"negative x", stream({-5, 0, -1, 1, 1, -1, -1}), 26, "x outside"},
      {"y at the height", stream({0, 354, -1, 1, 1, -1, -1}), 30, "y outside"},
      {"x in the second frame", stream({1, 2, -1, 500, 4, -1, -1}), 38, "x outside"},
      {"value after the final -1", withExtra(validStream(), 4), 82, "bytes after the final -1"},
      {"partial value", withExtra(stream({1, 2, -1, 3, 4, -1}), 2), 50, "partial int32"},
  };
  for (const BrokenFile& c : cases) {
    SCOPED_TRACE(c.what);
    expectFault(checkStream(c.bytes), c);
  }
}

TEST(CheckTest, NamesTheFirstFaultOfAColourList) {
  // NaN compares false with every number, so a test for "below 0 or above 1" would let it through.
  // The table expects a rule of its own for it.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // A colour is three 4-byte floats. One byte too many is reported where the incomplete colour
  // starts, at 12, and the NaN at index 4 lies at 4 * 4 = 16.
  const BrokenFile cases[] = {
      {"partial colour", withExtra(floatBytes({0.1f, 0.2f, 0.3f}), 1), 12, "multiple of 12"},
      {"NaN", floatBytes({0.1f, 0.2f, 0.3f, 0.4f, nan, 0.6f}), 16, "not a finite"},
      {"infinity", floatBytes({inf, 0.2f, 0.3f}), 0, "not a finite"},
      {"above 1", floatBytes({0.1f, 0.2f, 1.5f}), 8, "outside 0..1"},
      {"negative", floatBytes({0.1f, -0.1f, 0.5f}), 4, "outside 0..1"},
  };
  for (const BrokenFile& c : cases) {
    SCOPED_TRACE(c.what);
    expectFault(checkColourList(c.bytes), c);
  }
}

// Unlike stream(), this adds no header: the first two values are the width and height, which lets
// the cases below break them too.
std::vector<uint8_t> pointSet(std::initializer_list<int32_t> values) {
  std::vector<uint8_t> bytes;
  for (int32_t v : values) appendLe32(bytes, v);
  return bytes;
}

TEST(CheckTest, NamesTheFirstFaultOfAPointSet) {
  // Points start at offset 8 and take 8 bytes each. A repeated point is reported at its second
  // appearance: (6,6) stands at 8 and again at 24.
  const BrokenFile cases[] = {
      {"short header", std::vector<uint8_t>(7, 1), 0, "shorter than its 8-byte header"},
      {"zero width", pointSet({0, 354, 6, 6}), 0, "width"},
      {"negative height", pointSet({474, -1, 6, 6}), 4, "height"},
      {"half a pair", pointSet({474, 354, 6, 6, 470}), 16, "partial (x, y) pair"},
      {"x at the width", pointSet({474, 354, 6, 6, 474, 6}), 16, "x outside"},
      {"y at the height", pointSet({474, 354, 6, 354}), 12, "y outside"},
      {"repeated point", pointSet({474, 354, 6, 6, 10, 10, 6, 6}), 24, "duplicate point"},
  };
  for (const BrokenFile& c : cases) {
    SCOPED_TRACE(c.what);
    expectFault(checkPointSet(c.bytes), c);
  }
}

// Covers both no data at all and data without a single frame. The embedded music is the
// counterpart that must pass, so a validator refusing everything would fail here.
TEST(CheckTest, RejectsBytesWithoutMpegAudio) {
  for (size_t size : {size_t{0}, size_t{4096}}) {
    SCOPED_TRACE(std::to_string(size) + " zero bytes");
    EXPECT_FALSE(checkMp3(std::vector<uint8_t>(size, 0)).ok);
  }
  const EmbeddedResource* music = findResource("IDR_MUSIC");
  ASSERT_NE(music, nullptr);
  EXPECT_TRUE(checkMp3({music->data, music->size}).ok);
}

// The show counts positions in samples of one rate; a stream whose rate or
// channel count changes part way (two files run together) is refused, the
// parts on their own are fine.
TEST(CheckTest, RejectsMp3WhoseFormatChangesPartWay) {
  struct Part {
    uint32_t rate;
    int channels;
  };
  // The first pair changes only the sample rate, the second only the channel count, so each change
  // must be noticed by itself.
  const Part cases[][2] = {{{48000, 2}, {24000, 2}}, {{44100, 2}, {44100, 1}}};
  for (const auto& parts : cases) {
    std::vector<uint8_t> joined;
    for (const Part& part : parts) {
      Mp3FixturePlan plan;
      plan.rate = part.rate;
      plan.channels = part.channels;
      plan.infoTag = false;
      // Half a second of sound at either rate, for example 24000 samples at 48000 Hz.
      plan.frames = part.rate / 2;
      const Mp3Fixture fixture = makeMp3Fixture(plan);
      ASSERT_TRUE(fixture.error.empty()) << fixture.error;
      // Each part must pass by itself; only then does the refusal of the joined bytes show that
      // the change of format is the cause.
      EXPECT_TRUE(checkMp3(fixture.bytes).ok) << part.rate << " Hz alone";
      joined.insert(joined.end(), fixture.bytes.begin(), fixture.bytes.end());
    }
    const CheckResult joinedResult = checkMp3(joined);
    EXPECT_FALSE(joinedResult.ok);
    EXPECT_NE(joinedResult.rule.find("format changes"), std::string::npos) << joinedResult.rule;
  }
}

TEST(CheckTest, TellsTheKindFromTheNameOrTheContent) {
  struct NameCase {
    const char* name;
    std::optional<DataKind> kind;
  };
  // A leading folder does not disturb the match, and a name that fits no pattern gives no kind
  // instead of a default.
  const NameCase names[] = {
      {"IDR_SCEN7KANTSMART", DataKind::Stream}, {"out/IDR_SCEN42COLOR", DataKind::ColourList},
      {"IDR_SCEN42FRAME", DataKind::PointSet},  {"IDR_MUSIC", DataKind::Mp3},
      {"song.mp3", DataKind::Mp3},              {"notes.txt", std::nullopt},
  };
  for (const NameCase& c : names) EXPECT_EQ(dataKindFromName(c.name), c.kind) << c.name;

  struct ContentCase {
    const char* resource;
    DataKind kind;
  };
  // Only the bytes are passed on here, so the kind has to come from the layout. Real embedded
  // resources serve as samples.
  for (const ContentCase& c : {ContentCase{"IDR_SCEN3KANTSMART", DataKind::Stream},
                               ContentCase{"IDR_SCEN3COLOR", DataKind::ColourList},
                               ContentCase{"IDR_SCEN42FRAME", DataKind::PointSet},
                               ContentCase{"IDR_MUSIC", DataKind::Mp3}}) {
    const EmbeddedResource* r = findResource(c.resource);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(dataKindFromContent({r->data, r->size}), c.kind) << c.resource;
  }
}

// Holds the files handed to the program, in a folder named after the process id so that parallel
// test processes do not share it. write() returns the full path, ready to go into a command line.
class ForgeCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("forge_check_" + std::to_string(static_cast<long>(getpid())));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string write(const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::filesystem::path path = dir_ / name;
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the program is started to read it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return path.string();
  }
  std::filesystem::path dir_;
};

TEST_F(ForgeCommandTest, ReportsFileOffsetAndRuleOfEveryInvalidFile) {
  const std::string good = write("IDR_SCEN1KANTSMART", validStream());
  const std::string bad = write("IDR_SCEN2KANTSMART", stream({1, 2, -2, -1, 3, 4, -1, -1}));
  // This name tells nothing about the kind, so the run below has to give it with --kind. The 2.0
  // is the third float, hence offset 8.
  const std::string colours = write("palette.bin", floatBytes({0.5f, 0.5f, 2.0f}));

  RunResult run = runForge("check " + good);
  EXPECT_EQ(run.exitCode, 0) << run.output;

  // One bad file among good ones is enough for exit code 1, and the good file gets no report line
  // of its own.
  run = runForge("check " + good + " " + bad);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.output.find(bad + ": offset 38: -2 directly before"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find(good + ":"), std::string::npos) << run.output;

  run = runForge("check --kind colours " + colours);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.output.find(colours + ": offset 8: colour component outside 0..1"), std::string::npos)
      << run.output;

  // The name fits a known kind, so the only thing wrong is that the file is not there. That counts
  // as a failed check with code 1, not as a usage error.
  const std::string missing = (dir_ / "IDR_SCEN9COLOR").string();
  run = runForge("check " + missing);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.output.find(missing + ": cannot read"), std::string::npos) << run.output;
}

TEST_F(ForgeCommandTest, UsageErrorsExitWithTwo) {
  const std::string file = write("IDR_SCEN1KANTSMART", validStream());
  // Covers a missing command, unknown commands and options, an option without its value, an
  // unknown kind, and commands given no files. Two of the lines include a valid file, so the fault
  // can only lie in the other words.
  const std::string argumentLists[] = {"",      "frobnicate",   "--frobnicate",
                                       "check", "check --kind", "check --kind pictures " + file,
                                       "fixture", "check --verbose " + file, "info --json"};
  for (const std::string& arguments : argumentLists) {
    SCOPED_TRACE("'" + arguments + "'");
    const RunResult run = runForge(arguments);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.output.find("Try 'wirefolk-forge"), std::string::npos) << run.output;
  }
}

// --help anywhere prints the usage and succeeds; --version names the tool.
TEST_F(ForgeCommandTest, HelpAndVersionSucceed) {
  for (const std::string arguments : {"--help", "-h", "check --help", "info -h", "sheet --help"}) {
    SCOPED_TRACE(arguments);
    const RunResult run = runForge(arguments);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.output.find("usage: wirefolk-forge COMMAND"), std::string::npos) << run.output;
  }
  const RunResult run = runForge("--version");
  EXPECT_EQ(run.exitCode, 0);
  // Searching backwards from position 0 can only match at the very start, so this tests that the
  // output begins with the tool's name.
  EXPECT_EQ(run.output.rfind("wirefolk-forge ", 0), 0u) << run.output;
}

}  // namespace

namespace {

// `info` tells each file's figures, found as `check` finds kinds; a broken
// file shows its fault and makes the run fail, as in `check`.
TEST_F(ForgeCommandTest, InfoTellsEachFilesFiguresAsJsonAndText) {
  const std::string streamFile = write("IDR_SCEN1KANTSMART", validStream());
  // These fractions are exact in binary, so they print as short decimals and the expected text
  // needs no rounding.
  const std::string colours = write("IDR_SCEN1COLOR", floatBytes({0.25f, 0.5f, 1.0f, 0.0f, 0.125f, 0.75f}));
  std::vector<uint8_t> pointBytes;
  for (int32_t v : {474, 354, 6, 10, 470, 350, 0, 0}) appendLe32(pointBytes, v);
  const std::string points = write("IDR_SCEN42FRAME", pointBytes);
  Mp3FixturePlan plan;
  plan.frames = 4800;  // 0.1 s at 48 kHz, gapless through the Info tag
  const Mp3Fixture mp3 = makeMp3Fixture(plan);
  ASSERT_EQ(mp3.error, "");
  const std::string music = write("song.mp3", mp3.bytes);
  const std::string unnamed = write("palette.bin", floatBytes({0.5f, 0.5f, 0.5f}));
  const std::string broken = write("IDR_SCEN2KANTSMART", stream({1, 2, -2, -1, 3, 4, -1, -1}));

  RunResult run = runForge("info --json " + streamFile + " " + colours + " " + points + " " + music);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  // The opening bracket in the first text and the closing one with the newline in the last pin
  // both ends of the array. The stream's [3, 2] points and [2, 1] polylines are the two frames of
  // validStream().
  const std::string expected[] = {
      "[{\"path\": \"" + streamFile + "\", \"kind\": \"stream\", \"size\": 82, \"valid\": true, \"width\": 474, "
      "\"height\": 354, \"frames\": 2, \"drawable_frames\": 1, \"points\": 5, \"frame_points\": [3, 2], \"frame_polylines\": [2, 1]}",
      "{\"path\": \"" + colours + "\", \"kind\": \"colours\", \"size\": 24, \"valid\": true, "
      "\"colours\": [[0.25, 0.5, 1], [0, 0.125, 0.75]]}",
      "{\"path\": \"" + points + "\", \"kind\": \"points\", \"size\": 32, \"valid\": true, \"width\": 474, "
      "\"height\": 354, \"points\": 3}",
      "{\"path\": \"" + music + "\", \"kind\": \"mp3\", \"size\": " + std::to_string(mp3.bytes.size()) +
      ", \"valid\": true, \"rate\": 48000, \"channels\": 2, \"samples\": 4800, \"seconds\": 0.1}]\n",
  };
  for (const std::string& object : expected) EXPECT_NE(run.output.find(object), std::string::npos) << object << "\nin\n" << run.output;
  // --kind forces the kind of every file, as in `check`.
  run = runForge("info --json --kind colours " + unnamed);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  // Comparing the whole output shows that a single file still comes as an array and that nothing
  // else is printed.
  EXPECT_EQ(run.output, "[{\"path\": \"" + unnamed + "\", \"kind\": \"colours\", \"size\": 12, \"valid\": true, "
                        "\"colours\": [[0.5, 0.5, 0.5]]}]\n");

  // Three outcomes in one run: a valid file, one with a fault, and one that cannot be read. The
  // broken file does not end the run, since the absent one after it is still reported, with an
  // "error" text in place of a "fault" object. Its size is 26 + 8 * 4 = 58.
  run = runForge("info --json " + streamFile + " " + broken + " " + (dir_ / "absent").string());
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.output.find("{\"path\": \"" + broken + "\", \"kind\": \"stream\", \"size\": 58, \"valid\": false, "
                            "\"fault\": {\"offset\": 38, \"rule\": \"-2 directly before a frame's closing -1\"}}"),
            std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("\"valid\": false, \"error\": \"" + (dir_ / "absent").string() + ": cannot read: "),
            std::string::npos)
      << run.output;

  // The text form carries the same figures and also fails the run for a broken file, which shows
  // its fault where the figures would stand.
  run = runForge("info " + streamFile + " " + broken);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.output.find(streamFile + ": stream, 82 bytes, 474 x 354 pixels, 2 frames (1 drawable), 5 points\n"
                            "  points per frame: 3 2\n  polylines per frame: 2 1\n"),
            std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find(broken + ": stream, 58 bytes, INVALID: offset 38: -2 directly before"), std::string::npos)
      << run.output;
}

}  // namespace
