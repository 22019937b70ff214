/*
 * Carries out the steps that the options share. It picks a road from the analysis codes along with
 * that road's thickness levels, writes case groups to the run file, writes a sample's creep table,
 * reads the crack rows back, tallies each case's life and cracking, stores the design criterion
 * and closes the results. A caller writes its groups with write_run_case while kOptionRunFileUnit
 * is open, runs the cases, then calls collect_crack_results, optionally with a CaseLifeTally, then
 * write_case_life for each case and finally write_life_summary, which closes kResultsUnit. The
 * steps share state through OptionArgs: the sample arrays, the column-major combination arrays,
 * design_criterion and cracking.sample_tables.
 */
#include "engine/cracking/option_steps.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/common/checked_output.h"
#include "engine/common/finite_input.h"
#include "engine/common/project_files.h"
#include "engine/cracking/cracking_channels.h"
#include "engine/cracking/creep_table.h"
#include "platform/console.h"
#include "platform/format.h"
#include "platform/record_io.h"
#include "platform/stop.h"
#include "platform/units.h"

namespace engine {
namespace {

// The combination arrays have two rows, stored by columns.
constexpr std::size_t kCombinationRows = 2;
// The run writes at most this many rows that the options read back.
constexpr std::int64_t kLastCrackIndex = 100000;

// The case writer and the fits_* checks share these layouts, so a check tests exactly the field
// that the group will hold.
const platform::Format& thickness_layout() {
  static const platform::Format layout("(F12.3)");
  return layout;
}
const platform::Format& mixture_layout() {
  static const platform::Format layout("(4F14.5)");
  return layout;
}

// Formats the value into a scratch string; a fault value of false means the field holds it.
bool fits(const platform::Format& layout, double value) {
  std::string text;
  return !platform::append_fixed_checked(text, layout, value);
}

}  // namespace

// The tests run in order, so "DES" first wins even when the second code is "VOL".
AnalysisRoad analysis_road(const AnalysisCode& code) {
  if (code[0] == "DES") return AnalysisRoad::Design;
  if (code[1] == "VOL" || code[1] == "vol") return AnalysisRoad::Volumetric;
  return AnalysisRoad::Criteria;
}

std::string quoted_codes(const AnalysisCode& code) {
  return "\"" + std::string(code[0].view()) + "\" and \"" + std::string(code[1].view()) + "\"";
}

// The limit is 0.01 in single precision, about 0.0099999998, so a spread of exactly 0.01 does not
// count as below it.
bool mean_thickness_alone(const AnalysisCode& code, double spread) {
  return spread < static_cast<double>(0.01f) || code[0] == "JMF";
}

ThicknessLevels::ThicknessLevels(AnalysisRoad road, const AnalysisCode& code, double mean,
                                 double spread) {
  // A mean of 6 and a spread of 0.5 give 5.5, 6 and 6.5 on sides -1, 0 and +1.
  const ThicknessLevel less{"tmp\\minthermal.tmp", mean - spread, -1};
  const ThicknessLevel at_mean{"tmp\\thermal.tmp", mean, 0};
  const ThicknessLevel plus{"tmp\\plusthermal.tmp", mean + spread, 1};
  // The unused entries of levels_ keep default values; count_ alone bounds begin, end and size.
  switch (road) {
    case AnalysisRoad::Design:
      levels_ = {at_mean};
      count_ = 1;
      break;
    case AnalysisRoad::Volumetric:
      levels_ = {less, at_mean, plus};
      count_ = 3;
      break;
    case AnalysisRoad::Criteria:
      if (mean_thickness_alone(code, spread)) {
        levels_ = {at_mean};
        count_ = 1;
      } else {
        levels_ = {less, plus};
        count_ = 2;
      }
      break;
  }
}

bool fits_run_case_thickness(double thickness) { return fits(thickness_layout(), thickness); }
bool fits_run_case_mixture(double value) { return fits(mixture_layout(), value); }

// Record order: head (4I10), history (A255), thickness (F12.3), the creep flag, then the table
// name or the four mixture values (4F14.5), then the kind records.
void write_run_case(const std::array<std::int32_t, 4>& head,
                    const platform::FixedText<255>& history_file, double thickness,
                    const CaseCreepData& creep, CaseKind kind, float criterion) {
  static const platform::Format head_layout("(4I10)");
  static const platform::Format name_layout("(A255)");
  static const platform::Format criterion_layout("(F12.3)");
  constexpr int u = kOptionRunFileUnit;
  write_fixed_checked(u, head_layout, head);
  write_fixed_checked(u, name_layout, history_file);
  write_fixed_checked(u, thickness_layout(), thickness);
  // A blank table name selects the mixture path.
  if (!creep.table_name.is_blank()) {
    platform::write_record(u, "YES");
    write_fixed_checked(u, name_layout, creep.table_name);
  } else {
    // An empty flag record: the run estimates the table from the mixture.
    platform::write_record(u, "");
    write_fixed_checked(u, mixture_layout(), creep.mixture);
  }
  switch (kind) {
    case CaseKind::Design:
      // The run puts its own criterion in place of this one.
      platform::write_record(u, "DS");
      platform::write_list(u, "    0.0");
      break;
    case CaseKind::Criteria:
      // Read as the code " J": not a design case.
      platform::write_list(u, "JMF");
      write_fixed_checked(u, criterion_layout, criterion);
      break;
    case CaseKind::Volumetric:
      platform::write_record(u, "");
      write_fixed_checked(u, criterion_layout, criterion);
      break;
  }
}

// Sample j occupies the kValuesPerSample values starting at (j - 1) * kValuesPerSample; with 22
// values a sample, sample 2 starts at 22.
void write_sample_creep_table(OptionArgs& args, const platform::FixedText<255>& table_name,
                              std::int32_t sample) {
  const std::span<const double> sample_values = args.sample_values;
  // A sample number below 1, or one past the values read, throws std::logic_error.
  if (sample < 1 || static_cast<std::size_t>(sample) * kValuesPerSample > sample_values.size())
    throw std::logic_error("creep-test sample " + std::to_string(sample) + " was not read");
  const std::size_t first = static_cast<std::size_t>(sample - 1) * kValuesPerSample;
  const auto values = sample_values.subspan(first, kValuesPerSample);
  // The first kCreepTableRows values are the compliances; the value right after them is the
  // strength.
  write_creep_table_values(table_name, values.first<kCreepTableRows>(), values[kCreepTableRows]);

  auto& tables = args.cracking.sample_tables;
  // Dropping any earlier entry of this name keeps at most one entry per table, even when one name
  // is rewritten for several cases.
  std::erase_if(tables, [&](const SampleTable& t) { return t.name == table_name; });
  // The entry is added again only when the request's sample lines cover this sample, so a table is
  // tied to a sample only if its values came from there.
  if (args.cracking.sample_source.lines.size() >= first + kValuesPerSample)  // from the request
    tables.push_back({table_name, sample});
}

CrackCollection collect_crack_results(OptionArgs& args, std::int32_t first,
                                      const std::function<void(const CrackRecord&)>& per_record) {
  constexpr int u = kOptionReadUnit;
  // Capacity is the smallest of the declared capacity and the two spans, so a stored index stays
  // inside both.
  const std::int64_t capacity = std::min<std::int64_t>(
      {args.sample_capacity, static_cast<std::int64_t>(args.sample_keys.size()),
       static_cast<std::int64_t>(args.sample_results.size())});
  CrackCollection collected;
  bool dropped = false;
  platform::open_unit(u, project_file(args.work_directory, " 1.txt").view(),
                      platform::OpenStatus::Old);
  platform::read_list(u);  // the header
  // Row n is the nth row after the header, counting from `first`; reading stops at kLastCrackIndex
  // even if the file has more rows.
  for (std::int64_t n = first; n <= kLastCrackIndex; ++n) {
    CrackRecord row;
    float crack_depth = 0.0f;
    // The closing record holds no values: the read runs on to the end.
    if (!platform::read_list_unless_end(u, row.case_number, row.key, crack_depth, row.cracking))
      break;
    require_finite(u, {&row.cracking, 1});
    ++collected.records;
    collected.last = row;
    // Rows below index 1 or above capacity are not stored, yet they still count, update `last` and
    // reach per_record.
    if (n >= 1 && n <= capacity) {
      args.sample_keys[static_cast<std::size_t>(n - 1)] = row.key;
      args.sample_results[static_cast<std::size_t>(n - 1)] = row.cracking;
    } else {
      dropped = true;
    }
    if (per_record) per_record(row);
  }
  platform::close_unit(u);
  // The console note comes only after the unit is closed, and only once.
  if (dropped)
    platform::console_line(" More than " + std::to_string(capacity) +
                           " crack results: the rest are not stored");
  return collected;
}

// The month that ends the design life: 20 years give key 240.
CaseLifeTally::CaseLifeTally(OptionArgs& args)
    : args_(args),
      design_life_key_(12 * static_cast<std::int64_t>(args.cracking.analysis_integers[3])) {}

void CaseLifeTally::operator()(const CrackRecord& row) {
  // A higher case number moves on by exactly one column however far it rises; case 1 uses column
  // 0.
  if (row.case_number > case_counter_) {
    ++case_counter_;
    ++column_;
  }
  // Row 1 of column c sits at c * 2 in the column-major layout.
  const std::size_t at = column_ * kCombinationRows;  // row 1 of the case's column
  // Columns beyond either combination array are skipped without a record.
  if (at >= args_.combination_criteria.size() || at >= args_.combination_cracking.size()) return;
  // The cracking is taken only from the row whose key matches the design-life month exactly.
  if (row.key == design_life_key_) args_.combination_cracking[at] = row.cracking;
  // Still below the criterion: the life is at least the next month.
  if (row.cracking < static_cast<double>(args_.design_criterion))
    args_.combination_criteria[at] = static_cast<std::int32_t>(std::min<std::int64_t>(
        std::int64_t{row.key} + 1, std::numeric_limits<std::int32_t>::max()));
}

CaseLife write_case_life(const OptionArgs& args, std::size_t case_index) {
  static const platform::Format pair("(2F12.3)");
  const std::size_t at = (case_index - 1) * kCombinationRows;
  CaseLife c;
  // Months to years: a key of 120 gives 10.0.
  c.life = static_cast<float>(args.combination_criteria[at]) / 12.0f;
  c.cracking = args.combination_cracking[at];
  write_fixed_checked(kResultsUnit, pair, c.life, c.cracking);
  return c;
}

std::string store_design_criterion(OptionArgs& args, const CrackCollection& design_rows) {
  static const platform::Format layout("(I10,F12.1)");
  // Without any row there is no cracking to set as the criterion, so the run stops.
  if (design_rows.records == 0)
    platform::stop_run(platform::kStopDecided,
                       " No crack results: the design criterion cannot be set");
  // The criterion is kept in single precision and written with one decimal (F12.1).
  args.design_criterion = static_cast<float>(design_rows.last.cracking);
  std::string record;
  // The record is formatted before criteria.txt is opened, so a field that does not fit stops the
  // run before the old file is replaced.
  if (const platform::FieldFault fault = platform::append_fixed_checked(
          record, layout, design_rows.last.key, args.design_criterion))
    stop_unwritable(project_file(args.work_directory, "criteria.txt").trimmed(), {}, "field",
                    fault);
  // kOptionReadUnit is free again here, since collect_crack_results closes it after reading.
  platform::open_unit(kOptionReadUnit, project_file(args.work_directory, "criteria.txt").view(),
                      platform::OpenStatus::ReplaceOnClose);
  platform::write_record(kOptionReadUnit, record);
  platform::close_unit(kOptionReadUnit);
  return record;
}

void warn_long_design_life(std::int32_t design_years) {
  if (design_years > 50)
    platform::console_line(" Design life over 50 years: the cases are run for 50 years");
}

// Closes kResultsUnit, so nothing more can be written to the results after this call.
void write_life_summary(std::int32_t design_years, float mean_life, float mean_cracking,
                        float sd_life, float sd_cracking) {
  static const platform::Format life_line("(' serv life   TC@',I3,' years')");
  static const platform::Format pair("(2F12.3)");
  write_fixed_checked(kResultsUnit, life_line, design_years);
  platform::write_list(kResultsUnit, "    average ");
  write_fixed_checked(kResultsUnit, pair, mean_life, mean_cracking);
  platform::write_list(kResultsUnit, "    std. dev ");
  write_fixed_checked(kResultsUnit, pair, sd_life, sd_cracking);
  platform::close_unit(kResultsUnit);
}

}  // namespace engine
