// Hand-built data files for the tests: edge-animation streams (a header with
// any dataOffset, then raw int32 values) and float32 lists, little-endian.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

inline void appendLe32(std::vector<uint8_t>& out, int32_t value) {
  const auto raw = static_cast<uint32_t>(value);
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(raw >> shift));
}

// Header {dataOffset, width, height}, zero bytes up to dataOffset (at least
// the 26-byte header), then the values.
inline std::vector<uint8_t> makeStream(int32_t dataOffset, int32_t width, int32_t height,
                                       std::initializer_list<int32_t> values) {
  std::vector<uint8_t> out;
  appendLe32(out, dataOffset);
  appendLe32(out, width);
  appendLe32(out, height);
  const size_t padTo = dataOffset > 26 ? static_cast<size_t>(dataOffset) : 26;
  out.resize(padTo, 0);
  for (int32_t v : values) appendLe32(out, v);
  return out;
}

// float32 values, little-endian, back to back (colour lists).
inline std::vector<uint8_t> floatBytes(std::initializer_list<float> values) {
  std::vector<uint8_t> out;
  for (float v : values) {
    uint32_t raw = 0;
    std::memcpy(&raw, &v, sizeof raw);
    appendLe32(out, static_cast<int32_t>(raw));
  }
  return out;
}
