// Cold sites through the whole simulation: the front end's structure (6 inches
// of asphalt over the base and the subgrade) under 45 days of 5 F air and then
// 60 days of 55 F, without sun or rain. Freezing must turn the soil's water
// into ice where it stands, neither creating nor losing any, and the thaw must
// give it back; a shallow water table must leave the soil below it saturated.
//
// The water of a node is its water equivalent, water + 0.917 x ice, over its
// share of the implicit grid (half of each interval beside it). The sources of
// the design are the moisture-index boundary (the first two implicit nodes),
// the bottom node and the soil below the water table.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "climate_test_support.h"
#include "engine/climate/climate_simulation.h"
#include "synthetic_input/front_end_input.h"

namespace {

using engine::ClimateRun;

constexpr float kFreezingF = 30.2f;  // the front end's freezing temperature
constexpr int kColdDays = 45;
constexpr int kDays = 105;

// The state of every node at every output point.
struct NodeRecord {
  float temperature = 0, water = 0, ice = 0;
  double equivalent() const { return water + 0.917 * ice; }
};

class Recorder final : public climate_test::ForwardedSteps {
 public:
  void before_day_loop(ClimateRun& run) override {
    ForwardedSteps::before_day_loop(run);
    first = run.first_implicit_node;
    nodes = run.simulation_counts.node_count;
    const auto& lp = run.layer_properties;
    for (int n = 1; n <= nodes; ++n) {
      depth.push_back(run.node_state.node_depth(n));
      const int layer = n == first ? run.simulation_counts.section_count_total + 1
                                   : run.node_state.node_layer(n);
      layer_of.push_back(layer);
      porosity.push_back(lp.soil_porosity(layer));
    }
  }
  void output_point(ClimateRun& run) override {
    ForwardedSteps::output_point(run);
    const engine::NodeState& s = run.node_state;
    for (int n = 1; n <= nodes; ++n)
      points.push_back({s.node_temperature(n), s.node_water_content(n), s.node_ice_content(n)});
  }

  // Node n (from 1) at output point k (from 0, one an hour).
  const NodeRecord& at(int k, int n) const {
    return points[static_cast<std::size_t>(k * nodes + n - 1)];
  }
  int hours() const { return static_cast<int>(points.size()) / nodes; }
  float depth_of(int n) const { return depth[static_cast<std::size_t>(n - 1)]; }
  // The node's share of the implicit grid, cm.
  double length(int n) const {
    const double above = n > first ? depth_of(n) - depth_of(n - 1) : 0.0;
    const double below = n < nodes ? depth_of(n + 1) - depth_of(n) : 0.0;
    return (above + below) / 2 * 2.54;
  }
  // Water of the nodes `from` to `to`, cm.
  double water(int k, int from, int to) const {
    double sum = 0;
    for (int n = from; n <= to; ++n) sum += at(k, n).equivalent() * length(n);
    return sum;
  }

  int first = 0, nodes = 0;
  std::vector<float> depth, porosity;  // by node, from index 0
  std::vector<int> layer_of;
  std::vector<NodeRecord> points;
};

struct Site {
  const char* name;
  double ground = 45;               // every node and the bottom at the start, F
  std::optional<double> wind = 5;   // mph; none keeps the synthetic climate's
  double base_node_spacing = 2;     // inches
  double water_table = 50;          // feet
};
void PrintTo(const Site& site, std::ostream* out) { *out << site.name; }

// `days` days of the front end's input: `cold_days` at `cold` F, the rest at
// `warm` F, dry and dark.
void simulate(Recorder& recorder, const Site& site, int days, int cold_days, double cold,
              double warm) {
  climate_test::TempProject project;
  std::filesystem::create_directories(project.project() / "tmp");
  synthetic_input::FrontEndInput input;
  input.directory = "C:\\proj\\";
  input.max_day_blocks = days;
  input.mean_annual_temperature = site.ground;
  input.base_node_spacing = site.base_node_spacing;
  input.water_table_feet = site.water_table;
  input.days = synthetic_input::synthetic_window(2000, 1);
  for (std::size_t d = 0; d < input.days.size(); ++d) {
    input.days[d].radiation = 0;
    for (auto& h : input.days[d].hours) {
      h.temperature = static_cast<int>(d) < cold_days ? cold : warm;
      h.precipitation = 0;
      h.value3 = 0;
      if (site.wind) h.value2 = *site.wind;
    }
  }
  project.write_input(synthetic_input::front_end_input_text(input));
  engine::run_climate_simulation_with(recorder, 6.0f, 0.0f, climate_test::TempProject::directory(),
                                      "C:\\proj\\tmp\\thermal.tmp");
  ASSERT_EQ(recorder.hours(), 24 * days);
}

class ColdSite : public ::testing::TestWithParam<Site> {};

TEST_P(ColdSite, FreezingAndThawingKeepTheWater) {
  const Site& site = GetParam();
  Recorder r;
  simulate(r, site, kDays, kColdDays, 5.0, 55.0);
  const int hours = r.hours();
  auto holds_ice = [&](int k, int n) { return r.at(k, n).ice > 0.0f; };
  auto any_ice = [&](int k) {
    for (int n = r.first; n <= r.nodes; ++n)
      if (holds_ice(k, n)) return true;
    return false;
  };
  // Sources of the design.
  const auto table = static_cast<float>(site.water_table * 12);
  auto boundary = [&](int n) {
    return n <= r.first + 1 || n == r.nodes || r.depth_of(n) > table;
  };

  // No ice beyond the pores; every node below the first that reaches the
  // freezing point holding water turns it into ice and stays at the freezing
  // point for hours (the thin nodes of a 1-inch base for the fewest).
  int deepest = 0;
  for (int n = r.first; n <= r.nodes; ++n) {
    int reached = -1, paused = 0;
    float ice = 0;
    for (int k = 0; k < hours; ++k) {
      const NodeRecord& p = r.at(k, n);
      ASSERT_LE(p.ice, r.porosity[static_cast<std::size_t>(n - 1)]) << "node " << n << " hour " << k;
      if (reached < 0 && p.temperature <= kFreezingF + 1e-3f && p.water > 0) reached = k;
      paused += std::fabs(p.temperature - kFreezingF) < 0.01f;
      ice = std::max(ice, p.ice);
    }
    if (ice > 0) deepest = n;
    if (reached < 0 || n == r.first) continue;
    EXPECT_GT(ice, 0.0f) << "node " << n;
    EXPECT_GE(paused, 12) << "node " << n;
  }
  // Frost passes through the base (16 inches) into the subgrade.
  ASSERT_GT(r.depth_of(deepest), 16.0f);

  // A node holding ice keeps its water: it only changes form.
  for (int n = r.first; n <= deepest; ++n) {
    double start = -1;
    for (int k = 0; k < hours; ++k) {
      if (!holds_ice(k, n)) continue;
      if (start < 0) start = r.at(k, n).equivalent();
      ASSERT_NEAR(r.at(k, n).equivalent(), start, 1e-3) << "node " << n << " hour " << k;
    }
  }

  // The freezing zone below the boundary's nodes keeps its water while its
  // edges pass none: from day 10, while the nodes at its top hold ice, which
  // lasts into the thaw.
  const int zone_top = r.first + 2;
  const int start = 9 * 24;
  const double before = r.water(start, zone_top, deepest);
  int k = start;
  for (; k < hours && (holds_ice(k, zone_top - 1) || holds_ice(k, zone_top)); ++k)
    ASSERT_NEAR(r.water(k, zone_top, deepest), before, 0.01 * before) << "hour " << k;
  EXPECT_GT(k, kColdDays * 24);

  // No node loses water in an hour that its neighbours do not gain, unless
  // a source of the design takes it.
  for (k = 24; k < hours; ++k) {
    for (int n = r.first; n <= r.nodes; ++n) {
      if (boundary(n)) continue;
      const double loss = (r.at(k - 1, n).equivalent() - r.at(k, n).equivalent()) * r.length(n);
      if (loss <= 0.01 * r.length(n)) continue;
      double gained = 0;
      for (int m : {n - 1, n + 1})
        gained += std::max(0.0, r.water(k, m, m) - r.water(k - 1, m, m));
      EXPECT_GE(gained, 0.5 * loss) << "node " << n << " hour " << k;
    }
  }

  // Thirty days after the thaw every node that froze holds at least half the
  // water it held before the freeze.
  int freeze = 0;
  while (freeze < hours && !any_ice(freeze)) ++freeze;
  int thaw = hours;
  while (thaw > 0 && !any_ice(thaw - 1)) --thaw;
  ASSERT_GT(freeze, 0);
  ASSERT_LT(thaw + 30 * 24, hours);
  for (int n = r.first; n <= deepest; ++n) {
    EXPECT_EQ(r.at(hours - 1, n).ice, 0.0f) << "node " << n;
    EXPECT_GE(r.at(thaw + 30 * 24, n).water, 0.5f * r.at(freeze - 1, n).water) << "node " << n;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sites, ColdSite,
    ::testing::Values(Site{"CalmGroundAt45"}, Site{"SyntheticWindGroundAt52", 52, std::nullopt},
                      Site{"OneInchBase", 45, 5.0, 1.0}, Site{"WaterTableAt3Feet", 45, 5.0, 2.0, 3.0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ColdSiteWaterTable, SoilBelowTheWaterTableIsSaturated) {
  Recorder r;
  simulate(r, Site{"Warm", 52, std::nullopt, 2.0, 0.3}, 3, 0, 55.0, 55.0);
  for (int n = r.first; n <= r.nodes; ++n) {
    const auto i = static_cast<std::size_t>(n - 1);
    ASSERT_GT(r.depth[i], 0.3f * 12);
    EXPECT_EQ(r.at(2 * 24, n).water, r.porosity[i]) << "node " << n << " at " << r.depth[i] << " in";
  }
}

}  // namespace
