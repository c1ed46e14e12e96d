// Path-name decomposition, the UNC and URL tests and the substring search of cShlwVB. A test for
// the presence of a separator compares exactly; the search for the last one compares as text.
#include <string_view>

#include "pathutil/shlwvb.h"
#include "runtime/text_compare.h"

namespace morvale {

namespace {

constexpr size_t npos = std::u16string::npos;

bool Contains(const std::u16string& text, std::u16string_view sought) {
  return FindFirst(text, sought, CompareMode::kExact) != npos;
}

}  // namespace

std::u16string cShlwVB::VBFindPathName(std::u16string strFileName, bool blnOption) {
  if (!Contains(strFileName, u"\\")) return strFileName;
  const size_t backslash = FindLast(strFileName, u"\\", CompareMode::kText);
  return strFileName.substr(0, blnOption ? backslash + 1 : backslash);
}

std::u16string cShlwVB::VBFindFileName(std::u16string strFileName) {
  const std::u16string folder =
      Contains(strFileName, u"\\") ? VBFindPathName(strFileName, true) : std::u16string();
  const std::u16string extension = VBFindExtension(strFileName, true);
  const size_t component_length = strFileName.size() - folder.size();
  // The extension part lies inside the last component only when that component holds the last dot.
  // Otherwise it is the whole name (no dot at all) or runs back across a backslash, and the
  // component, having no extension, is the file name whole.
  const bool has_extension = Contains(strFileName, u".") && extension.size() <= component_length;
  return strFileName.substr(folder.size(),
                            has_extension ? component_length - extension.size() : npos);
}

std::u16string cShlwVB::VBFindExtension(std::u16string strFileName, bool blnOption) {
  if (!Contains(strFileName, u".")) return strFileName;
  const size_t dot = FindLast(strFileName, u".", CompareMode::kText);
  return strFileName.substr(blnOption ? dot : dot + 1);
}

std::u16string cShlwVB::VBRemoveExtension(std::u16string strFileName) {
  const size_t dot = FindLast(strFileName, u".", CompareMode::kText);
  if (dot == npos) return strFileName;
  return strFileName.substr(0, dot);
}

std::u16string cShlwVB::VBRenameExtension(std::u16string strFileName, std::u16string strExt) {
  return VBRemoveExtension(std::move(strFileName)) + u"." + strExt;
}

std::u16string cShlwVB::VBStripPath(std::u16string strPathName) {
  if (!Contains(strPathName, u"\\")) return strPathName;
  return strPathName.substr(VBFindPathName(strPathName, true).size());
}

std::u16string cShlwVB::VBFindFolderName(std::u16string strPathName) {
  if (!strPathName.empty() && strPathName.back() == u'\\') strPathName.pop_back();
  const size_t backslash = FindLast(strPathName, u"\\", CompareMode::kExact);
  return backslash == npos ? strPathName : strPathName.substr(backslash + 1);
}

bool cShlwVB::VBIsUNC(std::u16string strPathName) {
  return strPathName.size() >= 2 && strPathName[0] == u'\\' && strPathName[1] == u'\\';
}

bool cShlwVB::VBIsURL(std::u16string strURL) { return Contains(strURL, u"://"); }

std::u16string cShlwVB::VBStrStr(std::u16string strFirst, std::u16string strSrch, bool blnOption) {
  if (strFirst.empty()) return {};
  const size_t match =
      FindFirst(strFirst, strSrch, blnOption ? CompareMode::kExact : CompareMode::kText);
  return match == npos ? std::u16string() : strFirst.substr(match);
}

}  // namespace morvale
