// What README.md tells a user, through the real programs: a project of one's
// own made from the README's examples runs road 1, and a run started as a
// shell script's background job keeps SIGINT ignored and stops on SIGTERM.

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/readme_examples.h"
#include "support/test_support.h"
#include "synthetic_input/front_end_input.h"

namespace {

namespace fs = std::filesystem;
using testing_support::read_file;
using testing_support::write_file;

std::string example(const std::string& name) { return testing_support::readme_example(README_FILE, name); }

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    out.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return out;
}

std::vector<std::string> fields_of(const std::string& line, char separator) {
  std::vector<std::string> out;
  for (std::size_t at = 0;;) {
    const std::size_t end = line.find(separator, at);
    out.push_back(line.substr(at, end - at));
    if (end == std::string::npos) return out;
    at = end + 1;
  }
}

std::string printf_g(double value) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%g", value);
  return buf;
}

// A drive "c:\" naming the project folder.
struct Project {
  testing_support::TempDir root;
  fs::path folder = root.path() / "project";
  fs::path drive = root.path() / "drive";
  Project() {
    fs::create_directories(folder / "tmp");
    fs::create_directories(drive);
    write_file(drive / "directory.txt", folder.string() + "/\n");
  }
  // A shell command in the project folder, the drive mapped, without a display.
  testing_support::CommandResult run(const std::string& command) const {
    return testing_support::run_command("cd '" + folder.string() + "' && env -u DISPLAY PAVSIM_DRIVE_C='" +
                                        drive.string() + "' " + command + " 2>&1 </dev/null");
  }
};

TEST(Readme, OwnSiteFromTheExamplesRunsRoadOne) {
  Project p;
  const std::string station = example("station.dat");
  write_file(p.folder / "station.dat", station);
  write_file(p.folder / "rad.dat", example("rad.dat"));
  write_file(p.folder / "clmtemp.txt", example("clmtemp.txt"));
  write_file(p.root / "road1.tvs", example("road1-own.tvs"));

  // The hourly file, named by the identifier with leading zeros to five digits.
  // The README's lines give its layout; their values go round, hour by hour,
  // from their first hour through 1 August of the next year.
  const std::vector<std::string> st = fields_of(lines_of(station)[0], ',');
  char name[32];
  std::snprintf(name, sizeof name, "%05d.hcd", std::stoi(st[0]));
  const std::vector<std::string> hours = lines_of(example("hcd"));
  ASSERT_EQ(hours[0].substr(8, 2), "00") << "the example starts at midnight";
  using namespace std::chrono;
  const year_month_day first{year(std::stoi(hours[0].substr(0, 4))),
                             month(static_cast<unsigned>(std::stoi(hours[0].substr(4, 2)))),
                             day(static_cast<unsigned>(std::stoi(hours[0].substr(6, 2))))};
  const sys_days last = sys_days{year_month_day{first.year() + years(1), August, day(1)}};
  std::string file;
  std::size_t k = 0;
  char stamp[16];
  for (sys_days d = first; d <= last; d += days(1)) {
    const year_month_day ymd{d};
    for (int h = 0; h < 24; ++h, ++k) {
      std::snprintf(stamp, sizeof stamp, "%04d%02u%02u%02d", static_cast<int>(ymd.year()),
                    static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()), h);
      file += stamp + hours[k % hours.size()].substr(10) + "\n";
    }
  }
  fs::create_directories(p.folder / "hcd");
  write_file(p.folder / "hcd" / name, file);

  const auto t = p.run("'" TERVON_EXECUTABLE "' --script '" + (p.root / "road1.tvs").string() + "'");
  ASSERT_EQ(t.status, 0) << t.output;
  EXPECT_EQ(t.output, "") << "a message box the README does not tell of";
  EXPECT_EQ(read_file(p.drive / "check.txt"), "100");

  // The station's fields where the README says they go: the name with a comma
  // for its "|", the site from the latitude, longitude and elevation; each hour
  // line holds the temperature, precipitation, wind and sunshine of its hour.
  const std::vector<std::string> climate = lines_of(read_file(p.folder / "climate.tmp"));
  ASSERT_GT(climate.size(), 10u);
  std::string shown = st[1];
  for (char& c : shown) c = c == '|' ? ',' : c;
  EXPECT_EQ(climate[0].rfind("#Station:" + shown + " - ", 0), 0u) << climate[0];
  EXPECT_NE(climate[0].find("Location:" + st[2]), std::string::npos) << climate[0];
  EXPECT_EQ(climate[7].rfind(printf_g(std::stod(st[4])) + "," + printf_g(std::stod(st[3])) + "," +
                                 printf_g(std::stod(st[5])) + ",",
                             0),
            0u)
      << climate[7];
  const std::vector<std::string> hour = fields_of(hours[0], ',');
  EXPECT_EQ(climate[9], "0 " + hour[1] + " " + hour[4] + " " + hour[2] + " " + hour[3] + " 50");
  // rad.dat: the days it lists have a sun, the others none.
  const std::vector<std::string> rad = fields_of(lines_of(example("rad.dat"))[0], ' ');
  std::size_t listed = 0, unlisted = 0;
  for (const std::string& line : climate) {
    const std::vector<std::string> f = fields_of(line, ' ');
    if (f.size() != 6 || f[2].size() != 4 || f[2].find('.') != std::string::npos) continue;  // day lines
    if (f[0] == rad[0] && f[1] == rad[1]) {
      ++listed;
      EXPECT_GT(std::stod(f[4]), std::stod(f[3])) << line;
      EXPECT_GT(std::stod(f[5]), 0.0) << line;
    } else if (f[0] == "9" && f[1] == "1") {
      ++unlisted;
      EXPECT_EQ(f[3] + f[4] + f[5], "000") << line;
    }
  }
  EXPECT_GT(listed, 0u);
  EXPECT_GT(unlisted, 0u);

  // "clmtemp.txt": the asphalt thickness, and the years capping the days.
  const std::vector<std::string> clmtemp = lines_of(example("clmtemp.txt"));
  const std::vector<std::string> input = lines_of(read_file(p.folder / "input.tmp"));
  ASSERT_GT(input.size(), 60u);
  EXPECT_EQ(input[9].rfind("'Asphalt'," + printf_g(std::stod(clmtemp[0])) + ",", 0), 0u) << input[9];
  const int window = static_cast<int>((last - sys_days{first}).count()) + 1;
  EXPECT_EQ(input[59], std::to_string(std::min(2 * window + 1, 365 * std::stoi(clmtemp[2]) + 10)));
}

// The thickness warning's pause holds the run while the signals arrive: an
// input for 6 inches and a request for 12. The project has no history yet, so
// the placeholder stays behind.
TEST(Readme, ABackgroundJobIgnoresSigintAndStopsOnSigterm) {
  Project p;
  write_file(p.folder / "input.dat", "DES   \n2004 8 1 2\n12.0 0 0 -0.5 0.1\n0 0 0 0 0\n");
  synthetic_input::FrontEndInput in;
  in.directory = p.folder.string() + "/";
  synthetic_input::write_front_end_input(p.folder / "input.tmp", in);
  // As a script runs it: the job's standard input a pipe nobody writes to.
  write_file(p.root / "job.sh",
             "mkfifo keys\n'" PAVSIM_EXECUTABLE "' < keys > run.log &\nexec 3> keys\n"
             "for i in $(seq 600); do grep -q 'To continue enter' run.log && break; sleep 0.05; done\n"
             "kill -INT $!\nsleep 0.2\nkill $!\nwait $!\necho \"status $?\"\n");
  const auto r = p.run("bash '" + (p.root / "job.sh").string() + "'");
  EXPECT_EQ(r.output, "status 143\n");
  const std::string log = read_file(p.folder / "run.log");
  EXPECT_NE(log.find(" To continue enter <CR>\n Run interrupted\n"), std::string::npos) << log;
  EXPECT_EQ(read_file(p.folder / "progress.tmp"), "  -2\n");
  const std::string placeholder = read_file(p.folder / "tmp" / "thermal.tmp");
  EXPECT_EQ(placeholder.size(), 29u);
  EXPECT_EQ(placeholder, "      0      0     0.     0.\n");
}

}  // namespace
