#include <gtest/gtest.h>
#include <windows.h>

#include "platform/code_page.h"
#include "runtime/utf.h"
#include "testing/hex.h"

namespace morvale {
namespace {

using testing::Hex;

// The tests speak of Shift_JIS bytes, so the system's ANSI code page must be 932.
class CodePageWin32Test : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(GetACP(), 932u) << "the ANSI code page is not 932: run under LANG=ja_JP.UTF-8";
  }
};

TEST_F(CodePageWin32Test, ShiftJisBothWays) {
  struct Case {
    std::u16string text;
    std::string bytes;
  } cases[] = {
      {u"ExciseTax=1.10", "ExciseTax=1.10"},
      {u"表ソ", "\x95\x5C\x83\x5C"},  // trail bytes that are backslashes
      {u"ｱｲｳ", "\xB1\xB2\xB3"},       // half-width katakana: one byte each
      {u"１．０８", "\x82\x50\x81\x44\x82\x4F\x82\x57"},
      {u"消費税", "\x8F\xC1\x94\xEF\x90\xC5"},
      {u"①", "\x87\x40"},  // an NEC special character of code page 932
      {u"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Hex(ToAnsi(c.text)), Hex(c.bytes)) << ToUtf8(c.text);
    EXPECT_EQ(FromAnsi(c.bytes), c.text) << Hex(c.bytes);
  }
}

TEST_F(CodePageWin32Test, CutDoubleByteSequenceDecodesToTheDefaultCharacter) {
  const std::u16string text = FromAnsi("A\x95");
  ASSERT_EQ(text.size(), 2u) << ToUtf8(text);
  EXPECT_EQ(text[0], u'A');
  EXPECT_EQ(text[1], u'\u30FB');
}

TEST_F(CodePageWin32Test, CharacterOutsideTheCodePageBecomesOneByte) {
  // U+4E02 has no place in code page 932 and no best-fit form.
  EXPECT_EQ(ToAnsi(u"a\u4E02b"), "a?b");
}

}  // namespace
}  // namespace morvale
