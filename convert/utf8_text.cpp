#include "convert/utf8_text.h"

#include <stdint.h>
#include <string.h>

size_t AsciiRunLength(const unsigned char* bytes, size_t length) {
    size_t at = 0;
    // Eight bytes at a time while none has its high bit set.
    while (length - at >= 8) {
        uint64_t word;
        memcpy(&word, bytes + at, 8);
        if ((word & 0x8080808080808080ULL) != 0) {
            break;
        }
        at += 8;
    }
    while (at < length && bytes[at] < 0x80) {
        ++at;
    }
    return at;
}

size_t Utf8UnitLength(const unsigned char* bytes, size_t length, size_t* needed) {
    const unsigned int lead = bytes[0];
    // The range the second byte must lie in; the bytes after it are always 0x80-0xBF.
    unsigned int low = 0x80;
    unsigned int high = 0xBF;
    size_t whole;
    if (lead < 0x80) {
        whole = 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        whole = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        whole = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;   // no overlong forms
        high = lead == 0xED ? 0x9F : 0xBF;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        whole = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;  // nothing past U+10FFFF
    } else {
        *needed = 0;
        return 1;
    }
    *needed = whole;
    size_t have = 1;
    while (have < whole && have < length && bytes[have] >= low && bytes[have] <= high) {
        low = 0x80;
        high = 0xBF;
        ++have;
    }
    return have;
}

size_t ValidUtf8Length(const unsigned char* bytes, size_t length, bool* nonAscii) {
    size_t at = 0;
    for (;;) {
        at += AsciiRunLength(bytes + at, length - at);
        if (at == length) {
            return at;
        }
        size_t needed;
        const size_t have = Utf8UnitLength(bytes + at, length - at, &needed);
        if (have != needed) {
            return at;
        }
        *nonAscii = true;
        at += have;
    }
}

size_t RepairUtf8(const unsigned char* text, size_t length, unsigned char* out, size_t* firstBad) {
    *firstBad = length;
    size_t at = 0;
    unsigned char* end = out;
    for (;;) {
        bool nonAscii;
        const size_t valid = ValidUtf8Length(text + at, length - at, &nonAscii);
        memcpy(end, text + at, valid);
        end += valid;
        at += valid;
        if (at == length) {
            return end - out;
        }
        if (*firstBad == length) {
            *firstBad = at;
        }
        size_t needed;
        at += Utf8UnitLength(text + at, length - at, &needed);
        memcpy(end, kReplacementCharacter, 3);
        end += 3;
    }
}

size_t DecodeCp932(const Cp932Table* table, const unsigned char* text, size_t length,
                   unsigned char* out, size_t* firstBad) {
    static const Cp932Char kReplacement = {{0xEF, 0xBF, 0xBD}, 3};
    *firstBad = length;
    size_t at = 0;
    unsigned char* end = out;
    while (at < length) {
        const size_t ascii = AsciiRunLength(text + at, length - at);
        memcpy(end, text + at, ascii);
        end += ascii;
        at += ascii;
        // Then the units up to the next ASCII byte; each is written as three bytes and
        // counted as its own length, which the room for a whole piece allows.
        while (at < length && text[at] >= 0x80) {
            const Cp932Char* decoded = &table->singles[text[at]];
            size_t used = 1;
            const unsigned int row = table->leadRow[text[at]];
            if (row != kNotALead && at + 1 < length &&
                table->pairs[row][text[at + 1]].length != 0) {
                decoded = &table->pairs[row][text[at + 1]];
                used = 2;
            }
            if (decoded->length == 0) {
                if (*firstBad == length) {
                    *firstBad = at;
                }
                decoded = &kReplacement;
            }
            memcpy(end, decoded->utf8, 3);
            end += decoded->length;
            at += used;
        }
    }
    return end - out;
}

size_t Utf8CutLength(const unsigned char* text, size_t length, unsigned char next) {
    // A unit that could run past the cut begins at the last byte that is no continuation
    // byte, within the last three: a unit is four bytes at most.
    size_t start = length;
    while (start > 0 && length - start < 3 && (text[start - 1] & 0xC0) == 0x80) {
        --start;
    }
    if (start == 0 || length - start == 3) {
        return length;
    }
    --start;
    unsigned char unit[4];
    const size_t tail = length - start;
    memcpy(unit, text + start, tail);
    unit[tail] = next;
    size_t needed;
    return Utf8UnitLength(unit, tail + 1, &needed) > tail ? start : length;
}

size_t Cp932CutLength(const Cp932Table* table, const unsigned char* text, size_t length,
                      unsigned char next) {
    // Pairs are only known from the start: a trail byte can look like a lead byte.
    size_t at = 0;
    while (at + 1 < length) {
        const unsigned int row = table->leadRow[text[at]];
        at += row != kNotALead && table->pairs[row][text[at + 1]].length != 0 ? 2 : 1;
    }
    if (at == length) {
        return length;
    }
    const unsigned int row = table->leadRow[text[at]];
    return row != kNotALead && table->pairs[row][next].length != 0 ? at : length;
}
