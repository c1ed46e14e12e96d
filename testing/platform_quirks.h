// What the platform under test does differently from Windows itself, so that tests of the Windows
// build can hold wine to what it can give and say plainly what they leave out.
#pragma once

#include <filesystem>

namespace morvale::testing {

// True in the Windows build when it runs under wine, whose private-profile functions rewrite the
// whole file (blank lines dropped, `key=value` respaced, LF made CRLF) and cut double-byte text in
// UTF-16 units; Windows keeps every line it does not change. Always false in the Linux build.
bool RunningUnderWine();

// Makes `path` read-only (no write permission; the read-only attribute on Windows) and returns
// whether that now refuses a write. It does not when wine runs as root: wine maps the attribute
// to the file's mode, which root's writes pass. The Linux engine refuses it for everyone.
bool MakeReadOnly(const std::filesystem::path& path);

}  // namespace morvale::testing
