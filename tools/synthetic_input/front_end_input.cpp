/*
 * Builds the text of the front end's input file from a FrontEndInput and can write it to disk. The
 * text has header records, the three-layer grid with its material property lines, a day count D
 * with the starting node temperatures, then D day records, and a closing soil record.
 * front_end_layer_grid supplies the node counts used by both the grid header and the layer lines.
 * Window picks the days that are copied, pass after pass, until D records exist. Writer collects
 * every line with the chosen line end, and write_front_end_input stores the whole text at once.
 */
#include "synthetic_input/front_end_input.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <fstream>
#include <stdexcept>

namespace synthetic_input {
namespace {

// Appends printf-formatted text, as the front end's formatted streams write it.
void put(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
// vsnprintf returns the length the full text would need; clamping to 0..511 appends only what fit
// in buf, so longer text is cut at 511 characters and an encoding error (negative n) appends
// nothing.
void put(std::string& out, const char* format, ...) {
  char buf[512];
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(buf, sizeof buf, format, args);
  va_end(args);
  out.append(buf, static_cast<std::size_t>(std::clamp(n, 0, static_cast<int>(sizeof buf) - 1)));
}

struct Property {
  double value;
  const char* label;
};

// The base course and the natural subgrade, as the front end writes them.
constexpr Property kBaseProperties[] = {
    {119.354, "Unit Weight"},
    {0.23, "Thermal Conductivity"},
    {0.17, "Heat Capacity"},
    {0.291586, "Porosity"},
    {40000, "Frozen Modulus"},
    {40000, "Modulus"},
    {968.466, "Saturated Permeability"},
    {0, "Gardner Saturated K Multiplier"},
    {0, "Gardner Saturated K Exponent"},
    {0, "Gardner Water Content Multiplier"},
    {0, "Gardener Water Content Exponent"},
    {9.3434, "Fredlund (a)Factor"},
    {3.86082, "Fredlund (b)Factor"},
    {7.14073, "Fredlund (c)Factor"},
    {136, "Fredlund (hr)Factor"},
    {4, "Plasticity(PI)"},
    {21.6259, "D60(mm)"},
    {4.5, "Passing #200 Sieve"},
    {9.5, "Passing #4 Sieve"},
    {22.2236, "Initial Water Conent (volumetric)"},
};
constexpr Property kNaturalProperties[] = {
    {122.457, "Unit Weight"},
    {0.4, "Thermal Conductivity"},
    {0.17, "Heat Capacity"},
    {0.273166, "Porosity"},
    {8500, "Frozen Modulus"},
    {8500, "Modulus"},
    {2.0184e-6, "Saturated Permeability"},
    {0, "Gardner Saturated K Multiplier"},
    {0, "Gardner Saturated K Exponent"},
    {0, "Gardner Water Content Multiplier"},
    {0, "Gardener Water Content Exponent"},
    {17.6257, "Fredlund (a)Factor"},
    {1.59433, "Fredlund (b)Factor"},
    {0.721783, "Fredlund (c)Factor"},
    {195.8, "Fredlund (hr)Factor"},
    {1, "Plasticity(PI)"},
    {0.203436, "D60(mm)"},
    {47.9, "Passing #200 Sieve"},
    {89, "Passing #4 Sieve"},
    {19.1465, "Initial Water Conent (volumetric)"},
};
// These index into kBaseProperties: [15] is Plasticity(PI) 4, [17] Passing #200 4.5 and [18]
// Passing #4 9.5, so they must move with any change to that table's order.
constexpr int kBasePlasticity = 15;  // positions in kBaseProperties
constexpr int kBasePassing200 = 17;
constexpr int kBasePassing4 = 18;

// Every line ends with end_, either "\r\n" or "\n"; out() lets callers append raw text, such as
// the directory record or the final record, without that ending.
class Writer {
 public:
  explicit Writer(bool crlf) : end_(crlf ? "\r\n" : "\n") {}
  std::string& out() { return out_; }
  void end_line() { out_.append(end_); }
  template <class... Args>
  void line(const char* format, Args... args) {
    // With no arguments the format is appended as it stands, so a '%' in a literal record is never
    // read as a conversion.
    if constexpr (sizeof...(Args) == 0) {
      out_.append(format);
    } else {
      put(out_, format, args...);
    }
    end_line();
  }

 private:
  const char* end_;
  std::string out_;
};

void layer_line(Writer& w, const char* name, double thickness, double spacing, int last_node) {
  w.line("'%s',%g,%g,%d,'Material,Thickness,Nodal spacing,Last Node'", name, thickness, spacing,
         last_node);
}

// The parameter takes exactly 20 entries, matching both tables; changing a table's length stops
// this from compiling.
void property_lines(Writer& w, const Property (&properties)[20]) {
  for (const Property& p : properties) w.line("%g,'%s'", p.value, p.label);
}

void hourly_day(Writer& w, const ClimateDay& day, double water_table) {
  w.line("%d %d %d %g %g %g", day.month, day.day, day.year, day.sunrise, day.sunset, day.radiation);
  for (int h = 0; h < 24; ++h) {
    const HourValues& v = day.hours[static_cast<std::size_t>(h)];
    w.line("%d %.1f %.2f %.1f %.0f %g", h, v.temperature, v.precipitation, v.value2, v.value3,
           water_table);
  }
}

// The daily form: maximum and minimum temperature, precipitation, mean wind,
// mean sunshine, the sun's times, radiation and the water table.
void daily_day(Writer& w, const ClimateDay& day, double water_table) {
  // high and low start from hour 0 so the comparisons start from a real reading; wind and sunshine
  // become daily means by adding each hour's share of 1/24.
  double high = day.hours[0].temperature, low = high, rain = 0, wind = 0, sun = 0;
  for (const HourValues& v : day.hours) {
    high = std::max(high, v.temperature);
    low = std::min(low, v.temperature);
    rain += v.precipitation;
    wind += v.value2 / 24;
    sun += v.value3 / 24;
  }
  w.line("%d %d %d %g %g %g %g %g %g %g %g %g", day.month, day.day, day.year, high, low, rain, wind,
         sun, day.sunrise, day.sunset, day.radiation, water_table);
}

// The front end's analysis window over the given days: from 1 August Y0 up to the
// first day of August Y1, which is copied and ends a pass.
struct Window {
  int y0 = 0;
  int y1 = 0;
  // inside has no upper bound; the callers stop at ends_at, which matches the first August day of
  // y1 they reach.
  bool inside(const ClimateDay& d) const { return (d.year == y0 && d.month > 7) || d.year > y0; }
  bool ends_at(const ClimateDay& d) const { return d.year == y1 && d.month == 8; }
};

}  // namespace

LayerGrid front_end_layer_grid(double t, double base_node_spacing) {
  LayerGrid g;
  // E.g. spacing 2.0 gives lround(5) = 5 intervals; spacing 3.0 gives 3, and 3 * 3 = 9 is not 10,
  // so it throws.
  g.base_intervals = static_cast<int>(std::lround(10.0 / base_node_spacing));
  if (!(base_node_spacing > 0) || g.base_intervals < 1 ||
      std::fabs(g.base_intervals * base_node_spacing - 10.0) > 1e-9)
    throw std::invalid_argument("the base node spacing does not divide the base's 10 inches");
  // Truncation sets one interval per whole inch: t = 6 gives 6, t = 2.5 gives 2 (1.25-inch
  // spacing), t = 1 gives 1.
  const int v = static_cast<int>(t);
  g.asphalt_intervals = v >= 2 ? v : 1;
  // A thin layer would get a spacing above 1.5 inches with one interval, which
  // the engine warns about; two intervals keep it below.
  if (t > 1.5 && t < 2.0) g.asphalt_intervals = 2;
  // The column is 360 inches deep, and the subgrade takes about one interval per 6 inches,
  // truncated: t = 6 leaves 344 inches and 57 intervals, so T = 6 + 5 + 57 = 68 and the last nodes
  // are 7, 12 and 69.
  g.subgrade_thickness = 360 - (t + 10);
  g.subgrade_intervals = static_cast<int>(g.subgrade_thickness * 0.16666666666666666);
  // Non-positive t, or a t that leaves less than 6 inches of subgrade, throws here.
  if (!(t > 0) || g.subgrade_intervals < 1)
    throw std::invalid_argument("asphalt thickness leaves the subgrade no node interval");
  g.node_interval_count = g.asphalt_intervals + g.base_intervals + g.subgrade_intervals;
  g.last_nodes = {1 + g.asphalt_intervals, 1 + g.asphalt_intervals + g.base_intervals,
                  1 + g.node_interval_count};
  return g;
}

int day_block_count(int window_days, int analysis_years) {
  return std::min(2 * window_days + 1, 365 * analysis_years + 10);
}

std::string front_end_input_text(const FrontEndInput& input) {
  // The synthetic window is built only when no days are given, and always covers at least one
  // year.
  const std::vector<ClimateDay> synthetic =
      input.days.empty()
          ? synthetic_window(input.synthetic_first_year, std::max(1, input.analysis_years))
          : std::vector<ClimateDay>{};
  const std::vector<ClimateDay>& days = input.days.empty() ? synthetic : input.days;
  const LayerGrid g = front_end_layer_grid(input.asphalt_thickness, input.base_node_spacing);
  const double t = input.asphalt_thickness;
  const double mat = input.mean_annual_temperature;

  Writer w(input.crlf);
  w.out().reserve(days.size() * 25 * 32 + 4096);
  // Records 1 to 6 are fixed values apart from the daily/hourly flag and the thermal history mode.
  w.line("%d", input.daily_form ? 1 : 0);
  w.line("%d", 2);
  w.line("%d", 1);
  w.line("%d", input.thermal_history_mode);
  w.line("%d,'IDMODEL(0)TMI(1)'", 1);
  w.line("'FLEXIBLE','KAVRO ANALYSIS TYPE'");
  // The directory goes out verbatim, including any trailing "/", as record 7.
  w.out().append(input.directory);
  w.end_line();
  w.line("%d %d", 1, 0);
  w.line("%d %d %g %g", 3, g.node_interval_count, 0.1, 1.0);

  layer_line(w, "Asphalt", t, t / g.asphalt_intervals, g.last_nodes[0]);
  w.line("%g,'%s'", 148.0, "Unit Weight");
  w.line("%g,'%s'", 0.67, "Thermal Conductivity");
  w.line("%g,'%s'", 0.23, "Heat Capacity");
  layer_line(w, "Base", 10, input.base_node_spacing, g.last_nodes[1]);
  property_lines(w, kBaseProperties);
  layer_line(w, "Natural", g.subgrade_thickness, g.subgrade_thickness / g.subgrade_intervals,
             g.last_nodes[2]);
  property_lines(w, kNaturalProperties);

  w.line("%g %g %g %g %g", 3.0, 0.93, 0.85, mat, 0.5);
  w.line("0.77 0.28 5.0 0.85");
  w.line("%g %g %g %g", 4.0, 15.0, 32.0, 30.2);
  w.line("%g", 1.0);

  // The window, counted and then copied pass after pass from its first day.
  Window win;
  if (!days.empty()) {
    // E.g. days from 1 Aug 2004 to 1 Aug 2005 give y0 = 2004 and y1 = 2005; a first day in
    // September would move y0 on to 2005.
    win.y0 = days.front().year + (days.front().month > 8 ? 1 : 0);
    win.y1 = days.back().year - (days.back().month < 8 ? 1 : 0);
  }
  int window_days = 0;
  // N counts window days up to and including the first August day of y1.
  for (const ClimateDay& d : days) {
    if (!win.inside(d)) continue;
    ++window_days;
    if (win.ends_at(d)) break;
  }
  int blocks = day_block_count(window_days, input.analysis_years);
  // max_day_blocks only ever lowers D, and only when it is positive.
  if (input.max_day_blocks > 0) blocks = std::min(blocks, input.max_day_blocks);
  w.line("%d", blocks);
  // T + 1 node lines, each starting at the mean annual temperature.
  for (int n = 0; n <= g.node_interval_count; ++n) w.line("%g %g", mat, 0.0);

  int written = 0;
  // Each pass restarts at the window's first day and may stop partway through; e.g. N = 366 and D
  // = 375 gives one full pass and then 9 more days.
  while (written < blocks) {
    const int before = written;
    for (const ClimateDay& d : days) {
      if (written == blocks) break;
      if (!win.inside(d)) continue;
      if (input.daily_form) {
        daily_day(w, d, input.water_table_feet);
      } else {
        hourly_day(w, d, input.water_table_feet);
      }
      ++written;
      if (win.ends_at(d)) break;
    }
    // A pass that writes nothing would loop forever, so it throws instead.
    if (written == before) throw std::invalid_argument("the climate window holds no day to copy");
  }

  const double pi = kBaseProperties[kBasePlasticity].value;
  const double p200 = kBaseProperties[kBasePassing200].value;
  const double p4 = kBaseProperties[kBasePassing4].value;
  // With the base PI of 4 this is class 2, so the next record reads "2 4.5 90.5 5".
  const int fines_class = pi == 0 ? 1 : (pi < 6 ? 2 : 3);
  w.line("%g  %g  %d", 12.0, 2.0, 1);
  w.line("%d %g %g %g", fines_class, p200, 100 - p4, p4 - p200);
  w.line("%d %g %g", 2, 0.0, 100.0);
  put(w.out(), "%g %g %g %g %g", 10.0, 0.3, 0.25, 0.75, 1.65);  // the last record has no line end
  return std::move(w.out());
}

void write_front_end_input(const std::filesystem::path& path, const FrontEndInput& input) {
  const std::string text = front_end_input_text(input);
  // Binary mode keeps "\r\n" from being translated; a failed open or write leaves out false.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace synthetic_input
