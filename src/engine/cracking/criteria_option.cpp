// The criteria option: one case per creep-test sample and thickness level,
// each case's service life against the design criterion of an earlier design
// run and its cracking at the end of the design life, with their mean and
// standard deviation, in "res.txt".

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string>

#include "engine/common/history_header.h"
#include "engine/common/project_files.h"
#include "engine/common/temperature_histories.h"
#include "engine/cracking/cracking_channels.h"
#include "engine/cracking/option_steps.h"
#include "engine/cracking/options.h"
#include "platform/console.h"
#include "platform/record_io.h"
#include "platform/stop.h"
#include "platform/units.h"

namespace engine {
// Writes every case group into one run file, runs them all at once, then reads the crack rows back
// and writes each case's life and cracking and their statistics to the results unit.
void run_criteria_option(OptionArgs& args) {
  const auto& wd = args.work_directory;
  const double d = args.variable_deviations[0];
  platform::console_line(platform::format_list(args.variable_means[0], d));
  // A negative sample count counts as zero; more than eight stops the run, because the tables are
  // named fi1.dat to fi8.dat.
  const std::int32_t samples = std::max(args.sample_count, 0);
  if (samples > kMaxCriteriaSamples)
    platform::stop_run(platform::kStopDecided, " At most 8 creep-test samples can be run");
  // The design life in years; the tally turns it into the month key 12 x years.
  const std::int32_t years = args.cracking.analysis_integers[3];
  warn_long_design_life(years);

  // The criteria road yields one level or two, which is why two history names suffice.
  const ThicknessLevels levels(AnalysisRoad::Criteria, args.analysis_code, args.variable_means[0],
                               d);
  std::array<platform::FixedText<255>, 2> histories;
  for (std::size_t k = 0; k < levels.size(); ++k) {
    histories[k] = project_file(wd, levels[k].history);
    write_default_history_header(histories[k]);
    ensure_temperature_history(args.histories, wd, histories[k], levels[k].thickness,
                               static_cast<float>(d));
  }

  platform::open_unit(kOptionRunFileUnit, project_file(wd, "doc-17a.dat").view(),
                      platform::OpenStatus::ReplaceOnClose);
  // Levels run outside and samples inside, so case i is sample ((i - 1) % samples) + 1 of level (i
  // - 1) / samples; write_case_life reads cases in this same order.
  for (std::size_t k = 0; k < levels.size(); ++k) {
    for (std::int32_t j = 1; j <= samples; ++j) {
      CaseCreepData creep;
      // Each level rewrites fi<j>.dat with the same sample values, so the cases of every level
      // name an identical table.
      creep.table_name = project_file(wd, "fi" + std::to_string(j) + ".dat");
      write_sample_creep_table(args, creep.table_name, j);
      write_run_case(args.cracking.analysis_integers, histories[k], levels[k].thickness, creep,
                     CaseKind::Criteria, args.design_criterion);
    }
  }
  platform::close_unit(kOptionRunFileUnit);
  // One run covers every group written above.
  args.cracking.run_thermal_cracking_case(args.cracking, wd);

  CaseLifeTally tally(args);
  // Reading from index 1, each row passes through the tally, which fills the combination arrays by
  // case.
  collect_crack_results(args, 1, std::ref(tally));

  const std::int32_t cases = static_cast<std::int32_t>(levels.size()) * samples;
  float life_sum = 0.0f, cracking_sum = 0.0f, life_squares = 0.0f, cracking_squares = 0.0f;
  // The sums are kept in single precision; add_single rounds each double cracking term into its
  // float sum.
  for (std::int32_t i = 1; i <= cases; ++i) {
    const CaseLife c = write_case_life(args, static_cast<std::size_t>(i));
    life_sum += c.life;
    life_squares += c.life * c.life;
    cracking_sum = add_single(cracking_sum, c.cracking);
    cracking_squares = add_single(cracking_squares, c.cracking * c.cracking);
  }
  // Returns before the division by m, writing a summary of zeros when there is no case.
  if (cases == 0) {
    platform::console_line(" No creep-test samples: nothing to average");
    write_life_summary(years, 0.0f, 0.0f, 0.0f, 0.0f);
    return;
  }
  const float m = static_cast<float>(cases);
  const float mean_life = life_sum / m;
  const float mean_cracking = cracking_sum / m;
  // Rounding can leave a variance a little below zero.
  const float life_variance = std::max(life_squares / m - mean_life * mean_life, 0.0f);
  const float cracking_variance =
      std::max(cracking_squares / m - mean_cracking * mean_cracking, 0.0f);
  // The deviation is sqrt(mean of squares - mean squared): lives of 10 and 20 give 250 - 225 = 25,
  // so 5.
  write_life_summary(years, mean_life, mean_cracking, std::sqrt(life_variance),
                     std::sqrt(cracking_variance));
}

}  // namespace engine
