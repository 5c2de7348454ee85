// The searches and copies of the conversion's inner loops, inline so that a line of 45 bytes
// costs no call: a search looks at 16 bytes at a time with SSE2 where the target has it (every
// x86-64), and at one byte at a time elsewhere; a copy of a few dozen bytes is done in moves of
// fixed size, which every compiler turns into single instructions.
#pragma once

#include <stddef.h>
#include <string.h>

#if defined(__SSE2__) || defined(_M_X64)
#define TORVANE_SSE2 1
#include <emmintrin.h>
#ifdef _MSC_VER
#include <intrin.h>
#endif
#endif

const char kEndOfText = 0x1A;  // a byte that ends a text file's input

#ifdef TORVANE_SSE2
// The index of the lowest set bit of a non-zero mask.
inline unsigned LowestBit(unsigned long long mask) {
#ifdef _MSC_VER
    unsigned long index;
    _BitScanForward64(&index, mask);
    return static_cast<unsigned>(index);
#else
    return static_cast<unsigned>(__builtin_ctzll(mask));
#endif
}

// A bit for each LF, NUL or 0x1A among the 16 bytes at `at`. LF (0A) and 0x1A differ only in
// the bit 10, so one comparison with that bit cleared finds both.
inline unsigned long long LineStopMask(const char* at) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    const __m128i lfOrEnd =
        _mm_cmpeq_epi8(_mm_andnot_si128(_mm_set1_epi8(0x10), block), _mm_set1_epi8('\n'));
    const __m128i nul = _mm_cmpeq_epi8(block, _mm_setzero_si128());
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(lfOrEnd, nul)));
}
#endif

// The first LF, NUL or 0x1A byte in [at, limit), or limit: where a read line may stop. Most
// lines of a script stop within their first 64 bytes, which are looked at in one go.
inline const char* FindLineStop(const char* at, const char* limit) {
#ifdef TORVANE_SSE2
    if (limit - at >= 64) {
        const unsigned long long mask = LineStopMask(at) | LineStopMask(at + 16) << 16 |
                                        LineStopMask(at + 32) << 32 | LineStopMask(at + 48) << 48;
        if (mask != 0) {
            return at + LowestBit(mask);
        }
        at += 64;
    }
    for (; limit - at >= 16; at += 16) {
        const unsigned mask = static_cast<unsigned>(LineStopMask(at));
        if (mask != 0) {
            return at + LowestBit(mask);
        }
    }
#endif
    while (at < limit && *at != '\n' && *at != '\0' && *at != kEndOfText) {
        ++at;
    }
    return at;
}

// The first byte in [at, limit) that is `first` or `second`, or limit.
inline const char* FindEither(const char* at, const char* limit, char first, char second) {
#ifdef TORVANE_SSE2
    const __m128i a = _mm_set1_epi8(first);
    const __m128i b = _mm_set1_epi8(second);
    // Both bytes are rare in a script: most of the time goes on whole blocks of 64 bytes,
    // fetched a little ahead, since the pages of a mapped file are new to the processor.
    for (; limit - at >= 64; at += 64) {
        _mm_prefetch(at + 1024, _MM_HINT_T0);
        __m128i hits = _mm_setzero_si128();
        for (int part = 0; part < 64; part += 16) {
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + part));
            hits = _mm_or_si128(hits,
                                _mm_or_si128(_mm_cmpeq_epi8(block, a), _mm_cmpeq_epi8(block, b)));
        }
        if (_mm_movemask_epi8(hits) != 0) {
            break;
        }
    }
    for (; limit - at >= 16; at += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        const unsigned mask = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(block, a), _mm_cmpeq_epi8(block, b))));
        if (mask != 0) {
            return at + LowestBit(mask);
        }
    }
#endif
    while (at < limit && *at != first && *at != second) {
        ++at;
    }
    return at;
}

// Copies a short run, of at most kShortRunBytes, as one move of that fixed size: the caller
// knows that the bytes after the run may be read and written over.
const size_t kShortRunBytes = 64;
inline void CopyShortRun(char* to, const char* from) {
    memcpy(to, from, kShortRunBytes);
}

// Copies `length` bytes between buffers that do not overlap. Short runs are copied as two
// moves of a fixed size that overlap in the middle, so that no length needs a loop or a call.
inline void CopyBytes(char* to, const char* from, size_t length) {
    if (length >= 16) {
        if (length > 128) {
            memcpy(to, from, length);
            return;
        }
        for (size_t at = 0; at + 16 < length; at += 16) {
            memcpy(to + at, from + at, 16);
        }
        memcpy(to + length - 16, from + length - 16, 16);
    } else if (length >= 8) {
        memcpy(to, from, 8);
        memcpy(to + length - 8, from + length - 8, 8);
    } else if (length >= 4) {
        memcpy(to, from, 4);
        memcpy(to + length - 4, from + length - 4, 4);
    } else if (length > 0) {
        to[0] = from[0];
        to[length / 2] = from[length / 2];
        to[length - 1] = from[length - 1];
    }
}
