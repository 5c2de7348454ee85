// How a conversion ended. On a failure, errno tells why.
#pragma once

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
    // Only where the text is decoded (into UTF-8, or for a timer to weigh), found before the
    // subtitle file is created:
    kSourceIsUtf16,        // begins with a UTF-16 byte-order mark; refused only into UTF-8
    kShiftJisUnavailable,  // the system has no converter for code page 932
    // Only for timing other than the fixed beat, found before the subtitle file is created:
    kTimingFailed,  // no times were found for the entries (the timer keeps why)
};

// A step on the files' outcome, as the conversion's.
inline ConvertOutcome ConversionOutcome(FileOutcome outcome) {
    return static_cast<ConvertOutcome>(outcome);
}
