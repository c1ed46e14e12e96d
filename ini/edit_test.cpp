#include "ini/edit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace morvale::ini {
namespace {

using namespace std::string_literals;

struct Case {
  const char* label;
  std::string before;
  const char* section;
  const char* key;
  const char* value;  // SetValue; ignored by the others
  std::string after;
};

std::string Set(const Case& c) {
  return Apply(c.before, SetValue(c.before, c.section, c.key, c.value));
}
std::string DelKey(const Case& c) { return Apply(c.before, DeleteKey(c.before, c.section, c.key)); }
std::string DelSection(const Case& c) {
  return Apply(c.before, DeleteSection(c.before, c.section));
}

TEST(IniEditTest, ExistingKeyKeepsItsSpelling) {
  const Case cases[] = {
      {"value replaced", "[s]\r\nKey=old\r\n", "s", "key", "new", "[s]\r\nKey=new\r\n"},
      {"blanks before the value kept", "[s]\r\n  Key \t= old  \r\n", "S", "KEY", "v",
       "[s]\r\n  Key \t= v\r\n"},
      {"line then ends in CRLF", "[s]\nk=1\nx=2\n", "s", "k", "9", "[s]\nk=9\r\nx=2\n"},
      {"lone CR too", "[s]\rk=1\rx=2", "s", "k", "9", "[s]\rk=9\r\nx=2"},
      {"last line without break", "[s]\r\nk=1", "s", "k", "2", "[s]\r\nk=2\r\n"},
      {"quotes replaced", "[s]\r\nk=\"a\"\r\n", "s", "k", "b", "[s]\r\nk=b\r\n"},
      {"empty value", "[s]\r\nk=1\r\n", "s", "k", "", "[s]\r\nk=\r\n"},
      {"value as given", "[s]\r\nk=1\r\n", "s", "k", " x ", "[s]\r\nk= x \r\n"},
      {"only the first key", "[s]\r\nk=1\r\nk=2\r\n", "s", "k", "3", "[s]\r\nk=3\r\nk=2\r\n"},
      {"only the first section", "[s]\r\na=1\r\n[s]\r\nk=2\r\n", "s", "k", "3",
       "[s]\r\na=1\r\nk=3\r\n[s]\r\nk=2\r\n"},
      {"argument trimmed of spaces", "[s]\r\nk=1\r\n", " s ", " k ", "2", "[s]\r\nk=2\r\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(Set(c), c.after) << c.label;
}

TEST(IniEditTest, EveryOtherByteKept) {
  const std::string junk = "junk\0\x01 =x\r\n;c\n"s;
  const Case cases[] = {
      {"junk and NULs before the first section", junk + "[s]\r\nk=1\r\n", "s", "k", "2",
       junk + "[s]\r\nk=2\r\n"},
      {"NUL bytes in other lines", "[s]\r\na=\0\0\r\nk=1\n\0\n"s, "s", "k", "2",
       "[s]\r\na=\0\0\r\nk=2\r\n\0\n"s},
      {"odd line ends elsewhere", "[t]\rx=1\n\n[s]\r\nk=1\r\n\r", "s", "k", "2",
       "[t]\rx=1\n\n[s]\r\nk=2\r\n\r"},
      {"blank lines and spacing", "[s]\r\n\r\n  a = 1 \r\n\tk=1\r\n", "s", "k", "2",
       "[s]\r\n\r\n  a = 1 \r\n\tk=2\r\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(Set(c), c.after) << c.label;
}

TEST(IniEditTest, NewKeyAfterTheLastEntry) {
  const Case cases[] = {
      {"after the last key", "[s]\r\na=1\r\n\r\n;end\r\n[t]\r\n", "s", "k", "v",
       "[s]\r\na=1\r\nk=v\r\n\r\n;end\r\n[t]\r\n"},
      {"a line without = is an entry", "[s]\r\na=1\r\nword\r\n;c\r\n", "s", "k", "v",
       "[s]\r\na=1\r\nword\r\nk=v\r\n;c\r\n"},
      {"right after the header when no keys", "[s]\r\n;c\r\n\r\n[t]", "s", "k", "v",
       "[s]\r\nk=v\r\n;c\r\n\r\n[t]"},
      {"after a header with no break", "[s]", "s", "k", "v", "[s]\r\nk=v\r\n"},
      {"after a last key with no break", "[s]\na=1", "s", "k", "v", "[s]\na=1\r\nk=v\r\n"},
      {"after a key with a lone LF", "[s]\na=1\n[t]\n", "s", "k", "v", "[s]\na=1\nk=v\r\n[t]\n"},
      {"the file's spelling of the section stays", "[Sec]\r\n", "SEC", "k", "v",
       "[Sec]\r\nk=v\r\n"},
      // A NUL-only line is blank (in the published conformance tests of the profile functions, as
      // they pass on Windows, a file ending in its C string's NUL takes name5 after name4, and
      // lists the keys name1 to name5).
      {"a NUL-only line is no entry", "[s]\r\nname4=val4\r\n\0"s, "s", "name5", "val5",
       "[s]\r\nname4=val4\r\nname5=val5\r\n\0"s},
  };
  for (const auto& c : cases) EXPECT_EQ(Set(c), c.after) << c.label;
}

TEST(IniEditTest, NewSectionAppendedAtTheEnd) {
  const Case cases[] = {
      {"new file", "", "sec", "key", "value", "[sec]\r\nkey=value\r\n"},
      {"after a final break", "[a]\r\nx=1\r\n", "s", "k", "v", "[a]\r\nx=1\r\n[s]\r\nk=v\r\n"},
      {"after a final lone LF", "[a]\nx=1\n", "s", "k", "v", "[a]\nx=1\n[s]\r\nk=v\r\n"},
      {"CRLF added when no final break", "[a]\r\nx=1", "s", "k", "v",
       "[a]\r\nx=1\r\n[s]\r\nk=v\r\n"},
      {"no blank line added", "x", "s", "k", "v", "x\r\n[s]\r\nk=v\r\n"},
      {"names trimmed of spaces", "", " s ", " k ", " v ", "[s]\r\nk= v \r\n"},
      {"a section only before the first header", "k=1\r\n", "", "k", "2", "k=1\r\n[]\r\nk=2\r\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(Set(c), c.after) << c.label;
}

TEST(IniEditTest, DeleteKeyRemovesItsLine) {
  const Case cases[] = {
      {"the line and its break", "[s]\r\na=1\r\nk=2\r\nb=3\r\n", "s", "K", nullptr,
       "[s]\r\na=1\r\nb=3\r\n"},
      {"the header stays", "[s]\r\nk=2\r\n", "s", "k", nullptr, "[s]\r\n"},
      {"only the first", "[s]\nk=1\nk=2\n", "s", "k", nullptr, "[s]\nk=2\n"},
      {"last line without break", "[s]\r\na=1\r\nk=2", "s", "k", nullptr, "[s]\r\na=1\r\n"},
      {"missing key: nothing", "[s]\r\na=1", "s", "k", nullptr, "[s]\r\na=1"},
      {"missing section: nothing", "[t]\r\nk=1", "s", "k", nullptr, "[t]\r\nk=1"},
      {"a line without = is no key", "[s]\r\nk\r\n", "s", "k", nullptr, "[s]\r\nk\r\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(DelKey(c), c.after) << c.label;
  EXPECT_TRUE(DeleteKey("[s]\r\na=1", "s", "k").empty());
}

TEST(IniEditTest, DeleteSectionKeepsCommentsAndBlankLines) {
  const Case cases[] = {
      {"header and keys go", "[a]\r\nx=1\r\n[s]\r\nk=1\r\nj=2\r\n[b]\r\ny=2\r\n", "S", nullptr,
       nullptr, "[a]\r\nx=1\r\n[b]\r\ny=2\r\n"},
      {"comments and blanks stay", "[s]\r\nk=1\r\n;c\r\n\r\nword\r\nj=2\n", "s", nullptr, nullptr,
       ";c\r\n\r\n"},
      {"only the first section", "[s]\r\nk=1\r\n[s]\r\nk=2\r\n", "s", nullptr, nullptr,
       "[s]\r\nk=2\r\n"},
      {"a header with no break", "x=0\r\n[s]", "s", nullptr, nullptr, "x=0\r\n"},
      {"a NUL-only line stays", "[s]\r\nk=1\r\n\0\0\r\n[t]"s, "s", nullptr, nullptr,
       "\0\0\r\n[t]"s},
      {"missing: nothing", "[t]\r\n", "s", nullptr, nullptr, "[t]\r\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(DelSection(c), c.after) << c.label;
  EXPECT_TRUE(DeleteSection("[t]\r\n", "s").empty());
}

TEST(IniEditTest, SectionEntriesReplacedInPlace) {
  struct SectionCase {
    const char* label;
    std::string before;
    std::vector<std::string_view> entries;
    std::string after;
  } cases[] = {
      {"replaced where the first stood",
       "[s]\r\n;top\r\na=1\r\n;mid\r\nb=2\r\n\r\n[t]\r\n",
       {"x=9", "y=8"},
       "[s]\r\n;top\r\nx=9\r\ny=8\r\n;mid\r\n\r\n[t]\r\n"},
      {"entries as given", "[s]\r\na=1\r\n", {" k = v ", "word"}, "[s]\r\n k = v \r\nword\r\n"},
      {"lines without = replaced too", "[s]\r\nword\r\na=1", {"b=2"}, "[s]\r\nb=2\r\n"},
      {"empty list keeps the header", "[s]\r\na=1\r\n;c\r\n", {}, "[s]\r\n;c\r\n"},
      {"section without entries", "[s]\r\n;c\r\n", {"a=1"}, "[s]\r\na=1\r\n;c\r\n"},
      {"header without a break", "[s]", {"a=1"}, "[s]\r\na=1\r\n"},
      {"missing section appended",
       "[t]\r\nx=1",
       {"a=1", "b=2"},
       "[t]\r\nx=1\r\n[s]\r\na=1\r\nb=2\r\n"},
      {"missing section, empty list", "", {}, "[s]\r\n"},
      {"only the first section",
       "[s]\r\na=1\r\n[s]\r\nb=2\r\n",
       {"c=3"},
       "[s]\r\nc=3\r\n[s]\r\nb=2\r\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Apply(c.before, ReplaceSection(c.before, "s", c.entries)), c.after) << c.label;
  }
}

// The pieces of a result point into the text or the splices, hold no empty piece, and
// PiecesHold tells their bytes from any others.
TEST(IniEditTest, ResultAsPiecesOfTheTextAndTheSplices) {
  const std::string text = "[a]\r\nk=1\r\nx=2\r\n[s]\r\nk=1\r\n;c\r\n";
  struct PieceCase {
    const char* label;
    Edit edit;
    size_t pieces;  // how many
  };
  const PieceCase cases[] = {
      {"no splice: the text whole", {}, 1},
      {"one splice in the middle", SetValue(text, "s", "k", "22"), 3},
      {"splice at the start", {Splice{0, 5, "[b]\r\n"}}, 2},
      {"splice at the end", {Splice{text.size(), text.size(), "y=1\r\n"}}, 2},
      {"removal: no piece for it", DeleteKey(text, "a", "k"), 2},
      {"neighbouring splices", {Splice{0, 5, "1"}, Splice{5, 10, "2"}}, 3},
      {"removal of everything", {Splice{0, text.size(), ""}}, 0},
  };
  const auto within = [](std::string_view piece, std::string_view whole) {
    return piece.data() >= whole.data() &&
           piece.data() + piece.size() <= whole.data() + whole.size();
  };
  for (const PieceCase& c : cases) {
    const std::vector<std::string_view> pieces = ApplyAsPieces(text, c.edit);
    EXPECT_EQ(pieces.size(), c.pieces) << c.label;
    std::string joined;
    for (const std::string_view piece : pieces) {
      EXPECT_FALSE(piece.empty()) << c.label;
      bool copied = !within(piece, text);
      for (const Splice& splice : c.edit) copied = copied && !within(piece, splice.bytes);
      EXPECT_FALSE(copied) << c.label << ": a piece that is no span of the text or a splice";
      joined.append(piece);
    }
    EXPECT_EQ(joined, Apply(text, c.edit)) << c.label;
    EXPECT_EQ(PiecesSize(pieces), joined.size()) << c.label;
    EXPECT_TRUE(PiecesHold(pieces, joined)) << c.label;
    EXPECT_FALSE(PiecesHold(pieces, joined + "x")) << c.label;
    if (!joined.empty()) {
      EXPECT_FALSE(PiecesHold(pieces, joined.substr(1))) << c.label;
      std::string changed = joined;
      changed.back() ^= 1;
      EXPECT_FALSE(PiecesHold(pieces, changed)) << c.label;
      changed = joined;
      changed.front() ^= 1;
      EXPECT_FALSE(PiecesHold(pieces, changed)) << c.label;
    }
  }
}

}  // namespace
}  // namespace morvale::ini
