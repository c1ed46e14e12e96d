// How many bytes at a time the byte searches (header_search, key_search) look at, and which of
// their loops runs for a width on the processor at hand.
#pragma once

namespace morvale::ini {

// How many bytes a search looks at a step: as many as the processor allows (AVX2 where it has
// it), or, so that tests run every loop on any machine, SSE2 (x86-64 only, else byte by byte) or
// byte by byte.
enum class SearchWidth { kWidest, kSse2, kBytes };

// The loops a search has: 32 bytes a vector with AVX2, 16 with SSE2 (both x86-64 only), or one
// byte at a time.
enum class SearchLoop { kAvx2, kSse2, kBytes };

// The loop a search at `width` runs here: kAvx2 for kWidest where the processor has AVX2, kSse2
// for kWidest otherwise and for kSse2, kBytes for kBytes; kBytes for every width off x86-64.
SearchLoop LoopFor(SearchWidth width);

}  // namespace morvale::ini
