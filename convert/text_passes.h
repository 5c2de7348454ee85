// The passes of a conversion over its source, and the one file driver that runs them: open
// the source, prepare, hand a timer the entries if there is one, create the subtitle, write,
// close. Each kind of conversion (the text's bytes kept, or written in UTF-8) has its passes;
// each entry point picks them, so that a program holds only the passes it calls.
#pragma once

#include <stdio.h>

#include "convert/convert_outcome.h"
#include "convert/entry_timer.h"
#include "convert/source_decoding.h"

struct TextPasses {
    // Before the subtitle file is created: what the other passes need to know of the source
    // (a stream at its start, left so). kConverted to go on.
    ConvertOutcome (*prepare)(FILE* source, SourceDecoding* decoding);
    // A timer's first pass: every entry's text. NULL in passes that are never timed.
    void (*readEntries)(FILE* source, SourceDecoding* decoding, const EntryTimer* timer);
    // Writes the subtitle; false if a write failed.
    bool (*write)(FILE* source, FILE* subtitle, SourceDecoding* decoding, const EntryClock* clock);
};

ConvertOutcome ConvertWithPasses(const char* sourcePath, const char* subtitlePath,
                                 const TextPasses* passes, SourceDecoding* decoding,
                                 const EntryClock* clock);

// The passes that keep the text's bytes (kept_bytes_passes.cpp, convert_timed.cpp): the marker line
// is looked for in Shift-JIS whatever the text, and is all the writing pass needs; a timer's first
// pass also needs the text decoded.
ConvertOutcome PrepareKeptBytes(FILE* source, SourceDecoding* decoding);
ConvertOutcome PrepareKeptBytesForTimer(FILE* source, SourceDecoding* decoding);
void ReadKeptBytesEntries(FILE* source, SourceDecoding* decoding, const EntryTimer* timer);
bool WriteKeptBytes(FILE* source, FILE* subtitle, SourceDecoding* decoding,
                    const EntryClock* clock);

// The passes that write UTF-8 (utf8_passes.cpp).
extern const TextPasses kUtf8Passes;
