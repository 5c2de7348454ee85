// Timing by reading speed: each entry lasts as long as its text takes to read at a number of
// characters per second, within the least and the most an entry may last, and a short gap
// separates one entry from the next.
#pragma once

#include <stddef.h>

#include "align/entry_rules.h"
#include "convert/convert.h"
#include "convert/entry_timer.h"

const int kLeastCharactersPerSecond = 1;
const int kMostCharactersPerSecond = 30;
// The shortest entry and the gap between entries are the rules every timed entry keeps
// (align/entry_rules.h); the longest is reading speed's own.
const long long kLongestEntryMs = 7000;  // at most 7 s

// The length of UTF-8 text in half-widths: a full-width character counts 2 and a
// half-width one (ASCII, Latin letters, half-width katakana) 1; control characters,
// combining marks and zero-width characters count nothing. Bytes that are not UTF-8 count as
// the U+FFFD they are written as.
long long HalfWidthUnits(const char* utf8, size_t length);

// How long an entry of that length lasts at charactersPerSecond (full-width characters per
// second), rounded to the nearest millisecond and kept between the shortest and the longest.
long long ReadingMilliseconds(long long halfWidthUnits, int charactersPerSecond);

// The timer, fed by the first pass: one duration per entry (the entries of a large script
// cost two bytes each), the times then following one another from 00:00:00,000.
struct ReadingSpeedTimer {
    int charactersPerSecond;
    unsigned short* durations;  // milliseconds
    size_t count;
    size_t capacity;
    bool outOfMemory;
    long long units;        // of the entry being received
    long long nextStartMs;  // while the headings are written
    EntryTimer timer;       // its `finish` is false when the durations could not all be kept
};

void StartReadingSpeed(ReadingSpeedTimer* speed, int charactersPerSecond);
void FreeReadingSpeed(ReadingSpeedTimer* speed);

// Converts one file as ConvertFileTimed does, each entry as long as its text takes to read at
// charactersPerSecond. kTimingFailed when the durations could not all be kept (out of memory).
ConvertOutcome ConvertAtReadingSpeed(const char* sourcePath, const char* subtitlePath,
                                     int charactersPerSecond, bool utf8, SourceDecoding* decoding);
