/*
 * Fits a mixture's creep-test table into the forms the stress computation uses: a power law D0 +
 * D1 t^m over the master curve, a Prony series of Kelvin terms with a dashpot, and the relaxation
 * times and moduli that match that series. fit_prony_creep runs the steps in order. It reads and
 * checks the table, requires a finite master curve after check_creep_curves, fits the power law by
 * a constrained search and then DBCONF, and fits the Prony series by regression. The zeros of
 * prony_root_function then give the relaxation times, and fit_bounded_least_squares solves for
 * their moduli. Each step reads what the earlier ones left in the state's CreepFitCommon, and the
 * series fits work in compliance scaled by 1e7, converted back when stored.
 */
#include "engine/cracking/creep_fit.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>
#include <string>

#include "engine/common/finite_input.h"
#include "engine/cracking/constrained_search.h"
#include "engine/cracking/cracking_channels.h"
#include "engine/cracking/creep_table.h"
#include "engine/cracking/master_curve.h"
#include "numlib/algorithms/bounded_minimiser.h"
#include "numlib/algorithms/constrained_lsq.h"
#include "numlib/algorithms/function_zeros.h"
#include "numlib/algorithms/regression.h"
#include "numlib/support/errors.h"
#include "numlib/support/option_managers.h"
#include "platform/console.h"
#include "platform/record_io.h"
#include "platform/stop.h"
#include "platform/units.h"

namespace engine {
namespace {

// The usual test temperatures, deg F: a table more than 0.001 away from them draws a warning, and
// the refusal messages name each curve by them.
constexpr std::array<double, 3> kTestTemperatures = {-4.0, 14.0, 32.0};

// Records of numbers alone: E14.5, ten to a line.
const platform::Format& number_layout() {
  static const platform::Format layout("(10E14.5)");
  return layout;
}
void report_numbers(std::span<const double> values) {
  platform::write_fixed(kFitReportUnit, number_layout(), values);
}
void console_numbers(std::span<const double> values) {
  platform::console_line(platform::format_fixed(number_layout(), values));
}

// Zero counts as neither sign, so an end where the function is exactly zero does not close a
// bracket.
bool opposite_signs(double a, double b) { return (a < 0.0 && b > 0.0) || (a > 0.0 && b < 0.0); }

[[noreturn]] void stop_on_table(const platform::FixedText<255>& table_name,
                                std::string_view problem) {
  platform::stop_run(platform::kStopDecided, "Creep table \"" + std::string(table_name.trimmed()) +
                                                 "\": " + std::string(problem));
}

// True for an empty span.
bool all_finite(std::span<const double> values) {
  return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

// The zero between retardation times lambda(j-1) and lambda(j) (lambda(0) = 0):
// a bracket walked outwards from the middle, kept inside the open interval so
// that the root finder never meets the poles at its ends.
double relaxation_time_below(const ScaledProny& p, int j, numlib::SCALAR_FUNCTION f,
                             bool& missed) {
  // For j = 1 the interval starts at 0. For example, lambda = 10 and 100 with j = 2 gives lo just
  // above 10, hi just below 100, mid 55 and step h = min(90/40, 0.2) = 0.2.
  const double left = j == 1 ? 0.0 : p.lambda[static_cast<std::size_t>(j - 2)];
  const double right = p.lambda[static_cast<std::size_t>(j - 1)];
  const double lo = j == 1 ? right * 1e-12 : left * (1.0 + 1e-12);
  const double hi = right * (1.0 - 1e-12);
  const double mid = (left + right) / 2.0;
  const double h = std::min((right - left) / 40.0, 0.2);
  // The first bracket is mid plus or minus the single-precision 0.1, clipped to the open interval.
  double a = std::max(mid - static_cast<double>(0.1f), lo);
  double b = std::min(mid + static_cast<double>(0.1f), hi);
  double fa = f(a), fb = f(b);
  bool found = opposite_signs(fa, fb);
  // Each step widens one side by h until the signs differ or both sides reach their limits; the
  // count bounds a walk whose h is tiny.
  for (long step = 0; !found && step < 20000000; ++step) {
    if (a > lo) {
      a = std::max(a - h, lo);
      fa = f(a);
      if ((found = opposite_signs(fa, fb))) break;
    }
    if (b < hi) {
      b = std::min(b + h, hi);
      fb = f(b);
      if ((found = opposite_signs(fa, fb))) break;
    }
    if (a <= lo && b >= hi) break;
  }
  // With no sign change the root finder still runs on the whole open interval, and missed makes
  // find_relaxation_times print the series afterwards.
  if (!found) {
    const std::string record = platform::format_list(j, "   no solution", a, b);
    if (j == 1)
      platform::write_record(kFitReportUnit, record);
    else
      platform::console_line(record);
    a = lo;
    b = hi;
    missed = true;
  }
  // At most 10000 evaluations; b is left holding the zero that is returned.
  int count = 10000;
  numlib::DZBREN(f, 1e-10, 1e-6, a, b, count);
  const int code = numlib::LAST_ERROR_CODE();
  // An error code is reported with the retardation time above and the run pauses, but b is still
  // returned.
  if (code != 0) {
    platform::write_list(kFitReportUnit, " 1 dzbren icode=", code, count);
    platform::write_list(kFitReportUnit, "****", right);
    platform::console_pause();
  }
  return b;
}

// The zero above the largest retardation time, where the function falls from
// +infinity to -infinity: a walk of 0.5 s steps, else DZREAL, else a bracket
// doubled until the sign changes.
double last_relaxation_time(const ScaledProny& p, numlib::SCALAR_FUNCTION f,
                            RealZerosRoutine real_zeros) {
  // a is the largest retardation time, a pole: there 1 - lambda/x is exactly zero, so f returns
  // 1e10 and fa is positive.
  const double a = p.lambda[static_cast<std::size_t>(p.n - 3)];
  const double fa = f(a);
  double b = a;
  // Covers up to 50000 s above a in 0.5 s steps; on the first sign change DZBREN refines the zero,
  // and only its error code is reported.
  for (int step = 0; step < 100000; ++step) {
    b += 0.5;
    if (!opposite_signs(fa, f(b))) continue;
    double lower = a;
    int count = 10000;
    numlib::DZBREN(f, 1e-10, 1e-6, lower, b, count);
    const int code = numlib::LAST_ERROR_CODE();
    if (code != 0) platform::write_list(kFitReportUnit, " 2 dzbren icode=", code);
    return b;
  }
  // DZREAL starts from 4 times the largest retardation time and seeks one zero; a count below its
  // 10000 limit is taken as success.
  const double guess = 4.0 * a;
  double x = 0.0;
  int count = 0;
  real_zeros(f, 1e-4, 1e-6, 1.0, 2.0, 1, 10000, &guess, &x, &count);
  if (count < 10000) return x;
  platform::console_line(platform::format_list(count));
  platform::console_pause();
  // The function ends below zero, so doubling the bracket finds the change.
  b = a;
  // b = a + 2^(i-1): a + 1, a + 2, a + 4, and so on up to a + 2^1021, which is still finite in
  // double.
  for (int i = 1; i <= 1022 && !opposite_signs(fa, f(b)); ++i) b = a + std::ldexp(0.5, i);
  double lower = a;
  int evaluations = 10000;
  numlib::DZBREN(f, 1e-10, 1e-6, lower, b, evaluations);
  return b;
}

}  // namespace

// Reads three temperatures, then seven lines of loading time and compliance for each temperature,
// then the tensile strength. Every value must be finite, and each time, compliance and the
// strength must be positive. Values away from the usual temperatures and times only draw a warning
// once the file is closed.
void read_creep_table(CreepFitCommon& fit, double& tensile_strength,
                      const platform::FixedText<255>& table_name, const SampleSource* source,
                      std::int32_t sample) {
  constexpr int unit = kCreepTableUnit;
  // Value `index` (from 1, table order; 22 is the strength) is refused. A
  // table written from a creep-test sample is named beside the request's line
  // that the user typed the value on.
  const auto refuse_value = [&](std::size_t index, const std::string& problem,
                                const std::string& sample_problem) {
    const long line = platform::unit_line(unit);
    if (source == nullptr) refuse_input_line(unit, line, problem);
    // Sample values sit kValuesPerSample apart: sample 2, value 3 is source entry 22 + 2 = 24.
    const std::size_t k = static_cast<std::size_t>(sample - 1) * kValuesPerSample + index - 1;
    platform::stop_run(
        platform::kStopDecided,
        "Input error in \"" + source->request + "\", line " + std::to_string(source->lines[k]) +
            ": creep-test sample " + std::to_string(sample) + ", value " + std::to_string(index) +
            ", " + text_of(source->values[k]) + ": " + sample_problem + " (read back from \"" +
            platform::unit_name(unit) + "\", line " + std::to_string(line) +
            ", which the run writes from the sample)");
  };
  platform::open_unit(unit, table_name.trimmed(), platform::OpenStatus::Old);
  platform::read_list(unit, fit.creep_test_temperatures);
  require_finite(unit, fit.creep_test_temperatures);
  bool usual = true;
  for (std::size_t j = 0; j < 3; ++j) {
    // usual stays true only while every temperature is within 0.001 of kTestTemperatures and every
    // time within 0.001 of kCreepLoadingTimes.
    usual = usual && std::abs(fit.creep_test_temperatures[j] - kTestTemperatures[j]) <= 0.001;
    for (std::size_t i = 0; i < 7; ++i) {
      double& t = fit.creep_test_times[j][i];
      double& d = fit.creep_test_compliances[j][i];
      platform::read_list(unit, t, d);
      const std::array<double, 2> pair{t, d};
      require_finite(unit, pair);
      // Values are numbered through the table: curve j (from 0), point i is value 7 j + i + 1, so
      // the compliances are values 1 to 21.
      if (!(t > 0.0 && d > 0.0))
        refuse_value(7 * j + i + 1, "loading time and creep compliance must be positive",
                     "the creep compliance at " +
                         std::to_string(static_cast<int>(kTestTemperatures[j])) + " F after " +
                         std::to_string(static_cast<int>(kCreepLoadingTimes[i])) +
                         " s must be positive");
      usual = usual && std::abs(t - kCreepLoadingTimes[i]) <= 0.001;
    }
  }
  platform::read_list(unit, tensile_strength);
  require_finite(unit, {&tensile_strength, 1});
  // Any stress breaks a layer of no strength at once, and the crack growth
  // then counts no growth step: the run would report no cracking at all.
  if (!(tensile_strength > 0.0))
    refuse_value(22, "the tensile strength must be positive",
                 "the tensile strength must be positive");
  platform::close_unit(unit);
  if (!usual)
    platform::console_line(
        " Creep table is not at -4, 14, 32 F and 1 to 100 s: check your test data");
}

// The sum of squared residuals over all 30 master-curve points, with compliance scaled by 1e7:
// x[0] + x[1] t^x[2] is D0 + D1 t^m in those units.
void prony_objective(const CreepFitCommon& fit, int /*n*/, const double* x, double& f) {
  double sum = 0.0;
  for (std::size_t k = 0; k < 30; ++k) {
    const double r = fit.master_curve_compliances[k] / 1e-7 -
                     (x[0] + x[1] * std::pow(fit.master_curve_times[k], x[2]));
    sum += r * r;
  }
  f = sum;
}

// Minimises the objective over three bounded variables from start, leaving the result in x and its
// value in fvalue; returns the library's error code, nonzero on trouble.
int fit_power_law(numlib::OBJECTIVE_FUNCTION objective, const double* start, double* x,
                  double& fvalue) {
  // DBCONF overwrites its settings, so they are made afresh for every fit.
  std::array<int, 7> iparam{};
  std::array<double, 7> rparam{};
  numlib::OPTIMIZER_DEFAULTS(iparam.data(), rparam.data());
  iparam[2] = 10000;
  iparam[3] = 10000;
  iparam[4] = 40000;
  // Both coefficients lie in [0, 100000] in scaled units and the exponent m in [0, 3].
  std::array<double, 3> lower{0.0, 0.0, 0.0}, upper{100000.0, 100000.0, 3.0};
  std::array<double, 3> xscale{1.0, 1.0, 1.0};
  double fscale = 1.0;
  numlib::DBCONF(objective, 3, start, 0, lower.data(), upper.data(), xscale.data(), fscale,
                 iparam.data(), rparam.data(), x, fvalue);
  return numlib::LAST_ERROR_CODE();
}

void fit_prony_series(CreepFitCommon& fit, std::string_view which_case) {
  constexpr int rows = 30;
  std::array<double, rows> y{};
  for (std::size_t i = 0; i < rows; ++i) y[i] = fit.master_curve_compliances[i] * 1e7;
  std::array<double, rows * 5> x{};
  std::array<double, 6> b{};
  std::array<double, 4> lambda{};
  // Spacing comes from the log10 shift at 32 deg F plus 2. The largest time is 10 to the 4/5, 3/4
  // or 2/3 of it for k = 4, 3 or 2: a shift of 2 with k = 4 gives s = 0.8 and times of about 6.3,
  // 39.8, 251 and 1585 s.
  const double shift = fit.master_curve_shifts[1] + 2.0;
  int bad = 0;
  double bad_value = 0.0;
  // More terms are tried first; the first k whose coefficients are all accepted is kept.
  for (int k = 4; k >= 2; --k) {
    const double s = k == 4 ? shift / 5.0 : k == 3 ? shift * 0.25 : shift / 3.0;
    for (int j = 1; j <= k; ++j) {
      const double l = std::pow(10.0, j * s);
      lambda[static_cast<std::size_t>(j - 1)] = l;
      // Column j - 1 of the column-major design matrix holds the Kelvin term 1 - exp(-t/lambda_j)
      // at each master-curve time; column k holds t for the dashpot.
      for (std::size_t i = 0; i < rows; ++i)
        x[static_cast<std::size_t>(j - 1) * rows + i] = 1.0 - std::exp(-fit.master_curve_times[i] / l);
    }
    for (std::size_t i = 0; i < rows; ++i)
      x[static_cast<std::size_t>(k) * rows + i] = fit.master_curve_times[i];
    b.fill(0.0);
    double sst = 0.0, sse = 0.0;
    // b comes back with k + 2 coefficients: b[0] the intercept, b[1..k] the Kelvin terms, b[k+1]
    // the dashpot slope.
    numlib::DRLSE(rows, y.data(), k + 1, x.data(), rows, 1, b.data(), sst, sse);

    // A dashpot coefficient of zero would give an infinite viscosity.
    bad = 0;
    // bad is the 1-based term of the first refused coefficient. A coefficient is refused if
    // negative, or if it is the dashpot slope and not above zero.
    for (int p = 1; p <= k + 2 && bad == 0; ++p) {
      const double v = b[static_cast<std::size_t>(p - 1)];
      if (v < 0.0 || (p == k + 2 && !(v > 0.0))) {
        bad = p;
        bad_value = v;
      }
    }
    if (bad != 0) continue;

    fit.prony_term_count = k + 2;
    fit.retardation_times.fill(0.0);
    fit.prony_coefficients.fill(0.0);
    for (std::size_t j = 0; j < static_cast<std::size_t>(k); ++j) fit.retardation_times[j] = lambda[j];
    for (std::size_t p = 0; p <= static_cast<std::size_t>(k); ++p)
      fit.prony_coefficients[p] = b[p] * 1e-7;
    // The dashpot is stored as a viscosity: the scaled slope equals 1e7 / eta, so eta = 1e7 / b.
    fit.prony_coefficients[static_cast<std::size_t>(k + 1)] = 1e7 / b[static_cast<std::size_t>(k + 1)];
    platform::write_list(kFitReportUnit,
                         " prony creep " + std::to_string(k + 2) + " variables");
    report_numbers(std::span<const double>(fit.retardation_times.data(), static_cast<std::size_t>(k)));
    report_numbers(
        std::span<const double>(fit.prony_coefficients.data(), static_cast<std::size_t>(k + 2)));
    return;
  }
  // The bare line stays last: a calling package may read it.
  platform::console_line(
      " The Prony-series fit of the creep compliance failed" +
      (which_case.empty() ? std::string() : " for " + std::string(which_case)) +
      ": with 4, 3 and 2 retardation times a coefficient comes out negative (term " +
      std::to_string(bad) + " last), so the mixture's creep data cannot be represented");
  // The record holds the term and value refused in the k = 2 attempt, the last one tried.
  platform::stop_run(platform::kStopDecided, platform::format_list(bad, bad_value));
}

// Puts the series back into the regression's scaled units. c[0..n-2] are the intercept and Kelvin
// coefficients times 1e7, c[n-1] is the viscosity times 1e-7, and lambda holds the n - 2
// retardation times.
ScaledProny scaled_prony(const CreepFitCommon& fit) {
  ScaledProny p;
  p.n = fit.prony_term_count;
  const std::size_t n = static_cast<std::size_t>(p.n);
  for (std::size_t j = 0; j + 1 < n; ++j) p.c[j] = fit.prony_coefficients[j] * 1e7;
  p.c[n - 1] = fit.prony_coefficients[n - 1] * 1e-7;
  for (std::size_t j = 0; j + 2 < n; ++j) p.lambda[j] = fit.retardation_times[j];
  return p;
}

// f(x) = c0 - x/c[n-1] + sum of c[j+1] / (1 - lambda_j / x); its zeros are the relaxation times.
// Between two retardation times it runs from +infinity to -infinity, and above the last it falls
// from +infinity to -infinity.
double prony_root_function(const ScaledProny& p, double x) {
  const std::size_t n = static_cast<std::size_t>(p.n);
  double f = p.c[0] - x / p.c[n - 1];
  for (std::size_t j = 0; j + 2 < n; ++j) {
    const double d = 1.0 - p.lambda[j] / x;
    // Exactly at a retardation time the function returns 1e10 in place of dividing by zero.
    if (std::abs(d) < 1e-50) return 1e10;
    f += p.c[j + 1] / d;
  }
  return f;
}

void find_relaxation_times(CreepFitCommon& fit, const ScaledProny& p,
                           RealZerosRoutine real_zeros) {
  const auto function = [&p](double x) { return prony_root_function(p, x); };
  const numlib::SCALAR_FUNCTION f(function);
  // n - 2 retardation times give one zero below each and one above the last: k = n - 1 relaxation
  // times, e.g. 5 for n = 6.
  const int k = p.n - 1;
  bool missed = false;
  for (int j = 1; j <= p.n - 2; ++j)
    fit.relaxation_times[static_cast<std::size_t>(j - 1)] = relaxation_time_below(p, j, f, missed);
  fit.relaxation_times[static_cast<std::size_t>(k - 1)] =
      last_relaxation_time(p, f, real_zeros != nullptr ? real_zeros : &numlib::DZREAL);
  fit.relaxation_term_count = k;
  // Only when a bracket walk failed: the counts, retardation times and relaxation times go to the
  // console and the run pauses.
  if (missed) {
    platform::console_line(platform::format_list(p.n, k));
    console_numbers(std::span<const double>(p.lambda.data(), static_cast<std::size_t>(p.n - 2)));
    console_numbers(std::span<const double>(fit.relaxation_times.data(), static_cast<std::size_t>(k)));
    platform::console_pause();
  }
}

int relaxation_row_count(int k, double rho_first, double rho_last) {
  // 0.17609126 is log10 1.5, the factor between the rows of fit_bounded_least_squares, so q counts
  // 1.5-fold steps from the first relaxation time to the last. Times of 1 and 1000 s give q =
  // 17.04 and 18 rows.
  const double q = std::log10(rho_last / rho_first) / static_cast<double>(0.17609126f);
  // Only a broken series gives a quotient beyond a few thousand.
  if (!(std::abs(q) < 1e4)) return k;
  return std::max(k, static_cast<int>(q) + 1);
}

// Solves for the moduli of k Maxwell terms whose s E(s) at s = 1/t matches 1 over the Prony
// series' s D(s) at m loading times, under the two equality constraints below.
void fit_bounded_least_squares(CreepFitCommon& fit, const ScaledProny& p, int m) {
  const int k = fit.relaxation_term_count;
  const std::size_t rows = static_cast<std::size_t>(m), cols = static_cast<std::size_t>(k);
  const double glassy = 1.0 / p.c[0];
  const double viscosity = p.c[static_cast<std::size_t>(p.n - 1)];
  // A (M by K), then b and the residuals; the work grows only when a case needs more.
  std::vector<double>& work = fit.work.lsq_matrix;
  // The buffer only grows; a smaller case uses its front with m as the leading dimension.
  if (work.size() < rows * (cols + 2)) work.resize(rows * (cols + 2));
  double* a = work.data();
  double* b = a + rows * cols;
  double* residuals = b + rows;

  const int option = 14;
  int limit = 1000;
  numlib::IUMAG("math", 1, 2, 1, &option, &limit);
  // Rows start at the first relaxation time and step by a factor 1.5, the step that
  // relaxation_row_count counts.
  double t = fit.relaxation_times[0];
  for (std::size_t i = 0; i < rows; ++i) {
    double z = p.c[0] + t / viscosity;
    for (std::size_t j = 0; j + 2 < static_cast<std::size_t>(p.n); ++j)
      z += p.c[j + 1] / (p.lambda[j] / t + 1.0);
    b[i] = 1.0 / z;
    for (std::size_t j = 0; j < cols; ++j) {
      const double r = fit.relaxation_times[j] / t;
      a[i + j * rows] = r / (r + 1.0);
    }
    t *= 1.5;
  }
  // The glassy modulus and the viscosity: sum E = 1/c1, sum rho E = cn.
  std::array<double, 20> c{};
  std::array<double, 10> lower{}, upper{}, e{};
  for (std::size_t j = 0; j < cols; ++j) {
    c[2 * j] = 1.0;
    c[2 * j + 1] = fit.relaxation_times[j];
    // Each modulus lies between 1e-5 and the glassy modulus, in scaled units.
    lower[j] = 1e-5;
    upper[j] = glassy;
  }
  const std::array<double, 2> limits{glassy, viscosity};
  const std::array<int, 2> types{0, 0};
  numlib::DLCLSQ(m, k, 2, a, m, b, c.data(), 2, limits.data(), limits.data(), types.data(),
                 lower.data(), upper.data(), e.data(), residuals);
  const int code = numlib::LAST_ERROR_CODE();
  if (code != 0) {
    const std::string record =
        platform::format_list("  dlclsq icode=", code, std::span<const double>(residuals, rows));
    platform::write_record(kFitReportUnit, record);
    platform::console_line(record);
  }
  // Data the solver refuses (a terminal error: a glassy bound that is not finite) leaves no
  // moduli: mark them as not numbers, so that the fit stops on its table as it does for any
  // other value that is not a number.
  if (numlib::N1RTY(1) == 5) e.fill(std::numeric_limits<double>::quiet_NaN());
  // Undoes the 1e7 scaling, giving psi.
  for (std::size_t j = 0; j < cols; ++j) fit.relaxation_moduli[j] = e[j] * 1e7;
}

void fit_prony_creep(CrackingState& state, std::array<double, 5>& creep_power_fit,
                     double& tensile_strength, const platform::FixedText<255>& table_name) {
  CreepFitCommon& fit = state.creep_fit_common;
  numlib::ERSET(0, 0, 0);
  const auto& tables = state.sample_tables;
  // Searched from the back, so the latest table of this name decides which sample a refusal points
  // to; a table of no sample is read with no source.
  const auto origin = std::find_if(tables.rbegin(), tables.rend(),
                                   [&](const SampleTable& t) { return t.name == table_name; });
  if (origin == tables.rend())
    read_creep_table(fit, tensile_strength, table_name);
  else
    read_creep_table(fit, tensile_strength, table_name, &state.sample_source, origin->sample);
  check_creep_curves(fit);
  // A master curve or shift that is not finite stops the run before any fit.
  if (!all_finite(fit.master_curve_times) || !all_finite(fit.master_curve_compliances) ||
      !all_finite(fit.master_curve_shifts))
    stop_on_table(table_name,
                  "its creep curves give no master curve (a flat curve, or curves too far "
                  "apart); check your test data");

  const auto objective = [&fit](int n, const double* x, double& f) {
    prony_objective(fit, n, x, f);
  };
  auto& point = fit.work.search_point;
  // The search starts at D0 = 1, D1 = 1, m = 0.5 in scaled units, and its point then starts
  // DBCONF.
  point = {1.0, 1.0, 0.5, 0.0, 0.0, 0.0, 0.0, 0.0};
  double search_value = 0.0;
  constrained_search(objective, point.data(), search_value, 3, 1);

  double fvalue = 0.0;
  const int code = fit_power_law(objective, point.data(), creep_power_fit.data(), fvalue);
  if (code != 0) platform::write_list(kFitReportUnit, "  dbconf icode=", code, fvalue);
  // An exponent below single-precision 0.2 drops DBCONF's result for the search's first five
  // values, [3] and [4] included; otherwise those two are zeroed.
  if (creep_power_fit[2] < static_cast<double>(0.2f)) {
    std::copy_n(point.begin(), 5, creep_power_fit.begin());
  } else {
    creep_power_fit[3] = 0.0;
    creep_power_fit[4] = 0.0;
  }
  // D0 and D1 go back to 1/psi; the two reported values get their own factors.
  creep_power_fit[0] *= 1e-7;
  creep_power_fit[1] *= 1e-7;
  creep_power_fit[3] *= 0.0001;
  creep_power_fit[4] *= 0.01;

  platform::write_list(kFitReportUnit, " final dod1 xsol2", fit.master_curve_shifts);
  report_numbers(creep_power_fit);
  report_numbers({&tensile_strength, 1});

  fit_prony_series(fit, "case " + std::to_string(state.run_block.case_number) + " (creep table \"" +
                            table_name.str() + "\")");
  const ScaledProny p = scaled_prony(fit);
  find_relaxation_times(fit, p);
  const int k = fit.relaxation_term_count;
  const int rows = relaxation_row_count(k, fit.relaxation_times[0],
                                        fit.relaxation_times[static_cast<std::size_t>(k - 1)]);
  fit_bounded_least_squares(fit, p, rows);
  const std::span<const double> times(fit.relaxation_times.data(), static_cast<std::size_t>(k));
  const std::span<const double> moduli(fit.relaxation_moduli.data(), static_cast<std::size_t>(k));
  report_numbers(times);
  report_numbers(moduli);
  // Checked after the reports, so they are written even when the run stops here, as it does on the
  // not-a-number moduli left by a refused least-squares problem.
  if (!all_finite(times) || !all_finite(moduli) || !all_finite(creep_power_fit))
    stop_on_table(table_name, "the creep fit gives values that are not numbers; check your test data");
}

}  // namespace engine
