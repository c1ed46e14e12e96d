#include "runtime/variant.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <system_error>

#include "runtime/runtime_error.h"

namespace morvale {

namespace {

constexpr int64_t kSecondsPerDay = 86400;
// The serial numbers of 100/01/01 and of the day after 9999/12/31, the run time's date range.
constexpr double kFirstSerial = -657434;
constexpr double kEndSerial = 2958466;

// Days from 1899/12/30 to year/month/day of the proleptic Gregorian calendar (month 1 to 12).
int64_t DaysFromEpoch(int64_t year, int64_t month, int64_t day) {
  // Counted from 0000/03/01 so that the leap day ends each year of the count.
  year -= month <= 2;
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const int64_t year_of_era = year - era * 400;
  const int64_t day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  constexpr int64_t kEpoch = 693899;  // 1899/12/30 in the same count
  return era * 146097 + day_of_era - kEpoch;
}

struct CivilDate {
  int64_t year, month, day;
};

// The inverse of DaysFromEpoch.
CivilDate DateOfDays(int64_t days) {
  days += 693899;
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const int64_t day_of_era = days - era * 146097;
  const int64_t year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const int64_t day_of_year =
      day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const int64_t mp = (5 * day_of_year + 2) / 153;
  const int64_t day = day_of_year - (153 * mp + 2) / 5 + 1;
  const int64_t month = mp < 10 ? mp + 3 : mp - 9;
  return {year_of_era + era * 400 + (month <= 2), month, day};
}

int64_t FloorDiv(int64_t a, int64_t b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }

std::u16string Ascii(std::string_view text) { return std::u16string(text.begin(), text.end()); }

std::string TwoDigits(int64_t value) {
  return std::string{static_cast<char>('0' + value / 10), static_cast<char>('0' + value % 10)};
}

// A double as the run time writes it: 15 significant digits, trailing zeros dropped.
std::u16string DoubleText(double number) {
  if (!std::isfinite(number)) throw RuntimeError(kErrOverflow);
  if (number == 0) return u"0";  // also -0, which has no sign of its own
  // "d.dddddddddddddde±x": the 15 significant digits, correctly rounded, and the exponent.
  char buffer[32];
  const auto [end, ec] =
      std::to_chars(buffer, buffer + sizeof buffer, number, std::chars_format::scientific, 14);
  const std::string_view text(buffer, end - buffer);
  const size_t e = text.find('e');
  const bool negative = text[0] == '-';
  std::string digits;
  for (const char c : text.substr(0, e)) {
    if (c >= '0' && c <= '9') digits.push_back(c);
  }
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  const int exponent = std::atoi(std::string(text.substr(e + 1)).c_str());

  std::string out = negative ? "-" : "";
  if (exponent >= 15 || exponent < -4) {
    out += digits.substr(0, 1);
    if (digits.size() > 1) {
      out += '.';
      out += digits.substr(1);
    }
    out += exponent < 0 ? "E-" : "E+";
    const int magnitude = std::abs(exponent);
    out += magnitude < 100 ? TwoDigits(magnitude) : std::to_string(magnitude);
  } else if (exponent < 0) {
    out += "0." + std::string(-exponent - 1, '0') + digits;
  } else if (digits.size() <= static_cast<size_t>(exponent) + 1) {
    out += digits + std::string(exponent + 1 - digits.size(), '0');
  } else {
    out += digits.substr(0, exponent + 1) + "." + digits.substr(exponent + 1);
  }
  return Ascii(out);
}

// A date serial as "yyyy/mm/dd h:mm:ss", with the date or the time left out as the run time does.
std::u16string DateText(double serial) {
  if (!(serial > kFirstSerial - 1 && serial < kEndSerial)) throw RuntimeError(kErrOverflow);
  // The whole part counts days; the fraction's size is the time of day, before day 0 too.
  int64_t days = static_cast<int64_t>(std::trunc(serial));
  int64_t seconds = std::llround(std::fabs(serial - static_cast<double>(days)) * kSecondsPerDay);
  if (seconds == kSecondsPerDay) {
    seconds = 0;
    ++days;
  }
  if (days < kFirstSerial || days >= kEndSerial) throw RuntimeError(kErrOverflow);
  const std::string time = std::to_string(seconds / 3600) + ":" + TwoDigits(seconds / 60 % 60) +
                           ":" + TwoDigits(seconds % 60);
  if (days == 0) return Ascii(time);
  const CivilDate date = DateOfDays(days);
  std::string year = std::to_string(date.year);
  year.insert(0, 4 - year.size(), '0');
  std::string text = year + "/" + TwoDigits(date.month) + "/" + TwoDigits(date.day);
  if (seconds != 0) text += " " + time;
  return Ascii(text);
}

}  // namespace

Variant Variant::Date(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
                      int32_t second) {
  // Months carry into years, then days and times count on from the first of the month.
  const int64_t month_index = int64_t{year} * 12 + (month - 1);
  const int64_t whole_year = FloorDiv(month_index, 12);
  const int64_t first = DaysFromEpoch(whole_year, month_index - whole_year * 12 + 1, 1);
  const int64_t total_seconds = int64_t{hour} * 3600 + int64_t{minute} * 60 + second;
  const int64_t carried_days = FloorDiv(total_seconds, kSecondsPerDay);
  const int64_t days = first + (day - 1) + carried_days;
  const double time =
      static_cast<double>(total_seconds - carried_days * kSecondsPerDay) / kSecondsPerDay;
  return DateFromSerial(days < 0 ? static_cast<double>(days) - time
                                 : static_cast<double>(days) + time);
}

std::u16string Variant::ToText() const {
  switch (kind()) {
    case Kind::kEmpty:
      return {};
    case Kind::kNull:
      throw RuntimeError(kErrInvalidUseOfNull);
    case Kind::kText:
      return std::get<std::u16string>(value_);
    case Kind::kInteger:
      return Ascii(std::to_string(std::get<int64_t>(value_)));
    case Kind::kDouble:
      return DoubleText(std::get<double>(value_));
    case Kind::kBoolean:
      return std::get<bool>(value_) ? u"True" : u"False";
    case Kind::kDate:
      return DateText(std::get<DateValue>(value_).serial);
  }
  return {};
}

}  // namespace morvale
