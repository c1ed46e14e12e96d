# Writes INPUT (UTF-8, LF) to OUTPUT as Windows' Notepad reads it everywhere: a UTF-8 byte order mark
# and CR LF line ends. Notepad of Windows 7 takes a file with that mark as UTF-8; without it, it
# guesses, and on a Japanese Windows reads the bytes as Shift_JIS (garbled). Every character of the
# README is one that code page 932 holds as well (package_test.sh checks), so the fonts of every
# Japanese Windows show it. Run with cmake -DINPUT=... -DOUTPUT=... -P windows_text.cmake.
file(READ "${INPUT}" text)
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
string(ASCII 239 187 191 bom)
file(WRITE "${OUTPUT}" "${bom}${text}")
