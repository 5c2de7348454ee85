// Every message, warning and help text of torvane-convert, in one table of English and
// Japanese, and their printing. The code that decides names an outcome; the functions here
// word it, in the language the locale variables or the system choose. A row's text stands for
// its words with %1 to %4 (paths, reasons, numbers), in whatever order the sentence wants.
#pragma once

#include <stdio.h>

#include "cli/timeline_file.h"
#include "convert/convert.h"
#include "timing/recording_timing.h"
#include "timing/timing_outcome.h"

// The rows of the table, in its order.
enum Message {
    kMessageNone,
    // A file not converted: %1 the file, %2 its subtitle, %3 the reason.
    kMessageSourceNotOpened,
    kMessageSourceNotRegular,
    kMessageSubtitleIsSource,
    kMessageSubtitleNotCreated,
    kMessageSubtitleWriteFailed,
    kMessageSubtitleNotWritten,
    kMessageSubtitleNotReplaced,
    kMessageSourceIsUtf16,
    kMessageShiftJisUnavailable,
    kMessageNotTextFile,
    kMessagePathTooLong,
    kMessageNameUnspellable,  // %2 the code page
    kMessageCutShort,
    kMessageOutOfMemory,
    // A timing that found no times: %1 the script, %2 the recording, %3 the reason.
    kMessageScriptOutOfMemory,
    kMessageScriptHasNoText,
    kMessageRecordingNotOpened,
    kMessageRecordingNotSound,
    kMessageRecordingHasNoSound,
    kMessageDecodersMissing,
    kMessageRecordingOutOfMemory,
    kMessageAlignOutOfMemory,
    kMessageNoSpeech,
    kMessageNoScriptForRecording,  // %1 the recording
    // A timeline page not written: %1 the script, %2 the page, %3 the reason.
    kMessageTimelinePathTooLong,
    kMessageTimelineNotCreated,
    kMessageTimelineWriteFailed,
    // Warnings: %1 the file.
    kMessageBytesReplaced,    // %2 the encoding, %3 the first offset
    kMessageEntryWeak,        // %2 the entry, %3 its time
    kMessageEntrySqueezed,    // the same
    kMessageEntriesWeak,      // %2 the first entry, %3 the last, %4 the time
    kMessageEntriesSqueezed,  // the same
    kMessageMoreEntries,      // %2 how many
    // Usage errors: %1 the word given.
    kMessageUnknownOption,
    kMessageOptionNeedsValue,
    kMessageUnknownEncoding,
    kMessageIntervalNotDigits,
    kMessageIntervalTooSmall,
    kMessageIntervalTooLarge,
    kMessageSpeedNotDigits,
    kMessageSpeedTooSmall,
    kMessageSpeedTooLarge,
    kMessageFromWithoutUtf8,
    kMessageTimingsCombined,
    kMessageTimelineWithoutRecording,
    kMessageRecordingIsTiming,
    kMessageAudioTimesOneFile,
    kMessageNoFile,
    kMessageTryHelp,  // %1 the program
    // Texts shown whole: %1 the program.
    kMessageUsage,    // %2 the marker as the terminal shows it, %3 the default interval
    kMessageVersion,  // %2 the version
    kMessagePressAnyKey,
    kMessageCount,
};

// Prints a row on stderr (a usage error followed by the hint to --help; a warning noted, so
// that a console about to close waits for it).
void Say(Message message, const char* first = NULL, const char* second = NULL,
         const char* third = NULL, const char* fourth = NULL);

// Prints a text shown whole (usage, version) on `out`, %1 standing for the program's name.
void Show(FILE* out, Message message, const char* second = NULL, const char* third = NULL);

// Prints the console's line before it waits for a key (no line end).
void SayPressAnyKey();

// A row as a whole line, "torvane-convert: TEXT\n", in a buffer of its own, for the system's
// side, which prints it itself: its text as the table holds it (the Japanese in UTF-8).
const char* MessageLine(Message message);

// The words of the outcomes. `reason` is the errno of the failure.
void ReportConversionFailure(const char* path, const char* subtitlePath, ConvertOutcome outcome,
                             int reason);
void ReportTimingFailure(const char* scriptPath, const char* recordingPath, TimingOutcome outcome,
                         int reason);
void ReportTimelineFailure(const char* scriptPath, const char* pagePath, TimelineOutcome outcome,
                           int reason);

// Warns when some bytes could not be decoded.
void WarnOfReplacedBytes(const char* path, const SourceDecoding* decoding);

// One warning per run of entries placed without confidence, ten at most, then a count of the
// entries of the runs left out.
void WarnOfDoubts(const char* scriptPath, const RecordingTiming* timing);
