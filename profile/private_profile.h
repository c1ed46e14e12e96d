// cPrivateProfile: the accessor for one key or one section of an INI file. The target is named by
// the properties FileName, SectionName and KeyName; every operation is one call of the platform's
// private-profile functions (platform/profile_functions.h) on the target as named at that moment.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/variant.h"

namespace morvale {

// Nothing is cached and no file stays open between operations. Texts are UTF-16; each text
// argument is converted to the system ANSI code page just before the platform call, and each text
// result back from it.
//
// Every operation first checks the names it needs and raises RuntimeError 17 (with the standard
// description) when one of them is empty, before anything else; a name of one space is not empty.
// The properties keep their values across operations, also across one that raised.
class cPrivateProfile {
 public:
  // Class_Initialize: FillType 0, the names empty, Default Empty.
  cPrivateProfile();
  // Class_Terminate does nothing of its own.
  ~cPrivateProfile() = default;

  // The path of the INI file, handed to the platform as it stands.
  std::u16string FileName() const { return strFileName_; }
  void FileName(std::u16string vData) { strFileName_ = std::move(vData); }
  // The section, without brackets.
  std::u16string SectionName() const { return strSectionName_; }
  void SectionName(std::u16string vData) { strSectionName_ = std::move(vData); }
  std::u16string KeyName() const { return strKeyName_; }
  void KeyName(std::u16string vData) { strKeyName_ = std::move(vData); }
  // What a read yields when the key is missing; turned into text only when a read needs it.
  Variant Default() const { return varDefault_; }
  void Default(Variant vData) { varDefault_ = std::move(vData); }
  // 0: GetString pre-fills its buffer with spaces; any other value: with NUL characters.
  int32_t FillType() const { return lngFillType_; }
  void FillType(int32_t vData) { lngFillType_ = vData; }

  // What GetInteger returns; its errors pass through.
  int32_t GetIntValue();
  // What GetString returns; its errors pass through.
  std::u16string GetStrValue();
  // What SetString(vData) returns; its errors pass through.
  int32_t SetStrValue(std::u16string vData);

  // The integer that the key's value begins with, or the integer default when the file, section
  // or key is missing. The default is Default's text read as Val reads it and rounded, ties to
  // even. Needs KeyName, SectionName, FileName. Before the platform is called: a Default without
  // text form (Null) raises RuntimeError 94, and a default that does not round into 32 bits
  // raises RuntimeError 6.
  int32_t GetInteger();
  // The key's value, or Default's text when the file, section or key is missing: the text that
  // the platform wrote into a 1024-byte buffer (pre-filled as FillType says) before its NUL, so
  // at most 1023 bytes of it; a longer value comes back cut. Leading and trailing spaces of the
  // value are kept with either fill. Needs KeyName, SectionName, FileName; a Null Default raises
  // RuntimeError 94 before the platform is called.
  std::u16string GetString();
  // Writes vData as the key's value (an empty vData leaves the key with an empty value), adding
  // the key and the section when missing. Returns the platform's result: non-zero on success, 0
  // when the write failed (read-only file, missing folder...), which raises nothing. Needs
  // KeyName, SectionName, FileName.
  int32_t SetString(std::u16string vData);
  // Removes the section with all its entries. Needs SectionName and FileName (not KeyName). A
  // missing section or file, or a failed write, gives no sign.
  void DeleteSectionName();
  // Removes the key from the section. Needs KeyName, SectionName, FileName. A missing key,
  // section or file, or a failed write, gives no sign.
  void DeleteKeyName();
  // The section's entries as "key=value" texts in the order the platform gives them, then one
  // empty element; no elements at all for a missing or empty section or file. The first read
  // has a 32767-byte buffer; while the platform says the list may be cut, it is read again with
  // twice the room, so a section of any length comes back whole. Needs SectionName and FileName.
  std::vector<std::u16string> GetSectionValues();
  // Replaces all entries of the section with the elements of vData in order, up to the first
  // empty element (so an array as GetSectionValues returns it writes exactly its entries back);
  // no elements leave the section without entries. The section is added when missing. Returns the
  // platform's result: non-zero on success, 0 on failure, which raises nothing. Needs SectionName
  // and FileName.
  int32_t SetSectionValues(const std::vector<std::u16string>& vData);

 private:
  std::u16string strFileName_;
  std::u16string strSectionName_;
  std::u16string strKeyName_;
  Variant varDefault_;
  int32_t lngFillType_;
};

}  // namespace morvale
