#include "pathutil/shlwvb.h"

namespace morvale {

std::u16string cShlwVB::VBAddBackslash(std::u16string strPathName) {
  if (!strPathName.empty() && strPathName.back() == u'\\') return strPathName;
  strPathName.push_back(u'\\');
  return strPathName;
}

std::u16string cShlwVB::VBRemoveBackslash(std::u16string strPathName) {
  if (!strPathName.empty() && strPathName.back() == u'\\') strPathName.pop_back();
  return strPathName;
}

namespace mShlwVB {

std::u16string AddBackslash(std::u16string strPathName) {
  cShlwVB shlwvb;
  return shlwvb.VBAddBackslash(std::move(strPathName));
}

}  // namespace mShlwVB

}  // namespace morvale
