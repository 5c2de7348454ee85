/*
 * Builds a lookup table from code page 932 bytes to UTF-8 by asking a decoder about every single
 * byte and every two-byte combination, and keeps one such table per process. FillCp932Table fills
 * the single entries first, because each pair entry starts as a copy of its first byte's single
 * entry and is replaced only for two ASCII bytes or a lead and trail pair that the decoder
 * defines. LoadCp932Table opens the system converter, fills its static table, closes the converter
 * and remembers the result, so later calls neither retry nor reopen it.
 */
#include "convert/cp932_table.h"

#include <string.h>

static bool IsLeadByte(unsigned int byte) {
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

static bool IsTrailByte(unsigned int byte) {
    return (byte >= 0x40 && byte <= 0x7E) || (byte >= 0x80 && byte <= 0xFC);
}

// Single bytes that some systems decode and others refuse (0xA0 and 0xFD-0xFF to private
// use, 0x80 to U+0080): refused everywhere, so that every build writes the same bytes.
static bool IsRefusedSingle(unsigned int byte) {
    return byte == 0x80 || byte == 0xA0 || byte >= 0xFD;
}

// The unit for a code point of the Basic Multilingual Plane; anything else is undefined.
static Cp932Unit MakeUnit(unsigned long codePoint, unsigned char twoBytes) {
    // The unit starts as U+FFFD of length 3 with the undefined flag, so a code point rejected
    // below, such as a surrogate or one above U+FFFF, comes out as the replacement character
    // without the twoBytes flag.
    Cp932Unit unit = {{0xEF, 0xBF, 0xBD}, static_cast<unsigned char>(3 | kUnitUndefined)};
    if (codePoint == kNoCodePoint || codePoint > 0xFFFF ||
        (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
        return unit;
    }
    if (codePoint < 0x80) {
        unit.utf8[0] = static_cast<unsigned char>(codePoint);
        unit.form = 1;
    } else if (codePoint < 0x800) {
        // Example: U+00E9 gives 0xC0|0x03 = 0xC3 and 0x80|0x29 = 0xA9.
        unit.utf8[0] = static_cast<unsigned char>(0xC0 | (codePoint >> 6));
        unit.utf8[1] = static_cast<unsigned char>(0x80 | (codePoint & 0x3F));
        unit.form = 2;
    } else {
        unit.utf8[0] = static_cast<unsigned char>(0xE0 | (codePoint >> 12));
        unit.utf8[1] = static_cast<unsigned char>(0x80 | ((codePoint >> 6) & 0x3F));
        unit.utf8[2] = static_cast<unsigned char>(0x80 | (codePoint & 0x3F));
        unit.form = 3;
    }
    unit.form |= twoBytes;
    return unit;
}

bool FillCp932Table(Cp932Table* table, Cp932Decoder decode, void* context) {
    for (unsigned int byte = 0; byte < 256; ++byte) {
        const unsigned char bytes[1] = {static_cast<unsigned char>(byte)};
        const bool refused = IsLeadByte(byte) || IsRefusedSingle(byte);
        table->single[byte] = MakeUnit(refused ? kNoCodePoint : decode(bytes, 1, context), 0);
        const Cp932Unit* unit = &table->single[byte];
        // Any ASCII byte that does not decode to itself as one UTF-8 byte fails the whole fill,
        // and the table is left partly written.
        if (byte < 0x80 && (unit->form != 1 || unit->utf8[0] != byte)) {
            return false;
        }
    }
    for (unsigned int first = 0; first < 256; ++first) {
        for (unsigned int second = 0; second < 256; ++second) {
            const unsigned char bytes[2] = {static_cast<unsigned char>(first),
                                            static_cast<unsigned char>(second)};
            Cp932Unit* unit = &table->pair[Cp932PairIndex(bytes)];
            *unit = table->single[first];
            if (first < 0x80 && second < 0x80) {
                // utf8[0] already holds the first byte from the single copy. For example, "AB"
                // becomes 0x41 0x42 with form 2 | kUnitTwoBytes.
                unit->utf8[1] = static_cast<unsigned char>(second);
                unit->form = 2 | kUnitTwoBytes;
            } else if (IsLeadByte(first) && IsTrailByte(second)) {
                const Cp932Unit pair = MakeUnit(decode(bytes, 2, context), kUnitTwoBytes);
                // A lead and trail pair that the decoder leaves undefined keeps the lead byte's
                // single entry. That entry is itself undefined, since lead bytes are refused
                // alone, so one byte becomes U+FFFD and the trail byte is read on its own.
                if ((pair.form & kUnitUndefined) == 0) {
                    *unit = pair;
                }
            }
        }
    }
    return true;
}

const Cp932Table* LoadCp932Table() {
    static Cp932Table table;
    static int state;  // 0: not tried yet, 1: filled, -1: the system cannot decode
    if (state == 0) {
        // The state is set to -1 before trying, so a failed open or fill is not attempted again on
        // later calls.
        state = -1;
        SystemCp932 system;
        if (OpenSystemCp932(&system)) {
            if (FillCp932Table(&table, DecodeWithSystemCp932, &system)) {
                state = 1;
            }
            // The converter is closed whether or not the fill succeeded, because lookups need only
            // the table.
            CloseSystemCp932(&system);
        }
    }
    return state == 1 ? &table : NULL;
}
