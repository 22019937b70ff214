/*
 * Reads the header of the climatic data file and builds the whole file from an hourly record file.
 * WriteClimateFile makes one pass over the hourly lines. Each non-blank line must be the hour
 * after the one before and hold finite values. From the first midnight on, the pass appends day
 * and hour lines to an in-memory body while it gathers per-month sums, counts of distinct years
 * and freezing totals. Output is written only after the pass succeeds and the yearly figures are
 * finite. The header readers skip '#' comment lines and split the location line on commas.
 */
#include "frontend/climate_file.h"

#include <algorithm>
#include <cmath>
#include <fstream>

#include "frontend/c_text.h"
#include "frontend/hourly_files.h"
#include "platform/fixed_text.h"

namespace tervon {
namespace {

// A start past the end gives an empty view instead of letting substr throw, so a short time-frame
// line reads its missing fields as 0.
std::string_view Chars(std::string_view text, std::size_t at, std::size_t length) {
  return at < text.size() ? text.substr(at, length) : std::string_view();
}

bool IsCalendarHour(const HourStamp& s) {
  return s.year > 0 && s.month >= 1 && s.month <= 12 && s.day >= 1 &&
         s.day <= DaysInMonth(s.month, s.year) && s.hour >= 0 && s.hour <= 23;
}

std::string DateText(const HourStamp& s) { return FormatInt(s.year) + TwoDigit(s.month) + TwoDigit(s.day); }

}  // namespace

TimeFrame ParseTimeFrame(std::string_view line) {
  // Offsets 0-3 and 4-5 hold the start year and month, and 9-12 and 13-14 the end ones; the day
  // digits are skipped. For example, "20060301-20070228" gives 2006, 3, 2007, 2.
  return {TextToInt(Chars(line, 0, 4)), TextToInt(Chars(line, 4, 2)), TextToInt(Chars(line, 9, 4)),
          TextToInt(Chars(line, 13, 2))};
}

long long MonthsOfTimeFrame(const TimeFrame& f) {
  // For that example: (2007 - 2006) * 12 - 3 + 1 + 2 = 12.
  return (static_cast<long long>(f.end_year) - f.start_year) * 12 - f.start_month + 1 + f.end_month;
}

std::string_view ClimateHeader::Field(std::size_t k) const {
  return k >= 1 && k <= location.size() ? std::string_view(location[k - 1]) : std::string_view();
}

ClimateHeader ReadClimateHeaderLines(platform::LineReader& in, long long& lines) {
  ClimateHeader header;
  std::string line;
  while (in.next(line)) {
    ++lines;
    // The first line that is empty or does not begin with '#' ends the comments and becomes the
    // time-frame line.
    if (line.empty() || line[0] != '#') break;
    line.clear();
  }
  header.time_frame = line;
  if (in.next(line)) {
    ++lines;
    std::string_view rest = line;
    for (;;) {
      // "a,,b" gives three fields, the middle one empty; an empty line gives one empty field.
      const std::size_t comma = rest.find(',');
      header.location.emplace_back(rest.substr(0, comma));
      if (comma == std::string_view::npos) break;
      rest.remove_prefix(comma + 1);
    }
  }
  header.lines = lines;
  return header;
}

std::optional<ClimateHeader> ReadClimateFileHeader(const std::filesystem::path& path) {
  platform::LineReader in(path);
  if (!in.is_open()) return std::nullopt;
  long long lines = 0;
  return ReadClimateHeaderLines(in, lines);
}

std::string LocationText(std::string_view typed) {
  const std::string_view trimmed = platform::trim_blanks(typed, platform::kBlanksAndTabs);
  // The value is read from the untrimmed text and stops at the first separator: "45 30" becomes
  // "45", and "12,5" becomes "12".
  if (trimmed.find_first_of(", \t") != std::string_view::npos) return FormatG(TextToDouble(typed));
  return std::string(trimmed);
}

ClimateFileResult WriteClimateFile(const std::filesystem::path& hourly,
                                   const std::filesystem::path& climate, const ClimateSite& site,
                                   const std::function<void(long long)>& on_day) {
  ClimateFileResult result;
  platform::LineReader in(hourly);
  // Opened with trunc before the input is checked, so the climate file is created or emptied even
  // when the hourly file is missing.
  std::ofstream out(climate, std::ios::binary | std::ios::trunc);
  if (!in.is_open()) {
    result.failure = ClimateFailure::HourlyMissing;
    return result;
  }
  if (!out) {
    result.failure = ClimateFailure::CannotWrite;
    return result;
  }

  // By calendar month 1-12.
  std::array<long long, 13> hours{};
  std::array<int, 13> years{};
  std::array<int, 13> year_seen{};
  std::array<double, 13> sum_t{}, sum4{}, sum5{};
  std::array<double, 13>& freezing = result.monthly_freezing;

  std::string body;
  std::string line;
  bool first = true;
  bool in_day = false;  // a day line has been written
  HourStamp expected, first_hour, last_day;
  int previous_day = 0;
  float day_max = 0, day_min = 0;
  long long line_number = 0;
  while (in.next(line)) {
    ++line_number;
    if (platform::blank_line(line)) continue;
    const HourlyLine fields = SplitHourlyLine(line);
    const HourStamp now = ParseStamp(fields.stamp);
    if (first) {
      // The first record fixes the expected hour, so the file may begin at any hour. After that,
      // each record must be exactly the next hour, and a repeated or skipped hour is a gap.
      expected = first_hour = last_day = now;
    }
    if (now != expected || !IsCalendarHour(now)) {
      result.failure = ClimateFailure::Gap;
      result.month = StampMonth(expected);
      return result;
    }
    // Four of the values go into the hour lines as they stand and all five into
    // the figures: each must be a finite number, blanks around it aside.
    for (std::string_view value : fields.values) {
      if (!IsFiniteDecimal(platform::trim_blanks(value))) {
        result.failure = ClimateFailure::NotANumber;
        result.line = line_number;
        result.text = value;
        return result;
      }
    }
    const int m = now.month;

    if (now.hour == 0) {
      // now has passed IsCalendarHour, so mi is 0-11 and d is 0-30.
      const std::size_t d = static_cast<std::size_t>(now.day - 1), mi = static_cast<std::size_t>(m - 1);
      body += FormatInt(now.month) + ' ' + FormatInt(now.day) + ' ' + FormatInt(now.year) + ' ' +
              FormatG((*site.sunrise)[mi][d]) + ' ' + FormatG((*site.sunset)[mi][d]) + ' ' +
              FormatG((*site.radiation)[mi][d]) + '\n';
      last_day = now;
      in_day = true;
      on_day(++result.days);
    }
    // Hours before the first midnight belong to no day block, but count below.
    if (in_day) {
      body += FormatInt(now.hour);
      for (int k : {0, 3, 1, 2}) {
        body += ' ';
        // The values go in untrimmed, as the hourly line has them; only the check above looked
        // past blanks.
        body += fields.values[k];
      }
      body += " 50\n";
    }

    const float t = static_cast<float>(TextToDouble(fields.values[0]));
    ++hours[m];
    sum_t[m] += t;
    sum5[m] += TextToDouble(fields.values[4]);
    sum4[m] += TextToDouble(fields.values[3]);
    // Counts distinct years per month, which relies on the unbroken hour sequence: March 2006 and
    // March 2007 make years[3] = 2.
    if (year_seen[m] != now.year) {
      year_seen[m] = now.year;
      ++years[m];
    }
    if (!first && now.day == previous_day) {
      if (t > day_max) day_max = t;
      if (t < day_min) day_min = t;
    } else {
      // A day's freezing goes to the month of the day after it.
      if (!first) {
        // A day with minimum 20 and maximum 30 adds 32 - 25 = 7; a day with 30 and 40 gives -3 and
        // adds nothing. The file's last day is never closed, so its freezing is not counted.
        const double f = 32 - (day_min + day_max) * 0.5;
        if (f > 0) freezing[m] += f;
      }
      day_max = day_min = t;
    }
    // A temperature beyond single precision, or a value whose sums leave the
    // doubles, would write "inf" or "nan" into the figures.
    if (!std::isfinite(sum_t[m]) || !std::isfinite(sum4[m]) || !std::isfinite(sum5[m]) ||
        !std::isfinite(freezing[m])) {
      result.failure = ClimateFailure::OutOfRange;
      result.line = line_number;
      return result;
    }
    previous_day = now.day;
    first = false;
    expected = NextHour(expected);
  }

  double sum_means = 0, yearly_freezing = 0, yearly4 = 0;
  std::array<double, 13> mean5{};
  for (int m = 1; m <= 12; ++m) {
    // Every calendar month needs data, so an hourly file covering only eleven months fails here
    // however long it is.
    if (hours[m] == 0 || years[m] == 0) {
      result.failure = ClimateFailure::TooFewMonths;
      return result;
    }
    mean5[m] = sum5[m] / hours[m];
    sum_means += sum_t[m] / hours[m];
    // The fourth value is summed per month and divided by that month's year count, giving an
    // average yearly total. The temperature and the fifth value are averaged per hour instead.
    yearly4 += sum4[m] / years[m];
    freezing[m] /= years[m];
    yearly_freezing += freezing[m];
  }
  // The factor is 1/12, so the twelve monthly means count equally whatever each month's hour
  // count.
  result.mean_annual_temperature = sum_means * 0.08333333333333333;
  if (!std::isfinite(sum_means) || !std::isfinite(yearly_freezing) || !std::isfinite(yearly4)) {
    result.failure = ClimateFailure::OutOfRange;
    result.line = line_number;
    return result;
  }

  for (const std::string& comment : site.comments) out << '#' << comment << '\n';
  out << DateText(first_hour) << '-' << DateText(last_day) << '\n';
  out << site.longitude << ',' << site.latitude << ',' << FormatG(site.elevation) << ",100,-1,-1,-1,-1,"
      << FormatG(result.mean_annual_temperature) << ',' << FormatG(yearly_freezing) << ','
      << FormatG(yearly4);
  for (int m = 1; m <= 12; ++m) out << ',' << FormatFixed(mean5[m], 1);
  out << '\n' << body;
  out.close();
  // Checked after close, so a failure while flushing the buffered output also reports CannotWrite.
  if (!out) result.failure = ClimateFailure::CannotWrite;
  return result;
}

}  // namespace tervon
