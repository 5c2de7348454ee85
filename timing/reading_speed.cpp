#include "timing/reading_speed.h"

#include <stdlib.h>

#include "memory/growth.h"
#include "shared/utf8_unit.h"

// The width of one character in half-widths.
static int CharacterWidth(unsigned long c) {
    if (c < 0x20 || (c >= 0x7F && c < 0xA0)) {
        return 0;  // control characters
    }
    if ((c >= 0x300 && c < 0x370) || (c >= 0x200B && c <= 0x200F) || c == 0xFEFF ||
        (c >= 0xFE00 && c <= 0xFE0F) || c == 0x3099 || c == 0x309A) {
        return 0;  // combining marks, zero-width characters, variation selectors
    }
    if (c < 0xA0) {
        return 1;
    }
    if (c < 0x100) {
        // The Latin-1 signs that Japanese fonts draw full-width, as Shift-JIS has them.
        switch (c) {
            case 0xA7:
            case 0xA8:
            case 0xB0:
            case 0xB1:
            case 0xB4:
            case 0xB6:
            case 0xD7:
            case 0xF7: return 2;
            default: return 1;
        }
    }
    if (c < 0x300 || (c >= 0x2000 && c <= 0x200A) || (c >= 0xFF61 && c <= 0xFF9F) ||
        (c >= 0xFFE8 && c <= 0xFFEE)) {
        return 1;  // Latin letters, narrow spaces, half-width katakana and forms
    }
    return 2;
}

long long HalfWidthUnits(const char* utf8, size_t length) {
    const unsigned char* text = reinterpret_cast<const unsigned char*>(utf8);
    long long units = 0;
    size_t at = 0;
    while (at < length) {
        unsigned long c;
        size_t needed;
        at += DecodeUtf8Unit(text + at, length - at, &c, &needed);
        units += CharacterWidth(c == kIllFormedUnit ? 0xFFFD : c);
    }
    return units;
}

long long ReadingMilliseconds(long long halfWidthUnits, int charactersPerSecond) {
    const long long perSecond = 2LL * charactersPerSecond;
    // Past the longest, the exact length no longer matters and must not overflow.
    const long long most = kLongestEntryMs * perSecond / 1000 + 1;
    const long long units = halfWidthUnits < most ? halfWidthUnits : most;
    const long long ms = (units * 1000 + perSecond / 2) / perSecond;
    return ms < kShortestMs ? kShortestMs : ms > kLongestEntryMs ? kLongestEntryMs : ms;
}

// Keeps the duration of the entry received last.
static void KeepDuration(ReadingSpeedTimer* speed) {
    if (!GrowArray(&speed->durations, &speed->capacity, speed->count + 1, 4096)) {
        speed->outOfMemory = true;
        return;
    }
    speed->durations[speed->count++] =
        static_cast<unsigned short>(ReadingMilliseconds(speed->units, speed->charactersPerSecond));
}

static void BeginEntry(void* context) {
    ReadingSpeedTimer* speed = static_cast<ReadingSpeedTimer*>(context);
    if (speed->units >= 0) {
        KeepDuration(speed);
    }
    speed->units = 0;
}

static void AddLine(void* context, const char* utf8, size_t length) {
    ReadingSpeedTimer* speed = static_cast<ReadingSpeedTimer*>(context);
    speed->units += HalfWidthUnits(utf8, length);
}

static EntryTimes TimesOf(void* context, long long index) {
    ReadingSpeedTimer* speed = static_cast<ReadingSpeedTimer*>(context);
    const size_t at = static_cast<size_t>(index);
    // The writing pass finds the entries the first pass found; should a source have grown
    // in between, the entries past those found take the shortest duration.
    const long long duration = at < speed->count ? speed->durations[at] : kShortestMs;
    EntryTimes times = {speed->nextStartMs, speed->nextStartMs + duration};
    speed->nextStartMs = times.endMs + kGapMs;
    return times;
}

// Ends the first pass.
static bool Finish(void* context) {
    ReadingSpeedTimer* speed = static_cast<ReadingSpeedTimer*>(context);
    if (speed->units >= 0) {
        KeepDuration(speed);
        speed->units = -1;
    }
    speed->nextStartMs = 0;
    return !speed->outOfMemory;
}

void StartReadingSpeed(ReadingSpeedTimer* speed, int charactersPerSecond) {
    speed->charactersPerSecond = charactersPerSecond;
    speed->durations = NULL;
    speed->count = 0;
    speed->capacity = 0;
    speed->outOfMemory = false;
    speed->units = -1;  // no entry yet
    speed->nextStartMs = 0;
    speed->timer.context = speed;
    speed->timer.beginEntry = BeginEntry;
    speed->timer.addLine = AddLine;
    speed->timer.finish = Finish;
    speed->timer.timesOf = TimesOf;
}

void FreeReadingSpeed(ReadingSpeedTimer* speed) {
    free(speed->durations);
    speed->durations = NULL;
    speed->count = 0;
    speed->capacity = 0;
}

ConvertOutcome ConvertAtReadingSpeed(const char* sourcePath, const char* subtitlePath,
                                     int charactersPerSecond, bool utf8, SourceDecoding* decoding) {
    static ReadingSpeedTimer speed;
    StartReadingSpeed(&speed, charactersPerSecond);
    const ConvertOutcome outcome =
        ConvertFileTimed(sourcePath, subtitlePath, utf8, decoding, &speed.timer);
    FreeReadingSpeed(&speed);
    return outcome;
}
