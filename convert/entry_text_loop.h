// The first pass's loop: the writing loop of entries.h without the writing, so that both
// find the same entries in the same read lines. Static, as that loop is, and so compiled into
// each conversion that includes it.
#pragma once

#include "convert/entries.h"
#include "convert/entry_texts.h"

// The entries of the read lines of `source`, as WriteEntries makes them from the same lines.
static void ReadEntryTexts(const EntryLines* lines, void* source, bool markerMode,
                           const Utf8Conversion* decoding, const EntryTextSink* sink) {
    static unsigned char decoded[kMaxDecodedLineBytes];
    bool inGroup = false;
    SourceLine line;
    while (lines->read(source, &line)) {
        if (inGroup && lines->isMarker(source, &line)) {
            inGroup = false;
            continue;
        }
        if (!inGroup) {
            sink->beginEntry(sink->context);
            inGroup = markerMode;
        }
        const size_t length = DecodeReadLine(decoding, &line, decoded);
        sink->addLine(sink->context, reinterpret_cast<const char*>(decoded), length);
    }
}
