// How many bytes at a time the byte searches (header_search, key_search) look at, and which of
// their loops runs for a width on the processor at hand.
#pragma once

namespace morvale::ini {

// How many bytes a search looks at a step: as many as the processor allows (AVX-512BW, else AVX2,
// where it has them), or, so that tests run every loop on any machine that has it, AVX-512BW,
// AVX2, SSE2 (x86-64 only, else byte by byte) or byte by byte.
enum class SearchWidth { kWidest, kAvx512, kAvx2, kSse2, kBytes };

// The loops a search has: 64 bytes a vector with AVX-512BW (mask registers), 32 with AVX2, 16 with
// SSE2 (all x86-64 only), or one byte at a time.
enum class SearchLoop { kAvx512, kAvx2, kSse2, kBytes };

// The loop a search at `width` runs here: the widest the processor has that is no wider than
// `width` (kWidest: any), SSE2 at least on x86-64; kBytes for kBytes, and for every width off
// x86-64.
SearchLoop LoopFor(SearchWidth width);

}  // namespace morvale::ini
