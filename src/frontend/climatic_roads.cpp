// The working dialog's three roads: the site checks and the nearest stations,
// one station's hourly file or the interpolation of several, the climatic data
// file and its import, the daylight table, and the engine input with the
// completion marker. The computations live in their own files and touch no
// control; the handlers here turn their results into messages and control states.

#include <cmath>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "frontend/c_text.h"
#include "frontend/climate_file.h"
#include "frontend/climatic_dlg.h"
#include "frontend/dialog/host.h"
#include "frontend/engine_input.h"
#include "frontend/hourly_files.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "structure/structure_limits.h"

namespace tervon {
namespace {

// Every read of the latitude, longitude and elevation edits passes this as the length limit, so
// all three site edits are read with the same bound.
constexpr std::size_t kEditCap = 15;

// Turns a logical path, such as m_strDirectory plus a file name, into the platform's real path;
// the result is what the platform calls receive and what the messages show.
std::string RealPath(const std::string& logical) { return platform::resolve_path(logical).string(); }

// One wording serves three copies: the station file over "hcd.tmp", the built "climate.tmp" to the
// user's chosen file, and an imported file over "climate.tmp".
std::string CopyFailure(const std::string& source, const std::string& target) {
  return "Could not copy " + source + " to " + target + ".";
}

std::string FileMissing(const std::string& path) { return path + " file is missing."; }
std::string WriteFailure(const std::string& path) { return "Could not write " + path + "."; }
// The hourly file, the climate header and the engine input all report unreadable numbers through
// this. The line is a long long so large files still format a full count.
std::string NotANumber(const std::string& path, long long line, const std::string& text) {
  return "The file " + path + " has \"" + text + "\" at line " + FormatInt(line) +
         ", where a finite number is wanted.";
}

// The calling program takes "c:\check.txt" as the word that "input.tmp" is
// complete: a road removes an older one before it writes anything, so that a
// failure on the way cannot leave it standing beside files of another run.
void RemoveMarker() { platform::delete_file(platform::resolve_path("c:\\check.txt")); }

// The asphalt thickness of "clmtemp.txt" beyond a limit of the simulation.
std::string StructureRefusal(double thickness, const std::string& clmtemp, const StructureCheck& check) {
  // Every refusal starts with the same head naming the thickness and the file, and the switch adds
  // the limit that was broken.
  const std::string head = "AC thickness " + FormatG(thickness) + " inches in " + clmtemp + ": ";
  switch (check.limit) {
    case StructureLimit::Thin:
      return head + "a temperature history holds only asphalt layers above " +
             FormatG(structure::kThinnestHistoryLayer) + " inches.";
    case StructureLimit::Nodes:
      // A positive needed count is reported exactly. Otherwise the message can only say that more
      // than kMaxNodes nodes would be needed.
      return head + "the structure needs " +
             (check.needed > 0 ? FormatInt(check.needed) : "more than " + FormatInt(structure::kMaxNodes)) +
             " nodes; at most " + FormatInt(structure::kMaxNodes) + " can be simulated.";
    case StructureLimit::Grid:
      return head + "the simulation's time step of " + FormatG(kEngineTimeStep) +
             " hours allows only asphalt layers above " + FormatG(ThinnestGridAsphalt()) + " inches.";
    // These two limits leave the switch and share the history-points message built after it.
    case StructureLimit::HistoryPoints:
    case StructureLimit::None:
      break;
  }
  return head + "the asphalt layer needs " + FormatInt(check.needed) + " temperature-history points; at most " +
         FormatInt(structure::kMaxHistoryPoints) + " can be written.";
}

// The file dialog offers two filters and opens in the project folder. Save passes "clm" as the
// default extension and import passes an empty one.
dialog::FileDialogRequest ClimateFileDialog(const char* title, const std::string& folder,
                                            const char* extension) {
  return {title, {{"Climatic data (*.clm)", "*.clm"}, {"All Files (*.*)", "*.*"}}, folder, extension};
}

}  // namespace

// Counts months against m_refMonth and m_refYear. Both station captions and the months text
// therefore depend on those two fields.
int CClimaticDlg::MonthsSince(const std::string& first_month) const {
  return tervon::MonthsSince(first_month, m_refMonth, m_refYear);
}

// Plain concatenation: m_strDirectory is used as a prefix, so it must end with a separator for the
// station file name to land inside it.
std::string CClimaticDlg::HcdFilePath(std::int32_t identifier) const {
  return m_strDirectory + HcdFileName(identifier);
}

// Flushing the host after each update lets the new progress value go out while a long build or
// interpolation still holds control of the handler.
void CClimaticDlg::SetProgressAndFlush(int value) {
  model().SetProgress(idc::kProgress, value);
  host().flush();
}

// ---- Site checks and nearest stations ----

void CClimaticDlg::OnLatitudeKillFocus() { CheckSite(true); }
// Both edits share one check; the flag only decides which failed test may show a message.
void CClimaticDlg::OnLongitudeKillFocus() { CheckSite(false); }

// Latitude is tested first and ends the check when bad, so leaving the longitude edit with a bad
// latitude says nothing. m_siteLatitude keeps the bad value.
void CClimaticDlg::CheckSite(bool latitude_left) {
  dialog::DialogModel& m = model();
  // Each edit reports only its own value; the other is tested without a word.
  m_siteLatitude = TextToDouble(m.Text(idc::kLatitude, kEditCap));
  if (!LatitudeIsValid(m_siteLatitude)) {
    if (latitude_left)
      MessageBox("Latitude is a number greater than 0 and less\nthan 66(artic circle) in the northern hemisphere.",
                 dialog::MessageIcon::Information);
    return;
  }
  m_siteLongitude = TextToDouble(m.Text(idc::kLongitude, kEditCap));
  if (!LongitudeIsValid(m_siteLongitude)) {
    if (!latitude_left)
      MessageBox("Longitude is a number less than 0 and\ngreater than -180 in the western hemisphere.",
                 dialog::MessageIcon::Information);
    return;
  }
  // The ranking runs again each time either edit is left with both values valid, so every change
  // of coordinates re-ranks the boxes.
  FindNearestSites();
  ShowNearestBoxes();
  for (int id : {idc::kInterpolateHelp, idc::kInterpolateInfo, idc::kGenerateInterpolated}) m.Show(id);
}

void CClimaticDlg::FindNearestSites() {
  // m_nearest is replaced as a whole from the first m_nStations records. Slots without a station
  // keep their old captions, but ShowNearestBoxes hides them.
  m_nearest = RankNearest({m_stations.data(), static_cast<std::size_t>(m_nStations)}, m_siteLatitude,
                          m_siteLongitude);
  for (std::size_t s = 0; s < m_nearest.size(); ++s) {
    if (!SlotHasStation(m_nearest[s])) continue;
    const StationRecord& station = m_stations[static_cast<std::size_t>(m_nearest[s].station)];
    // Slot order is box order: slot 0 goes to box 1011 and slot 5 to box 1016.
    model().SetText(idc::kNearestFirst + static_cast<int>(s),
                    NearestCaption(m_nearest[s], station, MonthsSince(station.first_month)));
  }
}

// Boxes of slots that no station took stay hidden and unticked.
void CClimaticDlg::ShowNearestBoxes() {
  for (std::size_t s = 0; s < m_nearest.size(); ++s) {
    const int id = idc::kNearestFirst + static_cast<int>(s);
    // Unticking an empty slot matters later: BuildClimateFile writes the caption of any ticked box
    // as a comment, and a stale tick would carry an old caption.
    const bool used = SlotHasStation(m_nearest[s]);
    model().Show(id, used);
    if (!used) model().SetCheck(id, false);
  }
}

// A selection of -1 (none) or an index at or past m_nStations is ignored, so the edits keep their
// contents.
void CClimaticDlg::OnStationSelChange() {
  dialog::DialogModel& m = model();
  const int selected = m.Selection(idc::kStationList);
  if (selected < 0 || selected >= m_nStations) return;
  const StationRecord& s = m_stations[static_cast<std::size_t>(selected)];
  const int months = MonthsSince(s.first_month);
  m.SetText(idc::kElevation, FormatG(s.elevation));
  m.SetText(idc::kLatitude, FormatG(s.latitude));
  m.SetText(idc::kLongitude, FormatG(s.longitude));
  m.SetText(idc::kLocationText, s.location);
  m.SetText(idc::kMonthsText, "Months of available data:" + FormatInt(months));
  // Whenever this text is not empty, BuildClimateFile writes it as the first comment instead of
  // the ticked box captions.
  m_strStationText = StationDescription(s, months);
}

// ---- Road 1: one station ----

void CClimaticDlg::OnOK() {
  // After a successful import the engine input and the marker are already written, so OK only
  // closes the dialog.
  if (m_bImported) {
    EndDialog(dialog::IDOK);
    return;
  }
  dialog::DialogModel& m = model();
  // The latitude edit and the daylight table are read before the selection is tested, so a problem
  // with "rad.dat" is reported even when no station is chosen.
  m_siteLatitude = TextToDouble(m.Text(idc::kLatitude, kEditCap));
  ReadSolarTable();

  const int selected = m.Selection(idc::kStationList);
  if (selected < 0 || selected >= m_nStations) {
    MessageBox("Select weather station.");
    return;
  }

  // The station controls give way to the progress bar while the station file is copied and built.
  m.Hide(idc::kLocationLabel);
  m.Hide(idc::kMonthsText);
  m.Hide(idc::kSelectStation);
  m.Show(idc::kProgress);
  m.Enable(idc::kProgress);
  m.Hide(idc::kClimateFileCaption);

  // The station file must open before it is copied over "hcd.tmp".
  const std::int32_t identifier = m_stations[static_cast<std::size_t>(selected)].identifier;
  const std::string source = RealPath(HcdFilePath(identifier));
  // The real path is opened only when HcdIdentifierNamesFile accepts the identifier. Otherwise an
  // empty path is given, and that case takes the missing-file branch.
  const platform::LineReader station_file(HcdIdentifierNamesFile(identifier) ? source : std::string());
  if (!station_file.is_open()) {
    m.Show(idc::kSelectStation);
    m.Show(idc::kProgress);
    // A file that is there but does not open (a folder, no permission) says why.
    MessageBox("Weather station file " + source + " missing." +
               (HcdIdentifierNamesFile(identifier) && platform::file_exists(source)
                    ? "\n(" + station_file.error() + ")"
                    : ""));
    return;
  }
  const std::string target = RealPath(m_strDirectory + "hcd.tmp");
  // The marker goes before "hcd.tmp" is overwritten, so a failed copy or build cannot leave it
  // beside a changed hourly file.
  RemoveMarker();
  if (!platform::copy_file_over(source, target).ok) {
    m.Show(idc::kSelectStation);
    m.Show(idc::kProgress);
    MessageBox(CopyFailure(source, target));
    return;
  }

  // A station refused by the build or by the engine input leaves the choice of
  // another one.
  if (!BuildClimateFile() || !WriteEngineInput(m_strDirectory)) {
    ShowStationChoice();
    return;
  }
  EndDialog(dialog::IDOK);
}

// Restores the one-station controls and takes the progress bar away again, both hidden and
// disabled.
void CClimaticDlg::ShowStationChoice() {
  dialog::DialogModel& m = model();
  for (int id : {idc::kStationList, idc::kStationGroup, idc::kLocationLabel, idc::kLocationText,
                 idc::kMonthsText, idc::kSelectStation, idc::kClimateFileCaption})
    m.Show(id);
  m.Hide(idc::kProgress);
  m.Disable(idc::kProgress);
  m.Hide(idc::kInterpolatingText);
}

// ---- Road 2: interpolation ----

void CClimaticDlg::OnGenerateInterpolated() {
  // An empty elevation stops the road with focus on that edit. Any text given is taken as a
  // magnitude, so "-120" becomes 120 through fabs.
  dialog::DialogModel& m = model();
  const std::string elevation = m.Text(idc::kElevation, kEditCap);
  if (elevation.empty()) {
    MessageBox("An elevation must be entered.");
    m.SetFocus(idc::kElevation);
    return;
  }
  m_siteElevation = std::fabs(TextToDouble(elevation));

  std::vector<HourlySource> sources;
  for (std::size_t s = 0; s < m_nearest.size(); ++s) {
    // A box counts only when it is ticked and its slot holds a station, so a ticked box of an
    // empty slot is skipped.
    if (!m.IsChecked(idc::kNearestFirst + static_cast<int>(s)) || !SlotHasStation(m_nearest[s])) continue;
    const StationRecord& station = m_stations[static_cast<std::size_t>(m_nearest[s].station)];
    // Each source carries its real hourly path, the station's elevation, its distance from the
    // site, and whether the identifier names a file.
    sources.push_back({RealPath(HcdFilePath(station.identifier)), station.elevation, m_nearest[s].distance,
                       HcdIdentifierNamesFile(station.identifier)});
  }
  if (sources.empty()) {
    MessageBox("Select at least one station.");
    return;
  }
  // FindStartMonth looks at every ticked station. When one cannot be used, missing names its file
  // and reason may add why.
  const StartMonth start = FindStartMonth(sources);
  if (!start.missing.empty()) {
    MessageBox(FileMissing(start.missing) + (start.reason.empty() ? "" : "\n(" + start.reason + ")"));
    return;
  }

  // Every choice control is hidden, the six boxes included, while the interpolation runs.
  for (int id : {idc::kStationList, idc::kStationGroup, idc::kLocationLabel, idc::kLocationText,
                 idc::kMonthsText, idc::kSelectStation, idc::kClimateFileCaption, idc::kInterpolateHelp,
                 idc::kInterpolateInfo})
    m.Hide(id);
  for (int id = idc::kNearestFirst; id <= idc::kNearestLast; ++id) m.Hide(id);
  m.Show(idc::kProgress);
  m.Enable(idc::kProgress);
  m.Show(idc::kInterpolatingText);

  const std::string hcd_tmp = RealPath(m_strDirectory + "hcd.tmp");
  RemoveMarker();
  // The walk runs from the start month to the reference month, writing "hcd.tmp". Progress is
  // day*100/3650: day 1825 shows 50.
  const InterpolationResult walk = InterpolateHourly(
      sources, m_siteElevation, {start.year, start.month, 1, 0}, {m_refYear, m_refMonth, 1, 0},
      hcd_tmp, [this](int day) { SetProgressAndFlush(day * 100 / 3650); });
  if (!walk.ok || walk.write_failed) {
    // A walk that succeeded but could not write names "hcd.tmp". Out-of-range values name the
    // hour. Any other failure shows the first six characters of the failing stamp.
    MessageBox(walk.ok             ? WriteFailure(hcd_tmp)
               : walk.out_of_range ? "The interpolated values of hour " + walk.failed_stamp +
                                         " are out of range; check the elevation and the files of the "
                                         "ticked stations."
                                   : "error" + walk.failed_stamp.substr(0, 6) + "error");
    ShowInterpolationChoice();
    return;
  }
  // This road ends once the climate file is built; unlike the one-station road, it does not call
  // WriteEngineInput here.
  if (!BuildClimateFile()) {
    ShowInterpolationChoice();
    return;
  }
  EndDialog(dialog::IDOK);
}

// Brings back the interpolation controls with only the filled slots' boxes. The climate file
// caption stays hidden.
void CClimaticDlg::ShowInterpolationChoice() {
  dialog::DialogModel& m = model();
  for (int id : {idc::kLocationLabel, idc::kLocationText, idc::kMonthsText, idc::kInterpolateHelp,
                 idc::kInterpolateInfo})
    m.Show(id);
  ShowNearestBoxes();
  m.Hide(idc::kProgress);
  m.Disable(idc::kProgress);
  m.Hide(idc::kInterpolatingText);
  m.Hide(idc::kClimateFileCaption);
}

// ---- The daylight table ----

void CClimaticDlg::ReadSolarTable() {
  // Latitudes above 66 read the table for 66; a station latitude of 70, for example, is treated as
  // 66.
  if (m_siteLatitude > 66) m_siteLatitude = 66;
  const std::string path = RealPath(m_strDirectory + "rad.dat");
  const SolarFileStatus status = ReadSolarFile(path, m_siteLatitude, m_sunrise, m_sunset, m_radiation);
  if (status == SolarFileStatus::Read) return;
  // A file that is there but does not open (a folder) says which and why.
  const std::string why = status == SolarFileStatus::Missing && platform::file_exists(path)
                              ? "\n(tried " + std::filesystem::absolute(path).string() + ": " +
                                    platform::LineReader(path).error() + ")"
                              : "";
  // The failure is only reported. Callers carry on with whatever the three tables held before.
  MessageBox("Rad.dat file missing or corrupted.\nMake sure file is in Quorel installation directory." + why,
             dialog::MessageIcon::Information);
}

// ---- The climatic data file ----

bool CClimaticDlg::BuildClimateFile() {
  dialog::DialogModel& m = model();
  // The latitude is read again from the edit, so the daylight table matches the location written
  // into the file. On the interpolation road, this is the first time the table is read.
  m_siteLatitude = TextToDouble(m.Text(idc::kLatitude, kEditCap));
  ReadSolarTable();

  ClimateSite site;
  // If a station description exists, comment 0 is that description and the rest are placeholders.
  // Otherwise comment s is the caption of box s when ticked: with boxes 1 and 3 ticked, comments 0
  // and 2 get captions.
  for (std::size_t s = 0; s < site.comments.size(); ++s) {
    const int box = idc::kNearestFirst + static_cast<int>(s);
    if (!m_strStationText.empty())
      site.comments[s] = s == 0 ? m_strStationText : "Weather station ID not available";
    else
      site.comments[s] = m.IsChecked(box) ? m.Text(box) : "Weather station ID not available";
  }
  // Longitude and latitude go in as the edits' text, and elevation as the edit's number as typed.
  site.longitude = LocationText(m.Text(idc::kLongitude, kEditCap));
  site.latitude = LocationText(m.Text(idc::kLatitude, kEditCap));
  site.elevation = TextToDouble(m.Text(idc::kElevation, kEditCap));
  // The site points at the dialog's own tables, which WriteClimateFile reads during the call.
  site.sunrise = &m_sunrise;
  site.sunset = &m_sunset;
  site.radiation = &m_radiation;

  const std::string hourly = RealPath(m_strDirectory + "hcd.tmp");
  const std::string climate = RealPath(m_strDirectory + "climate.tmp");
  const ClimateFileResult built = WriteClimateFile(
      hourly, climate, site, [this](long long day) { SetProgressAndFlush(static_cast<int>(day / 15)); });
  // Every failure shows its own message and returns false; the caller then restores its road's
  // choice controls.
  switch (built.failure) {
    case ClimateFailure::None:
      break;
    case ClimateFailure::HourlyMissing:
      MessageBox(FileMissing(hourly));
      return false;
    case ClimateFailure::Gap:
      MessageBox("Date in time frame is missing selected site for (year/month) = " + built.month +
                 "\nSelect additional sites (interpolate) for missing data.");
      return false;
    case ClimateFailure::TooFewMonths:
      MessageBox("A weather station must have at least 12 months to be used for analysis.");
      return false;
    case ClimateFailure::OutOfRange:
      MessageBox("The hourly file " + hourly + " has a value out of range at line " + FormatInt(built.line) + ".");
      return false;
    case ClimateFailure::NotANumber:
      MessageBox(NotANumber(hourly, built.line, built.text));
      return false;
    case ClimateFailure::CannotWrite:
      MessageBox(WriteFailure(climate));
      return false;
  }
  // Kept from the build. ReadClimateHeader replaces it from the file's header when the engine
  // input is written.
  m_meanAnnualTemperature = built.mean_annual_temperature;

  m.Hide(idc::kProgress);
  m.Hide(idc::kInterpolatingText);
  // Cancelling the save or failing the copy still returns true: "climate.tmp" is built either way.
  // m_strClimateFile changes only on a successful copy.
  const std::optional<std::string> chosen =
      host().SaveFile(ClimateFileDialog("Save generated climatic data file.", m_strDirectory, "clm"));
  if (chosen) {
    const std::string target = RealPath(*chosen);
    if (platform::copy_file_over(climate, target).ok)
      m_strClimateFile = *chosen;
    else
      MessageBox(CopyFailure(climate, target));
  }
  return true;
}

// ---- Road 3: import ----

void CClimaticDlg::OnImport() {
  // The import and generate buttons are hidden while the open dialog is up, and shown again
  // whatever the outcome.
  dialog::DialogModel& m = model();
  m.Hide(idc::kImport);
  m.Hide(idc::kGenerateMode);
  const std::optional<std::string> chosen = host().OpenFile(
      ClimateFileDialog("Open previously Saved/Generated climatic data file.", m_strDirectory, ""));
  bool imported = false;
  if (chosen) {
    const std::string source = RealPath(*chosen);
    const std::string target = RealPath(m_strDirectory + "climate.tmp");
    // The marker goes before "climate.tmp" is replaced, so it cannot stand beside an imported file
    // whose input has not been written.
    RemoveMarker();
    imported = platform::copy_file_over(source, target).ok;
    if (!imported) {
      MessageBox(CopyFailure(source, target));
    } else {
      m.SetText(idc::kClimateFileCaption, "Current climatic data file: " + *chosen);
      m_strClimateFile = *chosen;
      // Relabelled to "Accept Station"; OnOK ends the dialog only once m_bImported is set below.
      m.SetText(idc::kSelectStation, "Accept Station");
      ImportHeader(source);
      m.Show(idc::kSelectStation);
    }
  }
  m.Show(idc::kImport);
  m.Show(idc::kGenerateMode);
  // A cancelled open or a failed copy stops here with no engine input written.
  if (!imported) return;
  // The silent variant is used so the refusal can be extended with the name of the file that was
  // not imported.
  const std::string refusal = WriteEngineInputFiles(m_strDirectory);
  if (refusal.empty()) {
    m_bImported = true;
    return;
  }
  // Nothing was imported: "Accept Station" must not end the session as if it had been.
  MessageBox(refusal + "\nThe climatic data file " + *chosen + " was not imported.");
  // The caption, the stored file and the button label all go back, and the button is hidden.
  m.SetText(idc::kClimateFileCaption, "Current climatic data file: (none)");
  m_strClimateFile.clear();
  m.SetText(idc::kSelectStation, "Select Station");
  m.Hide(idc::kSelectStation);
}

// Header fields by index: 1 is longitude, 2 latitude, 3 elevation, 9 mean annual temperature. An
// unreadable header leaves the dialog unchanged.
void CClimaticDlg::ImportHeader(const std::string& path) {
  dialog::DialogModel& m = model();
  const std::optional<ClimateHeader> header = ReadClimateFileHeader(path);
  if (!header) return;
  m.SetText(idc::kMonthsText,
            "Months of available data:" + FormatInt(MonthsOfTimeFrame(ParseTimeFrame(header->time_frame))));
  m.Show(idc::kMonthsText);
  m.SetText(idc::kLongitude, header->Field(1));
  m.SetText(idc::kLatitude, header->Field(2));
  m.SetText(idc::kElevation, header->Field(3));
  // Read here without a check; ReadClimateHeader tests the same field before it reaches the engine
  // input.
  m_meanAnnualTemperature = TextToDouble(header->Field(9));
}

std::string CClimaticDlg::ReadClimateHeader(const std::string& prefix) {
  const std::string path = RealPath(prefix + "climate.tmp");
  const std::optional<ClimateHeader> header = ReadClimateFileHeader(path);
  // An unreadable header is no refusal: the site fields and the mean temperature keep their
  // earlier values.
  if (!header) return {};
  m_siteLongitude = TextToDouble(header->Field(1));
  m_siteLatitude = TextToDouble(header->Field(2));
  m_siteElevation = TextToDouble(header->Field(3));
  // The mean annual temperature goes into the engine input: a number, whole.
  double mean = 0;
  // The whole field must parse as a number. The refusal reports header->lines as the line.
  if (!ParseWholeNumber(header->Field(9), mean))
    return NotANumber(path, header->lines, std::string(header->Field(9)));
  m_meanAnnualTemperature = mean;
  return {};
}

// ---- The engine input and the completion marker ----

std::string CClimaticDlg::WriteEngineInputFiles(const std::string& prefix) {
  // The marker is the calling program's signal that the input is complete: it
  // goes first and comes back only at the very end.
  const std::filesystem::path marker = platform::resolve_path("c:\\check.txt");
  // Deleted before any check. Every early return below therefore leaves no marker, and only the
  // end writes a new one.
  platform::delete_file(marker);
  if (std::string refusal = ReadClimateHeader(prefix); !refusal.empty()) return refusal;

  EngineInputRequest request;
  request.directory = m_strDirectory;
  request.input = platform::resolve_path(prefix + "input.tmp");
  request.climate = platform::resolve_path(prefix + "climate.tmp");
  request.clmtemp = platform::resolve_path(m_strDirectory + "clmtemp.txt");
  request.mean_annual_temperature = m_meanAnnualTemperature;
  const EngineInputResult written = WriteEngineInputFile(request);
  // Stored even when writing fails, taking whatever count the result holds.
  m_nDayBlocks = written.day_blocks;
  switch (written.failure) {
    case EngineInputFailure::None:
      break;
    case EngineInputFailure::CannotWrite:
      return WriteFailure(written.detail);
    case EngineInputFailure::NoThickness:
      return "Input AC Thickness First";
    case EngineInputFailure::NoYears:
      return "The file " + written.detail + " has no number of years on line 3.";
    case EngineInputFailure::Structure:
      return StructureRefusal(written.thickness, request.clmtemp.string(), written.structure);
    case EngineInputFailure::NegativeYears:
      return "The number of years in " + written.detail + " must not be negative; line 3 holds " + written.text +
             ".";
    case EngineInputFailure::ClimateMissing:
      return FileMissing(written.detail);
    case EngineInputFailure::NoYear:
      return "The climatic data file " + written.detail + " does not cover a year from August 1.";
    case EngineInputFailure::ShortDay:
      return "The climatic data file " + written.detail + " has a day without 24 hour lines at line " +
             FormatInt(written.line) + ".";
    case EngineInputFailure::NotANumber:
      return NotANumber(written.detail, written.line, written.text);
  }
  // The marker holds "100". The stream is closed before it is tested, so a failure on flushing
  // also counts as a write failure.
  std::ofstream out(marker, std::ios::binary | std::ios::trunc);
  out << "100";
  out.close();
  if (!out) return WriteFailure(marker.string());
  return {};
}

// The one-station road uses this form, which shows the refusal itself. OnImport uses the silent
// form to add its own text.
bool CClimaticDlg::WriteEngineInput(const std::string& prefix) {
  const std::string refusal = WriteEngineInputFiles(prefix);
  if (!refusal.empty()) MessageBox(refusal);
  return refusal.empty();
}

}  // namespace tervon
