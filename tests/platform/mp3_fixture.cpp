// LAME-made MP3 fixtures for the audio engine's tests and benchmark.
#include "tests/platform/mp3_fixture.h"

#include <lame/lame.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {
constexpr int16_t kClickLevel = 30000;
constexpr int kBitrate = 192;  // kbit/s, CBR
}  // namespace

// On failure the result carries only an error text and bytes stays empty; each return after
// lame_init succeeds closes the encoder first.
Mp3Fixture makeMp3Fixture(const Mp3FixturePlan& plan) {
  Mp3Fixture fixture;
  lame_global_flags* lame = lame_init();
  if (lame == nullptr) {
    fixture.error = "lame_init failed";
    return fixture;
  }
  lame_set_in_samplerate(lame, static_cast<int>(plan.rate));
  lame_set_out_samplerate(lame, static_cast<int>(plan.rate));
  lame_set_num_channels(lame, plan.channels);
  lame_set_mode(lame, plan.channels == 1 ? MONO : JOINT_STEREO);
  lame_set_VBR(lame, vbr_off);
  lame_set_brate(lame, kBitrate);
  lame_set_quality(lame, 2);
  lame_set_bWriteVbrTag(lame, plan.infoTag ? 1 : 0);
  // With no ID3v2 tag in front, the reserved frame starts at byte 0, where the Info tag is copied
  // below.
  lame_set_write_id3tag_automatic(lame, 0);
  if (lame_init_params(lame) < 0) {
    fixture.error = "lame_init_params failed";
    lame_close(lame);
    return fixture;
  }

  // Clicks at or past the end are skipped, and a repeated position still gives one click.
  std::vector<int16_t> left(plan.frames, 0);
  for (uint64_t click : plan.clicks)
    if (click < plan.frames) left[click] = kClickLevel;
  const std::vector<int16_t>& right = left;

  // LAME's worst case is 1.25 bytes per sample plus 7200; the rest is extra room for the flush.
  // 48000 frames give 60000 + 7200 + 16384 = 83584 bytes.
  const size_t capacity = plan.frames * 5 / 4 + 7200 + 16384;
  std::vector<uint8_t> out(capacity);
  const int encoded = lame_encode_buffer(lame, left.data(), plan.channels == 1 ? nullptr : right.data(),
                                         static_cast<int>(plan.frames), out.data(),
                                         static_cast<int>(out.size()));
  if (encoded < 0) {
    fixture.error = "lame_encode_buffer failed";
    lame_close(lame);
    return fixture;
  }
  const int flushed = lame_encode_flush(lame, out.data() + encoded, static_cast<int>(out.size()) - encoded);
  if (flushed < 0) {
    fixture.error = "lame_encode_flush failed";
    lame_close(lame);
    return fixture;
  }
  out.resize(static_cast<size_t>(encoded + flushed));
  if (plan.infoTag) {
    // The tag goes over the silent frame LAME reserved at the start.
    std::vector<uint8_t> tag(out.size());
    // Fetched after the flush, since the tag describes the whole stream. A result larger than the
    // buffer means that nothing was copied.
    const size_t tagSize = lame_get_lametag_frame(lame, tag.data(), tag.size());
    if (tagSize == 0 || tagSize > out.size()) {
      fixture.error = "lame_get_lametag_frame failed";
      lame_close(lame);
      return fixture;
    }
    std::memcpy(out.data(), tag.data(), tagSize);
  }
  fixture.encoderDelay = lame_get_encoder_delay(lame);
  fixture.mpegFrames = lame_get_frameNum(lame);
  fixture.bytes = std::move(out);
  lame_close(lame);
  return fixture;
}

std::vector<uint64_t> findClicks(const std::vector<int16_t>& interleaved, uint64_t minGap) {
  const size_t frames = interleaved.size() / 2;
  int loudest = 0;
  // Widened to int first, so that -32768 has a valid absolute value.
  for (size_t i = 0; i < frames; ++i) loudest = std::max(loudest, std::abs(int{interleaved[2 * i]}));
  std::vector<uint64_t> clicks;
  if (loudest == 0) return clicks;
  const int threshold = loudest / 2;
  uint64_t best = 0;
  int bestLevel = -1;
  uint64_t lastAbove = 0;
  for (size_t i = 0; i < frames; ++i) {
    const int level = std::abs(int{interleaved[2 * i]});
    if (level <= threshold) continue;
    // The gap runs from the last loud sample, not from the peak: with minGap 200, loud samples at
    // 1000, 1150 and 1300 are one click, and one at 1500 starts the next.
    if (bestLevel >= 0 && i - lastAbove >= minGap) {
      clicks.push_back(best);
      bestLevel = -1;
    }
    // Strictly greater, so the earliest of equal peaks wins.
    if (level > bestLevel) {
      best = i;
      bestLevel = level;
    }
    lastAbove = i;
  }
  // The last run has no later sample to close it.
  if (bestLevel >= 0) clicks.push_back(best);
  return clicks;
}
