// The one UTF-8 decoder: each unit's length, character and the sequence its first byte begins,
// for whole characters, maximal ill-formed subparts and sequences cut short by the end.
#include <gtest/gtest.h>

#include <string>

#include "shared/utf8_unit.h"

namespace {

TEST(Utf8Unit, DecodesOneUnit) {
    const unsigned long kBad = kIllFormedUnit;
    const struct {
        const char* label;
        std::string bytes;
        size_t length;
        unsigned long codePoint;
        size_t needed;
    } cases[] = {
        {"ascii", "A", 1, 0x41, 1},
        {"two bytes", "\xc3\xa9", 2, 0xE9, 2},
        {"three bytes", "\xe8\xa1\xa8", 3, 0x8868, 3},
        {"four bytes", "\xf0\x9f\x98\x80", 4, 0x1F600, 4},
        {"the last character", "\xf4\x8f\xbf\xbf", 4, 0x10FFFF, 4},
        {"only the unit is read", "\xe3\x81\x82\xe3", 3, 0x3042, 3},
        // Maximal ill-formed subparts: one U+FFFD each.
        {"continuation byte alone", "\x80", 1, kBad, 0},
        {"overlong lead", "\xc0\xaf", 1, kBad, 0},
        {"overlong three bytes", "\xe0\x80\x80", 1, kBad, 3},
        {"surrogate", "\xed\xa0\x80", 1, kBad, 3},
        {"past U+10FFFF", "\xf4\x90\x80\x80", 1, kBad, 4},
        {"lead past F4", "\xf5\x80", 1, kBad, 0},
        {"cut by a letter",
         "\xe3\x81"
         "A",
         2, kBad, 3},
        // Cut by the end of the bytes at hand: the whole would need more.
        {"cut at the end", "\xf0\x9f\x98", 3, kBad, 4},
    };
    for (const auto& c : cases) {
        unsigned long codePoint = 0;
        size_t needed = 99;
        const size_t length = DecodeUtf8Unit(reinterpret_cast<const unsigned char*>(c.bytes.data()),
                                             c.bytes.size(), &codePoint, &needed);
        EXPECT_EQ(length, c.length) << c.label;
        EXPECT_EQ(codePoint, c.codePoint) << c.label;
        EXPECT_EQ(needed, c.needed) << c.label;
    }
}

}  // namespace
