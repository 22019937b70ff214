/*
 * Converts numbers to and from text the way the C library's atoi, atof and printf do, but without
 * depending on the process locale. TextToInt and TextToDouble take the longest numeric prefix and
 * give 0 when there is none. ParseWholeInt, ParseWholeNumber and IsFiniteDecimal accept only text
 * that is a number from end to end. TextToDouble checks the prefix by hand and passes just that
 * slice to strtod_l in a "C" locale built once. The writers format through std::to_chars into
 * stack buffers.
 */
#include "frontend/c_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <locale.h>

namespace tervon {
namespace {

bool IsCSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The "C" locale, made once and never changed.
locale_t CLocale() {
  // A function-local static, so newlocale runs only on the first call, under C++'s thread-safe
  // initialisation, and the locale lasts for the rest of the process.
  static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return c;
}

}  // namespace

std::int32_t TextToInt(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && IsCSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  // Accumulate toward the sign, so the most negative value fits.
  constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
  constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();
  std::int64_t value = 0;
  for (; i < text.size() && IsDigit(text[i]); ++i) {
    value = value * 10 + (text[i] - '0');
    // Clamping at 2147483648 keeps value * 10 + 9 far inside 64 bits however long the digit run
    // is. It also leaves exactly the magnitude of INT32_MIN: "-2147483648" and "-99999999999" give
    // INT32_MIN, and "99999999999" gives INT32_MAX.
    if (value > kMax + 1) value = kMax + 1;  // saturated; later digits change nothing
  }
  if (negative) return static_cast<std::int32_t>(-value < kMin ? kMin : -value);
  return static_cast<std::int32_t>(value > kMax ? kMax : value);
}

double TextToDouble(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && IsCSpace(text[i])) ++i;
  const std::size_t start = i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  std::size_t digits = 0;
  while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
  }
  // Text such as "+", "." or "e5" has no digit and reads as 0.
  if (digits == 0) return 0.0;
  // An exponent counts only when digits follow it.
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    if (j < text.size() && IsDigit(text[j])) {
      while (j < text.size() && IsDigit(text[j])) ++j;
      i = j;
    }
  }
  // The slice is copied because strtod_l needs a NUL-terminated string. Since the slice holds only
  // the checked prefix, "0x1A" reaches strtod_l as "0" and reads 0.
  const std::string number(text.substr(start, i - start));
  return strtod_l(number.c_str(), nullptr, CLocale());
}

bool ParseWholeInt(std::string_view text, int& value) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty() || text.front() == '+') return false;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
  // The end-pointer test makes trailing text such as "12x" fail, and an out-of-range value such as
  // "3000000000" fails through ec.
  return r.ec == std::errc() && r.ptr == text.data() + text.size();
}

bool ParseWholeNumber(std::string_view text, double& value) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  // Digits, a point, signs and exponents only: from_chars alone would take
  // "inf", "nan" and hexadecimal.
  if (text.empty() || text.find_first_not_of("0123456789.+-eE") != std::string_view::npos ||
      text.find_first_of("0123456789") == std::string_view::npos)
    return false;
  // "1-2" passes the character filter, but from_chars stops at the '-', so the end-pointer test
  // fails; "1e999" fails as out of range.
  const auto r = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
  return r.ec == std::errc() && r.ptr == text.data() + text.size() && std::isfinite(value);
}

bool IsFiniteDecimal(std::string_view text) {
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  int digits = 0;
  long magnitude = 0;  // digits before the point, leading zeros aside
  for (; i < text.size() && IsDigit(text[i]); ++i, ++digits)
    if (magnitude > 0 || text[i] != '0') ++magnitude;
  if (i < text.size() && text[i] == '.')
    for (++i; i < text.size() && IsDigit(text[i]); ++i) ++digits;
  if (digits == 0) return false;
  long exponent = 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    const bool negative = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    if (i == text.size()) return false;
    for (; i < text.size() && IsDigit(text[i]); ++i)
      if (exponent < 100000) exponent = exponent * 10 + (text[i] - '0');
    if (negative) exponent = -exponent;
  }
  if (i != text.size()) return false;
  // Only a value near the top of the double range needs converting to tell.
  double value = 0;
  // magnitude + exponent estimates the decimal exponent: "123.4e296" gives 3 + 296 = 299 and is
  // accepted without converting, while "1e400" gives 401, is converted, and fails. "1e-400" is
  // accepted, because underflow to zero is finite.
  return magnitude + exponent < 300 || ParseWholeNumber(text, value);
}

std::string FormatG(double value, int precision) {
  char buf[400];
  const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, precision);
  return std::string(buf, r.ptr);
}

std::string FormatFixed(double value, int decimals) {
  // Fixed notation of a large double needs up to 309 digits before the point.
  char buf[400 + 64];
  const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
  // When the fixed form overflows the buffer, for instance 1e308 with 200 decimals, the value
  // falls back to %g form with 17 significant digits.
  if (r.ec != std::errc()) return FormatG(value, 17);
  return std::string(buf, r.ptr);
}

std::string FormatInt(long long value, int width, bool zero_pad) {
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, value);
  std::string digits(buf, r.ptr);
  if (static_cast<int>(digits.size()) >= width) return digits;
  const std::size_t pad = static_cast<std::size_t>(width) - digits.size();
  if (!zero_pad) return std::string(pad, ' ') + digits;
  // Zeros go after the sign, as printf puts them: -5 at width 4 gives "-005", and "  -5" without
  // zero_pad.
  if (value < 0) return "-" + std::string(pad, '0') + digits.substr(1);
  return std::string(pad, '0') + digits;
}

}  // namespace tervon
