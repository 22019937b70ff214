#include "engine/main/main_program.h"

#include <cmath>
#include <span>
#include <string>

#include "engine/climate/progress_file.h"
#include "engine/common/finite_input.h"
#include "engine/common/project_files.h"
#include "engine/cracking/option_steps.h"
#include "engine/cracking/thermal_stress.h"
#include "engine/main/dispatcher.h"
#include "engine/main/engine_run.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/format.h"
#include "platform/paths.h"
#include "platform/record_io.h"
#include "platform/signals.h"
#include "platform/stop.h"
#include "platform/units.h"
#include "structure/structure_limits.h"

namespace engine {
namespace {
constexpr int kInputUnit = 1;

// Means, spreads and samples are thicknesses and material values.
void require_finite(std::span<const double> values) { engine::require_finite(kInputUnit, values); }

// Two runs on one project would write over each other's files: the second one
// stops before it writes anything. A project without its "tmp" folder takes no
// lock; such a run stops at the first temperature history it needs, and the
// checks before that still speak as they did. False when another run holds it.
bool lock_project(platform::FileLock& lock, const platform::FixedText<255>& work_directory) {
  if (!platform::logical_file_exists(project_file(work_directory, "tmp").view())) return true;
  const auto name = project_file(work_directory, "tmp\\pavsim.lock");
  const std::filesystem::path path = platform::resolve_path(name.view());
  std::string why;
  switch (lock.acquire(path, &why)) {
    case platform::FileLock::Outcome::kHeld:
      return true;
    case platform::FileLock::Outcome::kBusy:
      return false;
    case platform::FileLock::Outcome::kFailed:
      break;
  }
  platform::stop_run(platform::kStopIo, "File error: cannot open the lock file \"" +
                                            std::string(name.trimmed()) + "\" (" +
                                            path.string() + "): " + why);
}

// Where each record of "input.dat" ended, for the messages of the checks.
struct RequestLines {
  long integers = 0;
  long means = 0;
  long spreads = 0;
  long samples = 0;  // the sample count of an "SPT" request
};

[[noreturn]] void refuse(long line, const std::string& problem) {
  refuse_input_line(kInputUnit, line, problem);
}

bool leap_year(std::int32_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int month_length(std::int32_t year, std::int32_t month) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && leap_year(year) ? 29 : kDays[month - 1];
}

// The start date and the design life: the options write them into every case
// and the cracking run counts the months of the life.
void check_dates(const AnalysisRequest& rq, long line) {
  const auto& [year, month, day, years] = rq.analysis_integers;
  if (month < 1 || month > 12)
    refuse(line, "start month " + text_of(month) + "; it must be 1 to 12");
  const int days = month_length(year, month);
  if (day < 1 || day > days)
    refuse(line, "start day " + text_of(day) + " of month " + text_of(month) + " of " +
                     text_of(year) + "; it must be 1 to " + std::to_string(days));
  if (years < 1 || years > kMaxDesignYears)
    refuse(line, "design life of " + text_of(years) + " years; it must be 1 to " +
                     std::to_string(kMaxDesignYears) + " (the cracking run covers at most " +
                     std::to_string(kMaxMonths) + " months)");
}

// One asphalt thickness a road of the run simulates and writes into its cases.
void check_thickness(double thickness, long line, const std::string& what) {
  if (!structure::HistoryHoldsLayer(thickness))
    refuse(line, what + " " + text_of(thickness) + " inches; it must be above 0.2, the "
                        "thinnest layer a temperature history can stand for");
  if (!fits_run_case_thickness(thickness))
    refuse(line, what + " " + text_of(thickness) +
                     " inches does not fit its field (F12.3) of \"doc-17a.dat\"");
}

void check_mixture(double value, long line, const std::string& what) {
  if (!fits_run_case_mixture(value))
    refuse(line,
           what + " " + text_of(value) + " does not fit its field (F14.5) of \"doc-17a.dat\"");
}

const char* const kVariables[] = {"asphalt thickness", "air voids", "effective binder content",
                                  "binder A", "binder VTS"};

// A spread is a standard deviation: a negative one would move every case of a
// spread to the other side of the mean.
void check_spreads(std::span<const double> spreads, long line) {
  for (std::size_t k = 0; k < spreads.size(); ++k)
    if (spreads[k] < 0.0)
      refuse(line, "spread " + text_of(spreads[k]) + " of the " + kVariables[k] +
                       "; a spread is a standard deviation, 0 or more");
}

// The criteria road runs one case per creep-test sample: without one it would
// report service lives of 0 years. It has a creep-table file for eight.
void check_criteria_samples(const AnalysisRequest& rq, const RequestLines& lines) {
  const auto& code = rq.analysis_code;
  if (code[1] != "SPT" || rq.sample_count == 0)
    refuse(1, "the codes " + quoted_codes(code) + " ask for the criteria road with " +
                  std::to_string(rq.sample_count) +
                  " creep-test samples; it runs one case per sample, so it needs the second code "
                  "\"SPT\" and at least one sample, or the first code \"DES\" for the design "
                  "road");
  if (rq.sample_count > kMaxCriteriaSamples)
    refuse(lines.samples, std::to_string(rq.sample_count) +
                              " creep-test samples; the criteria road runs at most " +
                              std::to_string(kMaxCriteriaSamples) + ", one case each");
}

// What the roads of the dispatcher will simulate and write, checked before any
// of them runs: the creep-test samples of the criteria road, the thickness of
// every history they simulate, and the mixture values of every case group they
// write.
void check_request(const AnalysisRequest& rq, const RequestLines& lines) {
  check_dates(rq, lines.integers);
  const auto& code = rq.analysis_code;
  const AnalysisRoad road = analysis_road(code);
  if (road == AnalysisRoad::Criteria) check_criteria_samples(rq, lines);
  // The design road's case runs on the first sample of an "SPT" request.
  if (road == AnalysisRoad::Design && code[1] == "SPT" && rq.sample_count == 0)
    refuse(lines.samples, "0 creep-test samples; with the second code \"SPT\" the design case "
                          "runs on the first sample, so it needs at least one");
  const double t = rq.variable_means[0];
  check_thickness(t, lines.means, "asphalt thickness");
  for (const ThicknessLevel& level :
       ThicknessLevels(road, code, t, rq.variable_deviations[0])) {
    if (level.side == 0) continue;  // the mean, above
    check_thickness(level.thickness, lines.spreads,
                    "asphalt thickness " + text_of(t) +
                        (level.side < 0 ? " less its spread" : " plus its spread"));
  }
  if (code[1] == "SPT" || road == AnalysisRoad::Criteria) return;  // no mixture values
  const bool volumetric = road == AnalysisRoad::Volumetric;
  for (std::size_t k = 1; k < 5; ++k) {
    const double v = rq.variable_means[k];
    check_mixture(v, lines.means, kVariables[k]);
    // The spreads of A and VTS come from the binder-grade check, not from here.
    if (!volumetric || k > 2) continue;
    const double s = rq.variable_deviations[k];
    check_mixture(v - s, lines.spreads, std::string(kVariables[k]) + " less its spread");
    check_mixture(v + s, lines.spreads, std::string(kVariables[k]) + " plus its spread");
  }
}
}  // namespace

AnalysisRequest read_analysis_request() {
  static const platform::Format kDirectoryLayout("(A255)");
  static const platform::Format kCodeLayout("(A3,A3)");
  AnalysisRequest rq;

  // Opened for reading only, so a missing file is reported, never created.
  platform::open_unit(kInputUnit, "c:\\directory.txt", platform::OpenStatus::Old);
  platform::read_fixed(kInputUnit, kDirectoryLayout, rq.work_directory);
  platform::close_unit(kInputUnit);

  // The project folder comes from "c:\directory.txt": a wrong one shows as a
  // missing "input.dat", so the message names where the folder came from.
  std::string message;
  if (platform::try_open_unit(kInputUnit, project_file(rq.work_directory, "input.dat").view(),
                              platform::OpenStatus::Old, &message) != platform::IoStatus::Ok)
    platform::stop_run(platform::kStopIo,
                       "File error: " + message + "; the project folder \"" +
                           std::string(rq.work_directory.trimmed()) +
                           "\" is the first line of \"c:\\directory.txt\" (" +
                           platform::resolve_path("c:\\directory.txt").string() + ")");
  platform::read_fixed(kInputUnit, kCodeLayout, rq.analysis_code[0], rq.analysis_code[1]);
  RequestLines lines;
  platform::read_list(kInputUnit, rq.analysis_integers);
  lines.integers = platform::unit_line(kInputUnit);
  if (rq.analysis_code[1] == "SPT") {
    platform::read_list(kInputUnit, rq.variable_means[0]);
    require_finite({&rq.variable_means[0], 1});
    lines.means = platform::unit_line(kInputUnit);
    platform::read_list(kInputUnit, rq.variable_deviations[0]);
    require_finite({&rq.variable_deviations[0], 1});
    lines.spreads = platform::unit_line(kInputUnit);
    check_spreads({&rq.variable_deviations[0], 1}, lines.spreads);
    platform::read_list(kInputUnit, rq.sample_count);
    lines.samples = platform::unit_line(kInputUnit);
    if (rq.sample_count < 0)
      refuse(lines.samples,
             std::to_string(rq.sample_count) + " creep-test samples; the count must be 0 or more");
    // One value per record. The list grows as values arrive, so a corrupt
    // count ends at the file's end instead of in a huge allocation.
    const std::int64_t values = static_cast<std::int64_t>(kValuesPerSample) * rq.sample_count;
    for (std::int64_t i = 0; i < values; ++i) {
      double v = 0.0;
      platform::read_list(kInputUnit, v);
      require_finite({&v, 1});
      rq.sample_values.push_back(v);
      rq.sample_lines.push_back(platform::unit_line(kInputUnit));
    }
  } else {
    platform::read_list(kInputUnit, rq.variable_means);
    require_finite(rq.variable_means);
    lines.means = platform::unit_line(kInputUnit);
    platform::read_list(kInputUnit, rq.variable_deviations);
    require_finite(rq.variable_deviations);
    lines.spreads = platform::unit_line(kInputUnit);
    check_spreads(rq.variable_deviations, lines.spreads);
  }
  check_request(rq, lines);
  platform::close_unit(kInputUnit);
  return rq;
}

void main_program() {
  // After any run the progress file tells its outcome: 1 as the run starts,
  // 9999 once every file is in place, -2 after a stop, whichever step stopped
  // it. Only a run that finds its project in use leaves the file alone: it may
  // be the progress file of the run that holds the project.
  const platform::FixedText<256> progress = progress_file_name_from_arguments();
  bool in_use = false;
  try {
    EngineRun run = make_engine_run();
    AnalysisRequest request = read_analysis_request();
    platform::FileLock lock;
    if (!lock_project(lock, request.work_directory)) {
      in_use = true;
      platform::stop_run(platform::kStopDecided, " Another run is using the project folder " +
                                                     std::string(request.work_directory.trimmed()));
    }
    mark_progress_failed_on_forced_end(progress);
    write_progress(progress, kStartMark, ProgressOpenFailure::kStop);
    dispatch_analysis(run, request);
    // A signal after the loops' last look still ends the run as interrupted,
    // and a console that has not taken the run's last lines still fails it.
    platform::check_interrupt();
    platform::console_flush();
    platform::close_open_units();
    write_progress(progress, kEndMark, ProgressOpenFailure::kStop);
    platform::mark_forced_end({}, {});  // 9999 stays: every file is in place
  } catch (...) {
    if (!in_use) mark_progress_failed(progress);
    throw;
  }
}

}  // namespace engine
