#include "app/system_file_name.h"

#include <gtest/gtest.h>

#include "app/main_form.h"
#include "runtime/regexp.h"
#include "runtime/utf.h"

namespace morvale {
namespace {

// Each name gives the same answer from the fast test and from RegExp with the pattern itself.
TEST(SystemFileNameTest, AgreesWithRegExpOnEachName) {
  RegExp regex;
  regex.Global(true);
  regex.IgnoreCase(true);
  regex.Pattern(kSystemFilePattern);
  const struct {
    std::u16string name;
    bool matches;
  } cases[] = {
      {u"sysdat.ini", true},
      {u"SYSDAT.INI", true},
      {u"b_sysdat.ini", true},
      {u"t_sysdat5.ini", true},
      {u"sysdat99.ini", true},
      {u"old_sysdat.ini", true},
      {u"xsysdat1.ini", true},
      {u"SysDat07.Ini", true},
      {u"sysdatsysdat1.ini", true},
      {u"\u017Fysdat.ini", true},  // long s: its upper case is S
      {u"sysdat.\u0131ni", true},  // dotless i: its upper case is I
      {u"sysdat100.ini", false},
      {u"sysdat\uFF11.ini", false},  // full-width digit
      {u"sysdat\u0663.ini", false},  // Arabic-Indic digit
      {u"\uFF53ysdat.ini", false},   // full-width s
      {u"sysdat.txt", false},
      {u"sysdat123.ini", false},
      {u"sysdat.ini.bak", false},
      {u"sysdat.ini\n", false},
      {u"sysdat1x.ini", false},
      {u"sysda.ini", false},
      {u"sysdatini", false},
      {u"sysdat_ini", false},
      {u".ini", false},
      {u"", false},
  };
  for (const auto& c : cases) {
    const std::string label = ToUtf8(c.name);
    EXPECT_EQ(IsSystemFileName(c.name), c.matches) << label;
    EXPECT_EQ(regex.Test(c.name), c.matches) << label;
  }
}

}  // namespace
}  // namespace morvale
