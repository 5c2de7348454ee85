// How long texts take to say: a table of Japanese, mixed and ASCII texts with their morae and
// the pause marks inside them.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "align/kanji_morae_table.h"
#include "align/spoken_length.h"

namespace {

const size_t kKanjiInTable = sizeof kKanjiMorae / sizeof kKanjiMorae[0];

// A kanji's length as the table gives it, looked up one by one.
double TableMoraeOf(unsigned long c) {
    for (size_t k = 0; k < kKanjiInTable; ++k) {
        if (kKanjiMorae[k] >> 8 == c) {
            return (kKanjiMorae[k] & 0xFF) / 10.0;
        }
    }
    return kMoraeKanji;
}

double TableMorae(const char* utf8Kanji) {  // one kanji of the basic plane
    const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8Kanji);
    return TableMoraeOf(((p[0] & 0x0Ful) << 12) | ((p[1] & 0x3Ful) << 6) | (p[2] & 0x3Ful));
}

TEST(SpokenLength, CountsMoraeAndInnerPauses) {
    const double nichi = TableMorae("日"), hon = TableMorae("本"), ji = TableMorae("時");
    const double eki = TableMorae("駅"), kare = TableMorae("彼"), iu = TableMorae("言");
    const double tou = TableMorae("当"), ame = TableMorae("雨"), kaze = TableMorae("風");
    const double tsuyo = TableMorae("強");
    const struct {
        const char* text;
        double morae;
        int innerPauses;
        double before;  // morae before the first inner pause mark
        double after;   // morae after the last
    } cases[] = {
        // Kana: one mora each; small kana and sound marks nothing; っ, ん, ー one.
        {"あいう", 3, 0, 3, 3},
        {"きゃく", 2, 0, 2, 2},
        {"がっこう", 4, 0, 4, 4},
        {"ラーメン", 4, 0, 4, 4},
        {"ティーカップ", 5, 0, 5, 5},
        {"\xef\xbd\xb6\xef\xbe\x9e\xef\xbd\xaf\xef\xbd\xba\xef\xbd\xb3", 4, 0, 4, 4},  // ｶﾞｯｺｳ
        // Kanji their usual reading length; 々 repeats the one before.
        {"日本", nichi + hon, 0, nichi + hon, nichi + hon},
        {"時々", 2 * ji, 0, 2 * ji, 2 * ji},
        {"駅へ", eki + 1, 0, eki + 1, eki + 1},
        // Half-width letters and digits less than full-width ones.
        {"abc", 3 * kMoraeHalfWidthLetter, 0, 3 * kMoraeHalfWidthLetter, 3 * kMoraeHalfWidthLetter},
        {"123", 3 * kMoraeHalfWidthDigit, 0, 3 * kMoraeHalfWidthDigit, 3 * kMoraeHalfWidthDigit},
        {"ＡＢ", 2 * kMoraeFullWidthLatin, 0, 2 * kMoraeFullWidthLatin, 2 * kMoraeFullWidthLatin},
        {"３．５", 2 * kMoraeFullWidthLatin, 0, 2 * kMoraeFullWidthLatin, 2 * kMoraeFullWidthLatin},
        {"3.5", 2 * kMoraeHalfWidthDigit, 0, 2 * kMoraeHalfWidthDigit, 2 * kMoraeHalfWidthDigit},
        // Punctuation, brackets, spaces and symbols nothing.
        {"、。！？「」　 …・", 0, 0, 0, 0},
        {"", 0, 0, 0, 0},
        // Pause marks inside, not at either end; marks in a row are one pause.
        {"はい、そうです。", 6, 1, 2, 4},
        {"「はい」と、彼は言った。", 3 + kare + iu + 3, 1, 3, kare + iu + 3},
        {"えっ！？本当？", 2 + hon + tou, 1, 2, hon + tou},
        {"雨だ。風も、強い。", ame + 1 + kaze + 1 + tsuyo + 1, 2, ame + 1, tsuyo + 1},
        {"Yes, it is.", 7 * kMoraeHalfWidthLetter, 1, 3 * kMoraeHalfWidthLetter,
         4 * kMoraeHalfWidthLetter},
        // Each pause mark on its own, full-width and half-width; other signs are none.
        {"はい、そうです", 6, 1, 2, 4},
        {"はい。そうです", 6, 1, 2, 4},
        {"はい，そうです", 6, 1, 2, 4},
        {"はい．そうです", 6, 1, 2, 4},
        {"はい！そうです", 6, 1, 2, 4},
        {"はい？そうです", 6, 1, 2, 4},
        {"はい｡そうです", 6, 1, 2, 4},
        {"はい､そうです", 6, 1, 2, 4},
        {"はい,そうです", 6, 1, 2, 4},
        {"はい.そうです", 6, 1, 2, 4},
        {"はい!そうです", 6, 1, 2, 4},
        {"はい?そうです", 6, 1, 2, 4},
        {"はい：そうです", 6, 1, 2, 4},
        {"はい；そうです", 6, 1, 2, 4},
        {"はい:そうです", 6, 1, 2, 4},
        {"はい;そうです", 6, 1, 2, 4},
        {"はい・そうです", 6, 0, 6, 6},
        {"はい　そうです", 6, 0, 6, 6},
        // Bytes that are not UTF-8 count nothing (a Shift-JIS あ, a lone continuation byte).
        {"\x82\xa0\x80あ", 1, 0, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        SpokenLength length = MeasureSpokenLength(c.text, strlen(c.text));
        EXPECT_NEAR(length.morae, c.morae, 1e-9);
        EXPECT_EQ(length.innerPauses, c.innerPauses);
        EXPECT_NEAR(length.moraeBeforeFirstPause, c.before, 1e-9);
        EXPECT_NEAR(length.moraeAfterLastPause, c.after, 1e-9);
        EXPECT_NEAR(SpokenMorae(c.text, strlen(c.text)), c.morae, 1e-9);
    }
}

// A code point in UTF-8 (three or four bytes: the kanji's planes).
std::string Utf8(unsigned long c) {
    std::string s;
    if (c >= 0x10000) {
        s += static_cast<char>(0xF0 | (c >> 18));
        s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    } else {
        s += static_cast<char>(0xE0 | (c >> 12));
    }
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
    return s;
}

TEST(SpokenLength, KanjiCountTheirReadingLength) {
    // The table is searched by halves: out of order or twice over, a kanji would be missed.
    ASSERT_GT(kKanjiInTable, 1000u);
    for (size_t k = 1; k < kKanjiInTable; ++k) {
        ASSERT_LT(kKanjiMorae[k - 1] >> 8, kKanjiMorae[k] >> 8) << "entry " << k;
    }
    for (size_t k = 0; k < kKanjiInTable; ++k) {
        unsigned long c = kKanjiMorae[k] >> 8, tenths = kKanjiMorae[k] & 0xFF;
        SCOPED_TRACE(k);
        EXPECT_TRUE((c >= 0x3400 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) ||
                    (c >= 0x20000 && c <= 0x3FFFF) || c == 0x3005);
        EXPECT_GE(tenths, 5u);
        EXPECT_LE(tenths, 60u);
        EXPECT_NE(tenths, 18u);  // the default needs no entry
        std::string text = Utf8(c);
        EXPECT_NEAR(SpokenMorae(text.data(), text.size()), tenths / 10.0, 1e-9);
    }
    // A kanji the table lacks counts the default, in each plane.
    for (unsigned long from : {0x4E00ul, 0x20000ul}) {
        unsigned long c = from;
        while (TableMoraeOf(c) != kMoraeKanji) {
            ++c;
        }
        std::string text = Utf8(c);
        SCOPED_TRACE(text);
        EXPECT_NEAR(SpokenMorae(text.data(), text.size()), kMoraeKanji, 1e-9);
    }
    // Read with one mora (子 こ, 火 ひ, 手 て) against two or more (学 がく, 国 こく, 東 ひがし).
    const char* pairs[][2] = {{"子", "学"}, {"火", "国"}, {"手", "東"}};
    for (const auto& pair : pairs) {
        SCOPED_TRACE(pair[1]);
        EXPECT_LT(SpokenMorae(pair[0], strlen(pair[0])) + 0.5,
                  SpokenMorae(pair[1], strlen(pair[1])));
    }
    // 々 says the kanji before it again.
    EXPECT_NEAR(SpokenMorae("東々", strlen("東々")), 2 * SpokenMorae("東", strlen("東")), 1e-9);
}

// Where each mark inside a text stands (morae before it) and whether it is a full stop.
struct Mark {
    double at;
    int kind;
};

void ExpectMarks(const SpokenLength& length, const std::vector<Mark>& marks) {
    ASSERT_EQ(length.marks, (int)marks.size());
    for (size_t k = 0; k < marks.size(); ++k) {
        EXPECT_NEAR(length.markMorae[k], marks[k].at, 1e-4) << "mark " << k + 1;
        EXPECT_EQ(length.markKind[k], marks[k].kind) << "mark " << k + 1;
    }
}

TEST(SpokenLength, KeepsWhereEachMarkStands) {
    const double ame = TableMorae("雨"), kaze = TableMorae("風"), letter = kMoraeHalfWidthLetter;
    const struct {
        const char* text;
        std::vector<Mark> marks;
    } cases[] = {
        {"はい、そうです。", {{2, kMarkComma}}},
        {"雨だ。風も、強い。", {{ame + 1, kMarkStop}, {ame + kaze + 2, kMarkComma}}},
        // Marks in a row are one, a full stop if any of them is one.
        {"えっ、！本当？", {{2, kMarkStop}}},
        {"Yes; it is: so.", {{3 * letter, kMarkComma}, {7 * letter, kMarkComma}}},
        {"It costs 3.5 yen, or 4,000.", {{10 * letter + 2 * kMoraeHalfWidthDigit, kMarkComma}}},
        {"「はい」と、", {}},
        {"", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ExpectMarks(MeasureSpokenLength(c.text, strlen(c.text)), c.marks);
    }
}

TEST(SpokenLength, KeepsTheLastMarksAndEveryFullStopOfALongText) {
    // Twenty clauses of one mora, the tenth closed by a full stop: the first commas give
    // way, the full stop stays.
    std::string text;
    for (int k = 0; k < 20; ++k) {
        text += k == 9 ? "あ。" : "あ、";
    }
    SpokenLength length = MeasureSpokenLength(text.data(), text.size());
    ASSERT_EQ(length.marks, kMostMarks);
    EXPECT_EQ(length.innerPauses, 19);
    int stops = 0;
    for (int k = 0; k < kMostMarks; ++k) {
        stops += length.markKind[k] == kMarkStop;
        if (k > 0) {
            EXPECT_GT(length.markMorae[k], length.markMorae[k - 1]);
        }
    }
    EXPECT_EQ(stops, 1);
    EXPECT_NEAR(length.markMorae[kMostMarks - 1], 19, 1e-9);
}

TEST(SpokenLength, AnEntryOfLinesPausesAtEachLineEnd) {
    const char* lines[] = {"はい、そうです。", "", "雨だ。風も。"};
    SpokenLength entry;
    memset(&entry, 0, sizeof entry);
    for (const char* line : lines) {
        SpokenLength length = MeasureSpokenLength(line, strlen(line));
        JoinSpokenLength(&entry, &length);
    }
    const double ame = TableMorae("雨"), kaze = TableMorae("風");
    EXPECT_NEAR(entry.morae, 6 + ame + kaze + 2, 1e-9);
    EXPECT_EQ(entry.innerPauses, 3);
    ExpectMarks(entry, {{2, kMarkComma}, {6, kMarkStop}, {6 + ame + 1, kMarkStop}});
}

TEST(SpokenLength, StopsAtTheGivenLength) {
    const char text[] = "あいう\0えお";
    EXPECT_EQ(MeasureSpokenLength(text, 6).morae, 2);  // あい: a cut after two characters
    EXPECT_EQ(MeasureSpokenLength(text, 8).morae, 2);  // a cut inside う counts none of it
    EXPECT_EQ(MeasureSpokenLength(text, sizeof text - 1).morae, 5);
}

}  // namespace
