// The entries of a subtitle: one per read line, or one per group of lines closed by a marker
// line. One loop serves both conversions; how a read line is read, told to be a marker and
// written is theirs. Static, and so compiled into each conversion that includes it: there the
// functions of its static const EntryLines are known, and inlined as in a loop of its own.
#pragma once

#include <stdio.h>

#include "convert/entry_format.h"
#include "convert/entry_timing.h"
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

// Writes the entries of the read lines of `source` into `subtitle`, numbered from
// firstEntryNumber: in marker mode one per group of lines, else one per line. They follow
// the fixed beat of intervalSeconds, or where `timing` is not NULL, its times. Returns false
// if a write failed.
static bool WriteEntries(const EntryLines* lines, void* source, bool markerMode, FILE* subtitle,
                         int intervalSeconds, long long firstEntryNumber,
                         const EntryTiming* timing) {
    SubtitleWriter* writer = StartSubtitleWriter(subtitle);
    EntryHeading heading;
    StartEntryHeading(&heading, firstEntryNumber, intervalSeconds);
    TimedHeading timed;
    if (timing != NULL) {
        StartTimedHeading(&timed, timing, firstEntryNumber);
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
            if (timing == NULL) {
                PutEntryHeading(writer, &heading);
            } else {
                PutTimedHeading(writer, &timed);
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
