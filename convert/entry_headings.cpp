/*
 * Formats the two heading lines of each subtitle entry. For the fixed beat, StartEntryHeading lays
 * out the whole text once. NextEntryHeadingInFull then increments the number in place and either
 * lays out everything after the number again or, when the hours and field widths hold, only shifts
 * the clock fields. numberLength, clockLength and sameHours record where each part sits, so the
 * shift can find it. With a timer, NextTimedHeadingText asks for each entry's times by index,
 * clamps them so they never go backwards, and formats the heading afresh each time.
 */
#include "convert/entry_headings.h"

#include <string.h>

size_t FormatDigits(unsigned long long value, size_t minimum, char* out) {
    char reversed[24];
    size_t count = 0;
    // Digits are produced least significant first into reversed and then copied back in order. The
    // do-while makes 0 give "0", and for example 7 with minimum 2 gives "07". A 64-bit value has
    // at most 20 digits.
    do {
        reversed[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0 || count < minimum);
    for (size_t i = 0; i < count; ++i) {
        out[i] = reversed[count - 1 - i];
    }
    return count;
}

// "%02d": at least two digits, a leading zero for 0..9; a negative value keeps its sign and
// gets no padding.
static size_t FormatTwoDigitsAtLeast(long long value, char* out) {
    const bool negative = value < 0;
    // Subtracting in unsigned arithmetic gives the magnitude even for the smallest long long,
    // whose signed negation would overflow. Examples: 7 gives "07", -5 gives "-5", and 123 gives
    // "123".
    const unsigned long long magnitude = negative ? 0ULL - static_cast<unsigned long long>(value)
                                                  : static_cast<unsigned long long>(value);
    size_t length = 0;
    if (negative) {
        out[length++] = '-';
    } else if (magnitude < 10) {
        out[length++] = '0';
    }
    return length + FormatDigits(magnitude, 1, out + length);
}

static size_t FormatField(long long value, char* out) {
    if (value >= 0 && value < 100) {
        // Fields from 0 to 99 copy two characters from kTwoDigits; 7 copies "07" from offset 14.
        memcpy(out, kTwoDigits + 2 * value, 2);
        return 2;
    }
    return FormatTwoDigitsAtLeast(value, out);
}

size_t FormatClock(const SubtitleClock* clock, char* out) {
    size_t length = FormatField(clock->hours, out);
    out[length++] = ':';
    length += FormatField(clock->minutes, out + length);
    out[length++] = ':';
    length += FormatField(clock->seconds, out + length);
    memcpy(out + length, ",000", 4);
    return length + 4;
}

// Five bytes: the arrow without its terminating null.
static const size_t kArrowBytes = sizeof(" --> ") - 1;

// Lays out the whole heading after the number, which stays where it is.
static void LayOutHeading(EntryHeading* heading, const SubtitleClock* start) {
    char* out = heading->text + heading->numberLength;
    memcpy(out, "\r\n", 2);
    out += 2;
    const size_t clockLength = FormatClock(start, out);
    out += clockLength;
    memcpy(out, " --> ", kArrowBytes);
    out += kArrowBytes;
    out += FormatClock(&heading->end, out);
    memcpy(out, "\r\n", 2);
    out += 2;
    heading->length = out - heading->text;
    heading->clockLength = clockLength;
    // sameHours requires that start and end share non-negative hours and that all their minutes
    // and seconds have two digits. Only then does ShiftEntryClocks find the minutes and seconds at
    // fixed offsets from the end of each clock.
    heading->sameHours = start->hours == heading->end.hours && start->hours >= 0 &&
                         HasTwoDigitFields(start) && HasTwoDigitFields(&heading->end);
}

// Adds one to the number in place, so the count never wraps at any integer width. Returns
// true when it gained a digit, which moves everything after it.
static bool IncrementNumber(EntryHeading* heading) {
    size_t digit = heading->numberLength;
    // Trailing 9s become 0s, so "199" becomes "200" and the function returns false. "99" becomes
    // "00" and then "100", and the new last digit is written over the '\r' that follows, which is
    // why a grown number forces a full layout.
    while (digit > 0 && heading->text[digit - 1] == '9') {
        heading->text[--digit] = '0';
    }
    if (digit > 0) {
        heading->text[digit - 1] += 1;
        return false;
    }
    heading->text[0] = '1';
    heading->text[heading->numberLength++] = '0';
    return true;
}

void StartEntryHeading(EntryHeading* heading, long long firstNumber, int intervalSeconds) {
    heading->numberLength = FormatDigits(
        static_cast<unsigned long long>(firstNumber > 0 ? firstNumber : 1), 1, heading->text);
    heading->intervalSeconds = intervalSeconds;
    // With an interval of 5 the first heading is "1\r\n00:00:00,000 --> 00:00:05,000\r\n".
    const SubtitleClock start = {0, 0, 0};
    heading->end = start;
    AdvanceClock(&heading->end, intervalSeconds);
    LayOutHeading(heading, &start);
}

void NextEntryHeadingInFull(EntryHeading* heading) {
    const bool numberGrew = IncrementNumber(heading);
    const SubtitleClock start = heading->end;
    AdvanceClock(&heading->end, heading->intervalSeconds);
    // The clocks are laid out again in full when the number gained a digit, the hours differ, or a
    // field no longer has two digits.
    if (numberGrew || !heading->sameHours || heading->end.hours != start.hours ||
        !HasTwoDigitFields(&heading->end)) {
        LayOutHeading(heading, &start);
        return;
    }
    ShiftEntryClocks(heading);
}

void StartTimedHeading(TimedHeading* heading, const EntryTimer* timer, long long firstNumber) {
    heading->timer = timer;
    heading->index = 0;
    heading->number = firstNumber > 0 ? firstNumber : 1;
    heading->lastEndMs = 0;
}

size_t FormatMilliseconds(long long milliseconds, char* out) {
    const unsigned long long ms =
        milliseconds > 0 ? static_cast<unsigned long long>(milliseconds) : 0;
    // Example: 3723004 ms is 3723 seconds, giving hours 1, minutes 62 % 60 = 2 and seconds 3, so
    // "01:02:03,004".
    const unsigned long long seconds = ms / 1000;
    size_t length = FormatDigits(seconds / 3600, 2, out);
    out[length++] = ':';
    length += FormatDigits(seconds / 60 % 60, 2, out + length);
    out[length++] = ':';
    length += FormatDigits(seconds % 60, 2, out + length);
    out[length++] = ',';
    return length + FormatDigits(ms % 1000, 3, out + length);
}

size_t FormatTimedHeading(long long number, const EntryTimes* times, char* out) {
    size_t length = FormatDigits(static_cast<unsigned long long>(number), 1, out);
    memcpy(out + length, "\r\n", 2);
    length += 2;
    length += FormatMilliseconds(times->startMs, out + length);
    memcpy(out + length, " --> ", 5);
    length += 5;
    length += FormatMilliseconds(times->endMs, out + length);
    memcpy(out + length, "\r\n", 2);
    return length + 2;
}

size_t NextTimedHeadingText(TimedHeading* heading, char* out) {
    EntryTimes times = heading->timer->timesOf(heading->timer->context, heading->index);
    // Example: after an end of 5000, times of 4000 to 4500 become 5000 to 5000.
    if (times.startMs < heading->lastEndMs) {
        times.startMs = heading->lastEndMs;
    }
    if (times.endMs < times.startMs) {
        times.endMs = times.startMs;
    }
    heading->lastEndMs = times.endMs;
    const size_t length = FormatTimedHeading(heading->number, &times, out);
    // index counts the timer's entries from 0, while number counts from the first entry number.
    heading->index += 1;
    heading->number += 1;
    return length;
}
