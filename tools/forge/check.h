// Validation of the show's data files against every rule of their formats.
// A validator reports the first fault only: its byte offset and the rule
// broken, in words. Nothing here reads outside the span it is given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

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
// The validator of that kind.
CheckResult checkData(DataKind kind, std::span<const uint8_t> bytes);

// The kind a file's name implies: ...KANTSMART a stream, ...COLOR a colour
// list, ...FRAME a point set, IDR_MUSIC or *.mp3 an MP3; nothing otherwise.
std::optional<DataKind> dataKindFromName(std::string_view fileName);
// Best guess from the bytes alone, for files named otherwise.
DataKind dataKindFromContent(std::span<const uint8_t> bytes);
// "stream", "colours", "points", "mp3" and back.
std::string_view dataKindName(DataKind kind);
std::optional<DataKind> parseDataKind(std::string_view word);
