// Text-to-subtitle conversion: every read line, or every group of lines closed by a
// marker line, becomes one numbered SRT entry at a fixed interval.
#pragma once

#include <stdio.h>

#include "platform/subtitle_file.h"

// The outcomes of the files keep the values of platform/subtitle_file.h's FileOutcome.
enum ConvertOutcome {
    kConverted = kFilesReady,
    kSourceNotOpened = kFileSourceNotOpened,        // missing, locked for writing, a folder, ...
    kSourceNotRegularFile = kFileSourceNotRegular,  // a FIFO, a device
    kSubtitleIsSource = kFileSubtitleIsSource,      // the subtitle path names the source itself
    kSubtitleNotCreated = kFileSubtitleNotCreated,  // read-only folder, subtitle locked, ...
    kSubtitleWriteFailed = kFileWriteFailed,        // disk full or another write error; incomplete
    // The new subtitle was written under a temporary name, now removed; an old subtitle file
    // is as it was, and where there was none there is none.
    kSubtitleNotWritten = kFileNotWritten,    // disk full or another write error
    kSubtitleNotReplaced = kFileNotReplaced,  // complete, but it could not take the old's place
    // Only when converting to UTF-8, and found before the subtitle file is created:
    kSourceIsUtf16,        // begins with a UTF-16 byte-order mark
    kShiftJisUnavailable,  // the system has no converter for code page 932
    // Only for timing other than the fixed beat, found before the subtitle file is created:
    kTimingFailed,  // no times were found for the entries (the timing said why)
};

inline ConvertOutcome ConversionOutcome(FileOutcome outcome) {
    return static_cast<ConvertOutcome>(outcome);
}

// Converts g_droppedPath into g_subtitlePath (derived here) at g_intervalSeconds.
// Reports nothing: the window shows no outcome of a conversion.
void ConvertDroppedFile();

// Converts one file. On a failure, errno tells why. The source is never written, and when
// it cannot be opened (or the subtitle path names it) nothing is created or truncated. An
// old subtitle file is replaced whole once the new one is complete, or not at all; only a
// file with other names (hard links), a device, or a path too long for a temporary name
// beside it is written in place, and so left incomplete by a failed write.
ConvertOutcome ConvertFile(const char* sourcePath, const char* subtitlePath, int intervalSeconds);

// The conversion itself, over two binary streams. The source must be seekable and positioned
// at its start. A source file in which the marker's bytes stand nowhere is read once; any other
// source is first scanned for a marker line, up to the first one. Line ends are translated
// here, not by the C library, so the bytes are the same on every platform. Entries are
// numbered from firstEntryNumber (1 for every real conversion). Returns false if a write
// failed.
bool ConvertStreams(FILE* source, FILE* subtitle, int intervalSeconds, long long firstEntryNumber);
