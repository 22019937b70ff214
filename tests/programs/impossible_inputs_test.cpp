// Impossible requests and records, each a mutation of a sound project, through
// the real `pavsim`: the stop's status and words, and what the stop leaves
// behind (no result file, the older history byte for byte, no temporary).

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/test_support.h"
#include "synthetic_input/front_end_input.h"

namespace {

namespace fs = std::filesystem;
using testing_support::read_file;
using testing_support::write_file;

const std::string kSoundRequest = "DES   \n2004 8 1 20\n6.0 4.0 11.0 10.98 -3.68\n0 0 0 0 0\n";
// The criteria road on one creep-test sample (lines 6 to 27), `third` its third value.
std::string criteria_request(const std::string& third = "3.125657e-07") {
  return "JMFSPT\n2004 8 1 20\n6.0\n0.0\n1\n2.597112e-07\n2.812800e-07\n" + third +
         "\n3.385241e-07\n3.666383e-07\n4.074181e-07\n4.412539e-07\n3.606400e-07\n"
         "4.157998e-07\n5.018722e-07\n5.786334e-07\n6.671352e-07\n8.052351e-07\n9.283955e-07\n"
         "4.568551e-07\n5.752870e-07\n7.802210e-07\n9.824800e-07\n1.237171e-06\n1.677888e-06\n"
         "2.112852e-06\n386.71\n";
}
// A history of another thickness that every refused run must leave as it is.
const std::string kOlderHistory = " 960 6 4.0 0.0\n2000080100  52.0  52.0  52.0  52.0  52.0\n";

// Holds one throwaway project per case. `root` is a fresh TempDir, so nothing from an earlier case
// can be seen. The string fields are file texts that run() writes out, so a mutation only edits
// strings before run() is called.
struct Project {
  testing_support::TempDir root;
  fs::path folder() const { return root.path() / "proj"; }
  // Starts as the sound design request; cases that refuse "input.dat" replace the whole text.
  std::string request = kSoundRequest;
  std::string input;  // "input.tmp"
  std::string corrections;  // "LTTP_CORRECT.CSV" when not empty
  std::string criteria;     // "criteria.txt" when not empty

  // Builds a valid front-end input whose directory is the project folder with a trailing '/', the
  // same form that run() puts in "directory.txt".
  Project() {
    synthetic_input::FrontEndInput in;
    in.directory = folder().string() + "/";
    in.max_day_blocks = 40;
    input = synthetic_input::front_end_input_text(in);
  }
  // Replaces the first `from` of "input.tmp" by `to`.
  void edit(const std::string& from, const std::string& to) {
    // Only the first match is replaced. A `from` that isn't in the input fails the assertion.
    const std::size_t at = input.find(from);
    // ASSERT in a void helper returns from edit() alone. The case is still run on the unedited
    // input, and the failure stays on record.
    ASSERT_NE(at, std::string::npos) << from;
    input.replace(at, from.size(), to);
  }
  // Writes every file again on each call, so a Project run twice starts from the same files both
  // times.
  testing_support::CommandResult run() const {
    fs::create_directories(folder() / "tmp");
    // PAVSIM_DRIVE_C points pavsim at this "drive" folder, whose "directory.txt" names the project
    // folder.
    fs::create_directories(root.path() / "drive");
    write_file(root.path() / "drive" / "directory.txt", folder().string() + "/\n");
    write_file(folder() / "input.dat", request);
    write_file(folder() / "input.tmp", input);
    // The older history is always seeded, so every case can check whether the refusal left it byte
    // for byte.
    write_file(folder() / "tmp" / "thermal.tmp", kOlderHistory);
    // Optional files are written only when a case sets them. An empty string means the file is
    // absent, not empty.
    if (!corrections.empty()) write_file(folder() / "LTTP_CORRECT.CSV", corrections);
    if (!criteria.empty()) write_file(folder() / "criteria.txt", criteria);
    // stderr is merged into the output so the expected words can be searched in one string. stdin
    // is /dev/null, so any prompt reads end of file instead of waiting.
    return testing_support::run_command("cd '" + folder().string() + "' && PAVSIM_DRIVE_C='" +
                                        (root.path() / "drive").string() + "' '" +
                                        PAVSIM_EXECUTABLE + "' 2>&1 </dev/null");
  }
};

// Every refusal marks the progress file -2.
enum class Leaves {
  kNothing,       // refused before the simulation: no other file
  kNoResult,      // refused by its input phase: no result file
  kFailedResult,  // stopped in the day loop: no result file either
  kHistory,       // the simulation ended well; a later step stopped
};

// Each case mutates a fresh sound project, runs pavsim once, and checks four things: the exit
// status, the words of the message, the progress mark, and which files the stop leaves behind.
TEST(ImpossibleInputs, AreRefusedNamingFileRecordAndValue) {
  struct Case {
    const char* what;
    std::function<void(Project&)> mutate;
    // The expected exit status: 1 for most refusals, 2 for the "LTTP_CORRECT.CSV" cases.
    int status;
    // Empty when the message is not an "Input error in" naming a project file. In that case only
    // `words` are checked.
    std::string file;  // named in the message, below the project folder
    std::vector<std::string> words;
    Leaves leaves;
  };
  // These factories copy their text into the returned lambda, so each mutation owns its strings
  // after the factory's argument is gone.
  const auto request = [](std::string text) { return [text](Project& p) { p.request = text; }; };
  const auto edit = [](std::string from, std::string to) {
    return [from, to](Project& p) { p.edit(from, to); };
  };
  const auto corrections = [](std::string text) {
    return [text](Project& p) { p.corrections = text; };
  };
  // Cases are grouped by the file that holds the bad value. The order has no effect, since each
  // case builds its own Project.
  const Case cases[] = {
      // "input.dat"
      {"start month 13", request("DES   \n2004 13 1 20\n6.0 4 11 10.98 -3.68\n0 0 0 0 0\n"), 1,
       "input.dat", {"line 2: start month 13; it must be 1 to 12"}, Leaves::kNothing},
      {"start month 0", request("DES   \n2004 0 1 20\n6.0 4 11 10.98 -3.68\n0 0 0 0 0\n"), 1,
       "input.dat", {"line 2: start month 0;"}, Leaves::kNothing},
      {"start day 40", request("DES   \n2004 8 40 20\n6.0 4 11 10.98 -3.68\n0 0 0 0 0\n"), 1,
       "input.dat", {"line 2: start day 40 of month 8 of 2004; it must be 1 to 31"},
       Leaves::kNothing},
      {"29 February of a common year",
       request("DES   \n2003 2 29 20\n6.0 4 11 10.98 -3.68\n0 0 0 0 0\n"), 1, "input.dat",
       {"start day 29 of month 2 of 2003; it must be 1 to 28"}, Leaves::kNothing},
      {"design life 0", request("DES   \n2004 8 1 0\n6.0 4 11 10.98 -3.68\n0 0 0 0 0\n"), 1,
       "input.dat", {"line 2: design life of 0 years; it must be 1 to 833"}, Leaves::kNothing},
      {"design life -3", request("DES   \n2004 8 1 -3\n6.0 4 11 10.98 -3.68\n0 0 0 0 0\n"), 1,
       "input.dat", {"design life of -3 years"}, Leaves::kNothing},
      {"design life 834", request("DES   \n2004 8 1 834\n6.0 4 11 10.98 -3.68\n0 0 0 0 0\n"), 1,
       "input.dat", {"design life of 834 years"}, Leaves::kNothing},
      {"thickness 0.1", request("DES   \n2004 8 1 20\n0.1 4 11 10.98 -3.68\n0 0 0 0 0\n"), 1,
       "input.dat",
       {"line 3: asphalt thickness 0.1 inches; it must be above 0.2, the thinnest layer a "
        "temperature history can stand for"},
       Leaves::kNothing},
      {"thickness less its spread 0.1",
       request("   VOL\n2004 8 1 20\n2.0 4 11 10.98 -3.68\n1.9 0.5 0.5 0 0\n"), 1, "input.dat",
       {"line 4: asphalt thickness 2.0 less its spread"}, Leaves::kNothing},
      // requests the criteria road cannot run: refused before anything runs
      {"JMFSPT without a sample", request("JMFSPT\n2004 8 1 20\n6.0\n0.0\n0\n"), 1, "input.dat",
       {"line 1: the codes \"JMF\" and \"SPT\" ask for the criteria road with 0 creep-test "
        "samples; it runs one case per sample, so it needs the second code \"SPT\" and at least "
        "one sample, or the first code \"DES\" for the design road"},
       Leaves::kNothing},
      {"JMF with five means", request("JMF   \n2004 8 1 20\n6.0 4 11 10.98 -3.68\n0 0 0 0 0\n"), 1,
       "input.dat", {"line 1: the codes \"JMF\" and \"   \" ask for the criteria road with 0"},
       Leaves::kNothing},
      {"des", request("des\n2004 8 1 20\n6.0 4 11 10.98 -3.68\n0 0 0 0 0\n"), 1, "input.dat",
       {"the codes \"des\" and \"   \" ask for the criteria road", "\"DES\" for the design road"},
       Leaves::kNothing},
      {"a criteria request on a fresh project", request(criteria_request()), 1, "",
       {" You must run the design option first\n No \"", "/proj/criteria.txt\" for the codes "
        "\"JMF\" and \"SPT\" of \"input.dat\", which ask for the criteria road"},
       Leaves::kNothing},
      {"a negative spread",
       request("   VOL\n2004 8 1 20\n6.0 4 11 10.98 -3.68\n-1 0.5 0.5 0 0\n"), 1, "input.dat",
       {"line 4: spread -1.0 of the asphalt thickness; a spread is a standard deviation, 0 or "
        "more"},
       Leaves::kNothing},
      {"nine samples on the criteria road",
       request([] {
         std::string r = "JMFSPT\n2004 8 1 20\n6.0\n0.0\n9\n";
         for (int v = 0; v < 9 * 22; ++v) r += "1.5\n";
         return r;
       }()),
       1,
       "input.dat",
       {"line 5: 9 creep-test samples; the criteria road runs at most 8, one case each"},
       Leaves::kNothing},
      {"the design road on no sample", request("DESSPT\n2004 8 1 20\n6.0\n0.0\n0\n"), 1,
       "input.dat",
       {"line 5: 0 creep-test samples; with the second code \"SPT\" the design case runs on the "
        "first sample, so it needs at least one"},
       Leaves::kNothing},
      {"a negative sample count", request("DESSPT\n2004 8 1 20\n6.0\n0.0\n-1\n"), 1, "input.dat",
       {"line 5: -1 creep-test samples; the count must be 0 or more"}, Leaves::kNothing},
      {"air voids too wide for doc-17a.dat",
       request("DES   \n2004 8 1 20\n6.0 1e9 11 10.98 -3.68\n0 0 0 0 0\n"), 1, "input.dat",
       {"line 3: air voids 1e+09 does not fit its field (F14.5) of \"doc-17a.dat\""},
       Leaves::kNothing},
      // "input.tmp"
      {"bound-layer counts 2 0", edit("/\n1 0\n", "/\n2 0\n"), 1, "input.tmp",
       {"record 8: bound-layer counts 2 and 0 make layer 2 \"Base\" bound, but it has the "
        "records of an unbound layer"},
       Leaves::kNoResult},
      {"bound-layer counts 1 1", edit("/\n1 0\n", "/\n1 1\n"), 1, "input.tmp",
       {"record 8: bound-layer counts 1 and 1 make layer 2"}, Leaves::kNoResult},
      {"bound-layer counts 0 0", edit("/\n1 0\n", "/\n0 0\n"), 1, "input.tmp",
       {"make layer 1 \"Asphalt\" unbound"}, Leaves::kNoResult},
      {"spacing lost against the depth above", edit("'Base',10,2,", "'Base',10,1e-7,"), 1,
       "input.tmp",
       {"record L1 of layer 2: nodal spacing 1e-07 is lost against the depth 6.0 inches of "
        "node 7"},
       Leaves::kNoResult},
      {"spacing of 1e30", edit("'Base',10,2,", "'Base',10,1e30,"), 1, "input.tmp",
       {"record L1 of layer 2: nodal spacing 1e+30 is wider than the layer's thickness 10.0"},
       Leaves::kNoResult},
      {"output interval of 24 hours", edit(" 0.1 1\n", " 0.1 24\n"), 1, "input.tmp",
       {"(record 9): output interval of 24.0 hours; the temperature history is read hourly"},
       Leaves::kNoResult},
      {"year 10000", edit("\n8 1 2000 ", "\n8 1 10000 "), 1, "input.tmp",
       {"(day record of day 1): year 10000; it must be 1 to 9999"}, Leaves::kNoResult},
      {"path length 0", edit("\n12  2  1\n", "\n0  2  1\n"), 1, "input.tmp",
       {"record T1: drainage path length 0.0; it must be above 0"}, Leaves::kNoResult},
      {"gravel content 1e30", edit("\n2 4.5 90.5 5\n", "\n2 4.5 1e30 5\n"), 1, "input.tmp",
       {"record T2: gravel content 1e+30 percent; it must be 0 to 100"}, Leaves::kNoResult},
      // "LTTP_CORRECT.CSV": the first line holds the depths, the next the corrections
      {"a correction below absolute zero", corrections("1\nDEPTH,1.0\n8/1/2000,-600\n"), 2,
       "", {"\"LTTP_CORRECT.CSV\"", "line 3", "field 1: the temperature -600.0 C is below "
            "absolute zero (-273.15 C)"},
       Leaves::kFailedResult},
      {"a correction beyond single precision in deg F",
       corrections("1\nDEPTH,1.0\n8/1/2000,3.4e38\n"), 2, "",
       {"line 3", "field 1: the temperature 3.4e+38 C does not convert to deg F"},
       Leaves::kFailedResult},
      // the last guard of the day loop
      {"a nodal temperature of 1e30", edit("\n52 0\n", "\n1e30 0\n"), 1, "",
       {" Run error: day 1 (8/1/2000), hour 0: the temperature of node 1 is 1e+30 F, outside "
        "-459.67 to 1000 F"},
       Leaves::kFailedResult},
      // a sample value refused in the table the run writes from it is named as typed
      {"a creep compliance below 0",
       [](Project& p) {
         p.request = criteria_request("-3.1e-07");
         // A "criteria.txt" is given so the criteria road gets past its "run the design option
         // first" stop and reaches the sample check.
         p.criteria = "       240      1474.8\n";
       },
       1, "input.dat",
       {"line 8: creep-test sample 1, value 3, -3.1e-07: the creep compliance at -4 F after 5 s "
        "must be positive (read back from \"",
        "/proj/fi1.dat\", line 4, which the run writes from the sample)"},
       Leaves::kHistory},
      // a Prony fit that turns negative speaks in words, then in numbers
      {"a mixture whose Prony fit turns negative",
       request("DES   \n2004 8 1 20\n6.0 4 11 8.755 -2.905\n0 0 0 0 0\n"), 1, "",
       {" The Prony-series fit of the creep compliance failed for case 1 (creep table \"",
        "master-gen.dat\"): with 4, 3 and 2 retardation times a coefficient comes out negative",
        "the mixture's creep data cannot be represented\n 3 -"},
       Leaves::kHistory},
  };
  // SCOPED_TRACE labels every failure below with the case's `what`, since all cases share these
  // assertions.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new Project per case, so its TempDir and every file in it are gone before the next case.
    Project p;
    c.mutate(p);
    const testing_support::CommandResult r = p.run();
    EXPECT_EQ(r.status, c.status) << r.output;
    if (!c.file.empty()) {
      // The expected path is built from folder(), so it matches the absolute path pavsim prints
      // inside the quotes.
      EXPECT_NE(r.output.find("Input error in \"" + (p.folder() / c.file).string() + "\""),
                std::string::npos)
          << r.output;
    }
    for (const std::string& words : c.words)
      EXPECT_NE(r.output.find(words), std::string::npos) << words << "\nin:\n" << r.output;

    // Every case, whatever it leaves behind, must end with the progress file holding exactly "
    // -2\n".
    EXPECT_EQ(read_file(p.folder() / "progress.tmp"), "  -2\n");
    // kHistory cases are skipped here because their simulation finished and may have written
    // result files before the later step stopped.
    if (c.leaves != Leaves::kHistory) {
      // " 1.txt" and the names starting with '.' are checked as written, joined to the project
      // folder.
      for (const char* result : {".tem", ".crl", ".wat", ".por", ".drn", "res.txt", " 1.txt",
                                 "doc-17a.dat", "i2.dat"})
        EXPECT_FALSE(fs::exists(p.folder() / result)) << result;
    }
    if (c.leaves != Leaves::kHistory) {
      // Every refusal before the simulation finished must keep the seeded history exactly. A
      // kHistory run was allowed to rewrite it.
      EXPECT_EQ(read_file(p.folder() / "tmp" / "thermal.tmp"), kOlderHistory);
    }
    // The scan covers the whole root, the "drive" folder included, so a ".part" file left anywhere
    // fails the case.
    for (const auto& f : fs::recursive_directory_iterator(p.root.path()))
      EXPECT_NE(f.path().extension(), ".part") << f.path();
  }
}

}  // namespace
