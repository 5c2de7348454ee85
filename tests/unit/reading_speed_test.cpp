// Timing by reading speed: how long a text is in half-widths, how long its entry lasts, and
// the bytes of a whole conversion at 4 characters a second.
#include <gtest/gtest.h>

#include <string>

#include "convert_fixture.h"
#include "same_bytes.h"
#include "test_files.h"
#include "timing/reading_speed.h"

namespace {

TEST(ReadingSpeedTest, HalfWidthUnits) {
    struct {
        const char* label;
        const char* utf8;
        long long units;
    } const cases[] = {
        {"ascii letters and space", "Hi you", 6},
        {"hiragana and kanji", "\xe3\x81\x82\xe8\xa1\xa8", 4},                 // あ表
        {"full-width letter and punctuation", "\xef\xbc\xa1\xe3\x80\x82", 4},  // Ａ。
        {"half-width katakana", "\xef\xbd\xb1\xef\xbe\x9e", 2},                // ｱﾞ
        {"Latin-1 letter, and the JIS times sign", "\xc3\xa9\xc3\x97", 3},     // é×
        {"controls and byte-order mark count nothing", "\t\r\xef\xbb\xbf", 0},
        {"combining mark counts nothing", "e\xcc\x81", 1},
        {"replacement character is full-width", "\xef\xbf\xbd", 2},
        {"four-byte character", "\xf0\x9f\x98\x80", 2},
        {"empty", "", 0},
        // Each edge of a range, with the character on either side of it.
        {"controls end at U+001F and U+009F", "\x1f\x20\x7e\x7f\xc2\x9f\xc2\xa0", 3},
        {"the Latin-1 signs Shift-JIS has full-width",
         "\xc2\xa7\xc2\xa8\xc2\xb0\xc2\xb1\xc2\xb4\xc2\xb6\xc3\xb7", 14},    // §¨°±´¶÷
        {"other Latin-1 signs and letters", "\xc2\xa9\xc2\xb5\xc3\xbf", 3},  // ©µÿ
        {"combining marks from U+0300 to U+036F", "\xcb\xbf\xcc\x80\xcd\xaf\xcd\xb0", 3},
        {"narrow spaces to U+200A, zero-width ones to U+200F",
         "\xe1\xbf\xbf\xe2\x80\x80\xe2\x80\x8a\xe2\x80\x8b\xe2\x80\x8f\xe2\x80\x90", 6},
        {"variation selectors U+FE00 to U+FE0F", "\xef\xb7\xbf\xef\xb8\x80\xef\xb8\x8f\xef\xb8\x90",
         4},
        {"the kana sound marks that combine, and those that do not",
         "\xe3\x82\x98\xe3\x82\x99\xe3\x82\x9a\xe3\x82\x9b", 4},
        {"half-width katakana U+FF61 to U+FF9F", "\xef\xbd\xa0\xef\xbd\xa1\xef\xbe\x9f\xef\xbe\xa0",
         6},
        {"half-width forms U+FFE8 to U+FFEE", "\xef\xbf\xa7\xef\xbf\xa8\xef\xbf\xae\xef\xbf\xaf",
         6},
        {"beside the byte-order mark", "\xef\xbb\xbe", 2},
        {"three bytes led by E0, two by DF", "\xe0\xa4\x85\xdf\xbf", 4},  // U+0905 U+07FF
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HalfWidthUnits(c.utf8, strlen(c.utf8)), c.units) << c.label;
    }
}

TEST(ReadingSpeedTest, Durations) {
    struct {
        long long units;
        int cps;
        long long ms;
    } const cases[] = {
        {20, 4, 2500},          // 10 full-width characters at 4 a second
        {11, 4, 1375},          // 5.5
        {1, 3, 834},            // the shortest: at least 5/6 s
        {0, 4, 834},            // an empty entry too
        {7, 1, 3500},           //
        {15, 1, 7000},          // 7.5 s at 1 a second: the longest is 7 s
        {56, 4, 7000},          // exactly 7 s
        {57, 4, 7000},          //
        {1, 30, 834},           //
        {121, 30, 2017},        // 60.5 at 30 a second: 2016.67 rounds up
        {1LL << 60, 30, 7000},  // no overflow
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReadingMilliseconds(c.units, c.cps), c.ms) << c.units << " at " << c.cps;
    }
}

class ReadingSpeedConvertTest : public ScratchFolderTest {};

// Entries follow one another 83 ms apart; a group's lines add up; 表 and あ count full.
TEST_F(ReadingSpeedConvertTest, WritesTheDurations) {
    const std::string marker = "<<\x89\xfc\x8d\x73>>";  // <<改行>> in Shift-JIS
    // あ in Shift-JIS is 82 A0; 表 is 95 5C.
    const std::string source = "\x82\xa0\x95\x5c\r\n" + std::string(30, 'x') + "\r\n" + marker +
                               "\r\n\r\n" + marker + "\r\nabcd\r\nefgh\r\n";
    for (const bool utf8 : {false, true}) {
        SCOPED_TRACE(utf8 ? "utf-8" : "bytes kept");
        const std::string sourcePath = folder_ + "memo.txt";
        const std::string subtitlePath = folder_ + "memo.srt";
        WriteBytes(sourcePath, source);
        SourceDecoding decoding;
        decoding.from = kEncodingUnknown;
        EXPECT_EQ(
            ConvertAtReadingSpeed(sourcePath.c_str(), subtitlePath.c_str(), 4, utf8, &decoding),
            kConverted);
        const std::string text = utf8 ? "\xe3\x81\x82\xe8\xa1\xa8" : "\x82\xa0\x95\x5c";
        // Entry 1: 2 + 15 = 17 characters, 4.25 s. Entry 2: the empty line, 5/6 s. Entry 3:
        // 8 half-widths, 1 s.
        const std::string expected = "1\r\n00:00:00,000 --> 00:00:04,250\r\n" + text + "\r\n" +
                                     std::string(30, 'x') +
                                     "\r\n\r\n"
                                     "2\r\n00:00:04,333 --> 00:00:05,167\r\n\r\n\r\n"
                                     "3\r\n00:00:05,250 --> 00:00:06,250\r\nabcd\r\nefgh\r\n";
        EXPECT_PRED_FORMAT2(SameBytes, expected, ReadBytes(subtitlePath));
        EXPECT_PRED_FORMAT2(SameBytes, source, ReadBytes(sourcePath)) << "the source was changed";
    }
}

}  // namespace
