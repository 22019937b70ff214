/*
 * Checks the front end's writer of the engine input file input.tmp. It builds that file from the
 * climatic data file climate.tmp and from clmtemp.txt, whose first line is the asphalt thickness
 * and whose third is the number of years. AlderClimate runs road one on the ALDER station once and
 * keeps the climate.tmp it produced, which the other tests reuse or damage line by line. Writer
 * puts that text and a chosen clmtemp.txt into a demo project, plants a stale check.txt marker,
 * then calls WriteEngineInput on the project prefix. The tests pin the layer grid and day-block
 * counts, each refusal's exact message and what it leaves on disk, and a full road run from a
 * foreign working folder. They also check byte equality with the synthetic writer.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "frontend/c_text.h"
#include "frontend/engine_input.h"
#include "frontend/working_dialog.h"
#include "synthetic_input/front_end_input.h"

namespace frontend_test {
namespace {

// The climatic data file of road 1 on ALDER, made once.
const std::string& AlderClimate() {
  // Built on the first call and kept for the rest of the process, so road one runs once however
  // many tests read it.
  static const std::string text = [] {
    Working w;
    w.RoadOne(0);
    return w.Read("climate.tmp");
  }();
  return text;
}

// A dialog on a demo project holding `climate` as "climate.tmp" and `clmtemp`
// ("-" for none), with a stale completion marker.
struct Writer {
  Working w;
  // A clmtemp of "-" removes the file instead of writing it; check.txt gets a stale value so each
  // test can see whether a refusal deletes it.
  Writer(const std::string& climate, const std::string& clmtemp) {
    WriteFile(w.File("climate.tmp"), climate);
    if (clmtemp == "-") fs::remove(w.File("clmtemp.txt"));
    else WriteFile(w.File("clmtemp.txt"), clmtemp);
    WriteFile(w.project.drive() / "check.txt", "100");
  }
  // Returns the dialog's verdict; messages and files are checked through w.
  bool Write() { return w.dlg->WriteEngineInput(w.project.prefix()); }
};

TEST(EngineInput, LayerGridAndDayBlocks) {
  // Each row gives a thickness, the expected asphalt intervals, the printed spacing t / intervals
  // and the last node of three layers; 6.7 inches, for example, gives 6 intervals of 1.11667 and
  // last nodes 7, 12 and 69.
  const struct {
    double t;
    int a;
    const char* spacing;
    int last[3];
  } grids[] = {
      {1.5, 1, "1.5", {2, 7, 65}},       {1.75, 2, "0.875", {3, 8, 66}},
      {2, 2, "1", {3, 8, 66}},           {6, 6, "1", {7, 12, 69}},
      {6.7, 6, "1.11667", {7, 12, 69}},  {283.9, 283, "1.00318", {284, 289, 300}},
  };
  for (const auto& g : grids) {
    const tervon::LayerGrid grid = tervon::FrontEndLayerGrid(g.t);
    EXPECT_EQ(grid.asphalt_intervals, g.a) << g.t;
    EXPECT_EQ(tervon::FormatG(g.t / grid.asphalt_intervals), g.spacing) << g.t;
    EXPECT_EQ(grid.last_nodes, (std::array<int, 3>{g.last[0], g.last[1], g.last[2]})) << g.t;
  }
  const tervon::LayerGrid six = tervon::FrontEndLayerGrid(6);
  // For 6 inches the subgrade is 344 thick, in intervals of 6.03509.
  EXPECT_EQ(tervon::FormatG(six.subgrade_thickness), "344");
  EXPECT_EQ(tervon::FormatG(six.subgrade_thickness / six.subgrade_intervals), "6.03509");

  // Day blocks for n days and a number of years: 366 days over 20 years give 733, and even zero
  // years give 10.
  const struct {
    long long n;
    int years, blocks;
  } counts[] = {{366, 20, 733}, {366, 1, 375}, {3650, 20, 7301}, {3650, 5, 1835}, {366, 0, 10}};
  for (const auto& c : counts) EXPECT_EQ(tervon::DayBlockCount(c.n, c.years), c.blocks) << c.n << " " << c.years;

  // A file from 15 September 2004 to February 2007: the window starts in 2005.
  TempProject project;
  // Six header lines, a date span and the comma-separated location line, followed by one day line
  // and 24 hour lines for every day of the span.
  std::string climate = "#\n#\n#\n#\n#\n#\n20040915-20070228\n-105,40,5000,100,-1,-1,-1,-1,50,0,0\n";
  using namespace std::chrono;
  for (sys_days d = 2004y / September / 15; d <= sys_days{2007y / February / 28}; d += days{1}) {
    const year_month_day ymd{d};
    climate += std::to_string(static_cast<unsigned>(ymd.month())) + " " +
               std::to_string(static_cast<unsigned>(ymd.day())) + " " +
               std::to_string(static_cast<int>(ymd.year())) + " 6 18 100\n";
    for (int h = 0; h < 24; ++h) climate += std::to_string(h) + " 50.0 0.00 5.0 50 50\n";
  }
  WriteFile(project.project() / "climate.tmp", climate);
  WriteFile(project.project() / "clmtemp.txt", "6\n0\n1\n");
  // Writes the input without the dialog, from the directory text "/p/" and the three paths; the
  // thickness 6 and the single year come from clmtemp.txt.
  const auto r = tervon::WriteEngineInputFile({"/p/", project.project() / "input.tmp",
                                               project.project() / "climate.tmp",
                                               project.project() / "clmtemp.txt", 50});
  ASSERT_EQ(r.failure, tervon::EngineInputFailure::None);
  // 375 blocks, matching DayBlockCount(366, 1) above.
  EXPECT_EQ(r.day_blocks, 375);
  const auto lines = Lines(TempProject::Read(project.project() / "input.tmp"));
  // Index 59 holds the block count, and the day blocks begin 69 lines later at index 129, here
  // with 1 August 2005.
  EXPECT_EQ(lines[59], "375");
  EXPECT_EQ(lines[60 + 69], "8 1 2005 6 18 100");
}

TEST(EngineInput, Refusals) {
  const std::string no_thickness = "Input AC Thickness First";
  // A copy of the ALDER file that is cut by one hour line below.
  std::string short_day = AlderClimate();
  {
    // 3 August 2004 loses its last hour: line 83 is then the next day.
    const std::size_t at = short_day.find("\n8 4 2004 ");
    // rfind finds the newline before the last "23 " hour line ahead of that day line; erasing up
    // to at keeps the newline that starts the day line.
    short_day.erase(short_day.rfind("\n23 ", at), at - short_day.rfind("\n23 ", at));
  }
  // The climatic data file with item `item` (from 0) of line `line` (from 1) replaced.
  const auto with_item = [](std::size_t line, std::size_t item, const std::string& text) {
    auto lines = Lines(AlderClimate());
    std::string& l = lines[line - 1];
    const char separator = line == 8 ? ',' : ' ';  // the location line's items, or a day's
    std::size_t at = 0;
    // Steps past item separators; for item 0, at stays 0 and the replacement starts at the
    // beginning of the line.
    for (std::size_t k = 0; k < item; ++k) at = l.find(separator, at) + 1;
    // Replaces up to the next separator, or to the end of the line when the item is the last and
    // find returns npos.
    l.replace(at, std::min(l.find(separator, at), l.size()) - at, text);
    std::string out;
    for (const std::string& x : lines) out += x + "\n";
    return out;
  };
  // Each case gives the two input files, with "-" for a missing one, and the single message
  // expected.
  const struct {
    const char* name;
    std::string climate;
    std::string clmtemp;
    std::string message;  // "<project>" stands for the project folder
  } cases[] = {
      {"284 inches", AlderClimate(), "284\n0\n20\n",
       "AC thickness 284 inches in <project>clmtemp.txt: the structure needs 301 nodes; at most 300 can be "
       "simulated."},
      {"1e308 inches", AlderClimate(), "1e308\n0\n20\n",
       "AC thickness 1e+308 inches in <project>clmtemp.txt: the structure needs more than 300 nodes; at most "
       "300 can be simulated."},
      {"49 inches", AlderClimate(), "49\n0\n20\n",
       "AC thickness 49 inches in <project>clmtemp.txt: the asphalt layer needs 52 temperature-history points; "
       "at most 50 can be written."},
      {"0.2 inches", AlderClimate(), "0.2\n0\n20\n",
       "AC thickness 0.2 inches in <project>clmtemp.txt: a temperature history holds only asphalt layers above "
       "0.2 inches."},
      {"0.3 inches", AlderClimate(), "0.3\n0\n20\n",
       "AC thickness 0.3 inches in <project>clmtemp.txt: the simulation's time step of 0.1 hours allows only "
       "asphalt layers above 0.532383 inches."},
      {"no year line", AlderClimate(), "6\n0\n",
       "The file <project>clmtemp.txt has no number of years on line 3."},
      {"0 inches", AlderClimate(), "0\n0\n20\n", no_thickness},
      {"abc", AlderClimate(), "abc\n0\n20\n", no_thickness},
      {"nan", AlderClimate(), "nan\n0\n20\n", no_thickness},
      {"no clmtemp.txt", AlderClimate(), "-", no_thickness},
      {"negative years", AlderClimate(), "6\n0\n-1\n",
       "The number of years in <project>clmtemp.txt must not be negative; line 3 holds -1."},
      {"23-hour day", short_day, "6\n0\n20\n",
       "The climatic data file <project>climate.tmp has a day without 24 hour lines at line 83."},
      {"no climatic data file", "-", "6\n0\n20\n", "<project>climate.tmp file is missing."},
      // What the engine would read as a repeat count, or not at all.
      {"nan in an hour line", with_item(10, 1, "nan"), "6\n0\n20\n",
       "The file <project>climate.tmp has \"nan\" at line 10, where a finite number is wanted."},
      {"a repeat count in an hour line", with_item(11, 2, "300*0.06"), "6\n0\n20\n",
       "The file <project>climate.tmp has \"300*0.06\" at line 11, where a finite number is wanted."},
      {"inf in a day line", with_item(34, 5, "inf"), "6\n0\n20\n",
       "The file <project>climate.tmp has \"inf\" at line 34, where a finite number is wanted."},
      {"mean annual temperature", with_item(8, 8, "*"), "6\n0\n20\n",
       "The file <project>climate.tmp has \"*\" at line 8, where a finite number is wanted."},
  };
  for (const auto& c : cases) {
    Writer writer(c.climate, c.clmtemp);
    // Writer always writes climate.tmp, so the missing-file case removes it afterwards.
    if (c.climate == "-") fs::remove(writer.w.File("climate.tmp"));
    std::string message = c.message;
    if (const auto at = message.find("<project>"); at != std::string::npos)
      message.replace(at, 9, writer.w.project.prefix());
    // An older input that any refusal must leave untouched.
    WriteFile(writer.w.File("input.tmp"), "an older input\n");
    EXPECT_FALSE(writer.Write()) << c.name;
    EXPECT_EQ(writer.w.Messages(), std::vector<std::string>{message}) << c.name;
    EXPECT_FALSE(writer.w.Marker()) << c.name << ": the stale marker is gone";
    // A refusal neither replaces input.tmp nor leaves its input.tmp.part behind.
    EXPECT_EQ(writer.w.Read("input.tmp"), "an older input\n") << c.name;
    EXPECT_FALSE(fs::exists(writer.w.File("input.tmp.part"))) << c.name;
  }

  // CEDAR starts in January 2005: no August-to-August year, and no hang.
  Working cedar;
  // A stale marker, which the refusal must remove.
  WriteFile(cedar.project.drive() / "check.txt", "100");
  cedar.RoadOne(2);
  EXPECT_EQ(cedar.Messages(), std::vector<std::string>{"The climatic data file " + cedar.project.prefix() +
                                                        "climate.tmp does not cover a year from August 1."});
  EXPECT_FALSE(cedar.dlg->ended());
  EXPECT_FALSE(cedar.Marker());
}

TEST(EngineInput, RoadOneOnAlderFromAnotherFolder) {
  TempProject elsewhere;
  const fs::path before = fs::current_path();
  // Road one runs with the working folder elsewhere; the input must land in the project, named by
  // its prefix at index 6, and not in the working folder.
  fs::current_path(elsewhere.root());
  Working w;
  w.RoadOne(0);
  // Restored before the assertions, so a failing ASSERT cannot leave the process in the temporary
  // folder.
  fs::current_path(before);
  ASSERT_TRUE(w.dlg->ended()) << ::testing::PrintToString(w.Messages());
  EXPECT_FALSE(fs::exists(elsewhere.root() / "input.tmp"));

  const std::string text = w.Read("input.tmp");
  const auto lines = Lines(text);
  ASSERT_EQ(lines.size(), 18458u);
  EXPECT_EQ(lines[6], w.project.prefix());
  EXPECT_EQ(lines[59], "733");
  EXPECT_EQ(w.dlg->m_nDayBlocks, 733);
  // Each day block is 25 lines, a day line and 24 hour lines, starting at index 129; blocks 1 and
  // 366 begin on 1 August of 2004 and 2005, and blocks 367 and 733 begin again at 1 August 2004.
  const std::size_t first_block = 60 + 69;
  for (const auto& [block, date] : std::vector<std::pair<std::size_t, std::string>>{
           {1, "8 1 2004 "}, {366, "8 1 2005 "}, {367, "8 1 2004 "}, {733, "8 1 2004 "}}) {
    EXPECT_EQ(lines[first_block + (block - 1) * 25].rfind(date, 0), 0u) << block;
  }
  // The file ends with this last line and no line end.
  EXPECT_EQ(text.substr(text.size() - 22), "\n10 0.3 0.25 0.75 1.65");
  // After a finished road the completion marker holds "100".
  EXPECT_EQ(TempProject::Read(w.project.drive() / "check.txt"), "100");
}

// What the engine's tests read is what the front end writes: the writer of
// tools/synthetic_input, given the days of the same climatic data file, makes
// the same bytes.
TEST(EngineInput, SameBytesAsTheSyntheticWriter) {
  std::vector<synthetic_input::ClimateDay> days;
  const auto lines = Lines(AlderClimate());
  // The mean annual temperature is item 8, counted from 0, of the comma-separated location line at
  // index 7.
  const double mean = tervon::TextToDouble(
      lines[7].substr([&] {
        std::size_t at = 0;
        for (int k = 0; k < 8; ++k) at = lines[7].find(',', at) + 1;
        return at;
      }()));
  // Day lines start at index 8 and repeat every 25 lines; each is read with its 24 hour lines into
  // a ClimateDay.
  for (std::size_t i = 8; i < lines.size(); i += 25) {
    synthetic_input::ClimateDay d;
    std::sscanf(lines[i].c_str(), "%d %d %d %lf %lf %lf", &d.month, &d.day, &d.year, &d.sunrise, &d.sunset,
                &d.radiation);
    for (int h = 0; h < 24; ++h) {
      auto& v = d.hours[static_cast<std::size_t>(h)];
      // The hour number is read and dropped.
      int hour = 0;
      std::sscanf(lines[i + 1 + static_cast<std::size_t>(h)].c_str(), "%d %lf %lf %lf %lf", &hour,
                  &v.temperature, &v.precipitation, &v.value2, &v.value3);
    }
    days.push_back(d);
  }
  // Thicknesses the writer accepts over one and twenty years; 48.9 is just under the 49 inches
  // that the refusals show needing 52 history points.
  for (double t : {1.75, 6.0, 48.9}) {
    for (int years : {1, 20}) {
      Writer writer(AlderClimate(), tervon::FormatG(t) + "\n0\n" + std::to_string(years) + "\n");
      ASSERT_TRUE(writer.Write()) << t << " " << years;
      synthetic_input::FrontEndInput input;
      input.asphalt_thickness = t;
      input.analysis_years = years;
      input.mean_annual_temperature = mean;
      input.directory = writer.w.project.prefix();
      input.days = days;
      // The whole input file must match the synthetic text byte for byte.
      EXPECT_TRUE(writer.w.Read("input.tmp") == synthetic_input::front_end_input_text(input)) << t << " " << years;
    }
  }
}

}  // namespace
}  // namespace frontend_test
