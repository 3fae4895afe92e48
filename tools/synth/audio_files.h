// Soundtrack files: MP3 encoding with LAME (constant bit rate, with the
// encoder's Info tag so that decoders trim the codec delay and start on the
// exact first sample), gapless MP3 decoding for verification (the show's own
// decoder) and the float WAV of a mix.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "tools/synth/song_render.h"

namespace synth {

struct Mp3Settings {
  int sampleRate = 48000;   // Hz, input and output
  int kilobitsPerSecond = 192;
  int quality = 2;          // LAME's algorithm quality, 0 (best) .. 9
};

// Encodes both channels (samples within -1..1) as one MP3 stream whose first
// frame is the Info tag. Returns false with a message on any encoder failure.
bool encodeMp3(const StereoBuffer& audio, const Mp3Settings& settings, std::vector<uint8_t>& mp3,
               std::string& error);

// Decodes an MP3 in memory to float stereo, honouring the Info tag's delay
// and padding (gapless). sampleRate receives the stream's rate; a file that
// is not stereo is refused.
bool decodeMp3(std::span<const uint8_t> mp3, StereoBuffer& audio, long& sampleRate, std::string& error);

// A RIFF/WAVE file of 32-bit float stereo samples at 48 kHz; empty when the
// mix is too long for a WAV file.
std::vector<uint8_t> encodeWavFloat(const StereoBuffer& audio);

}  // namespace synth
