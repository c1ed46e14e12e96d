#include "runtime/variant.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "runtime/runtime_error.h"
#include "runtime/utf.h"
#include "testing/raised_by.h"

namespace morvale {
namespace {

using testing::RaisedBy;

TEST(VariantTest, Kinds) {
  struct Case {
    Variant value;
    Variant::Kind kind;
    const char* label;
  } cases[] = {
      {Variant(), Variant::Kind::kEmpty, "default"},
      {Variant::Null(), Variant::Kind::kNull, "Null()"},
      {Variant(u"x"), Variant::Kind::kText, "u\"x\""},
      {Variant(std::u16string()), Variant::Kind::kText, "empty u16string"},
      {Variant(5), Variant::Kind::kInteger, "int"},
      {Variant(int16_t{5}), Variant::Kind::kInteger, "int16_t"},
      {Variant(uint32_t{5}), Variant::Kind::kInteger, "uint32_t"},
      {Variant(int64_t{5}), Variant::Kind::kInteger, "int64_t"},
      {Variant(5.0), Variant::Kind::kDouble, "double"},
      {Variant(false), Variant::Kind::kBoolean, "bool"},
      {Variant::Date(2024, 1, 5), Variant::Kind::kDate, "Date"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.value.kind(), c.kind) << c.label;
    EXPECT_EQ(c.value.IsEmpty(), c.kind == Variant::Kind::kEmpty) << c.label;
    EXPECT_EQ(c.value.IsNull(), c.kind == Variant::Kind::kNull) << c.label;
  }
  // An empty text is a value, not Empty.
  EXPECT_NE(Variant(u""), Variant());
}

TEST(VariantTest, ToText) {
  struct Case {
    Variant value;
    std::u16string text;
  } cases[] = {
      {Variant(), u""},
      {Variant(u"abc "), u"abc "},
      {Variant(u" 消費税"), u" 消費税"},
      {Variant(std::u16string(u"a\0b", 3)), std::u16string(u"a\0b", 3)},
      {Variant(true), u"True"},
      {Variant(false), u"False"},
      {Variant(0), u"0"},
      {Variant(5), u"5"},
      {Variant(-32768), u"-32768"},
      {Variant(INT64_MIN), u"-9223372036854775808"},
      {Variant(uint32_t{4000000000}), u"4000000000"},
      // Doubles: 15 significant digits, no trailing zeros, an exponent from 1E+15 and below 1E-04.
      {Variant(5.0), u"5"},
      {Variant(2.5), u"2.5"},
      {Variant(-1.5), u"-1.5"},
      {Variant(-0.0), u"0"},
      {Variant(0.1), u"0.1"},
      {Variant(1.0 / 3), u"0.333333333333333"},
      {Variant(2.0 / 3), u"0.666666666666667"},
      {Variant(1.10), u"1.1"},
      {Variant(100.0), u"100"},
      {Variant(0.0001), u"0.0001"},
      {Variant(0.00012345), u"0.00012345"},
      {Variant(0.00001), u"1E-05"},
      {Variant(1.5e-7), u"1.5E-07"},
      {Variant(-1.5e-7), u"-1.5E-07"},
      {Variant(123456789012345.0), u"123456789012345"},
      {Variant(999999999999999.0), u"999999999999999"},
      {Variant(1e15), u"1E+15"},
      {Variant(9999999999999999.0), u"1E+16"},  // 16 nines round to 1 followed by zeros
      {Variant(1234567890123456.0), u"1.23456789012346E+15"},
      {Variant(0.9999999999999999), u"1"},
      {Variant(1e20), u"1E+20"},
      {Variant(1e100), u"1E+100"},
      {Variant(std::numeric_limits<double>::max()), u"1.79769313486232E+308"},
      {Variant(std::numeric_limits<double>::denorm_min()), u"4.94065645841247E-324"},
      // Dates: yyyy/mm/dd, the time as h:mm:ss when there is one, day 0 as its time alone.
      {Variant::Date(2024, 1, 5), u"2024/01/05"},
      {Variant::Date(2024, 1, 5, 9, 5, 3), u"2024/01/05 9:05:03"},
      {Variant::Date(2024, 12, 31, 23, 59, 59), u"2024/12/31 23:59:59"},
      {Variant::Date(1899, 12, 30), u"0:00:00"},
      {Variant::Date(1899, 12, 30, 13, 0, 0), u"13:00:00"},
      {Variant::Date(1899, 12, 29, 6, 0, 0), u"1899/12/29 6:00:00"},
      {Variant::Date(1900, 2, 28), u"1900/02/28"},
      {Variant::Date(1900, 2, 29), u"1900/03/01"},  // 1900 is no leap year
      {Variant::Date(2000, 2, 29), u"2000/02/29"},
      {Variant::Date(100, 1, 1), u"0100/01/01"},
      {Variant::Date(9999, 12, 31, 23, 59, 59), u"9999/12/31 23:59:59"},
      // Fields beyond their range carry over.
      {Variant::Date(2023, 13, 1), u"2024/01/01"},
      {Variant::Date(2024, 0, 1), u"2023/12/01"},
      {Variant::Date(2024, 2, 30), u"2024/03/01"},
      {Variant::Date(2024, 1, 0), u"2023/12/31"},
      {Variant::Date(2024, 1, 1, 24, 0, 0), u"2024/01/02"},
      {Variant::Date(2024, 1, 1, 0, 0, -1), u"2023/12/31 23:59:59"},
      {Variant::Date(2024, 1, 1, 0, 90, 0), u"2024/01/01 1:30:00"},
      // Serials: the fraction is the time, rounded to the second, before day 0 too.
      {Variant::DateFromSerial(2), u"1900/01/01"},
      {Variant::DateFromSerial(45306.75), u"2024/01/15 18:00:00"},
      {Variant::DateFromSerial(-1.25), u"1899/12/29 6:00:00"},
      {Variant::DateFromSerial(-0.5), u"12:00:00"},
      {Variant::DateFromSerial(0.5 + 0.4 / 86400), u"12:00:00"},
      {Variant::DateFromSerial(0.5 + 0.6 / 86400), u"12:00:01"},
      {Variant::DateFromSerial(2 - 0.1 / 86400), u"1900/01/01"},
      {Variant::DateFromSerial(-657434), u"0100/01/01"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ToUtf8(c.value.ToText()), ToUtf8(c.text))
        << "kind " << static_cast<int>(c.value.kind()) << ", expected " << ToUtf8(c.text);
  }
}

TEST(VariantTest, DateFieldsAndSerialsAgree) {
  struct Case {
    Variant date;
    double serial;
  } cases[] = {
      {Variant::Date(1899, 12, 30), 0},
      {Variant::Date(1899, 12, 31, 12, 0, 0), 1.5},
      {Variant::Date(1900, 1, 1), 2},
      {Variant::Date(1899, 12, 29, 6, 0, 0), -1.25},  // the fraction counts forward before day 0
      {Variant::Date(2024, 1, 15, 18, 0, 0), 45306.75},
      {Variant::Date(100, 1, 1), -657434},
      {Variant::Date(9999, 12, 31), 2958465},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.date, Variant::DateFromSerial(c.serial)) << c.serial;
  }
}

TEST(VariantTest, ValuesWithoutTextRaise) {
  struct Case {
    Variant value;
    int32_t error;
    const char* label;
  } cases[] = {
      {Variant::Null(), kErrInvalidUseOfNull, "Null"},
      {Variant(std::numeric_limits<double>::infinity()), kErrOverflow, "infinity"},
      {Variant(-std::numeric_limits<double>::infinity()), kErrOverflow, "-infinity"},
      {Variant(std::numeric_limits<double>::quiet_NaN()), kErrOverflow, "NaN"},
      {Variant::DateFromSerial(-657435), kErrOverflow, "0099/12/31"},
      {Variant::DateFromSerial(2958466), kErrOverflow, "10000/01/01"},
      {Variant::DateFromSerial(2958466 - 0.1 / 86400), kErrOverflow, "rounds into 10000/01/01"},
      {Variant::DateFromSerial(std::numeric_limits<double>::quiet_NaN()), kErrOverflow, "NaN date"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RaisedBy([&] { (void)c.value.ToText(); }), c.error) << c.label;
  }
}

}  // namespace
}  // namespace morvale
