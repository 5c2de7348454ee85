// Timing other than the fixed beat: a timing gives each entry's start and end in
// milliseconds, asked for in order as the entry's heading is written, and the heading shows
// them to the millisecond ("00:01:02,345").
#pragma once

#include <stddef.h>

#include "convert/entry_format.h"
#include "convert/subtitle_writer.h"

struct EntryTimes {
    long long startMs;
    long long endMs;
};

struct EntryTiming {
    void* context;
    // The times of entry `index` (0 for the first entry); asked once per entry, in order.
    EntryTimes (*timesOf)(void* context, long long index);
};

// The state of timed headings between entries.
struct TimedHeading {
    const EntryTiming* timing;
    long long index;
    long long number;
    long long lastEndMs;  // no entry may start before the one before it ends
};

void StartTimedHeading(TimedHeading* heading, const EntryTiming* timing, long long firstNumber);

// "HH:MM:SS,mmm" (hours at least two digits, unbounded); a negative time counts as 0.
// Returns the length.
size_t FormatMilliseconds(long long milliseconds, char* out);

// Writes "N\r\nstart --> end\r\n" of the next entry into `out` (kEntryHeadingMaxBytes) and
// moves on; returns the length. Times never go backwards: a start before the last end is
// moved to it, and an end before its start to the start.
size_t NextTimedHeadingText(TimedHeading* heading, char* out);

inline void PutTimedHeading(SubtitleWriter* writer, TimedHeading* heading) {
    char* out = ReserveSubtitle(writer, kEntryHeadingMaxBytes);
    writer->used += NextTimedHeadingText(heading, out);
}
