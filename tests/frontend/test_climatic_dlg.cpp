/*
 * Drives the climatic-data dialog through its control ids and checks what each click, selection or
 * focus change does. For each step it checks which controls are shown and enabled, what they hold
 * and what messages reach the host. Each test builds a Working fixture, whose dialog `dlg` sits on
 * a temporary project and whose host records messages. Visible() and Enabled() return id sets,
 * compared against sets built with Range, Union and Minus. Most tests click 1008 first and then
 * 1009 or 1010, because the two radios are hidden until that click. The last tests build the
 * dialog straight on a ScriptedHost to check its fixed definition and how it reads the project
 * directory file at start-up.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "frontend/working_dialog.h"

namespace {

using frontend_test::Ids;
using frontend_test::TempProject;
using frontend_test::Working;
using tervon::CClimaticDlg;

// Every id from first to last inclusive, so Range(1000, 1008) holds nine ids; first greater than
// last gives an empty Ids.
Ids Range(int first, int last) {
  Ids out;
  for (int id = first; id <= last; ++id) out.insert(id);
  return out;
}

// Collects the ids of every part into one Ids.
Ids Union(std::initializer_list<Ids> parts) {
  Ids out;
  for (const Ids& p : parts) out.insert(p.begin(), p.end());
  return out;
}

// Every control id the checks consider: the buttons 1, 2 and 3 and the 26 ids 1000 through 1025,
// 29 in all.
const Ids kAll = Union({{1, 2, 3}, Range(1000, 1025)});
// The latitude, longitude and elevation edits, whose kill-focus handlers appear in the message map
// checked below; in every state these tests reach they are disabled except after the interpolation
// radio.
const Ids kEdits = {1001, 1003, 1005};

// The ids of a that are not in b; Minus(kAll, kEdits), for example, leaves 26 of kAll's 29 ids.
Ids Minus(const Ids& a, const Ids& b) {
  Ids out;
  for (int id : a)
    if (!b.count(id)) out.insert(id);
  return out;
}

TEST(ClimaticDlg, StartsWithTheResetState) {
  Working w;
  // At the start only button 2, the months caption 1025 and the controls 1000 to 1008 are shown,
  // and every control but the three edits is enabled.
  EXPECT_EQ(w.Visible(), Union({{2, 1025}, Range(1000, 1008)}));
  EXPECT_EQ(w.Enabled(), Minus(kAll, kEdits));
  EXPECT_TRUE(w.host.messages().empty());
  // The reference month and year must hold 3 and 2006 before any control is touched.
  EXPECT_EQ(w.dlg->m_refMonth, 3);
  EXPECT_EQ(w.dlg->m_refYear, 2006);
  EXPECT_EQ(w.dlg->m_strDirectory, w.project.prefix());
  // The months caption is visible but empty; a station selection later fills it.
  EXPECT_EQ(w.dlg->model().Text(1025), "");
  EXPECT_EQ(w.dlg->model().Text(1), "Select Station");
}

TEST(ClimaticDlg, GenerateModeShowsTheTwoRoads) {
  Working w;
  // Set beforehand so that the check below shows OnGenerateMode clearing the imported flag.
  w.dlg->m_bImported = true;
  ASSERT_TRUE(w.dlg->Click(1008));
  EXPECT_FALSE(w.dlg->m_bImported);
  // The generate click hides 1000, 1007 and 1008 and shows the two radios with the edit rows 1001
  // to 1006.
  EXPECT_EQ(w.Visible(), Union({{2, 1009, 1010, 1025}, Range(1001, 1006)}));
  EXPECT_EQ(w.Enabled(), Minus(kAll, kEdits));
}

TEST(ClimaticDlg, StationRadioShowsTheListAndEmptiesTheEdits) {
  Working w;
  w.dlg->Click(1008);
  // Puts the dialog into a state the station radio must undo: edits enabled and holding text, a
  // list selection, and 3 and 1011 shown.
  for (int id : kEdits) {
    w.dlg->model().Enable(id);
    w.dlg->model().SetText(id, "12.5");
  }
  w.dlg->model().SetSelection(1018, 2);
  w.dlg->model().Show(3);
  w.dlg->model().Show(1011);
  ASSERT_TRUE(w.dlg->Click(1009));
  // The station road shows the list 1018 with button 1 and the captions 1017, 1022 and 1023, while
  // 3 and 1011 are hidden again.
  EXPECT_EQ(w.Visible(), Union({{1, 2, 1009, 1010, 1017, 1018, 1022, 1023, 1025}, Range(1001, 1006)}));
  EXPECT_EQ(w.Enabled(), Minus(kAll, kEdits));
  for (int id : kEdits) EXPECT_EQ(w.dlg->model().Text(id), "") << id;
  // A selection of -1 means that no list entry is selected.
  EXPECT_EQ(w.dlg->model().Selection(1018), -1);
  EXPECT_TRUE(w.dlg->model().IsChecked(1009));
}

TEST(ClimaticDlg, InterpolateRadioHidesTheListAndEnablesTheEdits) {
  Working w;
  w.dlg->Click(1008);
  w.dlg->Click(1009);
  w.dlg->model().SetSelection(1018, 1);
  w.dlg->model().SetText(1023, "TESTLAND");
  // Leftover text from an earlier station, which the interpolation radio must clear.
  w.dlg->m_strStationText = "Station:BIRCH FIELD - ...";
  ASSERT_TRUE(w.dlg->Click(1010));
  // The longitude check finds no valid site in the empty edits, so nothing more
  // is shown.
  EXPECT_EQ(w.Visible(), Union({{2, 1009, 1010}, Range(1001, 1006)}));
  // Only on this road are the three edits enabled, which makes Enabled() equal to kAll.
  EXPECT_EQ(w.Enabled(), kAll);
  EXPECT_EQ(w.dlg->model().Text(1023), "");
  EXPECT_EQ(w.dlg->model().Selection(1018), -1);
  EXPECT_EQ(w.dlg->m_strStationText, "") << "a later climatic data file must not name that station";

  // Back to the station road: the edits are emptied and disabled again.
  w.dlg->model().SetText(1001, "40.1");
  w.dlg->Click(1009);
  EXPECT_EQ(w.Visible(), Union({{1, 2, 1009, 1010, 1017, 1018, 1022, 1023, 1025}, Range(1001, 1006)}));
  EXPECT_EQ(w.Enabled(), Minus(kAll, kEdits));
  EXPECT_EQ(w.dlg->model().Text(1001), "");
}

TEST(ClimaticDlg, SelectStationWithoutSelectionChangesNothing) {
  Working w;
  w.dlg->Click(1008);
  w.dlg->Click(1009);
  // Takes a snapshot of every control before Select Station is pressed with no selection; the loop
  // below walks Ids() again in the same order, indexing this vector.
  std::vector<dialog::ControlState> before;
  for (int id : w.dlg->model().Ids()) before.push_back(w.dlg->model().State(id));
  ASSERT_TRUE(w.dlg->Click(1));
  // The prompt goes to the host while the dialog stays open.
  EXPECT_TRUE(w.Shown("Select weather station."));
  EXPECT_FALSE(w.dlg->ended());
  std::size_t i = 0;
  for (int id : w.dlg->model().Ids()) {
    const dialog::ControlState& now = w.dlg->model().State(id);
    const dialog::ControlState& was = before[i++];
    EXPECT_EQ(now.visible, was.visible) << id;
    EXPECT_EQ(now.enabled, was.enabled) << id;
    EXPECT_EQ(now.text, was.text) << id;
    EXPECT_EQ(now.selection, was.selection) << id;
    EXPECT_EQ(now.checked, was.checked) << id;
  }
  // No climatic data file is started when no station was chosen.
  EXPECT_FALSE(frontend_test::fs::exists(w.project.project() / "hcd.tmp"));
}

TEST(ClimaticDlg, AStationWithoutHourlyFileIsReportedAndTheDialogStays) {
  Working w;
  w.dlg->Click(1008);
  w.dlg->Click(1009);
  w.dlg->model().SetSelection(1018, 6);  // HAZEL has no hourly file
  ASSERT_TRUE(w.dlg->Click(1));
  bool reported = false;
  // A message counts only if it starts with "Weather station file " (21 characters) and ends with
  // " missing." (9); requiring at least 30 characters keeps the two parts from overlapping.
  for (const std::string& text : w.Messages())
    reported |= text.rfind("Weather station file ", 0) == 0 && text.size() >= 30 &&
                text.compare(text.size() - 9, 9, " missing.") == 0;
  EXPECT_TRUE(reported);
  EXPECT_FALSE(w.dlg->ended());
  const Ids visible = w.Visible();
  EXPECT_TRUE(visible.count(1) && visible.count(1021)) << "button 1 and the progress bar shown again";
  // The controls 1022, 1025 and the current-file caption 1000 stay hidden after the failure.
  EXPECT_FALSE(visible.count(1022) || visible.count(1025) || visible.count(1000));
  // Neither the temporary files nor the completion marker check.txt is left behind.
  EXPECT_FALSE(frontend_test::fs::exists(w.project.project() / "hcd.tmp"));
  EXPECT_FALSE(frontend_test::fs::exists(w.project.project() / "input.tmp"));
  EXPECT_FALSE(frontend_test::fs::exists(w.project.drive() / "check.txt"));
}

// A station refused once "Select Station" was pressed, by the build of its
// climatic data file or by the engine input, leaves the choice of another: the
// list, its captions and "Select Station" are back, and the next station goes
// through to the end of the road.
TEST(ClimaticDlg, ARefusedStationLeavesTheChoiceOfAnother) {
  // Each case gives a name, the list index of the refused station and an optional damage applied
  // to the demo project before the dialog starts.
  const struct {
    const char* name;
    int station;
    void (*damage)(const frontend_test::fs::path&);
  } cases[] = {
      {"CEDAR: no year from August 1 for the engine input", 2, nullptr},
      {"ALDER cut to eleven months: no climatic data file",
       0,
       [](const frontend_test::fs::path& p) {
         const std::string all = TempProject::Read(p / "hcd/00017.hcd");
         // Keeps only the text from the first marker up to, but not including, the second, so the
         // hourly file loses everything outside that span.
         const std::size_t from = all.find("2005020100"), to = all.find("2006010100");
         frontend_test::WriteFile(p / "hcd/00017.hcd", all.substr(from, to - from));
       }},
  };
  for (const auto& c : cases) {
    // The setup replaces the default project writer, so each case starts from a fresh demo project
    // carrying its own damage.
    Working w([&](const frontend_test::fs::path& p) {
      demo::WriteDemoProject(p);
      if (c.damage) c.damage(p);
    });
    w.RoadOne(c.station);
    // Exactly one message, the refusal.
    EXPECT_EQ(w.Messages().size(), 1u) << c.name;
    EXPECT_FALSE(w.dlg->ended()) << c.name;
    const Ids visible = w.Visible();
    // Minus comes out empty only if every one of these ids is visible again.
    EXPECT_EQ(Minus({1, 1000, 1017, 1018, 1022, 1023, 1025}, visible), Ids{}) << c.name;
    EXPECT_FALSE(visible.count(1021)) << c.name;
    // No completion marker was written for the refused station.
    EXPECT_FALSE(w.Marker()) << c.name;

    w.dlg->SelectItem(1018, 1);  // BIRCH FIELD
    // The save-file prompt is answered with no file, yet the road still ends with IDOK and writes
    // the marker.
    w.host.QueueAnswer(dialog::FileDialogKind::Save, std::nullopt);
    w.dlg->Click(1);
    // Still one message: the accepted station adds none.
    EXPECT_EQ(w.Messages().size(), 1u) << c.name;
    EXPECT_TRUE(w.dlg->ended() && w.dlg->result() == dialog::IDOK) << c.name;
    EXPECT_TRUE(w.Marker()) << c.name;
  }
}

TEST(ClimaticDlg, AcceptAfterImportOnlyCloses) {
  Working w;
  w.dlg->m_bImported = true;
  // With an imported file, button 1 only closes the dialog; it is shown by hand because no road
  // was taken to show it.
  w.dlg->model().Show(1);
  ASSERT_TRUE(w.dlg->Click(1));
  EXPECT_TRUE(w.dlg->ended());
  EXPECT_EQ(w.dlg->result(), dialog::IDOK);
  EXPECT_TRUE(w.host.messages().empty()) << "nothing rebuilt or rewritten";
}

TEST(ClimaticDlg, CancelAndEscapeClose) {
  // Cancel and Escape both end the dialog with IDCANCEL and show nothing.
  for (bool escape : {false, true}) {
    Working w;
    w.dlg->Click(1008);
    EXPECT_TRUE(escape ? w.dlg->PressEscape() : w.dlg->Click(2));
    EXPECT_EQ(w.dlg->result(), dialog::IDCANCEL);
    EXPECT_TRUE(w.host.messages().empty());
  }
}

TEST(ClimaticDlg, EnterPressesTheVisibleDefaultButton) {
  Working w;
  EXPECT_FALSE(w.dlg->PressEnter()) << "neither 1 nor 3 is shown at the start";
  w.dlg->Click(1008);
  w.dlg->Click(1009);
  // After the station road, button 1 is the visible default, so Enter acts as a click on it and
  // reaches the same prompt as an empty selection.
  EXPECT_EQ(w.dlg->DefaultButton(), 1);
  w.dlg->PressEnter();
  EXPECT_TRUE(w.Shown("Select weather station."));
}

TEST(ClimaticDlg, LeavingTheElevationDoesNothing) {
  Working w;
  w.dlg->Click(1008);
  w.dlg->Click(1010);
  w.host.messages();
  const auto messages = w.host.messages().size();
  // The message count and the model revision taken here must be unchanged after focus leaves the
  // elevation edit.
  const auto revision = w.dlg->model().revision();
  ASSERT_TRUE(w.dlg->KillFocus(1005));
  EXPECT_EQ(w.host.messages().size(), messages);
  EXPECT_EQ(w.dlg->model().revision(), revision);
}

TEST(ClimaticDlg, MessageMapFollowsTheDesignOrder) {
  dialog::ScriptedHost host;
  auto dlg = std::make_unique<CClimaticDlg>(host);
  struct Row {
    dialog::Notify notify;
    int id;
    const char* handler;
  };
  const Row expected[] = {
      {dialog::Notify::KillFocus, 1001, "OnLatitudeKillFocus"},
      {dialog::Notify::KillFocus, 1005, "OnElevationKillFocus"},
      {dialog::Notify::Clicked, 3, "OnGenerateInterpolated"},
      {dialog::Notify::Clicked, 1008, "OnGenerateMode"},
      {dialog::Notify::Clicked, 1007, "OnImport"},
      {dialog::Notify::Clicked, 1010, "OnInterpolateRadio"},
      {dialog::Notify::KillFocus, 1003, "OnLongitudeKillFocus"},
      {dialog::Notify::SelChange, 1018, "OnStationSelChange"},
      {dialog::Notify::Clicked, 1009, "OnStationRadio"},
  };
  const auto& map = dlg->message_map();
  // Entries are compared by position, so order matters; the sizes must match first so the loop
  // cannot index past expected.
  ASSERT_EQ(map.size(), std::size(expected));
  for (std::size_t i = 0; i < map.size(); ++i) {
    EXPECT_EQ(map[i].notify, expected[i].notify) << i;
    EXPECT_EQ(map[i].id, expected[i].id) << i;
    EXPECT_EQ(map[i].handler, expected[i].handler) << i;
  }
}

TEST(ClimaticDlg, ControlCaptionsAreExact) {
  dialog::ScriptedHost host;
  auto dlg = std::make_unique<CClimaticDlg>(host);
  const auto& m = dlg->model();
  // Captions are compared character for character, including the double blank and the trailing
  // blank.
  EXPECT_EQ(m.Def(1010).caption, "Interpolate climatic data  for given location.");
  EXPECT_EQ(m.Def(1019).caption,
            "Select stations for generating interpolated climatic files.   The best interpolation occurs "
            "by selecting stations that are geographically close in differing directions. A station "
            "without missing any data is denoted (C)omplete. ");
  EXPECT_EQ(m.Def(1024).caption,
            "Press the Generate button after selecting desired weather stations and inputing Elevation "
            "and Depth of Water Table.");
  EXPECT_EQ(m.Def(1000).caption, "Current climatic data file: (none)");
  // Both 1 and 3 are default push buttons, and Enter goes to whichever of them is shown.
  EXPECT_EQ(m.Def(1).kind, dialog::ControlKind::DefPushButton);
  EXPECT_EQ(m.Def(3).kind, dialog::ControlKind::DefPushButton);
  EXPECT_EQ(dlg->def().width, 437);
  EXPECT_EQ(dlg->def().height, 254);
  // Every sunrise entry starts at zero.
  for (const auto& row : dlg->m_sunrise)
    for (double v : row) EXPECT_EQ(v, 0.0);
}

TEST(ClimaticDlgStartUp, ReadsTheProjectDirectory) {
  struct Case {
    const char* name;
    std::string content;  // of C:\directory.txt; "-" for no file
    std::string directory;
  };
  // Longer than the 1023 characters kept from the first line.
  const std::string long_line(1500, 'd');
  // Without a project folder, the working folder in full.
  const std::string here = frontend_test::fs::current_path().string() + "/";
  // The first line gives the directory, with its line end and trailing blanks dropped and cut to
  // 1023 characters; an empty, missing or blank first line falls back to the working folder with a
  // slash added.
  const Case cases[] = {
      {"CRLF", "/proj/dir/\r\nsecond line\r\n", "/proj/dir/"},
      {"no line end", "/proj/dir/", "/proj/dir/"},
      {"trailing blanks", "/proj/dir/   \n", "/proj/dir/"},
      {"1500 characters", long_line + "\n", long_line.substr(0, 1023)},
      {"empty file", "", here},
      {"missing file", "-", here},
      {"blank first line", "  \nsecond\n", here},
  };
  for (const Case& c : cases) {
    TempProject project;
    const auto file = project.drive() / "directory.txt";
    // The project's own directory file is removed so that each case alone decides what the file
    // holds.
    frontend_test::fs::remove(file);
    if (c.content != "-") TempProject::Write(file, c.content);
    dialog::ScriptedHost host;
    auto dlg = std::make_unique<CClimaticDlg>(host);
    dlg->OnInitDialog();
    EXPECT_EQ(dlg->m_strDirectory, c.directory) << c.name;
    // A station list that cannot be found is the only message.
    EXPECT_LE(host.messages().size(), 1u) << c.name;
    // The fallback to the working folder is said once, and only then.
    EXPECT_EQ(host.notes().size(), c.directory == here ? 1u : 0u) << c.name;
  }
}

TEST(ClimaticDlgStartUp, FindsTheDirectoryFileWhateverItsCase) {
  TempProject project;
  // Only a file whose name differs in case remains, and the dialog must still read it.
  frontend_test::fs::remove(project.drive() / "directory.txt");
  TempProject::Write(project.drive() / "Directory.TXT", project.prefix() + "\n");
  demo::WriteStationList(project.project());
  dialog::ScriptedHost host;
  auto dlg = std::make_unique<CClimaticDlg>(host);
  dlg->OnInitDialog();
  EXPECT_EQ(dlg->m_strDirectory, project.prefix());
  // All seven entries of the demo station list are counted.
  EXPECT_EQ(dlg->m_nStations, 7);
}

}  // namespace
