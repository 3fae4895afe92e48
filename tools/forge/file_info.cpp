// The figures of each kind of data file, through the format library and the
// show's MP3 decoder, and their JSON and text forms.
#include "tools/forge/file_info.h"

#include <cinttypes>
#include <cstdio>

#include "data/show_format.h"
#include "platform/mp3_decoder.h"
#include "tools/forge/show_files.h"

namespace {

void describeStream(std::span<const uint8_t> bytes, FileInfo& info) {
  DecodedStream stream;
  std::string error;
  if (!decodeStream(bytes, stream, error)) return;  // the check has already refused it
  info.width = stream.width;
  info.height = stream.height;
  info.frames = stream.frames.size();
  info.drawableFrames = stream.drawableFrames();
  // framePoints and framePolylines grow together, one entry per frame. A frame with polylines of 3
  // and 2 points adds 5 to the first and 2 to the second, and 5 to the stream's total.
  for (const EdgeFrame& frame : stream.frames) {
    uint64_t points = 0;
    for (const Polyline& line : frame) points += line.size();
    info.framePoints.push_back(points);
    info.framePolylines.push_back(frame.size());
    info.points += points;
  }
}

void describeColours(std::span<const uint8_t> bytes, FileInfo& info) {
  // The subtraction cannot wrap, since `at` advances only when a whole colour was left. That also
  // keeps the three reads inside the bytes, so their 0.0f fallbacks do not come into play.
  for (uint64_t at = 0; bytes.size() - at >= kColourSize; at += kColourSize)
    info.colours.push_back({readFloat32(bytes, at).value_or(0.0f), readFloat32(bytes, at + 4).value_or(0.0f),
                            readFloat32(bytes, at + 8).value_or(0.0f)});
}

void describePointSet(std::span<const uint8_t> bytes, FileInfo& info) {
  DecodedPointSet set;
  std::string error;
  // On failure the figures in `info` stay as they were, because nothing is copied before the
  // decode succeeds.
  if (!decodePointSet(bytes, set, error)) return;
  info.width = set.width;
  info.height = set.height;
  info.points = set.points.size();
}

// Decodes the file a second time, as checkMp3 keeps none of its samples.
void describeMp3(std::span<const uint8_t> bytes, FileInfo& info) {
  Mp3Samples decoded;
  Mp3Fault fault;
  if (!mp3DecodeWhole(bytes.data(), bytes.size(), decoded, fault)) return;
  info.rate = decoded.rate;
  info.channels = decoded.channels;
  info.samples = decoded.frames;
  // Divided by the rate alone and not by the channels: 441000 frames at 44100 Hz give 10 seconds,
  // mono or stereo.
  info.seconds = static_cast<double>(decoded.frames) / decoded.rate;
}

std::string jsonString(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    // Where char is signed, bytes from 0x80 up are negative and would pass for control characters
    // below. As unsigned values they are copied unchanged, which keeps UTF-8 text whole.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", byte);
      out += escape;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// Shortest text that reads back as the same float.
std::string number(double value) {
  // A float arrives here widened to double, so 0.1f prints as 0.100000001.
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", value);
  return text;
}

// Counts need this overload of their own: with nine significant digits, 1234567890 would come out
// as 1.23456789e+09.
std::string number(uint64_t value) { return std::to_string(value); }

std::string jsonArray(const std::vector<uint64_t>& values) {
  std::string out = "[";
  for (size_t i = 0; i < values.size(); ++i) out += (i ? ", " : "") + number(values[i]);
  return out + "]";
}

// Builds the object in stages, and each early return closes its own braces. An unreadable file
// gets path, valid and error; one that breaks its format gets kind, size and the fault; the
// figures follow only after a passed check.
std::string fileJson(const FileInfo& f) {
  std::string o = "{\"path\": " + jsonString(f.path);
  if (!f.readable) return o + ", \"valid\": false, \"error\": " + jsonString(f.readError) + "}";
  o += ", \"kind\": " + jsonString(std::string(dataKindName(f.kind))) + ", \"size\": " + number(f.size);
  if (!f.check.ok) {
    return o + ", \"valid\": false, \"fault\": {\"offset\": " + number(f.check.offset) +
           ", \"rule\": " + jsonString(f.check.rule) + "}}";
  }
  o += ", \"valid\": true";
  switch (f.kind) {
    case DataKind::Stream:
      o += ", \"width\": " + std::to_string(f.width) + ", \"height\": " + std::to_string(f.height) +
           ", \"frames\": " + number(f.frames) + ", \"drawable_frames\": " + number(f.drawableFrames) +
           ", \"points\": " + number(f.points) + ", \"frame_points\": " + jsonArray(f.framePoints) +
           ", \"frame_polylines\": " + jsonArray(f.framePolylines);
      break;
    case DataKind::ColourList:
      o += ", \"colours\": [";
      for (size_t i = 0; i < f.colours.size(); ++i) {
        const std::array<float, 3>& c = f.colours[i];
        // The comma belongs to the colour after it, so the first has none and an empty list gives
        // a plain [].
        o += (i ? ", [" : "[") + number(c[0]) + ", " + number(c[1]) + ", " + number(c[2]) + "]";
      }
      o += "]";
      break;
    case DataKind::PointSet:
      o += ", \"width\": " + std::to_string(f.width) + ", \"height\": " + std::to_string(f.height) +
           ", \"points\": " + number(f.points);
      break;
    case DataKind::Mp3:
      o += ", \"rate\": " + std::to_string(f.rate) + ", \"channels\": " + std::to_string(f.channels) +
           ", \"samples\": " + number(f.samples) + ", \"seconds\": " + number(f.seconds);
      break;
  }
  return o + "}";
}

// Goes through the same three stages as fileJson. Each return ends its text with a newline, which
// fileInfoText relies on when it joins the entries without a separator.
std::string fileText(const FileInfo& f) {
  if (!f.readable) return f.path + ": " + f.readError + "\n";
  const std::string kind(dataKindName(f.kind));
  std::string t = f.path + ": " + kind + ", " + number(f.size) + " bytes";
  if (!f.check.ok)
    return t + ", INVALID: offset " + number(f.check.offset) + ": " + f.check.rule + "\n";
  switch (f.kind) {
    case DataKind::Stream:
      t += ", " + std::to_string(f.width) + " x " + std::to_string(f.height) + " pixels, " +
           number(f.frames) + " frames (" + number(f.drawableFrames) + " drawable), " + number(f.points) +
           " points\n  points per frame:";
      for (uint64_t p : f.framePoints) t += " " + number(p);
      t += "\n  polylines per frame:";
      for (uint64_t p : f.framePolylines) t += " " + number(p);
      return t + "\n";
    case DataKind::ColourList:
      // The explicit uint64_t selects the integer overload of number; where size_t is another
      // type, the call would be ambiguous between that and double.
      t += ", " + number(uint64_t{f.colours.size()}) + " colours (red green blue)\n";
      for (const std::array<float, 3>& c : f.colours)
        t += "  " + number(c[0]) + " " + number(c[1]) + " " + number(c[2]) + "\n";
      return t;
    case DataKind::PointSet:
      return t + ", " + std::to_string(f.width) + " x " + std::to_string(f.height) + " pixels, " +
             number(f.points) + " points\n";
    case DataKind::Mp3:
      return t + ", " + std::to_string(f.rate) + " Hz, " + std::to_string(f.channels) + " channel(s), " +
             number(f.samples) + " samples (" + number(f.seconds) + " s)\n";
  }
  return t + "\n";
}

}  // namespace

FileInfo describeFile(const std::string& path, std::span<const uint8_t> bytes, DataKind kind) {
  FileInfo info;
  info.path = path;
  info.kind = kind;
  info.size = bytes.size();
  info.check = checkData(kind, bytes);
  // The describe functions have no way to report an error, so they run only on bytes that passed.
  // A faulty file keeps its kind, size and fault, which is what both output forms print for it.
  if (!info.check.ok) return info;
  switch (kind) {
    case DataKind::Stream: describeStream(bytes, info); break;
    case DataKind::ColourList: describeColours(bytes, info); break;
    case DataKind::PointSet: describePointSet(bytes, info); break;
    case DataKind::Mp3: describeMp3(bytes, info); break;
  }
  return info;
}

// check.ok is cleared as well, so code that looks at the check alone also sees a failure. Both
// output forms test `readable` first and never reach the kind or size, which are not set here.
FileInfo unreadableFile(const std::string& path, const std::string& error) {
  FileInfo info;
  info.path = path;
  info.readable = false;
  info.readError = error;
  info.check.ok = false;
  return info;
}

// Puts one object on each line, with the comma at the end of the line before. No files give [] and
// a newline, still valid JSON.
std::string fileInfoJson(std::span<const FileInfo> files) {
  std::string out = "[";
  for (size_t i = 0; i < files.size(); ++i) out += (i ? ",\n " : "") + fileJson(files[i]);
  return out + "]\n";
}

std::string fileInfoText(std::span<const FileInfo> files) {
  std::string out;
  for (const FileInfo& f : files) out += fileText(f);
  return out;
}
