// Validation of the show's data files against every rule of their formats.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

enum class DataKind { Stream, ColourList, PointSet, Mp3 };

struct CheckResult {
  bool ok = true;
  uint64_t offset = 0;  // byte offset of the first fault
  std::string rule;     // the rule broken, in words
};

CheckResult checkStream(std::span<const uint8_t> bytes);
CheckResult checkColourList(std::span<const uint8_t> bytes);
CheckResult checkPointSet(std::span<const uint8_t> bytes);
CheckResult checkMp3(std::span<const uint8_t> bytes);
