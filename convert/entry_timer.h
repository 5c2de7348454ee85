// The one seam between the entries of a conversion and a timing other than the fixed beat: a
// struct the timing fills and the conversion's two passes ask. The first pass hands it every
// entry's text, decoded to UTF-8; `finish` then finds the times, before the subtitle file is
// created, so that a timing that cannot be found leaves no file created or truncated; the
// writing pass asks for each entry's times as its heading is written, and the heading shows
// them to the millisecond ("00:01:02,345").
#pragma once

#include <stddef.h>

struct EntryTimes {
    long long startMs;
    long long endMs;
};

struct EntryTimer {
    void* context;
    // A new entry begins; its lines follow.
    void (*beginEntry)(void* context);
    // One read line of the current entry: its text up to its first NUL, in UTF-8, without its
    // line end. Text that could not be decoded is U+FFFD.
    void (*addLine)(void* context, const char* utf8, size_t length);
    // Between the passes: false when no times can be found (the timing keeps why).
    bool (*finish)(void* context);
    // The times of entry `index` (0 for the first entry); asked once per entry, in order.
    EntryTimes (*timesOf)(void* context, long long index);
};

// How the entries of a subtitle are numbered and timed: from the first number, at the fixed
// beat or at a timer's times.
struct EntryClock {
    int intervalSeconds;         // the fixed beat, when there is no timer
    const EntryTimer* timer;     // NULL for the fixed beat
    long long firstEntryNumber;  // 1 in every real conversion
};

inline EntryClock FixedBeat(int intervalSeconds) {
    const EntryClock clock = {intervalSeconds, NULL, 1};
    return clock;
}

inline EntryClock TimedBy(const EntryTimer* timer) {
    const EntryClock clock = {0, timer, 1};
    return clock;
}
