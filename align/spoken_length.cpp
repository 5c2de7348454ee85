// Spoken length of a text; see spoken_length.h.
#include "align/spoken_length.h"

#include <string.h>

#include "align/kanji_morae_table.h"
#include "shared/utf8_unit.h"

// Small kana: part of the mora before them. (Small っ and ッ are a mora of their own.)
static const unsigned short kSmallKana[] = {
    0x3041, 0x3043, 0x3045, 0x3047, 0x3049, 0x3083, 0x3085, 0x3087, 0x308E,  // ぁぃぅぇぉゃゅょゎ
    0x3095, 0x3096,                                                          // ゕゖ
    0x30A1, 0x30A3, 0x30A5, 0x30A7, 0x30A9, 0x30E3, 0x30E5, 0x30E7, 0x30EE,  // ァィゥェォャュョヮ
    0x30F5, 0x30F6,                                                          // ヵヶ
};

static bool IsSmallKana(unsigned long c) {
    for (unsigned short small : kSmallKana) {
        if (c == small) {
            return true;
        }
    }
    return (c >= 0xFF67 && c <= 0xFF6E) || (c >= 0x31F0 && c <= 0x31FF);  // ｧ..ｮ, ㇰ..ㇿ
}

static bool IsStopMark(unsigned long c) {
    return c == 0x3002 || c == 0xFF01 || c == 0xFF1F || c == 0xFF0E || c == 0xFF61 || c == '.' ||
           c == '!' || c == '?';
}

static bool IsPauseMark(unsigned long c) {
    return IsStopMark(c) || c == 0x3001 || c == 0xFF0C || c == 0xFF64 || c == 0xFF1B ||
           c == 0xFF1A || c == ',' || c == ';' || c == ':';
}

// Records a mark `morae` into the entry. When the entry holds kMostMarks already, the mark
// that closes the shortest clause gives way (a comma before a full stop).
static void AddMark(SpokenLength* length, double morae, unsigned char kind) {
    if (length->marks == kMostMarks) {
        int weakest = 0;
        double shortest = 1e300;
        for (int k = 0; k < kMostMarks; ++k) {
            double clause = length->markMorae[k] - (k > 0 ? length->markMorae[k - 1] : 0.0);
            clause += length->markKind[k] == kMarkStop ? 1e6 : 0.0;
            if (clause < shortest) {
                shortest = clause;
                weakest = k;
            }
        }
        for (int k = weakest + 1; k < kMostMarks; ++k) {
            length->markMorae[k - 1] = length->markMorae[k];
            length->markKind[k - 1] = length->markKind[k];
        }
        --length->marks;
    }
    length->markMorae[length->marks] = static_cast<float>(morae);
    length->markKind[length->marks] = kind;
    ++length->marks;
}

static bool IsKanji(unsigned long c) {
    return (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0x20000 && c <= 0x3FFFF) || c == 0x3005;
}

// The kanji's reading length from the table (sorted by code point), kMoraeKanji when it is not
// there.
static double KanjiMorae(unsigned long c) {
    size_t low = 0, high = sizeof kKanjiMorae / sizeof kKanjiMorae[0];
    while (low < high) {
        size_t middle = low + (high - low) / 2;
        unsigned long key = kKanjiMorae[middle] >> 8;
        if (key == c) {
            return static_cast<double>(kKanjiMorae[middle] & 0xFF) / 10.0;
        }
        if (key < c) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    return kMoraeKanji;
}

static double MoraeOf(unsigned long c) {
    if (c < 0x80) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
            return kMoraeHalfWidthLetter;
        }
        return c >= '0' && c <= '9' ? kMoraeHalfWidthDigit : 0.0;
    }
    if ((c >= 0x3041 && c <= 0x3096) || (c >= 0x30A1 && c <= 0x30FA) || c == 0x30FC ||
        (c >= 0x309D && c <= 0x309E) || (c >= 0x30FD && c <= 0x30FE) ||
        (c >= 0xFF66 && c <= 0xFF9D) || (c >= 0x31F0 && c <= 0x31FF)) {
        return IsSmallKana(c) ? 0.0 : 1.0;
    }
    if (IsKanji(c)) {
        return KanjiMorae(c);
    }
    if (c == 0x3006) {
        return 2.0;  // 〆 (しめ)
    }
    if ((c >= 0xFF10 && c <= 0xFF19) || (c >= 0xFF21 && c <= 0xFF3A) ||
        (c >= 0xFF41 && c <= 0xFF5A)) {
        return kMoraeFullWidthLatin;
    }
    if (c >= 0xAC00 && c <= 0xD7A3) {
        return 1.5;  // a Hangul syllable
    }
    // Symbols and punctuation of every block below, then letters of other scripts.
    if (c < 0xC0 || (c >= 0x2000 && c <= 0x2BFF) || (c >= 0x3000 && c <= 0x303F) ||
        (c >= 0x3099 && c <= 0x309C) || c == 0x30FB || (c >= 0xFE30 && c <= 0xFE4F) ||
        (c >= 0xFF00 && c <= 0xFF65) || (c >= 0xFF9E && c <= 0xFFEF) || c == 0xFEFF ||
        c == 0xFFFD || (c >= 0xE000 && c <= 0xF8FF)) {
        return 0.0;
    }
    return kMoraeOtherLetter;
}

SpokenLength MeasureSpokenLength(const char* utf8, size_t length) {
    SpokenLength result;
    memset(&result, 0, sizeof result);
    bool pauseSeen = false;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8);
    bool pauseAwaitingText = false;
    unsigned char awaitingKind = kMarkComma;
    unsigned long previous = 0, beforePrevious = 0;
    for (size_t i = 0; i < length;) {
        unsigned long c;
        size_t needed;
        i += DecodeUtf8Unit(p + i, length - i, &c, &needed);
        if (c == kIllFormedUnit) {
            continue;
        }
        // 々 repeats the kanji before it.
        double morae = c == 0x3005 && IsKanji(previous) ? MoraeOf(previous) : MoraeOf(c);
        if (morae > 0.0) {
            // A full stop or comma between digits is a decimal point or a separator.
            bool digit = (c >= '0' && c <= '9') || (c >= 0xFF10 && c <= 0xFF19);
            bool betweenDigits =
                digit &&
                (previous == '.' || previous == ',' || previous == 0xFF0E || previous == 0xFF0C) &&
                beforePrevious != 0 &&
                ((beforePrevious >= '0' && beforePrevious <= '9') ||
                 (beforePrevious >= 0xFF10 && beforePrevious <= 0xFF19));
            if (pauseAwaitingText && !betweenDigits) {
                AddMark(&result, result.morae, awaitingKind);
                ++result.innerPauses;
                pauseSeen = true;
                result.moraeAfterLastPause = 0.0;
            }
            pauseAwaitingText = false;
            result.morae += morae;
            result.moraeAfterLastPause += morae;
            if (!pauseSeen) {
                result.moraeBeforeFirstPause = result.morae;
            }
        } else if (IsPauseMark(c) && result.morae > 0.0) {
            // Marks in a row are one pause, a full stop if any of them is one.
            if (IsStopMark(c)) {
                awaitingKind = kMarkStop;
            } else if (!pauseAwaitingText) {
                awaitingKind = kMarkComma;
            }
            pauseAwaitingText = true;
        }
        beforePrevious = previous;
        previous = c;
    }
    return result;
}

void JoinSpokenLength(SpokenLength* entry, const SpokenLength* line) {
    if (line->morae <= 0) {
        return;
    }
    if (entry->morae <= 0) {
        *entry = *line;
        return;
    }
    // The line end becomes a pause: the morae before the first one stay those of the entry.
    AddMark(entry, entry->morae, kMarkStop);
    for (int k = 0; k < line->marks; ++k) {
        AddMark(entry, entry->morae + line->markMorae[k], line->markKind[k]);
    }
    entry->innerPauses += line->innerPauses + 1;
    entry->moraeAfterLastPause = line->innerPauses > 0 ? line->moraeAfterLastPause : line->morae;
    entry->morae += line->morae;
}
