// wirefolk-scenes: renders the default show's 42 scene clips, traces them
// and writes the streams, colour lists and the finale's point set.
//
//   wirefolk-scenes OUTDIR [--scene N] [--png DIR] [--jobs N] [--print-hashes]
//   wirefolk-scenes --preview SHARE --png DIR [--scene N]
//
// --preview paints and traces only the picture at SHARE (0..1) of each
// clip into DIR (the picture and its outlines) and writes no show data: a
// quick look while drawing.
// Every file is checked before anything is written, and each is written
// through a temporary name, so OUTDIR never holds a half-made show.
// --print-hashes prints the golden table (name and FNV-1a per file) on
// stdout; progress goes to stderr.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <opencv2/imgcodecs.hpp>

#include "tools/common/atomic_write.h"
#include "tools/common/command_line.h"
#include "tools/scenes/scene_build.h"
#include "tools/scenes/scene_list.h"

namespace fs = std::filesystem;

namespace {

// Drives a run from the command line to finished files. The parsed options choose between a quick
// preview, done on one thread, and a full run, in which several workers claim scenes from one
// sorted list through a shared atomic index. Each worker fills the result slot of its own scene,
// and a shared flag stops further claims once a scene has failed. Only after all workers are
// joined and every result is checked does the main thread write the files, in scene order.
constexpr unsigned kMaxJobs = 8;

struct Options {
  // Empty in preview mode, which refuses an output folder.
  fs::path output;
  fs::path pngFolder;        // empty: no pictures dumped
  uint32_t onlyScene = 0;    // 0: every scene
  // Counts the main thread too: 2 starts one extra thread.
  unsigned jobs = 2;
  bool printHashes = false;
  double previewShare = -1.0;  // below 0: no preview, make the show
};

constexpr const char* kProgram = "wirefolk-scenes";
constexpr const char* kUsage =
    "usage: wirefolk-scenes OUTDIR [--scene N] [--png DIR] [--jobs N] [--print-hashes]\n"
    "       wirefolk-scenes --preview SHARE --png DIR [--scene N]\n"
    "Renders and traces the default show's 42 scenes into OUTDIR. --png dumps every\n"
    "picture and its outlines into DIR; --preview paints only the picture at SHARE\n"
    "(0..1) of each clip into DIR and writes no show data. --print-hashes prints the\n"
    "golden table on stdout. Exit status: 0 done, 1 failed, 2 bad usage.\n";

// Takes plain digits only, so a sign, a space or a decimal point fails, while leading zeros pass
// ("007" gives 7). The limit of 9 digits keeps v at 999,999,999 or less, which fits a 32-bit
// unsigned long, so the multiplication cannot wrap. value is written only on success.
bool parseNumber(std::string_view text, unsigned long low, unsigned long high,
                 unsigned long& value) {
  if (text.empty() || text.size() > 9) return false;
  unsigned long v = 0;
  for (char ch : text) {
    if (ch < '0' || ch > '9') return false;
    v = v * 10 + static_cast<unsigned long>(ch - '0');
  }
  if (v < low || v > high) return false;
  value = v;
  return true;
}

// Fills options from the command line; returns the exit code when the
// program is done (help, version, bad usage).
std::optional<int> parseOptions(int argc, char** argv, Options& options) {
  CommandLine line;
  const CommandLineGrammar grammar{kProgram, kUsage, {"--scene", "--jobs", "--png", "--preview"},
                             {"--print-hashes"}};
  // The optional is tested for presence, not value, so an exit code of 0 ends the program as well.
  if (const std::optional<int> done = parseCommandLine(grammar, argc, argv, 1, line)) return done;
  // Applied in list order: if a name occurs twice in the list, the later value replaces the
  // earlier.
  for (const CommandLineOption& option : line.options) {
    unsigned long number = 0;
    if (option.name == "--scene") {
      if (!parseNumber(option.value, 1, kSceneCount, number))
        return reportUsageError(kProgram, "--scene takes a number from 1 to " + std::to_string(kSceneCount));
      options.onlyScene = static_cast<uint32_t>(number);
    } else if (option.name == "--jobs") {
      if (!parseNumber(option.value, 1, kMaxJobs, number))
        return reportUsageError(kProgram, "--jobs takes a number from 1 to " + std::to_string(kMaxJobs));
      options.jobs = static_cast<unsigned>(number);
    } else if (option.name == "--png") {
      options.pngFolder = option.value;
    } else if (option.name == "--preview") {
      char* end = nullptr;
      const double share = std::strtod(option.value.c_str(), &end);
      // The whole text must be the number: "0.5x" leaves end at the x. Empty text needs its own
      // test because end then already points at the terminator. Writing the range check as a
      // negation also turns away NaN, which fails both comparisons.
      if (option.value.empty() || *end != '\0' || !(share >= 0.0 && share <= 1.0))
        return reportUsageError(kProgram, "--preview takes a share from 0 to 1");
      options.previewShare = share;
    } else if (option.name == "--print-hashes") {
      options.printHashes = true;
    }
  }
  if (line.operands.size() > 1) return reportUsageError(kProgram, "more than one output folder given");
  if (!line.operands.empty()) options.output = line.operands[0];
  // The modes are checked against each other only after the loop, so the order of the arguments
  // does not matter.
  if (options.previewShare >= 0.0) {
    if (options.pngFolder.empty() || !options.output.empty())
      return reportUsageError(kProgram, "--preview needs --png DIR and no output folder");
    return std::nullopt;
  }
  if (options.output.empty()) return reportUsageError(kProgram, "no output folder given");
  return std::nullopt;
}

// Leaves error untouched on success. The error_code overloads report trouble through code instead
// of throwing.
bool makeFolder(const fs::path& folder, std::string& error) {
  std::error_code code;
  if (fs::is_directory(folder, code)) return true;
  if (fs::exists(folder, code)) {
    error = "'" + folder.string() + "' is not a folder";
    return false;
  }
  // create_directories also returns false, with code clear, when the folder exists by then, so
  // false alone is not a failure.
  if (!fs::create_directories(folder, code) && code) {
    error = "cannot create folder '" + folder.string() + "': " + code.message();
    return false;
  }
  return true;
}

// One scene's outcome, written by the one worker that claimed it and read by main after the join.
// A scene that was never started keeps ok false and error empty, which sets it apart from one that
// failed with a message.
struct SceneResult {
  bool ok = false;
  std::string error;
  std::vector<SceneFile> files;
  uint64_t points = 0;  // traced points over all frames
};

// The preview: one picture per scene and its outlines, no show data.
int preview(const Options& options) {
  for (uint32_t n = 1; n <= kSceneCount; ++n) {
    if (options.onlyScene != 0 && options.onlyScene != n) continue;
    const uint32_t frames = sceneShape(n).frameCount;
    // Pictures run from 0 to frameCount inclusive, so a share of 1 picks the last one. With 240
    // frames, 0.5 picks picture 120 and 1 picks 240.
    const auto k = static_cast<uint32_t>(std::lround(options.previewShare * frames));
    const ScenePicture picture = paintScenePicture(n, k);
    const EdgeFrame traced = traceScenePicture(picture);
    char name[64];
    std::snprintf(name, sizeof name, "scene%02u.png", n);
    // The path takes its own copy of the name, so the buffer can be reused for the second file.
    const fs::path path = options.pngFolder / name;
    std::snprintf(name, sizeof name, "scene%02u_lines.png", n);
    const fs::path linesPath = options.pngFolder / name;
    if (!cv::imwrite(path.string(), picture.colour) ||
        !cv::imwrite(linesPath.string(), drawOutlines(traced, picture.colour.cols * kStreamScale,
                                                 picture.colour.rows * kStreamScale))) {
      std::fprintf(stderr, "wirefolk-scenes: cannot write '%s'\n", path.c_str());
      return 1;
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (const std::optional<int> done = parseOptions(argc, argv, options)) return *done;
  std::string error;
  if (options.previewShare >= 0.0) {
    if (!makeFolder(options.pngFolder, error)) {
      std::fprintf(stderr, "wirefolk-scenes: %s\n", error.c_str());
      return 1;
    }
    return preview(options);
  }
  // Both folders are made before any rendering, so an unusable path ends the run at once instead
  // of after the long work.
  if (!makeFolder(options.output, error) ||
      (!options.pngFolder.empty() && !makeFolder(options.pngFolder, error))) {
    std::fprintf(stderr, "wirefolk-scenes: %s\n", error.c_str());
    return 1;
  }

  // The longest clips first, so two workers finish close together.
  std::vector<uint32_t> order;
  for (uint32_t n = 1; n <= kSceneCount; ++n)
    if (options.onlyScene == 0 || options.onlyScene == n) order.push_back(n);
  // Stable, so clips of equal length stay in scene order.
  std::stable_sort(order.begin(), order.end(), [](uint32_t a, uint32_t b) {
    return sceneShape(a).frameCount > sceneShape(b).frameCount;
  });

  // Indexed by scene number, so slot 0 stays empty. The vector is never resized while workers run,
  // which keeps their references into it valid.
  std::vector<SceneResult> results(kSceneCount + 1);
  std::atomic<size_t> next{0};
  std::atomic<bool> failed{false};
  std::mutex reportLock;
  // Not atomic: workers touch it only while holding reportLock.
  size_t done = 0;
  const auto start = std::chrono::steady_clock::now();

  auto worker = [&] {
    for (;;) {
      // The atomic step hands each slot to exactly one worker. The index may run past the end, as
      // each worker leaves on its first slot out of range.
      const size_t slot = next.fetch_add(1);
      // The flag is looked at only between scenes, so a scene already under way is finished.
      if (slot >= order.size() || failed.load()) return;
      const uint32_t n = order[slot];
      SceneResult& result = results[n];
      const auto sceneStart = std::chrono::steady_clock::now();
      PictureVisitor dump;
      std::string dumpError;
      if (!options.pngFolder.empty()) {
        // The picture and, beside it, what the tracer made of it.
        dump = [&](uint32_t picture, const cv::Mat& image, const EdgeFrame& traced) {
          char name[64];
          std::snprintf(name, sizeof name, "scene%02u_%03u.png", n, picture);
          const fs::path path = options.pngFolder / name;
          std::snprintf(name, sizeof name, "scene%02u_%03u_lines.png", n, picture);
          const fs::path linesPath = options.pngFolder / name;
          const bool ok = cv::imwrite(path.string(), image) &&
                          cv::imwrite(linesPath.string(), drawOutlines(traced, image.cols * kStreamScale, image.rows * kStreamScale));
          // The visitor returns nothing, so a failed write is remembered here, first one only, and
          // turned into a scene failure after generateScene returns.
          if (!ok && dumpError.empty()) dumpError = "cannot write picture '" + path.string() + "'";
        };
      }
      SceneStats stats;
      result.ok = generateScene(n, result.files, result.error, &stats, dump);
      result.points = stats.points;
      // An error from the generator itself takes precedence over one from the dump.
      if (result.ok && !dumpError.empty()) {
        result.ok = false;
        result.error = dumpError;
      }
      if (!result.ok) failed.store(true);
      size_t bytes = 0;
      for (const SceneFile& file : result.files) bytes += file.bytes.size();
      const double seconds =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - sceneStart).count();
      // Covers the count and the line together, so the counts appear in rising order. The
      // rendering stays outside the lock.
      std::lock_guard<std::mutex> lock(reportLock);
      ++done;
      const uint32_t pictures = sceneShape(n).frameCount + 1;
      std::fprintf(stderr,
                   "scenes: [%2zu/%zu] scene %2u, %s: %u pictures, %.0f points each, %zu bytes, "
                   "%.1f s%s\n",
                   done, order.size(), n, std::string(sceneSubject(n)).c_str(), pictures,
                   static_cast<double>(result.points) / pictures, bytes, seconds,
                   result.ok ? "" : " FAILED");
    }
  };
  // No more workers than scenes: --scene 5 --jobs 8 runs on the main thread alone. The list holds
  // at least one scene, because parseOptions limits the number to existing ones.
  const unsigned jobs = std::min<unsigned>(options.jobs, static_cast<unsigned>(order.size()));
  std::vector<std::thread> workers;
  for (unsigned j = 1; j < jobs; ++j) workers.emplace_back(worker);
  worker();
  // The results may be read only after this, and the workers refer to main's local variables, so
  // none may outlive them.
  for (std::thread& t : workers) t.join();

  for (uint32_t n : order) {
    if (!results[n].ok && !results[n].error.empty()) {
      std::fprintf(stderr, "wirefolk-scenes: scene %u: %s; nothing written\n", n,
                   results[n].error.c_str());
      return 1;
    }
  }
  // Catches a failure that came without a message.
  if (failed.load()) {
    std::fprintf(stderr, "wirefolk-scenes: stopped early; nothing written\n");
    return 1;
  }

  // Held back until every scene has succeeded, so a failed generation prints no part of the table.
  if (options.printHashes) {
    std::printf(
        "# Golden FNV-1a 64 of every generated scene file. After a deliberate change\n"
        "# of the scenes (or the tracer) regenerate with\n"
        "#   wirefolk-scenes OUTDIR --print-hashes > tests/tools/scenes/golden_hashes.txt\n");
  }
  size_t total = 0;
  uint64_t points = 0, pictures = 0;
  for (uint32_t n : order) {
    points += results[n].points;
    pictures += sceneShape(n).frameCount + 1;
  }
  // By scene number rather than the work order, so the table's order depends neither on clip
  // lengths nor on which worker finished first. Scenes left out by --scene have no files and add
  // nothing.
  for (uint32_t n = 1; n <= kSceneCount; ++n) {
    for (const SceneFile& file : results[n].files) {
      if (!writeFileAtomically(options.output / file.name, file.bytes, error)) {
        std::fprintf(stderr, "wirefolk-scenes: %s\n", error.c_str());
        return 1;
      }
      total += file.bytes.size();
      if (options.printHashes)
        std::printf("%s %016" PRIx64 "\n", file.name.c_str(), fnv1a64(file.bytes));
    }
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::fprintf(stderr,
               "scenes: wrote %zu scene(s), %zu bytes, %.0f points per picture, to '%s' in %.1f s\n",
               order.size(), total, static_cast<double>(points) / static_cast<double>(pictures),
               options.output.c_str(), seconds);
  return 0;
}
