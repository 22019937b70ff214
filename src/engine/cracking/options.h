#pragma once
// The three analysis options that the dispatcher chooses from. They take one
// argument block instead of positional lists, whose orders differ from option
// to option.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "engine/common/temperature_histories.h"
#include "engine/cracking/cracking_state.h"
#include "platform/fixed_text.h"

namespace engine {

using AnalysisCode = std::array<platform::FixedText<3>, 2>;

// The option that the dispatcher runs for the codes of a request, first match
// first: "DES" first, the design option; "VOL" or "vol" second, the
// volumetric option; any other pair, the criteria option.
enum class AnalysisRoad { Design, Volumetric, Criteria };
AnalysisRoad analysis_road(const AnalysisCode& code);
// The two codes for a message, as read: "\"des\" and \"   \"".
std::string quoted_codes(const AnalysisCode& code);

// The criteria option writes the creep table of sample j to "fi<j>.dat", from
// "fi1.dat" to "fi8.dat".
constexpr std::int32_t kMaxCriteriaSamples = 8;

// Whether a request runs its mean thickness without the spread: a spread below
// 0.01 (a deterministic thickness) or "JMF" first. The dispatcher then brings
// the mean's history up to date before anything else, and the criteria road
// runs the mean alone.
bool mean_thickness_alone(const AnalysisCode& code, double spread);

// A temperature history that a road's cases run on: its name below the
// project folder and the thickness it is simulated for, the mean (side 0) or
// the mean less (-1) or plus (+1) its spread.
struct ThicknessLevel {
  std::string_view history;
  double thickness = 0.0;
  int side = 0;
};

// The histories of a road, in the order in which it makes them: the mean's
// alone (the design road, and the criteria road of a mean thickness alone),
// the mean less and plus its spread (the criteria road otherwise), or all
// three (the volumetric road: its design case and its combinations).
class ThicknessLevels {
 public:
  ThicknessLevels(AnalysisRoad road, const AnalysisCode& code, double mean, double spread);
  const ThicknessLevel* begin() const { return levels_.data(); }
  const ThicknessLevel* end() const { return levels_.data() + count_; }
  std::size_t size() const { return count_; }
  const ThicknessLevel& operator[](std::size_t i) const { return levels_[i]; }

 private:
  std::array<ThicknessLevel, 3> levels_;
  std::size_t count_ = 0;
};

// Everything an option reads or fills, by reference. The 2 x 32 combination
// arrays are stored by columns: element (r, c) is at (c - 1) * 2 + (r - 1).
struct OptionArgs {
  const std::int32_t& sample_capacity;
  const std::int32_t& sample_count;
  std::span<std::int32_t> combination_criteria;
  std::span<std::int32_t> sample_keys;      // sample_capacity entries
  std::span<double> sample_results;         // sample_capacity entries
  std::span<double> combination_cracking;
  std::array<double, 5>& variable_means;
  std::array<double, 5>& variable_deviations;
  std::span<const double> sample_values;    // 22 per sample, possibly none
  float& design_criterion;
  const AnalysisCode& analysis_code;
  const platform::FixedText<255>& work_directory;
  CrackingState& cracking;
  TemperatureHistories& histories;
};

void run_design_option(OptionArgs& args);
void run_criteria_option(OptionArgs& args);
void run_vol_option(OptionArgs& args);

// The volumetric option's tables: five variables at two levels each, 32
// combinations. Rows are combinations, columns variables (both from 0 here).
using CorrelationMatrix = std::array<std::array<double, 5>, 5>;
using CombinationTable = std::array<std::array<double, 5>, 32>;

// The identity, except that variables 4 and 5 are fully negatively correlated.
CorrelationMatrix correlation_matrix();
// +1 (mean plus spread) or -1 per variable: combination r (from 1) takes -1
// for variable c (from 1) when bit 5 - c of r - 1 is set.
CombinationTable design_matrix();
// The variables' values in each combination: mean + level x spread.
CombinationTable principal_variables(const CombinationTable& design,
                                     const std::array<double, 5>& means,
                                     const std::array<double, 5>& deviations);
// The probability of each combination from the correlations of neighbouring
// variables (and of 5 with 1); 0 where variables 4 and 5 share a level.
std::array<double, 32> combination_probabilities(const CorrelationMatrix& correlation,
                                                 const CombinationTable& design);

}  // namespace engine
