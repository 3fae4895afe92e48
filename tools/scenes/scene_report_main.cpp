// wirefolk-scene-report: measures a show-data folder's line art and prints
// one line per scene, the show-wide figures, the finale's coverage and the
// five worst scenes per figure. A figure that misses its goal is marked
// with "!".
//
//   wirefolk-scene-report DIR
//
// Exit status: 0 whenever the data loads (the report is not a verdict), 1
// when a file is missing or invalid, 2 on a usage error.
#include <algorithm>
#include <cstdio>
#include <numeric>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/common/command_line.h"
#include "tools/scenes/scene_build.h"
#include "tools/scenes/scene_list.h"
#include "tools/scenes/show_metrics.h"
#include "tools/tracer/scene_sizes.h"

namespace {

// Show-wide goals.
constexpr double kMaxSmallMarkShare = 0.10;  // mean over the scenes
// Goals are tested with a strict comparison, so a figure exactly on its goal is not marked.
constexpr double kMaxDoubledShare = 0.05;    // over every sample of the show
constexpr double kMinFinaleCoverage = 0.80;
constexpr size_t kWorstShown = 5;

// One scene's row of the table, kept after printing so that the mean, the darkest figure and the
// worst lists are computed from the same numbers as the rows.
struct SceneFigures {
  uint32_t number = 0;
  double pointsPerFrame = 0.0;
  SmallMarkCount small;
  DoubledLineCount doubled;
  double darkest = 1.0;  // lowest shown luminance; 1 for a scene without rows
};

constexpr const char* kProgram = "wirefolk-scene-report";
constexpr const char* kUsage =
    "usage: wirefolk-scene-report DIR\n"
    "Measures the line art of the show-data folder DIR: per scene and show-wide,\n"
    "the finale's coverage and the five worst scenes per figure ('!' marks a\n"
    "figure that misses its goal). Exit status: 0 when the data loads, 1 when a\n"
    "file is missing or invalid, 2 bad usage.\n";

// Both results are one character wide, so a marked figure doesn't push the columns after it out of
// line.
const char* mark(bool missed) { return missed ? "!" : " "; }

// Takes the scenes by value, so sorting here leaves the caller's list in scene order for the next
// call. worse(a, b) must be a strict ordering that is true when a belongs ahead of b. format goes
// straight to printf with one double, so it must hold exactly one floating-point conversion, and a
// literal percent sign in it has to be doubled.
void printWorst(const char* title, std::vector<SceneFigures> scenes,
                bool (*worse)(const SceneFigures&, const SceneFigures&),
                double (*figure)(const SceneFigures&), const char* format) {
  // Stable, so scenes with equal figures stay in order of scene number and the report comes out
  // the same on every run.
  std::stable_sort(scenes.begin(), scenes.end(), worse);
  std::printf("worst %s:", title);
  for (size_t i = 0; i < std::min(kWorstShown, scenes.size()); ++i) {
    std::printf("  %u (", scenes[i].number);
    std::printf(format, figure(scenes[i]));
    std::printf(")");
  }
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  CommandLine line;
  const CommandLineGrammar grammar{kProgram, kUsage, {}, {}};
  // A value here is the exit status of a run that is already finished; without one, line holds the
  // parsed operands.
  if (const std::optional<int> done = parseCommandLine(grammar, argc, argv, 1, line)) return *done;
  if (line.operands.size() != 1 || line.operands[0].empty())
    return reportUsageError(kProgram, "exactly one DIR expected");
  static ShowData show;  // large: keep it off the stack
  std::string error;
  if (!loadShowData(line.operands[0], show, error)) {
    std::fprintf(stderr, "wirefolk-scene-report: %s\n", error.c_str());
    return 1;
  }

  // Both lists are filled in the order of show.scenes, so entry n - 1 of each, and of the
  // luminance made from them, belongs to scene n.
  std::vector<ScenePalette> lists;
  std::vector<uint32_t> rows;
  for (const SceneData& scene : show.scenes) {
    lists.push_back(scene.colours);
    rows.push_back(scene.drawableFrames);
  }
  const std::vector<std::vector<double>> luminance = shownLineLuminance(lists, rows);

  std::vector<SceneFigures> figures;
  uint64_t samples = 0;
  uint64_t doubled = 0;
  uint64_t darkRows = 0;
  uint64_t shownRows = 0;
  // The doubled heading is 9 wide over an 8-wide figure because the mark after the small figure
  // takes up one column.
  std::printf("%5s  %-34s %9s %8s %9s %8s\n", "scene", "subject", "pts/frame", "small",
              "doubled", "darkest");
  for (uint32_t n = 1; n <= kSceneCount; ++n) {
    const SceneData& scene = show.scenes[n - 1];
    SceneFigures f;
    f.number = n;
    f.small = smallMarkShare(scene.drawn(), gridScaleOf(scene.height));
    f.doubled = doubledLineShare(scene.drawn(), gridScaleOf(scene.height));
    // A scene without drawable frames reports 0 instead of dividing by zero; 12000 points over 48
    // frames give 250.
    f.pointsPerFrame = scene.drawableFrames == 0
                           ? 0.0
                           : static_cast<double>(f.small.points) / scene.drawableFrames;
    for (double l : luminance[n - 1]) {
      f.darkest = std::min(f.darkest, l);
      if (l < kMinShownLuminance) ++darkRows;
      ++shownRows;
    }
    // Counts are summed, not shares, so long scenes weigh more in the show-wide figure: 10 of 100
    // samples and 0 of 900 make 1%, where the mean of the two shares would be 5%.
    samples += f.doubled.samples;
    doubled += f.doubled.doubled;
    // The subject is padded and cut to 34 characters to hold the columns. It is copied into a
    // std::string because %s needs a terminated string, which a string_view doesn't promise; the
    // temporary lives until printf returns.
    std::printf("%5u  %-34.34s %9.0f %7.1f%%%s %7.1f%%%s %7.3f%s\n", n,
                std::string(sceneSubject(n)).c_str(), f.pointsPerFrame, 100.0 * f.small.share,
                mark(f.small.share > kMaxSmallMarkShare), 100.0 * f.doubled.share,
                mark(f.doubled.share > kMaxDoubledShare), f.darkest,
                mark(f.darkest < kMinShownLuminance));
    figures.push_back(f);
  }

  // Each scene counts equally here, however many points it has.
  const double meanSmall =
      std::accumulate(figures.begin(), figures.end(), 0.0,
                      [](double sum, const SceneFigures& f) { return sum + f.small.share; }) /
      static_cast<double>(figures.size());
  const double showDoubled =
      samples == 0 ? 0.0 : static_cast<double>(doubled) / static_cast<double>(samples);
  // Dereferencing the result needs at least one scene; the loop above has added kSceneCount of
  // them.
  const double darkest = std::min_element(figures.begin(), figures.end(),
                                          [](const SceneFigures& a, const SceneFigures& b) {
                                            return a.darkest < b.darkest;
                                          })->darkest;

  // Pictures are numbered from 0 to frameCount, so passing frameCount paints the finale scene's
  // last one.
  const cv::Mat mask =
      brightSubjectMask(renderScenePicture(kFinaleSceneNumber, sceneShape(kFinaleSceneNumber).frameCount));
  // The picture is painted coarser than the points' grid.
  const double finaleScale = mask.rows > 0 ? static_cast<double>(show.finaleHeight) / mask.rows : 1.0;
  // finaleScale is the number of grid units per mask pixel: a finaleHeight of 1080 over a mask of
  // 360 rows gives 3.
  const FinaleCoverage finale = finaleCoverage(show.finalePoints, mask, finaleScale);

  std::printf("\n");
  std::printf("small-mark share, mean of scenes  %6.1f%%%s (goal <= %.0f%%)\n", 100.0 * meanSmall,
              mark(meanSmall > kMaxSmallMarkShare), 100.0 * kMaxSmallMarkShare);
  // The casts match %llu, since the type behind uint64_t differs between platforms.
  std::printf("doubled-line share, whole show    %6.1f%%%s (goal <= %.0f%%; %llu of %llu samples)\n",
              100.0 * showDoubled, mark(showDoubled > kMaxDoubledShare), 100.0 * kMaxDoubledShare,
              static_cast<unsigned long long>(doubled), static_cast<unsigned long long>(samples));
  std::printf("darkest shown luminance           %7.3f%s (goal >= %.2f; %llu of %llu rows below)\n",
              darkest, mark(darkest < kMinShownLuminance), kMinShownLuminance,
              static_cast<unsigned long long>(darkRows), static_cast<unsigned long long>(shownRows));
  // A subject that fills most of the picture (a background that is not
  // black) makes the coverage meaningless; show how much it takes.
  const double subjectShare =
      mask.empty() ? 0.0 : static_cast<double>(cv::countNonZero(mask)) / static_cast<double>(mask.total());
  std::printf("finale coverage                   %6.1f%%%s (goal >= %.0f%%; %llu of %llu points; "
              "subject is %.1f%% of the picture)%s\n",
              100.0 * finale.share, mark(finale.share < kMinFinaleCoverage),
              100.0 * kMinFinaleCoverage, static_cast<unsigned long long>(finale.covered),
              static_cast<unsigned long long>(finale.points), 100.0 * subjectShare,
              subjectShare >= 0.5 ? "  ! background not black: coverage means nothing" : "");

  std::printf("\n");
  printWorst(
      "small-mark share", figures,
      [](const SceneFigures& a, const SceneFigures& b) { return a.small.share > b.small.share; },
      [](const SceneFigures& f) { return 100.0 * f.small.share; }, "%.1f%%");
  printWorst(
      "doubled-line share", figures,
      [](const SceneFigures& a, const SceneFigures& b) { return a.doubled.share > b.doubled.share; },
      [](const SceneFigures& f) { return 100.0 * f.doubled.share; }, "%.1f%%");
  // Low is bad for luminance, so the comparison runs the other way from the two shares above.
  printWorst(
      "darkest luminance", figures,
      [](const SceneFigures& a, const SceneFigures& b) { return a.darkest < b.darkest; },
      [](const SceneFigures& f) { return f.darkest; }, "%.3f");
  return 0;
}
