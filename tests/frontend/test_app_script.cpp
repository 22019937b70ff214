/*
 * Tests RunScriptHeadless, which plays a .tvs script of key, click, set, leave and expect commands
 * against the dialogs with no display. It reports problems on an error stream as "tervon:
 * path:line: …". Play writes the script into a temporary project and returns the status with that
 * stream's text. The smoke test runs a script kept beside the test data against the demo project;
 * a table checks statuses and exact messages.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>

#include "demo_data/demo_data.h"
#include "frontend/run_script.h"
#include "frontend/temp_project.h"

namespace {

using frontend_test::TempProject;

struct RunResult {
  int status = -1;
  std::string err;
};

// The script always goes to play.tvs at the project root, which the expected messages name.
RunResult Play(const TempProject& project, const std::string& script) {
  const auto path = project.root() / "play.tvs";
  TempProject::Write(path, script);
  std::ostringstream err;
  RunResult r;
  r.status = tervon::RunScriptHeadless(path, err);
  r.err = err.str();
  return r;
}

TEST(AppScript, TheSmokeScriptPassesHeadless) {
  TempProject project;
  // After writing the demo project, TERVON_SHOTS points at a folder inside it; running headless
  // must leave that folder uncreated.
  demo::WriteDemoProject(project.project());
  ::setenv("TERVON_SHOTS", (project.root() / "shots").c_str(), 1);
  const auto smoke = std::filesystem::path(TEST_DATA_DIR).parent_path() / "frontend/scripts/smoke.tvs";
  std::ostringstream err;
  EXPECT_EQ(tervon::RunScriptHeadless(smoke, err), 0) << err.str();
  EXPECT_EQ(err.str(), "");
  EXPECT_FALSE(std::filesystem::exists(project.root() / "shots")) << "no screenshots without a display";
}

TEST(AppScript, StatusAndMessages) {
  struct Case {
    const char* name;
    std::string script;
    int status;
    std::string err;
  };
  // Status is 1 on a failed expectation, on an action or expectation with no dialog open, and on
  // an unknown command. An unknown command is reported before any earlier line runs. A script that
  // ends with dialogs still open returns 0 but reports each dialog it closed.
  const Case cases[] = {
      {"both dialogs closed by keys", "key escape\nexpect-end IDCANCEL\nkey enter\nexpect-end IDOK\n", 0, ""},
      {"a failed expectation", "click 1008\nexpect-visible 1007\n", 1,
       "tervon: <root>/play.tvs:2: control 1007 is hidden in \"Environment/Climatic\"\n"},
      {"the About box on top", "click 2\nclick 16\nexpect-text 1000 tervon Version 1.1\n", 1,
       "tervon: <root>/play.tvs:3: control 1000 reads \"tervon Version 1.0\", expected \"tervon Version 1.1\"\n"},
      {"script runs out: the working dialog, then the closing one", "click 1008\n", 0,
       "tervon: <root>/play.tvs ended with \"Environment/Climatic\" still open; it was closed\n"
       "tervon: <root>/play.tvs ended with \"Environment/Climatic\" still open; it was closed\n"},
      {"expectations after the last dialog closed", "key escape\nkey enter\nexpect-end IDCANCEL\n", 1,
       "tervon: <root>/play.tvs:3: \"Environment/Climatic\" ended with 1, expected 2\n"},
      {"no action once every dialog closed", "key escape\nkey enter\nclick 1\n", 1,
       "tervon: <root>/play.tvs:3: no dialog is open\n"},
      // A box of two lines: the second line under the first, where its text begins.
      {"a box of two lines", "click 1008\nclick 1010\nset 1001 99\nleave 1001\nclick 2\nexpect-end IDCANCEL\n"
       "key enter\nexpect-end IDOK\n", 0,
       "tervon: <root>/play.tvs:4: message \"Environment/Climatic\": Latitude is a number greater than 0 and less\n"
       "<indent>than 66(artic circle) in the northern hemisphere.\n"},
      {"syntax error before anything runs", "click 2\nfrobnicate\n", 1, "tervon: <root>/play.tvs:2: unknown command \"frobnicate\"\n"},
  };
  for (const Case& c : cases) {
    TempProject project;
    demo::WriteStationList(project.project());
    const RunResult r = Play(project, c.script);
    EXPECT_EQ(r.status, c.status) << c.name;
    std::string shown = r.err;
    const std::string root = project.root().string();
    // Replaces every occurrence of the temporary root with "<root>", so expected messages do not
    // depend on where the project lives.
    for (std::size_t at; (at = shown.find(root)) != std::string::npos;) shown.replace(at, root.size(), "<root>");
    std::string err = c.err;
    // A two-line message's second line is indented to where the first line's text begins. That
    // column is this prefix's length plus the root's length, since the prefix here leaves the root
    // out.
    const std::size_t head = std::string("tervon: /play.tvs:4: message \"Environment/Climatic\": ").size();
    if (const std::size_t at = err.find("<indent>"); at != std::string::npos)
      err.replace(at, 8, std::string(head + root.size(), ' '));
    EXPECT_EQ(shown, err) << c.name;
  }
}

}  // namespace
