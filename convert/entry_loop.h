// The entries of a subtitle: one per read line, or one per group of lines closed by a marker
// line. One loop writes them and one, the same without the writing, hands them to a timer in
// a first pass, so that both find the same entries in the same read lines. How a read line
// is read, told to be a marker and written is the conversion's own. Static, and so compiled
// into each conversion that includes it: there the functions of its static const EntryLines
// are known, and inlined as in a loop of its own.
#pragma once

#include <stdio.h>

#include "convert/entry_headings.h"
#include "convert/entry_timer.h"
#include "convert/source_decoding.h"
#include "convert/source_reader.h"
#include "convert/subtitle_writer.h"

// The functions of one conversion, each handed the conversion's own `source`.
struct EntryLines {
    // Hands out the next read line; false when there is none.
    bool (*read)(void* source, SourceLine* line);
    bool (*isMarker)(const void* source, const SourceLine* line);
    // Writes a read line of text, with its line end.
    void (*put)(void* source, SubtitleWriter* writer, const SourceLine* line);
};

// Writes the entries of the read lines of `source` into `subtitle`: in marker mode one per
// group of lines, else one per line, numbered and timed by `clock`. The fixed beat asks no
// timer. Returns false if a write failed.
static inline bool WriteEntries(const EntryLines* lines, void* source, bool markerMode,
                                FILE* subtitle, const EntryClock* clock) {
    SubtitleWriter* writer = StartSubtitleWriter(subtitle);
    const EntryTimer* timer = clock->timer;
    EntryHeading heading;
    StartEntryHeading(&heading, clock->firstEntryNumber, clock->intervalSeconds);
    TimedHeading timedHeading;
    if (timer != NULL) {
        StartTimedHeading(&timedHeading, timer, clock->firstEntryNumber);
    }
    bool inGroup = false;  // a group's entry is open: a marker line will close it
    SourceLine line;
    while (lines->read(source, &line)) {
        // The first line of an entry is never tested, so a marker line there is text.
        if (inGroup && lines->isMarker(source, &line)) {
            PutLineEnd(writer);
            inGroup = false;
            continue;
        }
        if (!inGroup) {
            if (timer == NULL) {
                PutEntryHeading(writer, &heading);
            } else {
                PutTimedHeading(writer, &timedHeading);
            }
            inGroup = markerMode;
        }
        lines->put(source, writer, &line);
        if (!markerMode) {
            PutLineEnd(writer);
        }
    }
    return FinishSubtitle(writer);
}

// Hands `timer` the entries of the read lines of `source`, as WriteEntries makes them from
// the same lines, each line's text decoded as `decoding` says.
static inline void ReadEntryTexts(const EntryLines* lines, void* source, bool markerMode,
                                  const SourceDecoding* decoding, const EntryTimer* timer) {
    static unsigned char decoded[kMaxDecodedLineBytes];
    bool inGroup = false;
    SourceLine line;
    while (lines->read(source, &line)) {
        if (inGroup && lines->isMarker(source, &line)) {
            inGroup = false;
            continue;
        }
        if (!inGroup) {
            timer->beginEntry(timer->context);
            inGroup = markerMode;
        }
        const size_t length = DecodeReadLine(decoding, &line, decoded);
        timer->addLine(timer->context, reinterpret_cast<const char*>(decoded), length);
    }
}
