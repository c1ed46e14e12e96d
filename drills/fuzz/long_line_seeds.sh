#!/usr/bin/env bash
# Writes the fuzz seeds that hold a 1 MB line into the folder given (they are made here rather than
# kept in the repository). Each seed is: function, flags, nSize (2 bytes), section NUL, key NUL,
# value NUL, then the file (see ini_fuzz.cpp).
set -euo pipefail
export LC_ALL=C
out=${1:?usage: long_line_seeds.sh FOLDER}
mkdir -p "$out"

mega() {  # COUNT copies of one byte
  head -c "$2" /dev/zero | tr '\0' "$1"
}

system_head=$'[System]\r\nVersion=5.2.1\r\n[Unit]\r\n'
{
  printf '\x03\x00\x00\x00Unit\0ExciseTax\x001.10\0'
  printf '%s' "$system_head"
  printf 'ExciseTax='
  mega 7 1048576
  printf '\r\nOldExciseTax=1.05\r\n'
} >"$out/long_value_line"
{
  printf '\x00\x00\x00\x04Unit\0ExciseTax\0\0'
  printf '%s' "$system_head"
  printf 'ExciseTax='
  mega 1 1048576
} >"$out/long_last_line_read"
{
  # A comment of 512 Ki double-byte characters (0x83 0x5C), then the key.
  printf '\x03\x00\x00\x00Unit\0OldExciseTax\x001.08\0'
  printf '%s' "$system_head"
  printf ';'
  head -c 524288 /dev/zero | tr '\0' '\203' | sed 's/\o203/\o203\\/g'
  printf '\r\nOldExciseTax=1.05\r\n'
} >"$out/long_sjis_comment"
