/*
 * Produces the numbered, timed entry headings. StartTimedHeading sets the state; each
 * NextTimedHeadingText asks the timing for the current index's times, pulls them forward so they
 * never go back, writes the heading, and advances index and number together, so calls must follow
 * entry order.
 */
#include "convert/entry_timing.h"

#include <string.h>

void StartTimedHeading(TimedHeading* heading, const EntryTiming* timing, long long firstNumber) {
    heading->timing = timing;
    heading->index = 0;
    // A first number of zero or below becomes 1.
    heading->number = firstNumber > 0 ? firstNumber : 1;
    heading->lastEndMs = 0;
}

size_t FormatMilliseconds(long long milliseconds, char* out) {
    const unsigned long long ms =
        milliseconds > 0 ? static_cast<unsigned long long>(milliseconds) : 0;
    const unsigned long long seconds = ms / 1000;
    // For 3,723,045 ms: 3723 seconds gives hours 1, minutes 62 % 60 = 2, seconds 3 and remainder
    // 45, so "01:02:03,045".
    size_t length = FormatDigits(seconds / 3600, 2, out);
    out[length++] = ':';
    length += FormatDigits(seconds / 60 % 60, 2, out + length);
    out[length++] = ':';
    length += FormatDigits(seconds % 60, 2, out + length);
    out[length++] = ',';
    return length + FormatDigits(ms % 1000, 3, out + length);
}

size_t NextTimedHeadingText(TimedHeading* heading, char* out) {
    EntryTimes times = heading->timing->timesOf(heading->timing->context, heading->index);
    // With the last end at 5000, times of 4000 to 4500 become 5000 to 5000.
    if (times.startMs < heading->lastEndMs) {
        times.startMs = heading->lastEndMs;
    }
    if (times.endMs < times.startMs) {
        times.endMs = times.startMs;
    }
    heading->lastEndMs = times.endMs;
    size_t length = FormatDigits(static_cast<unsigned long long>(heading->number), 1, out);
    memcpy(out + length, "\r\n", 2);
    length += 2;
    length += FormatMilliseconds(times.startMs, out + length);
    memcpy(out + length, " --> ", 5);
    length += 5;
    length += FormatMilliseconds(times.endMs, out + length);
    memcpy(out + length, "\r\n", 2);
    heading->index += 1;
    heading->number += 1;
    return length + 2;
}
