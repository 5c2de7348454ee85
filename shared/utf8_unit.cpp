/*
 * Decodes one UTF-8 unit by its lead byte, narrowing the range allowed for the second byte so that
 * overlong forms, surrogates and code points past U+10FFFF end the unit there. It returns how many
 * bytes belong to the unit.
 */
#include "shared/utf8_unit.h"

size_t DecodeUtf8Unit(const unsigned char* bytes, size_t length, unsigned long* codePoint,
                      size_t* needed) {
    const unsigned int lead = bytes[0];
    // The range the second byte must lie in; the bytes after it are always 0x80-0xBF.
    unsigned int low = 0x80;
    unsigned int high = 0xBF;
    size_t whole;
    unsigned long code;
    if (lead < 0x80) {
        *codePoint = lead;
        *needed = 1;
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        whole = 2;
        code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        whole = 3;
        code = lead & 0x0F;
        // E0 80 stops after the lead byte, giving 1 with needed 3.
        low = lead == 0xE0 ? 0xA0 : 0x80;   // no overlong forms
        high = lead == 0xED ? 0x9F : 0xBF;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        whole = 4;
        code = lead & 0x07;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;  // nothing past U+10FFFF
    } else {
        *codePoint = kIllFormedUnit;
        *needed = 0;
        return 1;
    }
    *needed = whole;
    size_t have = 1;
    // Reaching length first leaves have below whole while needed says the sequence was cut short.
    while (have < whole && have < length && bytes[have] >= low && bytes[have] <= high) {
        code = (code << 6) | (bytes[have] & 0x3F);
        low = 0x80;
        high = 0xBF;
        ++have;
    }
    *codePoint = have == whole ? code : kIllFormedUnit;
    return have;
}
