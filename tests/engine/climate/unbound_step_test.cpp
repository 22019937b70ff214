// The unbound layers' moisture and heat step against analytic solutions
// (Neumann's freezing front, the damped daily wave, steady layered conduction
// and hydrostatic suction; the soil values and the closed forms from
// tools/oracles/heat_conduction_oracle.py, committed in
// tests/data/engine/climate/heat_conduction.txt), the energy of a heat step,
// the edge cases of the stages, and the rainfall boundary.

#include "engine/climate/unbound_step.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "climate_test_support.h"
#include "engine/climate/layer_grid.h"
#include "engine/climate/moisture_setup.h"
#include "engine/climate/soil_water.h"

namespace {

using engine::ClimateRun;

constexpr float kFreezeF = 30.2f;  // -1 C

float fahrenheit(double celsius) { return static_cast<float>(celsius * 1.8 + 32.0); }

struct Soil {
  float porosity = 0.3f;
  float density = 1.8f;  // g/cm3
  float water = 0.2f;
  float ks = 1.0e-9f;  // ft/h
  float heat_capacity = 0.2f;
  // The four-parameter curve: a, b, c, hr (the base course's).
  std::array<float, 4> fredlund = {9.3434f, 3.86082f, 7.14073f, 136.0f};
};

struct Column {
  int form = 1;        // retention_form
  bool bound = false;  // a 2-inch asphalt layer on top
  std::vector<climate_test::LayerRecord> soils = {{"Soil", 60.0f, 1.0f, 61}};
  std::vector<Soil> values = {Soil{}};
  float start = fahrenheit(10.0);
  float bottom = fahrenheit(10.0);
  double bottom_suction_cm = -50.0;  // the water table sits this far below the bottom node
};

// A soil column through the run's own set-up: the grid, the moisture set-up of
// `form` (Gardner a = 0.01/cm, n = 1 with K = Ks / (1 + |h|), or the base
// course's four-parameter curve), the initial water, and the step prepared;
// one day, daily records, time step 0.1 h, the moisture-index boundary. The
// asphalt on top only places the first implicit node.
std::unique_ptr<ClimateRun> soil_column(const Column& c) {
  std::vector<climate_test::LayerRecord> layers;
  if (c.bound) layers.push_back({"Asphalt", 2.0f, 0, 3});
  for (auto l : c.soils) {
    if (c.bound && l.last_node > 0) l.last_node += 2;
    layers.push_back(l);
  }
  const int bound = c.bound ? 1 : 0;
  auto run = climate_test::layered_run(layers, bound);
  ClimateRun& r = *run;
  auto& lp = r.layer_properties;
  for (int i = bound + 1; i <= r.simulation_counts.layer_count; ++i) {
    const Soil& s = c.values[static_cast<std::size_t>(i - bound - 1)];
    lp.soil_unit_weight(i) = s.density / 0.01601873f;
    lp.soil_heat_capacity(i) = s.heat_capacity;
    lp.soil_porosity(i) = s.porosity;
    lp.saturated_permeability(i) = s.ks;
    lp.passing_200(i) = 10.0f;
    lp.plasticity_index(i) = 4.0f;
    lp.frozen_modulus(i) = 40000.0f;
    lp.gardner_water_multiplier(i) = 0.01f;
    lp.gardner_water_exponent(i) = 1.0f;
    lp.gardner_k_multiplier(i) = 1.0f;
    lp.gardner_k_exponent(i) = 1.0f;
    lp.fredlund_a(i) = s.fredlund[0];
    lp.fredlund_b(i) = s.fredlund[1];
    lp.fredlund_c(i) = s.fredlund[2];
    lp.fredlund_hr(i) = s.fredlund[3];
    lp.initial_water_content(i) = s.water;
  }
  r.climate_simulation_common.retention_form = c.form;
  r.climate_simulation_common.climate_record_form = 1;
  r.climate_simulation_common.moisture_index_choice = 1;
  auto& sc = r.climate_simulation_common.surface_constants;
  sc(engine::kFreezeBandBottom) = kFreezeF;
  sc(engine::kBottomTemperature) = c.bottom;
  r.period_control = {1, 0.05f, 1.0f, 10, 240, 10};
  r.work.create(1, r.simulation_counts.layer_count - bound);
  engine::setup_layer_grid(r);
  const int n = r.simulation_counts.node_count;
  const double table_feet = (r.node_state.node_depth(n) * 2.54 - c.bottom_suction_cm) / 30.48;
  r.work.daily_value_9(1) = r.work.water_table_feet(1) = table_feet;
  for (int k = 1; k <= n; ++k) {
    r.node_state.node_temperature(k) = c.start;
    const int layer = r.node_state.node_layer(k);
    r.node_state.node_suction(k) = lp.initial_water_content(layer) * 100.0f;  // read as percent
  }
  engine::set_up_soil_moisture(r);
  engine::set_initial_water_contents(r);
  engine::prepare_unbound_step(r);
  r.day_index = 1;
  return run;
}

// One step without the top boundary (stage 3): the physics alone.
void physics_step(ClimateRun& run) {
  engine::unbound_units_in(run);
  engine::apply_water_table(run);
  engine::start_heat_step(run);
  engine::element_hydraulic_conductivity(run);
  engine::node_moisture_capacity(run);
  engine::element_thermal_conductivity(run);
  engine::node_specific_heat(run);
  engine::element_water_flux(run);
  engine::solve_moisture(run);
  engine::solve_heat(run);
  engine::update_water_and_ice(run);
  engine::unbound_units_out(run);
}

float& temperature(ClimateRun& run, int n) { return run.node_state.node_temperature(n); }
double celsius(const ClimateRun& run, int n) {
  return (run.node_state.node_temperature(n) - 32.0) / 1.8;
}

// ---------------------------------------------------------------- closed forms

// Neumann's problem: the surface held 4 C below freezing over soil at the
// freezing point (0.05 C above); the front is where the ice reaches half its
// full content.
TEST(UnboundStepAgainstClosedForms, NeumannFreezingFront) {
  const auto oracle = climate_test::oracle_values("heat_conduction.txt");
  Column c;
  c.start = c.bottom = fahrenheit(-0.95);
  auto run = soil_column(c);
  const int n = run->simulation_counts.node_count;
  const double half_ice = oracle.at("full_ice") / 2;
  for (int step = 1; step <= 2400; ++step) {
    temperature(*run, 1) = fahrenheit(-5.0);
    physics_step(*run);
    for (int k = 1; k <= n; ++k) {
      const float water = run->node_state.node_water_content(k);
      ASSERT_TRUE(run->node_state.node_ice_content(k) >= 0.0f && water >= 0.0f &&
                  water <= 1.1f * 0.3f)
          << k << " at step " << step;
    }
    ASSERT_NEAR(celsius(*run, n), -0.95, 1e-5);  // the bottom keeps its value
    if (step != 240 && step != 1200 && step != 2400) continue;
    int k = 2;
    while (k < n && run->node_state.node_ice_content(k) >= half_ice) ++k;
    const double above = run->node_state.node_ice_content(k - 1);
    const double front =
        2.54 * ((k - 2) + (above - half_ice) / (above - run->node_state.node_ice_content(k)));
    const double expected = oracle.at("front_cm_" + std::to_string(step / 10) + "h");
    EXPECT_NEAR(front, expected, 0.1 * expected) << step / 10 << " h";
  }
}

// Frost entering a fine soil (the front end's subgrade, four-parameter form)
// at a uniform suction, 1-inch nodes down to 299 inches: the surface held 10 C
// below freezing over soil 4 C above it. The front (where the ice reaches half
// its full content) follows the two-phase Neumann solution of
// tools/oracles/frost_neumann_oracle.py; every node that reaches the freezing
// point pauses there until all its water has turned to ice, and none is lost.
TEST(UnboundStepAgainstClosedForms, TwoPhaseNeumannFrostInAFineSoil) {
  const auto oracle = climate_test::oracle_values("frost_neumann.txt");
  Column c;
  c.form = 2;
  c.soils = {{"Soil", 299.0f, 1.0f, 300}};
  c.values = {Soil{0.273166f, 122.457f * 0.01601873f, 0.19f, 1.0e-9f, 0.17f,
                   {17.6257f, 1.59433f, 0.721783f, 195.8f}}};
  c.start = c.bottom = fahrenheit(3.0);
  auto run = soil_column(c);
  ClimateRun& r = *run;
  const int n = r.simulation_counts.node_count;
  // 30 kPa everywhere, the bottom's pressure too, and no water table above it.
  for (int k = 1; k <= n; ++k) r.node_state.node_suction(k) = -30.0f;
  engine::set_initial_water_contents(r);
  r.work.daily_value_9(1) = -30.0 / engine::kCmWaterPerPsi * (1 / engine::kKpaPerCmWater);
  r.work.water_table_feet(1) = 1000.0;
  ASSERT_NEAR(r.node_state.node_water_content(n / 2), oracle.at("water"), 1e-6);
  // Half-hour steps: the implicit schemes take them, and 60 days stay quick.
  constexpr int kStepsPerDay = 48;
  r.period_control.half_step_hours = 0.25f;

  const double full = oracle.at("full_ice");
  std::vector<int> paused(static_cast<std::size_t>(n) + 1);
  for (int step = 1; step <= 60 * kStepsPerDay; ++step) {
    temperature(r, 1) = fahrenheit(-11.0);
    physics_step(r);
    for (int k = 2; k < n; ++k) {
      if (std::fabs(temperature(r, k) - kFreezeF) < 1e-4f) ++paused[static_cast<std::size_t>(k)];
      // Frozen soil neither gains nor loses water.
      const double ice = r.node_state.node_ice_content(k);
      if (!(ice > 0)) continue;
      const double equivalent = r.node_state.node_water_content(k) + ice * 73.4 / 80;
      ASSERT_NEAR(equivalent, oracle.at("water"), 1e-4) << k << " at step " << step;
    }
    if (step % (10 * kStepsPerDay) != 0) continue;
    const int day = step / kStepsPerDay;
    const double half = full / 2;
    int k = 2;
    while (k < n && r.node_state.node_ice_content(k) >= half) ++k;
    const double above = r.node_state.node_ice_content(k - 1);
    const double front =
        2.54 * ((k - 2) + (above - half) / (above - r.node_state.node_ice_content(k)));
    const double expected = oracle.at("front_cm_day" + std::to_string(day));
    EXPECT_NEAR(front, expected, 0.05 * expected) << "day " << day;
    // Behind the front all the water is ice.
    for (int j = 2; j < k - 1; ++j)
      EXPECT_NEAR(r.node_state.node_ice_content(j), full, 1e-4) << "day " << day << " node " << j;
  }
  // Every node that froze paused at the freezing point for an hour or more
  // (the front crosses the second node's share in about 1.7 h); none below
  // the front froze.
  for (int k = 2; k < n; ++k) {
    const bool froze = r.node_state.node_ice_content(k) > 0.0f;
    EXPECT_EQ(froze, paused[static_cast<std::size_t>(k)] > 0) << k;
    if (froze) {
      EXPECT_GE(paused[static_cast<std::size_t>(k)], 2) << k;
    }
  }
}

// A daily wave at the surface of unfrozen soil without flow: amplitude and lag
// of the first harmonic over day 6.
TEST(UnboundStepAgainstClosedForms, DampedWave) {
  const auto oracle = climate_test::oracle_values("heat_conduction.txt");
  auto run = soil_column(Column{});
  const double omega = 2 * std::numbers::pi / 24;
  std::vector<double> sine(9), cosine(9);
  for (int step = 1; step <= 6 * 240; ++step) {
    const double t = step * 0.1;
    temperature(*run, 1) = fahrenheit(10.0 + 5.0 * std::sin(omega * t));
    physics_step(*run);
    if (step <= 5 * 240) continue;
    for (int z : {0, 2, 4, 8}) {
      sine[z] += (celsius(*run, z + 1) - 10.0) * std::sin(omega * t) * 2 / 240;
      cosine[z] += (celsius(*run, z + 1) - 10.0) * std::cos(omega * t) * 2 / 240;
    }
  }
  ASSERT_NEAR(std::hypot(sine[0], cosine[0]), 5.0, 1e-3);
  for (int z : {2, 4, 8}) {
    const std::string depth = std::to_string(z) + "in";
    const double amplitude = std::hypot(sine[z], cosine[z]) / 5.0;
    const double expected = oracle.at("soil_wave_amplitude_" + depth);
    EXPECT_NEAR(amplitude, expected, 0.02 * expected) << depth;
    EXPECT_NEAR(-std::atan2(cosine[z], sine[z]) / omega, oracle.at("soil_wave_lag_" + depth), 0.1)
        << depth;
  }
}

// Without flow or phase change, the heat the interior nodes gain in a step is
// what conduction brings through the first element and takes out through the
// last, at the new temperatures.
TEST(UnboundStep, HeatStepConservesEnergy) {
  const auto oracle = climate_test::oracle_values("heat_conduction.txt");
  Column c;
  c.soils = {{"Soil", 20.0f, 1.0f, 21}};
  auto run = soil_column(c);
  temperature(*run, 1) = fahrenheit(40.0);
  const double k = oracle.at("soil_k_unfrozen"), heat = oracle.at("soil_c_unfrozen");
  const double dz = 2.54, dt = 0.1;
  for (int step = 0; step < 5; ++step) {
    std::vector<double> before(22);
    for (int n = 2; n <= 20; ++n) before[n] = celsius(*run, n);
    engine::unbound_units_in(*run);
    engine::start_heat_step(*run);
    engine::element_thermal_conductivity(*run);
    engine::node_specific_heat(*run);
    engine::element_water_flux(*run);
    engine::solve_heat(*run);
    const engine::UnboundStep& s = run->unbound;
    double gained = 0;
    for (int n = 2; n <= 20; ++n) gained += heat * dz * (s.temperature(n) - before[n]);
    const double in = k * (s.heat_old(1) - s.temperature(2)) / dz;
    const double out = k * (s.temperature(20) - s.temperature(21)) / dz;
    EXPECT_NEAR(gained, dt * (in - out), 1e-4 * dt * (std::fabs(in) + std::fabs(out))) << step;
    engine::update_water_and_ice(*run);
    engine::unbound_units_out(*run);
    temperature(*run, 1) = fahrenheit(40.0);
  }
}

TEST(UnboundStep, SteadyLayeredConduction) {
  const auto oracle = climate_test::oracle_values("heat_conduction.txt");
  Column c;
  c.soils = {{"Soil", 4.0f, 1.0f, 5}, {"Second", 8.0f, 2.0f, 9}};
  c.values = {Soil{}, Soil{0.4f, 1.5f, 0.2f}};
  c.bottom = fahrenheit(5.0);
  c.bottom_suction_cm = -100.0;  // where the second soil holds its water
  auto run = soil_column(c);
  for (int step = 0; step < 3000; ++step) {
    temperature(*run, 1) = fahrenheit(25.0);
    physics_step(*run);
  }
  const double k1 = oracle.at("soil_k_unfrozen") / 4, k2 = oracle.at("second_k_unfrozen") / 8;
  EXPECT_NEAR(celsius(*run, 5), (k1 * 25.0 + k2 * 5.0) / (k1 + k2), 1e-3);
}

// With no flux at the top, the water settles into hydrostatic equilibrium with
// the bottom node's pressure, for either retention form.
TEST(UnboundStep, HydrostaticSteadyState) {
  for (int form : {1, 2}) {
    Column c;
    c.form = form;
    c.bound = true;
    c.soils = {{"Soil", 20.0f, 1.0f, 21}};
    c.values = {Soil{0.3f, 1.8f, 0.15f, 100.0f}};
    c.bottom_suction_cm = -20.0;
    auto run = soil_column(c);
    for (int step = 0; step < 500; ++step) physics_step(*run);
    const engine::UnboundStep& s = run->unbound;
    for (int n = 3; n <= 23; ++n)
      EXPECT_NEAR(s.suction(n), -20.0 - (s.depth(23) - s.depth(n)), 1e-2) << form << " node " << n;
  }
}

// ---------------------------------------------------------------- edge cases

TEST(UnboundStep, EdgeCases) {
  // The relative-conductivity entry of a suction in kPa.
  for (auto [kpa, index] : {std::pair{1.0, 40}, {0.5, 36}, {1.0e6, 100}, {1.0e-5, 1}, {0.0, 1}})
    EXPECT_EQ(engine::conductivity_index(kpa), index) << kpa;

  const auto oracle = climate_test::oracle_values("heat_conduction.txt");
  EXPECT_NEAR(engine::frozen_suction_cm(-1.0), oracle.at("frozen_suction_1C"), 1e-6 * 93616);
  engine::UnboundLayer coarse;
  coarse.kersten_slope = 0.7f;
  EXPECT_NEAR(engine::kersten_number(coarse, 0.05f, 0.0f), 0.3f, 1e-6);

  auto run = soil_column(Column{});
  engine::UnboundStep& s = run->unbound;
  const auto& sl = s.layers(1);
  EXPECT_NEAR(engine::soil_thermal_conductivity(sl, 0.2f, 0.0f), oracle.at("soil_k_unfrozen"),
              1e-5 * 16.3);
  EXPECT_NEAR(engine::soil_thermal_conductivity(sl, 0.0f, oracle.at("full_ice")),
              oracle.at("soil_k_frozen"), 1e-5 * 8.4);

  // Nodes below the water table hold its hydrostatic pressure.
  run->work.water_table_feet(1) = 4.0;
  engine::unbound_units_in(*run);
  engine::apply_water_table(*run);
  for (int n : {50, 59, 60}) EXPECT_NEAR(s.suction(n), s.depth(n) - 4 * 30.48, 1e-4) << n;
  EXPECT_LT(s.suction(49), 0.0f);

  // Water 0.01 beyond the porosity, nodes 2 cm apart: 0.02 for the next step.
  for (int n = 1; n <= 61; ++n) s.depth(n) = 2.0f * static_cast<float>(n - 1);
  for (int n = 1; n < 61; ++n) s.spacing(n) = 2.0f;
  run->work.water_table_feet(1) = 100.0;
  s.suction(30) = 0.0f;
  s.latent_heat(30) = -0.8f;  // ice thawed
  engine::update_water_and_ice(*run);
  EXPECT_NEAR(run->work.moisture_work[2](30), 0.02f, 1e-6);
  EXPECT_EQ(run->node_state.node_water_content(30), 0.3f);

  // Water that would carry more heat than conduction, up or down, carries none.
  for (float rise : {3.0f, -3.0f}) {
    s.hydraulic.fill(1000.0f);
    s.thermal.fill(10.0f);
    for (int n = 1; n <= 61; ++n) s.suction(n) = rise * s.depth(n);
    engine::element_water_flux(*run);
    EXPECT_EQ(s.flux(30), 0.0f) << rise;
  }
}

// Frozen nodes pass no water. Saturated soil shut in between them (or between
// them and the top of the region) can neither store nor pass any, and keeps its
// head; soil with a way out drains into it.
TEST(UnboundStep, FrozenNodesSealTheSoilBetweenThem) {
  Column c;
  c.form = 2;
  c.values = {Soil{0.3f, 1.8f, 0.2f, 1.0e-3f}};
  auto run = soil_column(c);
  engine::UnboundStep& s = run->unbound;
  for (int k : {4, 9, 12}) s.icebound(k) = s.held(k) = true;
  s.any_icebound = s.any_held = true;
  engine::unbound_units_in(*run);
  engine::apply_water_table(*run);
  for (int k = 1; k <= 12; ++k) s.suction(k) = k < 9 ? 5.0f : -30.0f - k;
  std::vector<float> before(13);
  for (int k = 1; k <= 12; ++k) before[static_cast<std::size_t>(k)] = s.suction(k);
  engine::element_hydraulic_conductivity(*run);
  engine::node_moisture_capacity(*run);
  engine::solve_moisture(*run);
  // Nodes 1-3 and 5-8 are saturated and shut in; 9 to 12 frozen or shut in with
  // soil that holds water (10 and 11, unsaturated, between frozen 9 and 12).
  for (int k : {1, 2, 3, 4, 5, 6, 7, 8, 9, 12})
    EXPECT_NEAR(s.suction(k), before[static_cast<std::size_t>(k)], 1e-4) << k;
  for (int k : {10, 11}) EXPECT_TRUE(std::isfinite(s.suction(k))) << k;
  // 10 and 11 pass water between them only: what one loses the other gains.
  const auto& r = run->work.retention(1);
  auto water = [&](float psi) { return engine::fredlund_water_content(r, -psi * 0.09804); };
  const double lost = water(before[10]) - water(s.suction(10));
  const double gained = water(s.suction(11)) - water(before[11]);
  EXPECT_GT(gained, 1e-5);
  EXPECT_NEAR(gained, lost, 0.01 * gained);
}

// The moisture-index boundary's deep node lies more than 48 inches below the
// first implicit node, here at 60 inches: set from the deep soil's suction only
// while the water table lies below it.
TEST(UnboundStep, DeepNodeFollowsTheWaterTable) {
  Column c;
  c.form = 2;
  c.soils = {{"Soil", 120.0f, 12.0f, 11}};
  auto run = soil_column(c);
  ASSERT_EQ(run->unbound.deep_node, 6);
  const double deep = -engine::soil_suction(*run, 0.0f, 1, 4.0, 10.0);
  for (auto [feet, set] : {std::pair{4.0, false}, {6.0, true}}) {
    run->work.water_table_feet(1) = feet;
    engine::unbound_units_in(*run);
    run->unbound.suction(6) = -1.0f;
    engine::apply_top_boundary(*run);
    EXPECT_EQ(run->unbound.suction(6), set ? static_cast<float>(deep) : -1.0f) << feet;
  }
}

// The step re-evaluates a node's capacity and curve water, and an element's
// conductivities, only when their inputs changed bit for bit. Recomputing every
// value on every step must give the same bits: a column under asphalt whose
// surface swings across freezing (ice forms and thaws), for both retention
// forms, with water free to move.
TEST(UnboundStep, RememberedValuesEqualRecomputedOnes) {
  for (int form : {1, 2}) {
    Column c;
    c.form = form;
    c.bound = true;
    c.soils = {{"Base", 10.0f, 1.0f, 11}, {"Soil", 30.0f, 2.0f, 26}};
    c.values = {Soil{0.29f, 1.9f, 0.2f, 10.0f}, Soil{0.3f, 1.8f, 0.25f, 1.0e-3f}};
    c.start = fahrenheit(2.0);
    c.bottom = fahrenheit(3.0);
    auto kept = soil_column(c);
    auto fresh = soil_column(c);
    const int n = kept->simulation_counts.node_count;
    const float unknown = std::numeric_limits<float>::quiet_NaN();
    for (int step = 1; step <= 960; ++step) {
      for (ClimateRun* r : {kept.get(), fresh.get()})
        temperature(*r, 3) = fahrenheit(step % 480 < 240 ? -6.0 : 6.0);
      engine::UnboundStep& f = fresh->unbound;
      for (engine::NodeVector* v : {&f.capacity_suction, &f.curve_suction, &f.hydraulic_suction,
                                    &f.thermal_water, &f.thermal_ice})
        v->fill(unknown);
      engine::advance_unbound_layers(*kept);
      engine::advance_unbound_layers(*fresh);
      const engine::NodeState& a = kept->node_state;
      const engine::NodeState& b = fresh->node_state;
      for (int k = 3; k <= n; ++k) {
        for (auto field : {&engine::NodeState::node_temperature, &engine::NodeState::node_suction,
                           &engine::NodeState::node_water_content,
                           &engine::NodeState::node_ice_content})
          ASSERT_EQ((a.*field)(k), (b.*field)(k)) << "form " << form << ", node " << k
                                                  << ", step " << step;
      }
    }
    float ice = 0.0f;
    for (int k = 3; k <= n; ++k) ice = std::max(ice, kept->node_state.node_ice_content(k));
    EXPECT_GT(ice, 0.0f) << "form " << form;  // the frozen branches ran
  }
}

// ---------------------------------------------------------------- rainfall boundary

TEST(UnboundStep, RainfallBoundary) {
  Column c;
  c.bound = true;
  c.soils = {{"Soil", 20.0f, 1.0f, 21}};
  auto run = soil_column(c);
  ClimateRun& r = *run;
  r.climate_simulation_common.moisture_index_choice = 0;
  r.climate_simulation_common.climate_record_form = 0;
  // Drains linearly to 95 % over 60 hours.
  for (int p = 1; p <= 60; ++p) {
    r.drainage_curve.hours(p) = p;
    r.drainage_curve.degree(p) = 0.95 * p / 60;
  }
  r.drainage_curve.computed = true;
  engine::InfiltrationState& st = r.unbound.infiltration;
  st.rate = 0.3;
  for (int h = 1; h <= 24; ++h) r.work.hourly_temperature(h, 1) = 40.0;
  r.work.hourly_precipitation(1, 1) = 0.3;   // 3r
  r.work.hourly_precipitation(2, 1) = 0.02;  // r: full
  const int first = r.first_implicit_node;
  // Hour by hour: the state after the hour, and the top suction it leaves.
  auto hour = [&](int k) {
    for (int step = 1; step <= 10; ++step) {
      r.step_counter = 10 * (k - 1) + step;
      engine::unbound_units_in(r);
      r.unbound.suction(first) = -50.0f;
      engine::apply_top_boundary(r);
      ASSERT_TRUE(st.saturation >= 0.0 && st.saturation <= 1.0);
    }
  };
  hour(1);
  EXPECT_NEAR(st.saturation, 0.9, 1e-12);
  EXPECT_EQ(r.unbound.suction(first), -100.0f);
  hour(2);
  EXPECT_EQ(st.saturation, 1.0);
  EXPECT_EQ(st.curve_hours, 0.0);
  double previous = 1.0;
  int k = 2;
  while (st.saturation > 0.0 && k < 24) {
    hour(++k);
    EXPECT_LT(st.saturation, previous);
    EXPECT_EQ(r.unbound.suction(first), st.saturation > 0.0 ? -100.0f : -50.0f);
    previous = st.saturation;
  }
  // Dry once below what the curve's 20th point leaves (0.6833): after 20 hours.
  EXPECT_EQ(k, 23);

  // Without a pavement an hour of 0.03 inch saturates the surface, which then
  // relaxes towards hydrostatic over the bottom.
  Column bare;
  bare.soils = {{"Soil", 20.0f, 1.0f, 21}};
  auto open = soil_column(bare);
  open->climate_simulation_common.moisture_index_choice = 0;
  open->climate_simulation_common.climate_record_form = 0;
  open->work.hourly_precipitation(1, 1) = 0.03;
  std::vector<float> top;
  for (int step = 1; step <= 30; ++step) {
    open->step_counter = step;
    engine::unbound_units_in(*open);
    engine::apply_top_boundary(*open);
    if (step % 10 == 0) top.push_back(open->unbound.suction(1));
  }
  const float hydrostatic = -50.0f - 20.0f * 2.54f;
  EXPECT_EQ(top[0], 0.0f);
  EXPECT_NEAR(top[1], 0.002f * hydrostatic, 1e-4);  // dries by 0.04 x 0.05 an hour
  EXPECT_NEAR(top[2], 0.004f * hydrostatic, 1e-4);

  // The moisture-index boundary keeps no infiltration state.
  open->climate_simulation_common.moisture_index_choice = 1;
  open->unbound.infiltration = {};
  for (int step = 1; step <= 10; ++step) {
    open->step_counter = step;
    engine::apply_top_boundary(*open);
  }
  EXPECT_EQ(open->unbound.infiltration, engine::InfiltrationState{});
}

}  // namespace
