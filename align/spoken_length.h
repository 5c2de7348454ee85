// How long a text takes to say, in morae, judged from its characters alone, and where it is
// expected to pause.
#pragma once

#include <stddef.h>

// Marks whose places an entry keeps (the rest are merged into their neighbours' clauses).
const int kMostMarks = 16;

enum MarkKind {
    kMarkComma = 0,  // 、，,;: — a reader may run through it
    kMarkStop = 1,   // 。．.！？!? and a line end inside an entry — a reader seldom does
};

struct SpokenLength {
    double morae;
    // Pause marks (、。！？ and their half-width forms) with more to say after them: the
    // places a reader may stop inside the text.
    int innerPauses;
    // Morae before the first of those marks (all of them when there is none): a long pause
    // much earlier than that is not the reader stopping at the mark.
    double moraeBeforeFirstPause;
    double moraeAfterLastPause;  // the same after the last mark
    // Where the marks inside stand: the morae before each, in order, and its kind; the
    // first `marks` of them (innerPauses of them, up to kMostMarks).
    int marks;
    float markMorae[kMostMarks];
    unsigned char markKind[kMostMarks];
};

// Kana count one mora each (small ぁぃぅぇぉゃゅょゎ and sound marks nothing; っ, ん and ー one);
// kanji their usual reading length (kanji_morae_table.h, learnt from a dictionary's words;
// kMoraeKanji for a kanji it lacks); full-width letters and digits as read out; half-width
// letters and digits less; punctuation, spaces and symbols nothing. Bytes that are not UTF-8
// count nothing.
SpokenLength MeasureSpokenLength(const char* utf8, size_t length);

// Adds a line to an entry (a group of lines): the line end between two lines with something
// to say is a place to pause, as a full stop is. A line with nothing to say adds nothing.
void JoinSpokenLength(SpokenLength* entry, const SpokenLength* line);

inline double SpokenMorae(const char* utf8, size_t length) {
    return MeasureSpokenLength(utf8, length).morae;
}

// The weights, for the tests and for those who tune.
const double kMoraeKanji = 1.8;           // a kanji the table lacks
const double kMoraeFullWidthLatin = 1.5;  // Ａ is read エー, ３ is さん
const double kMoraeHalfWidthLetter = 0.6;
const double kMoraeHalfWidthDigit = 1.0;
const double kMoraeOtherLetter = 0.6;  // other scripts' letters
