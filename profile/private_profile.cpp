#include "profile/private_profile.h"

#include <cstdint>
#include <string>

#include "platform/code_page.h"
#include "platform/profile_functions.h"
#include "profile/leading_number.h"
#include "runtime/integer_rounding.h"
#include "runtime/runtime_error.h"

namespace morvale {

namespace {

// The read buffer of GetString and the section buffer of GetSectionValues, in characters; each
// reaches the platform as that many bytes with that size.
constexpr uint32_t kStringBufferSize = 1024;
constexpr uint32_t kSectionBufferSize = 32767;

// Raises RuntimeError 17 when `name`, a name the operation needs, is empty.
void RequireName(const std::u16string& name) {
  if (name.empty()) throw RuntimeError(kErrCantPerform);
}

}  // namespace

cPrivateProfile::cPrivateProfile() : lngFillType_(0) {}

int32_t cPrivateProfile::GetIntValue() { return GetInteger(); }

std::u16string cPrivateProfile::GetStrValue() { return GetString(); }

int32_t cPrivateProfile::SetStrValue(std::u16string vData) { return SetString(std::move(vData)); }

int32_t cPrivateProfile::GetInteger() {
  RequireName(strKeyName_);
  RequireName(strSectionName_);
  RequireName(strFileName_);
  const int32_t lngDefault = RoundToInteger<int32_t>(Val(varDefault_.ToText()));
  return static_cast<int32_t>(
      platform::GetPrivateProfileIntA(ToAnsi(strSectionName_).c_str(), ToAnsi(strKeyName_).c_str(),
                                      lngDefault, ToAnsi(strFileName_).c_str()));
}

std::u16string cPrivateProfile::GetString() {
  RequireName(strKeyName_);
  RequireName(strSectionName_);
  RequireName(strFileName_);
  const std::u16string strBuffer(kStringBufferSize, lngFillType_ == 0 ? u' ' : u'\0');
  const std::u16string strDefault = varDefault_.ToText();

  std::string buffer = ToAnsi(strBuffer);
  platform::GetPrivateProfileStringA(ToAnsi(strSectionName_).c_str(), ToAnsi(strKeyName_).c_str(),
                                     ToAnsi(strDefault).c_str(), buffer.data(), kStringBufferSize,
                                     ToAnsi(strFileName_).c_str());

  // Double-byte characters give fewer characters than bytes: the text is padded back to the
  // buffer's length with spaces.
  std::u16string strResult = FromAnsi(buffer);
  if (strResult.size() < kStringBufferSize) strResult.resize(kStringBufferSize, u' ');
  // The value is what the platform wrote before its NUL. With either fill the first NUL is that
  // one, so a value that begins or ends with spaces comes back whole; without a NUL the whole
  // buffer is the result.
  return strResult.substr(0, strResult.find(u'\0'));
}

int32_t cPrivateProfile::SetString(std::u16string vData) {
  RequireName(strKeyName_);
  RequireName(strSectionName_);
  RequireName(strFileName_);
  return platform::WritePrivateProfileStringA(ToAnsi(strSectionName_).c_str(),
                                              ToAnsi(strKeyName_).c_str(), ToAnsi(vData).c_str(),
                                              ToAnsi(strFileName_).c_str());
}

void cPrivateProfile::DeleteSectionName() {
  RequireName(strSectionName_);
  RequireName(strFileName_);
  // A null key (and value) removes the section; the result is dropped.
  platform::WritePrivateProfileStringA(ToAnsi(strSectionName_).c_str(), nullptr, nullptr,
                                       ToAnsi(strFileName_).c_str());
}

void cPrivateProfile::DeleteKeyName() {
  RequireName(strKeyName_);
  RequireName(strSectionName_);
  RequireName(strFileName_);
  // A null value, not an empty one, removes the key; the result is dropped.
  platform::WritePrivateProfileStringA(ToAnsi(strSectionName_).c_str(), ToAnsi(strKeyName_).c_str(),
                                       nullptr, ToAnsi(strFileName_).c_str());
}

std::vector<std::u16string> cPrivateProfile::GetSectionValues() {
  RequireName(strSectionName_);
  RequireName(strFileName_);
  const std::string section = ToAnsi(strSectionName_);
  const std::string file = ToAnsi(strFileName_);
  std::string buffer = ToAnsi(std::u16string(kSectionBufferSize, u'\0'));
  uint32_t lngLength = 0;
  for (;;) {
    const auto size = static_cast<uint32_t>(buffer.size());
    lngLength =
        platform::GetPrivateProfileSectionA(section.c_str(), buffer.data(), size, file.c_str());
    // Mended fault: a list that did not fit came back cut, its last entry shortened, with no sign
    // of it, and written back it lost the rest. A count of size-2 or more says the list may be
    // cut (Windows gives size-2 for a list that does not fit, and for one that just fits): read
    // again with twice the room.
    if (lngLength + 2 < size || size > UINT32_MAX / 2) break;
    buffer.assign(2 * static_cast<size_t>(size), '\0');
  }
  if (lngLength == 0) return {};

  // "a=1\0b=2\0" splits into "a=1", "b=2" and the empty text after the last NUL.
  const std::u16string strList = FromAnsi(std::string_view(buffer).substr(0, lngLength));
  std::vector<std::u16string> strValues;
  size_t start = 0;
  for (size_t nul; (nul = strList.find(u'\0', start)) != std::u16string::npos; start = nul + 1) {
    strValues.push_back(strList.substr(start, nul - start));
  }
  strValues.push_back(strList.substr(start));
  return strValues;
}

int32_t cPrivateProfile::SetSectionValues(const std::vector<std::u16string>& vData) {
  RequireName(strSectionName_);
  RequireName(strFileName_);
  // The elements joined by NUL and ended by two NULs; the platform reads up to the first empty
  // entry, so an empty element ends the list.
  std::u16string strList;
  for (size_t i = 0; i < vData.size(); ++i) {
    if (i > 0) strList.push_back(u'\0');
    strList += vData[i];
  }
  strList.append(2, u'\0');
  const std::string list = ToAnsi(strList);
  return platform::WritePrivateProfileSectionA(ToAnsi(strSectionName_).c_str(), list.c_str(),
                                               ToAnsi(strFileName_).c_str());
}

}  // namespace morvale
