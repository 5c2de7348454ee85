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

// Stores a code point of the Basic Multilingual Plane as UTF-8; anything else stays undefined.
static void StoreCodePoint(Cp932Char* out, unsigned long codePoint) {
    memset(out, 0, sizeof(*out));
    if (codePoint == kNoCodePoint || codePoint > 0xFFFF ||
        (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
        return;
    }
    if (codePoint < 0x80) {
        out->utf8[0] = static_cast<unsigned char>(codePoint);
        out->length = 1;
    } else if (codePoint < 0x800) {
        out->utf8[0] = static_cast<unsigned char>(0xC0 | (codePoint >> 6));
        out->utf8[1] = static_cast<unsigned char>(0x80 | (codePoint & 0x3F));
        out->length = 2;
    } else {
        out->utf8[0] = static_cast<unsigned char>(0xE0 | (codePoint >> 12));
        out->utf8[1] = static_cast<unsigned char>(0x80 | ((codePoint >> 6) & 0x3F));
        out->utf8[2] = static_cast<unsigned char>(0x80 | (codePoint & 0x3F));
        out->length = 3;
    }
}

bool FillCp932Table(Cp932Table* table, Cp932Decoder decode, void* context) {
    memset(table, 0, sizeof(*table));
    int row = 0;
    for (unsigned int lead = 0; lead < 256; ++lead) {
        table->leadRow[lead] = IsLeadByte(lead) ? static_cast<unsigned char>(row++) : kNotALead;
        unsigned char bytes[2] = {static_cast<unsigned char>(lead), 0};
        if (!IsLeadByte(lead) && !IsRefusedSingle(lead)) {
            StoreCodePoint(&table->singles[lead], decode(bytes, 1, context));
        }
        if (lead < 0x80 &&
            (table->singles[lead].length != 1 || table->singles[lead].utf8[0] != lead)) {
            return false;
        }
        if (!IsLeadByte(lead)) {
            continue;
        }
        for (unsigned int trail = 0; trail < 256; ++trail) {
            if (IsTrailByte(trail)) {
                bytes[1] = static_cast<unsigned char>(trail);
                StoreCodePoint(&table->pairs[table->leadRow[lead]][trail],
                               decode(bytes, 2, context));
            }
        }
    }
    return true;
}
