// Sample system files for the tests, the drills and the benchmarks: what a Vanteo system file
// holds, in code page 932 with CRLF line breaks. Deterministic: the same arguments give the same
// bytes on every machine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "testing/xorshift32.h"

namespace morvale::testing {

// A system file of exactly `size` bytes: a comment, section System, section Unit holding
// ExciseTax=`excise` and OldExciseTax=`old_excise` among other keys, sections of rooms with
// Shift_JIS values (every tenth under a Japanese section name, some with a comment line), a comment
// line that makes the size exact, and a last section Print. A `size` below its fixed part (about
// 200 bytes) gives just that part. `seed` varies the rooms' text.
std::string SampleSystemFile(size_t size, std::string_view excise, std::string_view old_excise,
                             uint32_t seed = 0);

// `words` words of the rental business in code page 932 (several with a second byte 0x5C or 0x5B),
// picked by `random`.
std::string SamplePhrase(Xorshift32& random, int words);

// One room's entries as a room section holds them under its header (about 380 bytes: name,
// address, layout, rent, deposit, owner, sometimes a comment, note, date), and a blank line.
std::string SampleRoomEntries(Xorshift32& random);

// Appends the room sections of a system file (about 400 bytes each, numbered from 0) to `out` until
// it holds at least `size` bytes; `seed` varies their text.
void AppendSampleRooms(std::string* out, size_t size, uint32_t seed);

}  // namespace morvale::testing
