/*
 * Tests dispatch_analysis, which takes an AnalysisRequest and an EngineRun of callables. Based on
 * the two analysis codes, it may run a temperature-history simulation and a grade check, then runs
 * one of the design, volumetric or criteria options and writes the summary files i2.dat,
 * i_criteria.dat and tc240.dat. write_summary_files is also tested on its own. Most tests replace
 * every callable with Doubles, whose log gives the call order, so each table row states the whole
 * expected sequence. The last test runs the real options from make_engine_run, in order, on one
 * shared folder, so files carry over from one road to the next.
 */
#include "engine/main/dispatcher.h"

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/option_doubles.h"
#include "engine/temp_project.h"
#include "platform/record_io.h"

namespace {

using engine_test::TempDrive;

// Doubles for everything the dispatcher calls: each records that it ran and
// what it saw, and each option writes one record on the results channel.
struct Doubles {
  // Names of the doubles in the order they ran; tests compare it whole against the expected road.
  std::vector<std::string> log;
  float pg_intercept = 0, pg_slope = 0;
  // Copied when an option runs, so a test can see what the dispatcher handed over after the grade
  // check.
  std::array<double, 5> seen_deviations{};
  std::array<std::int32_t, 4> seen_integers{};
  // Stays -1 until an option runs and copies the criterion from its arguments.
  float seen_criterion = -1;
  std::vector<float> sim_thickness, sim_deviation;
  std::string sim_file;
  std::vector<std::int32_t> fill_keys;  // what the option writes into sample_keys

  // Every lambda captures this, so the Doubles must outlive the returned EngineRun and every call
  // made through it.
  engine::EngineRun run() {
    engine::EngineRun r;
    // Keeps the thickness, deviation and history path of each simulation call; the third text
    // argument is ignored.
    r.histories.set_simulation([this](float t, float d, const platform::FixedText<255>&,
                                      const platform::FixedText<255>& file) {
      log.push_back("simulation");
      sim_thickness.push_back(t);
      sim_deviation.push_back(d);
      sim_file = file.str();
    });
    // Stands in for the grade check: it keeps the two values it gets and returns 0.1 and 0.06
    // through the references, which the first test expects to find in deviations 3 and 4.
    r.check_pg_grade = [this](float a, float b, float& sa, float& sb) {
      log.push_back("pg");
      pg_intercept = a;
      pg_slope = b;
      sa = 0.1f;
      sb = 0.06f;
    };
    // The inner lambda keeps the name pointer, so name must be a string literal or otherwise
    // outlive the run.
    auto option = [this](const char* name) {
      return [this, name](engine::OptionArgs& args) {
        log.push_back(name);
        seen_deviations = args.variable_deviations;
        seen_integers = args.cracking.analysis_integers;
        seen_criterion = args.design_criterion;
        // Fills as many entries as fill_keys holds, with results 0, 0.5, 1.0, … (0.5 × index), so
        // a test can trace i2.dat; fill_keys must fit the option's arrays.
        for (std::size_t i = 0; i < fill_keys.size(); ++i) {
          args.sample_keys[i] = fill_keys[i];
          args.sample_results[i] = 0.5 * static_cast<double>(i);
        }
        // One record on the results unit shows which option wrote res.txt.
        platform::write_list(engine::kResultsUnit, std::string("written by ") + name);
      };
    };
    r.run_design_option = option("design");
    r.run_vol_option = option("volumetric");
    r.run_criteria_option = option("criteria");
    return r;
  }
};

engine::AnalysisRequest request(const char* code1, const char* code2, double spread) {
  engine::AnalysisRequest rq;
  rq.work_directory = "c:\\proj\\";
  rq.analysis_code = {code1, code2};
  rq.analysis_integers = {2001, 2, 3, 20};
  rq.variable_means = {4.0, 1.0, 2.0, 8.1290000001, -2.648};
  rq.variable_deviations = {spread, 0.1, 0.2, 0.5, 0.7};
  return rq;
}

// In this table only "JMF" rows simulate. "DES" picks design; otherwise "VOL" or "vol" picks
// volumetric, and any other second code picks criteria. Only the exact "SPT" skips the grade
// check, so " SP" and "spt" still call it.
TEST(DispatchAnalysis, ChoosesTheOptionByCode) {
  struct Case {
    const char* code1;
    const char* code2;
    std::vector<std::string> log;
  };
  const Case cases[] = {
      {"DES", "VOL", {"pg", "design"}},
      {"JMF", "vol", {"simulation", "pg", "volumetric"}},
      {"   ", "SPT", {"criteria"}},
      {"   ", " SP", {"pg", "criteria"}},
      {"   ", "spt", {"pg", "criteria"}},
      {"JMF", "   ", {"simulation", "pg", "criteria"}},
      {"FLD", "VOL", {"pg", "volumetric"}},
  };
  for (const auto& c : cases) {
    const std::string what = std::string(c.code1) + "/" + c.code2;
    // A fresh drive for each row, so files left by one road cannot satisfy the next. The tmp/keep
    // file gives the project a tmp folder, and criteria.txt lets the criteria road go on.
    TempDrive drive;
    drive.write("proj/tmp/keep", "");
    drive.write("proj/criteria.txt", "        12      2112.0\n");
    Doubles d;
    engine::EngineRun run = d.run();
    auto rq = request(c.code1, c.code2, 1.0);
    engine_test::ConsoleCapture console;
    engine::dispatch_analysis(run, rq);
    // Closing the units lets res.txt be read complete.
    platform::close_all_units();

    EXPECT_EQ(d.log, c.log) << what;
    // Every road here prints the same single console record.
    EXPECT_EQ(console.text(), " 5\n") << what;
    const bool spt = std::string(c.code2) == "SPT";
    if (!spt) {
      EXPECT_EQ(d.pg_intercept, 8.129f) << what;
      EXPECT_EQ(d.pg_slope, -2.648f) << what;
    }
    // With "SPT" the request's spreads 0.5 and 0.7 pass through unchanged. Otherwise the grade
    // double's 0.1f and 0.06f, widened to double, replace them.
    EXPECT_EQ(d.seen_deviations[3], spt ? 0.5 : static_cast<double>(0.1f)) << what;
    EXPECT_EQ(d.seen_deviations[4], spt ? 0.7 : static_cast<double>(0.06f)) << what;
    // The replacement is also made in the request itself, not only in the option's arguments.
    EXPECT_EQ(rq.variable_deviations, d.seen_deviations) << what;
    EXPECT_EQ(d.seen_integers, (std::array<std::int32_t, 4>{2001, 2, 3, 20})) << what;
    if (d.log.back() == "criteria") {
      EXPECT_EQ(d.seen_criterion, 2112.0f) << what;
    }
    // res.txt holds only the chosen option's record, written list-directed with one leading blank.
    EXPECT_EQ(drive.read("proj/res.txt"), " written by " + d.log.back() + "\n") << what;
    // The history file appears only on rows whose first call was the simulation.
    EXPECT_EQ(drive.exists("proj/tmp/thermal.tmp"), d.log.front() == "simulation") << what;
    // All three summary files are written on every road, even when the option filled nothing.
    for (const char* f : {"proj/i2.dat", "proj/i_criteria.dat", "proj/tc240.dat"})
      EXPECT_TRUE(drive.exists(f)) << what << " " << f;
  }
}

// Every row uses "SPT". Spread 0.01 does not simulate but 0.0099 does. The spread 0.01f widened to
// 0.0099999998 also does not, so the spread is compared after rounding to single precision. "JMF"
// simulates at spread 1.0. With spread 0, the thickness and any header already in tmp decide. A
// thin layer gets a history file without any simulation call.
TEST(DispatchAnalysis, ConsidersTheSimulationBySpreadAndCode) {
  struct Case {
    const char* what;
    const char* code1;
    double spread;
    double thickness;
    const char* header;  // nullptr: no history yet
    bool header_written;
    bool simulated;
  };
  const Case cases[] = {
      {"spread 0.01", "DES", 0.01, 4.0, nullptr, false, false},
      {"spread 0.0099", "DES", 0.0099, 4.0, nullptr, true, true},
      {"spread 0.0099999998", "DES", static_cast<double>(0.01f), 4.0, nullptr, false, false},
      {"JMF, spread 1.0", "JMF", 1.0, 4.0, nullptr, true, true},
      {"thin layer", "DES", 0.0, 0.15, nullptr, true, false},
      {"0.2 in single precision", "DES", 0.0, 0.2, nullptr, true, true},
      {"fits in single precision", "DES", 0.0, 4.20000004, " 8760 5 4. 0.\n", true, false},
      {"whole inches differ", "DES", 0.0, 4.05, " 8760 5 3.9 0.\n", true, true},
  };
  for (const auto& c : cases) {
    TempDrive drive;
    drive.write("proj/tmp/keep", "");
    drive.write("proj/criteria.txt", "        12      2112.0\n");
    // A prewritten header stands for a history left by an earlier run.
    if (c.header) drive.write("proj/tmp/thermal.tmp", c.header);
    Doubles d;
    engine::EngineRun run = d.run();
    auto rq = request(c.code1, "SPT", c.spread);
    // The thickness is the first mean.
    rq.variable_means[0] = c.thickness;
    engine_test::ConsoleCapture console;
    engine::dispatch_analysis(run, rq);
    platform::close_all_units();

    EXPECT_EQ(drive.exists("proj/tmp/thermal.tmp"), c.header_written) << c.what;
    ASSERT_EQ(d.sim_thickness.size(), c.simulated ? 1u : 0u) << c.what;
    if (c.simulated) {
      // The simulation gets the thickness in single precision and always a deviation of 0, even
      // when the spread is not 0. The history path is the work directory followed by
      // tmp\thermal.tmp.
      EXPECT_EQ(d.sim_thickness[0], static_cast<float>(c.thickness)) << c.what;
      EXPECT_EQ(d.sim_deviation[0], 0.0f) << c.what;
      EXPECT_EQ(d.sim_file, "c:\\proj\\tmp\\thermal.tmp") << c.what;
    }
    if (c.header) {
      // An unchanged header shows the existing history was not rewritten.
      EXPECT_EQ(drive.read("proj/tmp/thermal.tmp"), c.header) << c.what;
    }
  }
}

// The criterion is the second field of the record in criteria.txt. A field without a decimal point
// has one implied decimal, so 1234 reads as 123.4. Text after the field and a CR before the
// newline are ignored.
TEST(DispatchAnalysis, ReadsTheDesignCriterion) {
  struct Case {
    const char* record;
    float criterion;
  };
  const Case cases[] = {
      {"        12      2112.0", 2112.0f},
      {"        12        1234", 123.4f},  // one implied decimal
      {"        12      2112.0 trailing", 2112.0f},
  };
  for (const auto& c : cases) {
    TempDrive drive;
    drive.write("proj/criteria.txt", std::string(c.record) + "\r\n");
    Doubles d;
    engine::EngineRun run = d.run();
    auto rq = request("   ", "SPT", 1.0);
    engine_test::ConsoleCapture console;
    engine::dispatch_analysis(run, rq);
    EXPECT_EQ(d.seen_criterion, c.criterion) << c.record;
  }
}

// A criterion that is not a finite number is no criterion: the criteria option
// would compare every case with it. A failed check naming the file.
TEST(DispatchAnalysis, CriterionThatIsNotFiniteStops) {
  // Both NaN and -Infinity read as reals, so the stop comes from a check on the value, not from
  // the read.
  for (const char* record : {"        12         NaN", "        12   -Infinity"}) {
    TempDrive drive;
    drive.write("proj/criteria.txt", std::string(record) + "\n");
    Doubles d;
    engine::EngineRun run = d.run();
    auto rq = request("   ", "SPT", 1.0);
    engine_test::ConsoleCapture console;
    std::string message;
    // kStopDecided rather than an I/O stop, with a message that names the file and says "finite
    // number".
    EXPECT_EQ(engine_test::stop_status([&] { engine::dispatch_analysis(run, rq); }, &message),
              platform::kStopDecided)
        << record;
    EXPECT_NE(message.find("criteria.txt"), std::string::npos) << message;
    EXPECT_NE(message.find("finite number"), std::string::npos) << message;
    // The stop comes before the simulation, the grade check, the option and any summary file.
    EXPECT_TRUE(d.log.empty()) << record;
    EXPECT_FALSE(drive.exists("proj/i2.dat")) << record;
  }
}

// Without the criterion of a design run the criteria road stops before it
// simulates, checks or writes anything, and says what it looked for.
TEST(DispatchAnalysis, MissingCriterionStopsBeforeAnything) {
  // "JMF"/"SPT" at spread 0 takes the criteria road with a simulation, so stopping with no call
  // logged shows the criterion is looked for first. The existing res.txt and i2.dat stand for an
  // earlier run.
  TempDrive drive;
  drive.write("proj/res.txt", "an earlier result\n");
  drive.write("proj/i2.dat", " 1 2.0\n");
  Doubles d;
  engine::EngineRun run = d.run();
  auto rq = request("JMF", "SPT", 0.0);
  engine_test::ConsoleCapture console;
  EXPECT_EQ(engine_test::stop_status([&] { engine::dispatch_analysis(run, rq); }),
            platform::kStopDecided);
  // The exact two console records, naming the full path, both codes and the input file.
  EXPECT_EQ(console.text(),
            " You must run the design option first\n No \"c:\\proj\\criteria.txt\" for the codes "
            "\"JMF\" and \"SPT\" of \"input.dat\", which ask for the criteria road; a design run "
            "(\"DES\") writes it\n");
  EXPECT_TRUE(d.log.empty());
  // Earlier results survive untouched, with no partial file beside them. Neither the tmp folder
  // nor criteria.txt is created.
  EXPECT_EQ(drive.read("proj/res.txt"), "an earlier result\n");
  EXPECT_FALSE(drive.exists("proj/res.txt.part"));
  EXPECT_EQ(drive.read("proj/i2.dat"), " 1 2.0\n");
  for (const char* f : {"proj/i_criteria.dat", "proj/tc240.dat", "proj/criteria.txt", "proj/tmp"})
    EXPECT_FALSE(drive.exists(f)) << f;
}

// Keys 5, 7, 9, 0, 11: the list stops at the 0, so i2.dat holds three records with the results
// 0.0, 0.5 and 1.0 the double stored, and 11 is never written.
TEST(DispatchAnalysis, SummaryFromWhatTheOptionFilled) {
  TempDrive drive;
  drive.write("proj/keep", "");
  Doubles d;
  d.fill_keys = {5, 7, 9, 0, 11};
  engine::EngineRun run = d.run();
  auto rq = request("DES", "SPT", 1.0);
  engine_test::ConsoleCapture console;
  engine::dispatch_analysis(run, rq);
  EXPECT_EQ(drive.read("proj/i2.dat"), " 5 0.0\n 7 0.5\n 9 1.0\n");
  EXPECT_EQ(drive.read("proj/res.txt"), " written by design\n");
}

// Reads a summary file back free-form, one value per record.
template <class T>
std::vector<T> read_values(const TempDrive& drive, const char* rel) {
  std::vector<T> values;
  const std::string text = drive.read(rel);
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    T v{};
    EXPECT_EQ(platform::read_list_text(text.substr(start, end - start), v),
              platform::IoStatus::Ok);
    values.push_back(v);
    start = end + 1;
  }
  return values;
}

// Each key is written with its result, up to but not including the first key that is 0 or
// negative. {4, 5, -1, 6} gives two records and a leading 0 gives none. sample_capacity positive
// keys give sample_capacity records.
TEST(WriteSummaryFiles, SampleListEndsAtFirstNonPositiveKey) {
  struct Case {
    const char* what;
    std::vector<std::int32_t> keys;  // the rest stay 0
    std::size_t records;
  };
  std::vector<std::int32_t> all(engine::AnalysisRequest::sample_capacity);
  for (std::size_t i = 0; i < all.size(); ++i) all[i] = static_cast<std::int32_t>(i + 1);
  const Case cases[] = {
      {"first key 0", {0, 4, 5}, 0},
      {"-1 at position 3", {4, 5, -1, 6}, 2},
      {"all positive", all, all.size()},
  };
  // Values that need many digits, tiny and huge magnitudes and a negative zero. values[i] =
  // results[i % 6] × (i + 1), so index 1 holds 2/3.
  const double results[] = {0.1, 1.0 / 3.0, -2.5e-300, 123456.789, 1e22, -0.0};
  for (const auto& c : cases) {
    TempDrive drive;
    std::vector<std::int32_t> keys(engine::AnalysisRequest::sample_capacity, 0);
    std::vector<double> values(keys.size(), 0.0);
    std::copy(c.keys.begin(), c.keys.end(), keys.begin());
    for (std::size_t i = 0; i < values.size(); ++i) values[i] = results[i % 6] * (i + 1);
    std::vector<std::int32_t> criteria(64, 0);
    std::vector<double> cracking(64, 0.0);
    // With "c:\\" as the directory, the files land at the drive root and are read without a
    // folder.
    engine::write_summary_files("c:\\", 2, criteria, keys, values, cracking);

    const std::string text = drive.read("i2.dat");
    std::vector<std::string> lines;
    // One entry per newline-terminated record.
    for (std::size_t s = 0, e; s < text.size(); s = e + 1) {
      e = text.find('\n', s);
      lines.push_back(text.substr(s, e - s));
    }
    ASSERT_EQ(lines.size(), c.records) << c.what;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      std::int32_t key = 0;
      double value = 0;
      ASSERT_EQ(platform::read_list_text(lines[i], key, value), platform::IoStatus::Ok);
      EXPECT_EQ(key, keys[i]);
      // Exact comparison: each result must be written with enough digits to read back as the same
      // double.
      EXPECT_EQ(value, values[i]) << lines[i];
    }
  }
}

TEST(WriteSummaryFiles, CombinationArraysRowByRow) {
  TempDrive drive;
  // Element (r, c) of a 2 x 32 array stored by columns is at (c - 1) * 2 + (r - 1).
  std::vector<std::int32_t> criteria(64);
  std::vector<double> cracking(64);
  // Row 1 gets 100 + c and c/7, row 2 gets 200 + c and -1. For example, (2, 3) sits at index (3 −
  // 1) × 2 + 1 = 5 and holds 203.
  for (int c = 1; c <= 32; ++c)
    for (int r = 1; r <= 2; ++r) {
      criteria[(c - 1) * 2 + (r - 1)] = 100 * r + c;
      cracking[(c - 1) * 2 + (r - 1)] = r == 1 ? c / 7.0 : -1.0;
    }
  std::vector<std::int32_t> keys(10, 0);
  std::vector<double> values(10, 0.0);
  engine::write_summary_files("c:\\", 2, criteria, keys, values, cracking);

  // i_criteria.dat lists all of row 1, then all of row 2: 64 values.
  std::vector<std::int32_t> expected_criteria;
  for (int r = 1; r <= 2; ++r)
    for (int c = 1; c <= 32; ++c) expected_criteria.push_back(100 * r + c);
  EXPECT_EQ(read_values<std::int32_t>(drive, "i_criteria.dat"), expected_criteria);

  std::vector<double> expected_cracking;
  // tc240.dat holds row 1 only, 32 values; row 2's -1 never appears.
  for (int c = 1; c <= 32; ++c) expected_cracking.push_back(c / 7.0);
  EXPECT_EQ(read_values<double>(drive, "tc240.dat"), expected_cracking);
  // Every key is 0, so i2.dat is empty.
  EXPECT_EQ(drive.read("i2.dat"), "");
}

// Every road reaches its real option through make_engine_run, with only the
// simulation and the thermal-cracking run as doubles; the summary files hold
// what the option left in the arrays. On one folder, in order: the design
// option writes "criteria.txt", which the criteria road reads by columns and
// the volumetric road ("FLD") free-form.
TEST(DispatchAnalysis, EachRoadReachesItsOption) {
  using option_test::CrackRow;
  // Case c stays below the criterion until month 10c, then cracks; 1300 + c
  // at month 240.
  auto cases = [](int n) {
    // Case 2, for instance, reads 100 for months 1–19, 2000 from month 20, 1302 at month 240 and
    // 2000 at month 241, so its life is 20.
    std::vector<CrackRow> rows;
    for (int c = 1; c <= n; ++c)
      for (int k = 1; k <= 241; ++k)
        rows.push_back({c, k, k == 240 ? 1300.0 + c : k < 10 * c ? 100.0 : 2000.0});
    return rows;
  };
  std::vector<CrackRow> design;
  // The design output is one case over 240 months, 3000 throughout except 1234.5 at month 240,
  // which becomes the criterion in criteria.txt.
  for (int k = 1; k <= 240; ++k) design.push_back({1, k, k == 240 ? 1234.5 : 3000.0});
  struct Road {
    const char* code1;
    const char* code2;
    std::vector<std::vector<CrackRow>> outputs;  // per run call
    int cases;
    const char* first_result;
  };
  // Order matters: the design road runs first and writes criteria.txt for the roads after it. "
  // "/"VOL" makes two cracking runs, a design run and then 16 cases, while "FLD"/"vol" makes one.
  const Road roads[] = {
      {"DES", "   ", {design}, 0, "       240      1234.5"},
      {"   ", "SPT", {cases(2)}, 2, "       0.833    1301.000"},
      {"   ", "VOL", {design, cases(16)}, 16, "   correlation matrix"},
      {"FLD", "vol", {cases(16)}, 16, "   correlation matrix"},
  };
  // One drive for every road, so criteria.txt and tmp carry over.
  TempDrive drive;
  drive.write("proj/tmp/keep", "");
  for (const auto& road : roads) {
    const std::string what = std::string(road.code1) + road.code2;
    engine::EngineRun run = engine::make_engine_run();
    option_test::SimulationDouble sim;
    run.histories.set_simulation(sim.callable());
    option_test::RunDouble cracking_run;
    // One output queued for each expected run call, in call order.
    cracking_run.install(run.cracking);
    for (const auto& rows : road.outputs)
      cracking_run.outputs.push_back(option_test::crack_file(rows));
    auto rq = request(road.code1, road.code2, 0.0);
    // Other integers and means than request() sets; spreads are 0 throughout.
    rq.analysis_integers = {2004, 8, 1, 20};
    rq.variable_means = {6.0, 4.0, 11.0, 10.98, -3.68};
    rq.sample_count = road.cases;
    // 22 sample values per case.
    rq.sample_values.assign(22 * static_cast<std::size_t>(road.cases), 1e-6);
    engine_test::ConsoleCapture console;
    engine::dispatch_analysis(run, rq);
    platform::close_all_units();

    // rfind with position 0 checks that res.txt begins with the expected text.
    EXPECT_EQ(drive.read("proj/res.txt").rfind(road.first_result, 0), 0u) << what;
    // criteria.txt keeps the design road's record on every later road.
    EXPECT_EQ(drive.read("proj/criteria.txt"), "       240      1234.5\n") << what;
    if (road.cases > 0) {
      // The last cracking input carries the criterion 1234.5, written as "    1234.500".
      EXPECT_NE(cracking_run.run_files.back().find("    1234.500\n"), std::string::npos) << what;
    }
    // "i2.dat" holds every row read, in order; the combination files each
    // case's life and its cracking at month 240.
    std::string i2;
    for (const auto& rows : road.outputs)
      for (const auto& r : rows) i2 += platform::format_list(r.key, r.cracking) + "\n";
    EXPECT_EQ(drive.read("proj/i2.dat"), i2) << what;
    // lives is the 2 × 32 criteria array read row by row: row 1 holds each case's life 10c and row
    // 2 stays 0. at240 holds 1300 + c for case c.
    std::vector<std::int32_t> lives(64, 0);
    std::vector<double> at240(32, 0.0);
    for (int c = 1; c <= road.cases; ++c) {
      lives[static_cast<std::size_t>(c - 1)] = 10 * c;
      at240[static_cast<std::size_t>(c - 1)] = 1300.0 + c;
    }
    EXPECT_EQ(read_values<std::int32_t>(drive, "proj/i_criteria.dat"), lives) << what;
    EXPECT_EQ(read_values<double>(drive, "proj/tc240.dat"), at240) << what;
  }
}

}  // namespace
