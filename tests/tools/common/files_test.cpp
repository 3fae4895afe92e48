// WAV files, whole-file reads, atomic writes and a scene's files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/common/atomic_write.h"
#include "tools/common/scene_files.h"
#include "tools/common/wav_file.h"
#include "tools/common/whole_file.h"
#include "tools/forge/check.h"

namespace {

namespace fs = std::filesystem;

// Checks the shared file helpers byte by byte and through the file system. The WAV test decodes
// headers with small little-endian readers and compares them with sizes worked out from the
// samples. The FilesTest cases write into a scratch folder and count its entries, which shows up
// any temporary left behind by an atomic write. The scene test assembles a scene's files in memory
// and passes each one to the validator for its kind.
uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 |
         static_cast<uint32_t>(b[at + 2]) << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}
uint16_t le16(const std::vector<uint8_t>& b, size_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); }
std::string tag(const std::vector<uint8_t>& b, size_t at) { return std::string(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at) + 4); }

// The header fields a player reads, for both sample formats; chunk offsets
// follow the format's layout (PCM: 16-byte fmt, float: 18-byte fmt and a
// fact chunk).
TEST(WavFile, HeadersDescribeTheSamplesThatFollow) {
  // The values show byte order and sign: 0x1234 must be stored as 34 12, and -32768 as 00 80.
  const std::vector<int16_t> pcm = {1, -1, 0x1234, -32768, 32767, 0};  // three stereo frames
  const std::vector<float> floats = {0.5f, -1.0f, 0.25f};              // three mono frames
  struct Case {
    const char* name;
    std::vector<uint8_t> wav;
    uint16_t format, channels, bits;
    uint32_t rate;
    // The RIFF header takes 12 bytes and the fmt tag and size 8 more, so a 16-byte fmt puts "data"
    // at 36. An 18-byte fmt ends at 38, and the 12-byte fact chunk moves "data" to 50.
    size_t dataAt;      // offset of the "data" tag
    uint32_t frames;
    std::vector<uint8_t> data;
  };
  const Case cases[] = {
      {"pcm16", encodeWavPcm16(pcm, 44100, 2), 1, 2, 16, 44100, 36, 3,
       {0x01, 0x00, 0xFF, 0xFF, 0x34, 0x12, 0x00, 0x80, 0xFF, 0x7F, 0x00, 0x00}},
      {"float32", encodeWavFloat32(floats, 48000, 1), 3, 1, 32, 48000, 50, 3,
       {0x00, 0x00, 0x00, 0x3F, 0x00, 0x00, 0x80, 0xBF, 0x00, 0x00, 0x80, 0x3E}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t>& w = c.wav;
    // This size check must stop the test on failure, since the reads below index the bytes without
    // bounds checks. For pcm16 it is 36 + 8 + 12 = 56 bytes.
    ASSERT_EQ(w.size(), c.dataAt + 8 + c.data.size());
    EXPECT_EQ(tag(w, 0), "RIFF");
    EXPECT_EQ(le32(w, 4), w.size() - 8);
    EXPECT_EQ(tag(w, 8), "WAVE");
    EXPECT_EQ(tag(w, 12), "fmt ");
    EXPECT_EQ(le16(w, 20), c.format);
    EXPECT_EQ(le16(w, 22), c.channels);
    EXPECT_EQ(le32(w, 24), c.rate);
    // Bytes per second: 44100 * 2 * 16 / 8 = 176400 for the stereo case.
    EXPECT_EQ(le32(w, 28), c.rate * c.channels * c.bits / 8);
    EXPECT_EQ(le16(w, 32), c.channels * c.bits / 8);
    EXPECT_EQ(le16(w, 34), c.bits);
    if (c.format == 3) {
      EXPECT_EQ(tag(w, 38), "fact");
      EXPECT_EQ(le32(w, 46), c.frames);
    }
    EXPECT_EQ(tag(w, c.dataAt), "data");
    EXPECT_EQ(le32(w, c.dataAt + 4), c.data.size());
    EXPECT_EQ(std::vector<uint8_t>(w.begin() + static_cast<long>(c.dataAt) + 8, w.end()), c.data);
  }
  // With no channels there is no valid header to write, and the encoder answers with an empty
  // vector.
  EXPECT_TRUE(encodeWavPcm16(pcm, 48000, 0).empty());
}

// Gives each test an empty folder. The process id in its name keeps test processes running at the
// same time apart; tests within one process reuse the name, so TearDown must remove it.
class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("tool_files_" + std::to_string(static_cast<long>(getpid())));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  size_t entries() {
    return static_cast<size_t>(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()));
  }
  fs::path dir_;
};

TEST_F(FilesTest, WritesReplacesAndReadsBackWithoutLeavingTemporaries) {
  const fs::path path = dir_ / "IDR_SCEN1COLOR";
  // The mask decides the mode of new files, so it is fixed here to make the 0644 below hold on any
  // machine. It belongs to the whole process and is put back afterwards.
  const mode_t oldMask = umask(022);
  std::string error;
  std::vector<uint8_t> big(200000);
  // Adding i / 256 shifts each block of 256 bytes by one against the block before it, so a block
  // written twice or out of place by one changes the result.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i * 7 + i / 256);
  // The order matters: a longer file replaces a short one, then an empty one replaces the long
  // one, so leftover old bytes would show.
  for (const std::vector<uint8_t>& bytes : {std::vector<uint8_t>{1, 2, 3, 4, 5}, big, std::vector<uint8_t>{}}) {
    ASSERT_TRUE(writeFileAtomically(path, bytes, error)) << error;
    // Starts with a stray byte, so a read that appended instead of replacing would fail, even for
    // the empty file.
    std::vector<uint8_t> back = {42};
    ASSERT_TRUE(readWholeFile(path, back, error)) << error;
    EXPECT_EQ(back, bytes);
    EXPECT_EQ(entries(), 1u);
  }
  umask(oldMask);
  // An ordinary data file, not a private temporary.
  EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms(0644));
}

TEST_F(FilesTest, FailuresNameThePathAndLeaveNothing) {
  std::string error;
  EXPECT_FALSE(writeFileAtomically(dir_ / "missing" / "IDR_MUSIC", std::vector<uint8_t>{1, 2, 3}, error));
  EXPECT_NE(error.find((dir_ / "missing").string()), std::string::npos) << error;
  // The target is a folder: the rename fails and the temporary is removed.
  fs::create_directories(dir_ / "taken");
  error.clear();
  EXPECT_FALSE(writeFileAtomically(dir_ / "taken", std::vector<uint8_t>{1}, error));
  EXPECT_NE(error.find("taken"), std::string::npos) << error;
  // The one entry is the folder "taken" itself.
  EXPECT_EQ(entries(), 1u);

  std::vector<uint8_t> bytes;
  for (const fs::path& unreadable : {dir_ / "absent", dir_ / "taken"}) {
    error.clear();
    EXPECT_FALSE(readWholeFile(unreadable, bytes, error));
    EXPECT_NE(error.find(unreadable.string() + ": cannot read: "), std::string::npos) << error;
  }
}

// The files come named after their resources, each passing its check; a
// frame that breaks the stream's rules (a point outside the picture) makes
// nothing at all.
TEST(SceneFiles, AssemblesCheckedNamedFilesOrNothing) {
  // Two frames, because the stream check refuses a stream with only one.
  const std::vector<EdgeFrame> frames = {{{{1, 2}, {3, 4}}}, {{{5, 6}}}};
  const std::vector<Vec3> colours = {{0.1f, 0.2f, 0.3f}, {0.4f, 0.5f, 0.6f}};
  const std::vector<PixelPoint> points = {{1, 1}, {2, 2}};
  std::vector<SceneFile> files;
  std::string error;
  ASSERT_TRUE(assembleSceneFiles(42, 10, 10, frames, colours, &points, files, error)) << error;
  ASSERT_EQ(files.size(), 3u);
  const DataKind kinds[] = {DataKind::Stream, DataKind::ColourList, DataKind::PointSet};
  const char* names[] = {"IDR_SCEN42KANTSMART", "IDR_SCEN42COLOR", "IDR_SCEN42FRAME"};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(files[i].name, names[i]);
    EXPECT_EQ(dataKindFromName(files[i].name), kinds[i]);
    EXPECT_TRUE(checkData(kinds[i], files[i].bytes).ok) << files[i].name;
  }
  EXPECT_EQ(files[1].bytes, encodeColourList(colours));

  std::vector<SceneFile> none;
  // In a picture 10 pixels wide x runs from 0 to 9, so 10 is the first value outside.
  const std::vector<EdgeFrame> outside = {{{{10, 2}}}, {{{5, 6}}}};
  EXPECT_FALSE(assembleSceneFiles(7, 10, 10, outside, colours, nullptr, none, error));
  EXPECT_TRUE(none.empty());
  EXPECT_NE(error.find("IDR_SCEN7KANTSMART breaks its format"), std::string::npos) << error;
  EXPECT_NE(error.find("x outside"), std::string::npos) << error;
}

}  // namespace
