// LAME glue, and the soundtrack's views of the shared MP3 decoder and WAV
// writer.
#include "tools/synth/audio_files.h"

#include <lame/lame.h>

#include <algorithm>
#include <climits>

#include "platform/mp3_decoder.h"
#include "tools/common/wav_file.h"
#include "tools/synth/dsp.h"

namespace synth {

namespace {

// Converts between StereoBuffer audio and file bytes held in memory. encodeMp3 drives one LAME
// session through settings, chunked encoding, flush and tag, and LameHandle closes that session on
// whichever return path is taken. decodeMp3 splits the shared decoder's interleaved samples into
// two channels, and encodeWavFloat interleaves them again for the WAV writer. No state survives
// between calls.
struct LameHandle {
  lame_global_flags* flags = lame_init();
  ~LameHandle() {
    if (flags != nullptr) lame_close(flags);
  }
};

}  // namespace

bool encodeMp3(const StereoBuffer& audio, const Mp3Settings& settings, std::vector<uint8_t>& mp3,
               std::string& error) {
  mp3.clear();
  // The encoding loop sizes its reads from one frame count, so a shorter channel would be read
  // past its end.
  if (audio.left.size() != audio.right.size() || audio.frames() > static_cast<size_t>(INT_MAX / 2)) {
    error = "cannot encode: channels differ in length or the audio is too long";
    return false;
  }
  LameHandle lame;
  if (lame.flags == nullptr) {
    error = "cannot start the MP3 encoder";
    return false;
  }
  lame_set_in_samplerate(lame.flags, settings.sampleRate);
  lame_set_out_samplerate(lame.flags, settings.sampleRate);
  lame_set_num_channels(lame.flags, 2);
  lame_set_mode(lame.flags, JOINT_STEREO);
  lame_set_VBR(lame.flags, vbr_off);
  lame_set_brate(lame.flags, settings.kilobitsPerSecond);
  lame_set_quality(lame.flags, settings.quality);
  lame_set_bWriteVbrTag(lame.flags, 1);            // the Info tag: delay and padding
  lame_set_write_id3tag_automatic(lame.flags, 0);  // nothing but audio frames
  // LAME derives its internal configuration from the values set above, so the setters have to run
  // before this call and encoding after it.
  if (lame_init_params(lame.flags) < 0) {
    error = "the MP3 encoder rejected its settings";
    return false;
  }
  constexpr size_t kChunk = 1152 * 16;
  // LAME's documented worst case is 1.25 bytes per sample plus 7200: for 18432 samples that is
  // 18432 + 4608 + 7200 = 30240 bytes.
  std::vector<uint8_t> buffer(kChunk + kChunk / 4 + 7200);
  const int bufferSize = static_cast<int>(buffer.size());
  for (size_t pos = 0; pos < audio.frames(); pos += kChunk) {
    const int count = static_cast<int>(std::min(kChunk, audio.frames() - pos));
    const int written = lame_encode_buffer_ieee_float(lame.flags, audio.left.data() + pos,
                                                      audio.right.data() + pos, count, buffer.data(), bufferSize);
    // Zero is a normal result, because LAME holds samples back until it can complete a frame. On a
    // negative code mp3 still contains the earlier chunks, so only the return value tells whether
    // it is usable.
    if (written < 0) {
      error = "the MP3 encoder failed (code " + std::to_string(written) + ")";
      return false;
    }
    mp3.insert(mp3.end(), buffer.begin(), buffer.begin() + written);
  }
  // Drains the samples LAME still holds. It must precede the tag request, since the tag describes
  // the finished stream.
  const int flushed = lame_encode_flush(lame.flags, buffer.data(), bufferSize);
  if (flushed < 0) {
    error = "the MP3 encoder failed to flush (code " + std::to_string(flushed) + ")";
    return false;
  }
  mp3.insert(mp3.end(), buffer.begin(), buffer.begin() + flushed);
  // The encoder reserved the first frame for the tag; the tag has the same size.
  std::vector<uint8_t> tag(4096);
  // When the buffer is too small LAME returns the size it needs without filling it, hence the
  // comparison with tag.size(). The comparison with mp3.size() keeps the overwrite below inside
  // the stream.
  const size_t tagSize = lame_get_lametag_frame(lame.flags, tag.data(), tag.size());
  if (tagSize == 0 || tagSize > tag.size() || tagSize > mp3.size()) {
    error = "the MP3 encoder produced no Info tag";
    return false;
  }
  std::copy_n(tag.begin(), tagSize, mp3.begin());
  return true;
}

bool decodeMp3(std::span<const uint8_t> mp3, StereoBuffer& audio, long& sampleRate, std::string& error) {
  audio.left.clear();
  audio.right.clear();
  Mp3Samples decoded;
  Mp3Fault fault;
  if (!mp3DecodeWhole(mp3.data(), mp3.size(), decoded, fault)) {
    error = "cannot decode the MP3: " + fault.reason;
    return false;
  }
  // The loop below reads samples in pairs, which holds only for two channels. On refusal both
  // channels stay empty and sampleRate is untouched.
  if (decoded.channels != 2) {
    error = "cannot decode the MP3: " + std::to_string(decoded.channels) + " channel(s), not stereo";
    return false;
  }
  sampleRate = static_cast<long>(decoded.rate);
  audio.left.resize(decoded.frames);
  audio.right.resize(decoded.frames);
  for (size_t i = 0; i < decoded.frames; ++i) {
    audio.left[i] = decoded.samples[2 * i];
    audio.right[i] = decoded.samples[2 * i + 1];
  }
  return true;
}

std::vector<uint8_t> encodeWavFloat(const StereoBuffer& audio) {
  // Channels of unequal length are cut to the shorter one.
  const size_t frames = std::min(audio.left.size(), audio.right.size());
  std::vector<float> interleaved(2 * frames);
  for (size_t i = 0; i < frames; ++i) {
    interleaved[2 * i] = audio.left[i];
    interleaved[2 * i + 1] = audio.right[i];
  }
  return encodeWavFloat32(interleaved, static_cast<uint32_t>(kSampleRate), 2);
}

}  // namespace synth
