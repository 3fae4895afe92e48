// RIFF/WAVE files of interleaved samples, for every tool that writes sound
// to listen to or to hand on (the capture's audio, the synthesiser's mix).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

// 16-bit PCM. Empty when the samples do not fit a WAV's 32-bit sizes.
std::vector<uint8_t> encodeWavPcm16(std::span<const int16_t> interleaved, uint32_t rate,
                                    uint16_t channels);
// 32-bit IEEE float (with the fact chunk such files carry). Empty when the
// samples do not fit a WAV's 32-bit sizes.
std::vector<uint8_t> encodeWavFloat32(std::span<const float> interleaved, uint32_t rate,
                                      uint16_t channels);
