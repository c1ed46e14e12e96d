#include <gtest/gtest.h>

#include "pathutil/shlwvb.h"
#include "runtime/utf.h"

namespace morvale {
namespace {

// Folder part, last component and base name. Where the last component has no dot the base name is
// that component whole.
TEST(ShlwVBPathTest, FolderPartAndNames) {
  struct Case {
    const char16_t* input;
    const char16_t* path_with_backslash;
    const char16_t* path_without;
    const char16_t* stripped;
    const char16_t* folder_name;
    const char16_t* file_name;
  } cases[] = {
      {u"C:\\dir\\file.txt", u"C:\\dir\\", u"C:\\dir", u"file.txt", u"file.txt", u"file"},
      {u"file.txt", u"file.txt", u"file.txt", u"file.txt", u"file.txt", u"file"},
      {u"C:\\dir\\", u"C:\\dir\\", u"C:\\dir", u"", u"dir", u""},
      {u"\\\\server\\share\\x", u"\\\\server\\share\\", u"\\\\server\\share", u"x", u"x", u"x"},
      {u"", u"", u"", u"", u"", u""},
      {u"file", u"file", u"file", u"file", u"file", u"file"},
      {u"C:\\d.x\\file", u"C:\\d.x\\", u"C:\\d.x", u"file", u"file", u"file"},
      {u"C:\\dir\\a.b.c", u"C:\\dir\\", u"C:\\dir", u"a.b.c", u"a.b.c", u"a.b"},
      {u"C:\\dir\\.txt", u"C:\\dir\\", u"C:\\dir", u".txt", u".txt", u""},
      {u"C:\\dir\\file.", u"C:\\dir\\", u"C:\\dir", u"file.", u"file.", u"file"},
      {u"\\x", u"\\", u"", u"x", u"x", u"x"},
      {u"\\", u"\\", u"", u"", u"", u""},
      {u"C:\\", u"C:\\", u"C:", u"", u"C:", u""},
      {u"C:\\dir\\\\", u"C:\\dir\\\\", u"C:\\dir\\", u"", u"", u""},
      {u"C:/dir/file.txt", u"C:/dir/file.txt", u"C:/dir/file.txt", u"C:/dir/file.txt",
       u"C:/dir/file.txt", u"C:/dir/file"},
      {u"..\\up.ini", u"..\\", u"..", u"up.ini", u"up.ini", u"up"},
  };
  cShlwVB shlwvb;
  for (const auto& c : cases) {
    const std::string label = ToUtf8(c.input);
    EXPECT_EQ(shlwvb.VBFindPathName(c.input, true), c.path_with_backslash) << label;
    EXPECT_EQ(shlwvb.VBFindPathName(c.input, false), c.path_without) << label;
    EXPECT_EQ(shlwvb.VBStripPath(c.input), c.stripped) << label;
    EXPECT_EQ(shlwvb.VBFindFolderName(c.input), c.folder_name) << label;
    EXPECT_EQ(shlwvb.VBFindFileName(c.input), c.file_name) << label;
  }
}

// The last dot anywhere in the string counts, one in a folder name included. A name with no dot
// keeps its whole text, so renaming appends the dot and the extension.
TEST(ShlwVBPathTest, Extensions) {
  struct Case {
    const char16_t* input;
    const char16_t* extension_with_dot;
    const char16_t* extension_without;
    const char16_t* removed;
    const char16_t* renamed_bak;
  } cases[] = {
      {u"C:\\dir\\file.txt", u".txt", u"txt", u"C:\\dir\\file", u"C:\\dir\\file.bak"},
      {u"file.txt", u".txt", u"txt", u"file", u"file.bak"},
      {u"C:\\dir\\", u"C:\\dir\\", u"C:\\dir\\", u"C:\\dir\\", u"C:\\dir\\.bak"},
      {u"\\\\server\\share\\x", u"\\\\server\\share\\x", u"\\\\server\\share\\x",
       u"\\\\server\\share\\x", u"\\\\server\\share\\x.bak"},
      {u"C:\\d.x\\file", u".x\\file", u"x\\file", u"C:\\d", u"C:\\d.bak"},
      {u"C:\\dir\\a.b.c", u".c", u"c", u"C:\\dir\\a.b", u"C:\\dir\\a.b.bak"},
      {u"C:\\dir\\file.", u".", u"", u"C:\\dir\\file", u"C:\\dir\\file.bak"},
      {u"file", u"file", u"file", u"file", u"file.bak"},
      {u"", u"", u"", u"", u".bak"},
      {u".profile", u".profile", u"profile", u"", u".bak"},
  };
  cShlwVB shlwvb;
  for (const auto& c : cases) {
    const std::string label = ToUtf8(c.input);
    EXPECT_EQ(shlwvb.VBFindExtension(c.input, true), c.extension_with_dot) << label;
    EXPECT_EQ(shlwvb.VBFindExtension(c.input, false), c.extension_without) << label;
    EXPECT_EQ(shlwvb.VBRemoveExtension(c.input), c.removed) << label;
    EXPECT_EQ(shlwvb.VBRenameExtension(c.input, u"bak"), c.renamed_bak) << label;
  }
}

// The new extension is appended after one dot whatever it holds.
TEST(ShlwVBPathTest, RenameExtensionAlwaysAddsTheDot) {
  struct Case {
    const char16_t* input;
    const char16_t* extension;
    const char16_t* renamed;
  } cases[] = {
      {u"file.txt", u".bak", u"file..bak"},
      {u"file.txt", u"", u"file."},
      {u"a.b.c", u"d.e", u"a.b.d.e"},
  };
  cShlwVB shlwvb;
  for (const auto& c : cases) {
    EXPECT_EQ(shlwvb.VBRenameExtension(c.input, c.extension), c.renamed)
        << ToUtf8(c.input) << " + " << ToUtf8(c.extension);
  }
}

TEST(ShlwVBPathTest, UncAndUrlTests) {
  struct Case {
    const char16_t* input;
    bool unc;
    bool url;
  } cases[] = {
      {u"\\\\server\\share\\x", true, false},
      {u"\\\\", true, false},
      {u"\\", false, false},
      {u"", false, false},
      {u"C:\\dir\\file.txt", false, false},
      {u"//server/share", false, false},
      {u"ftp://server/file.txt", false, true},
      {u"://", false, true},
      {u"http:/x", false, false},
      {u"x\\\\y", false, false},
      {u"\\\\srv\\a://b", true, true},
  };
  cShlwVB shlwvb;
  for (const auto& c : cases) {
    EXPECT_EQ(shlwvb.VBIsUNC(c.input), c.unc) << ToUtf8(c.input);
    EXPECT_EQ(shlwvb.VBIsURL(c.input), c.url) << ToUtf8(c.input);
  }
}

// Exact comparison for blnOption true, the platform's case-insensitive comparison for false.
TEST(ShlwVBPathTest, StrStr) {
  struct Case {
    const char16_t* first;
    const char16_t* sought;
    const char16_t* exact;
    const char16_t* text;
  } cases[] = {
      {u"C:\\Dir\\File.txt", u"dir", u"", u"Dir\\File.txt"},
      {u"abcabc", u"c", u"cabc", u"cabc"},
      {u"abcabc", u"C", u"", u"cabc"},
      {u"abcABC", u"ABC", u"ABC", u"abcABC"},
      {u"abc", u"", u"abc", u"abc"},
      {u"", u"", u"", u""},
      {u"", u"a", u"", u""},
      {u"ab", u"abc", u"", u""},
      {u"abc", u"x", u"", u""},
      {u"ファイルＡｂｃ", u"ａＢ", u"", u"Ａｂｃ"},  // full-width letters have case too
      {u"abc", u"ａｂ", u"", u""},                   // width is not case
  };
  cShlwVB shlwvb;
  for (const auto& c : cases) {
    const std::string label = ToUtf8(c.first) + " / " + ToUtf8(c.sought);
    EXPECT_EQ(shlwvb.VBStrStr(c.first, c.sought, true), c.exact) << label;
    EXPECT_EQ(shlwvb.VBStrStr(c.first, c.sought, false), c.text) << label;
  }
}

}  // namespace
}  // namespace morvale
