// The two heading lines of each subtitle entry, "N" and "start --> end": at the fixed beat
// kept as text between entries, so that a conversion formats only what changes; with a
// timer's times, written to the millisecond.
#pragma once

#include <stddef.h>
#include <string.h>

#include "convert/entry_timer.h"

const size_t kEntryNumberDigits = 24;  // room to count far past 64 bits
const size_t kClockTextBytes = 48;     // "HH:MM:SS,000" for any 64-bit field values
const size_t kEntryHeadingMaxBytes = kEntryNumberDigits + 2 + 2 * kClockTextBytes + 5 + 2;

// Hours have no upper bound; minutes and seconds stay below 60 for intervals of 1 to 60.
struct SubtitleClock {
    long long hours;
    long long minutes;
    long long seconds;
};

// The heading of the next entry, "N\r\nstart --> end\r\n", ready to be written.
struct EntryHeading {
    char text[kEntryHeadingMaxBytes];
    size_t length;
    size_t numberLength;  // the number's digits open the text
    SubtitleClock end;    // the next entry's end; its start is the one before's end
    int intervalSeconds;
    size_t clockLength;  // bytes of the start time
    bool sameHours;      // start and end share their hours and have two-digit fields
};

// Steps the clock by one interval. Seconds that reach 60 start again at 0, not at the excess.
inline void AdvanceClock(SubtitleClock* clock, int intervalSeconds) {
    clock->seconds += intervalSeconds;
    if (clock->seconds >= 60) {
        clock->seconds = 0;
        clock->minutes += 1;
    }
    if (clock->minutes >= 60) {
        clock->minutes = 0;
        clock->hours += 1;
    }
}

// The decimal digits of a value, most significant first, at least `minimum` of them (zeros in
// front, at most 24); returns their count.
size_t FormatDigits(unsigned long long value, size_t minimum, char* out);

// Formats the clock as "%02d:%02d:%02d,000" would; returns the length.
size_t FormatClock(const SubtitleClock* clock, char* out);

// The heading of the first entry: number firstNumber, from 00:00:00 to one interval later.
void StartEntryHeading(EntryHeading* heading, long long firstNumber, int intervalSeconds);

// Moves on to the heading of the entry after it, whatever changes.
void NextEntryHeadingInFull(EntryHeading* heading);

// "00" to "99", so that the usual fields take no division.
inline constexpr char kTwoDigits[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

inline bool HasTwoDigitFields(const SubtitleClock* clock) {
    return clock->minutes >= 0 && clock->minutes < 100 && clock->seconds >= 0 &&
           clock->seconds < 100;
}

// Where only the minutes and seconds change: the old end time, which has the same hours as the
// old start, moves into the start's place, and the new end is written over the old one's
// minutes and seconds.
inline void ShiftEntryClocks(EntryHeading* heading) {
    const size_t clockLength = heading->clockLength;
    char* startText = heading->text + heading->numberLength + 2;
    char* endText = startText + clockLength + (sizeof(" --> ") - 1);
    const size_t kUsualClockLength = sizeof("00:00:00,000") - 1;
    if (clockLength == kUsualClockLength) {
        memcpy(startText, endText, kUsualClockLength);  // a move of fixed size
    } else {
        memcpy(startText, endText, clockLength);
    }
    memcpy(endText + clockLength - 9, kTwoDigits + 2 * heading->end.minutes, 2);
    memcpy(endText + clockLength - 6, kTwoDigits + 2 * heading->end.seconds, 2);
}

// Moves on to the heading of the entry after it. Inline for the usual step, where the number
// keeps its width and the end time only its minutes: the last digit is not a 9, and the
// seconds stay below 60.
inline void NextEntryHeading(EntryHeading* heading) {
    char* lastDigit = heading->text + heading->numberLength - 1;
    const long long seconds = heading->end.seconds + heading->intervalSeconds;
    if (*lastDigit == '9' || !heading->sameHours || seconds < 0 || seconds >= 60) {
        NextEntryHeadingInFull(heading);
        return;
    }
    *lastDigit += 1;
    heading->end.seconds = seconds;
    ShiftEntryClocks(heading);
}

// The state of timed headings between entries.
struct TimedHeading {
    const EntryTimer* timer;
    long long index;
    long long number;
    long long lastEndMs;  // no entry may start before the one before it ends
};

void StartTimedHeading(TimedHeading* heading, const EntryTimer* timer, long long firstNumber);

// "HH:MM:SS,mmm" (hours at least two digits, unbounded); a negative time counts as 0.
// Returns the length.
size_t FormatMilliseconds(long long milliseconds, char* out);

// Writes "N\r\nstart --> end\r\n" of entry `number` at `times` into `out`
// (kEntryHeadingMaxBytes) as they stand; returns the length.
size_t FormatTimedHeading(long long number, const EntryTimes* times, char* out);

// Writes "N\r\nstart --> end\r\n" of the next entry into `out` (kEntryHeadingMaxBytes) and
// moves on; returns the length. Times never go backwards: a start before the last end is
// moved to it, and an end before its start to the start.
size_t NextTimedHeadingText(TimedHeading* heading, char* out);
