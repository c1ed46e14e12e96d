// The pure reads of the private-profile functions: INI text (code page 932 bytes) in, the bytes and
// counts that Windows' GetPrivateProfile*A functions give out.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace morvale::ini {

class Utf16Names;

// `names`, in the functions below that look for a name: for the view of a UTF-16LE file, the units
// behind it (see ini/utf16_names.h), whose names are then compared in UTF-16; null for other text.

// The value of the first key `key` in the first section `section`, as GetPrivateProfileStringA
// gives it: trimmed of blanks, with one pair of equal quotes ("..." or '...') around it removed,
// and ending at its first NUL byte, if any. nullopt when the section or the key is missing. Both
// names are trimmed of spaces first.
std::optional<std::string_view> FindValue(std::string_view text, std::string_view section,
                                          std::string_view key, const Utf16Names* names = nullptr);

// The value of a key line as FindValue gives it (quotes removed, ending at its first NUL).
std::string_view ValueOfKeyLine(std::string_view line_value);

// Copies `value` and a NUL into buffer[0, size), as GetPrivateProfileStringA copies a value or a
// default: at most size-1 bytes, never half of a double-byte character. Returns the bytes copied.
// size 0 returns 0 and leaves the buffer alone.
uint32_t CopyString(std::string_view value, char* buffer, uint32_t size);

// The section names of `text` in file order, duplicates kept, as a list (see ListWriter).
uint32_t ListSectionNames(std::string_view text, char* buffer, uint32_t size);
// The key names of the first section `section`: key lines only (comments and lines without '='
// left out), duplicates kept. nullopt, with nothing written, when the section is missing: the
// caller then gives the default, as Windows does.
std::optional<uint32_t> ListKeyNames(std::string_view text, std::string_view section, char* buffer,
                                     uint32_t size, const Utf16Names* names = nullptr);
// GetPrivateProfileSectionA: every entry of the first section `section`, each as key=value with
// blanks trimmed around key and value and quotes kept, or a line without '=' trimmed as it stands.
// A missing or empty section gives 0, written as two NULs where they fit.
uint32_t ListSection(std::string_view text, std::string_view section, char* buffer, uint32_t size,
                     const Utf16Names* names = nullptr);
// The same list for the section whose body (the lines after its header, up to the next header)
// is text[begin, end).
uint32_t ListSectionBody(std::string_view text, size_t begin, size_t end, char* buffer,
                         uint32_t size);

// GetPrivateProfileIntA's reading of a value: control characters and spaces (0x01-0x20) skipped,
// an optional sign, then digits up to the first byte that cannot continue them, in 32-bit
// arithmetic that wraps around. "0x" reads hexadecimal, "0o" octal and "0b" binary, in lower case
// only ("0X1A" is 0); hexadecimal digits in either case. A value without digits gives 0.
uint32_t ParseInt(std::string_view value);

}  // namespace morvale::ini
