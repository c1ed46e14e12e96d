# Writes INPUT (UTF-8, LF) to OUTPUT as Windows' Notepad reads it everywhere: a UTF-8 byte order mark
# and CR LF line ends. Run with cmake -DINPUT=... -DOUTPUT=... -P windows_text.cmake.
file(READ "${INPUT}" text)
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
string(ASCII 239 187 191 bom)
file(WRITE "${OUTPUT}" "${bom}${text}")
