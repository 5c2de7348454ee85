#include "convert/utf8_text.h"

#include <string.h>

#include "shared/utf8_unit.h"

// Most of a Japanese text: a lead from E1-EC or EE-EF, whose two continuation bytes may be
// anything from 0x80 to 0xBF.
static bool IsPlainThreeByteLead(unsigned int lead) {
    return (lead & 0xF0) == 0xE0 && lead != 0xE0 && lead != 0xED;
}

size_t ValidUtf8Length(const unsigned char* bytes, size_t length, bool* nonAscii) {
    bool beyondAscii = false;
    size_t at = 0;
    // Byte by byte through ASCII, and a quick test for the common three-byte characters:
    // the branches are nearly always guessed right within a text.
    while (at < length) {
        const unsigned int lead = bytes[at];
        if (lead < 0x80) {
            at += 1;
            continue;
        }
        if (length - at >= 3 && IsPlainThreeByteLead(lead) &&
            ((bytes[at + 1] ^ 0x80) | (bytes[at + 2] ^ 0x80)) < 0x40) {
            at += 3;
            beyondAscii = true;
            continue;
        }
        unsigned long codePoint;
        size_t needed;
        const size_t have = DecodeUtf8Unit(bytes + at, length - at, &codePoint, &needed);
        if (have != needed) {
            break;
        }
        at += have;
        beyondAscii = true;
    }
    if (beyondAscii) {
        *nonAscii = true;
    }
    return at;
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
        unsigned long codePoint;
        size_t needed;
        at += DecodeUtf8Unit(text + at, length - at, &codePoint, &needed);
        memcpy(end, kReplacementCharacter, 3);
        end += 3;
    }
}

size_t DecodeCp932(const Cp932Table* table, const unsigned char* text, size_t length,
                   unsigned char* out, size_t* firstBad) {
    size_t bad = length;
    size_t at = 0;
    unsigned char* end = out;
    // A unit a turn, two bytes at once where they are two ASCII characters or a pair. The
    // branch, rather than a sum, decides how far to move: in a script it is nearly always
    // guessed right, so the next turn need not wait for this one's lookup.
    while (at + 1 < length) {
        // A copy, read once: the output might otherwise alias the table.
        const Cp932Unit unit = table->pair[Cp932PairIndex(text + at)];
        memcpy(end, &unit, sizeof(unit));  // a whole word; only its length counts
        end += unit.form & kUnitLengthMask;
        if ((unit.form & kUnitTwoBytes) != 0) {
            at += 2;
            continue;
        }
        if ((unit.form & kUnitUndefined) != 0 && bad == length) {
            bad = at;
        }
        at += 1;
    }
    if (at < length) {
        const Cp932Unit* unit = &table->single[text[at]];
        memcpy(end, unit, sizeof(*unit));
        end += unit->form & kUnitLengthMask;
        if ((unit->form & kUnitUndefined) != 0 && bad == length) {
            bad = at;
        }
    }
    *firstBad = bad;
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
    unsigned long codePoint;
    size_t needed;
    return DecodeUtf8Unit(unit, tail + 1, &codePoint, &needed) > tail ? start : length;
}

size_t Cp932CutLength(const Cp932Table* table, const unsigned char* text, size_t length,
                      unsigned char next) {
    // Pairs are only known from the start: a trail byte can look like a lead byte. Taking
    // two ASCII bytes at once lands on a unit's start as well.
    size_t at = 0;
    while (at + 1 < length) {
        at += (table->pair[Cp932PairIndex(text + at)].form & kUnitTwoBytes) != 0 ? 2 : 1;
    }
    if (at == length || text[at] < 0x80) {
        return length;
    }
    const unsigned char last[2] = {text[at], next};
    return (table->pair[Cp932PairIndex(last)].form & kUnitTwoBytes) != 0 ? at : length;
}
