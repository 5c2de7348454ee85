// A conversion timed otherwise than by the fixed beat: a first pass hands every entry's text
// to the caller, who then finds the times; only then is the subtitle file created and
// written, so that a timing that cannot be found leaves no file created or truncated.
#pragma once

#include <stdio.h>

#include "convert/convert.h"
#include "convert/convert_utf8.h"
#include "convert/entry_texts.h"
#include "convert/entry_timing.h"

struct TimedConversion {
    bool utf8;  // write the text in UTF-8, as ConvertFileToUtf8 does; else keep its bytes
    // `from` is set by the caller (kEncodingUnknown unless utf8); the rest is found here. It
    // also tells how the first pass decodes a text whose bytes are kept.
    Utf8Conversion conversion;
    const EntryTextSink* texts;  // receives the entries in the first pass
    // Called between the passes, before the subtitle file is created: the timing of the
    // entries just received, or NULL to convert nothing (having said why).
    const EntryTiming* (*findTiming)(void* context);
    void* context;
};

// Converts one file as ConvertFile (or ConvertFileToUtf8) does, with the times of the timing:
// the same entries, numbers and text bytes. kTimingFailed when findTiming gave none.
ConvertOutcome ConvertFileTimed(const char* sourcePath, const char* subtitlePath,
                                TimedConversion* timed);

// The writing passes of ConvertStreams and WriteUtf8Subtitle, with the timing's times.
bool WriteTimedSubtitle(FILE* source, FILE* subtitle, const EntryTiming* timing);
bool WriteTimedUtf8Subtitle(FILE* source, FILE* subtitle, Utf8Conversion* conversion,
                            const EntryTiming* timing);
