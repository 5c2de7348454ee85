// The one table of torvane-convert's texts, and how each outcome is worded from it.
#include "cli/messages.h"

#include <string.h>

#include "platform/console.h"

static const char kProgram[] = "torvane-convert";

enum MessageKind {
    kError,       // "torvane-convert: TEXT" and a line end
    kWarning,     // the same; a console about to close waits for it
    kUsageError,  // an error, then the hint to --help
    kWhole,       // the text as it stands
};

// A row: which message it is (kept in step with the enum, which indexes the table), how it is
// printed, and its text.
struct MessageRow {
    Message message;
    MessageKind kind;
    const char* english;
};

static constexpr MessageRow kMessages[] = {
    {kMessageNone, kWhole, ""},
    {kMessageSourceNotOpened, kError, "%1: cannot open: %3"},
    {kMessageSourceNotRegular, kError, "%1: cannot open: not a regular file"},
    {kMessageSubtitleIsSource, kError,
     "%1: the subtitle file %2 would be the source itself; skipped"},
    {kMessageSubtitleNotCreated, kError, "%1: cannot create %2: %3"},
    {kMessageSubtitleWriteFailed, kError, "%1: writing %2 failed; it is incomplete"},
    {kMessageSubtitleNotWritten, kError, "%1: writing %2 failed: %3; it was left as it was"},
    {kMessageSubtitleNotReplaced, kError, "%1: cannot replace %2: %3; it was left as it was"},
    {kMessageSourceIsUtf16, kError,
     "%1: the file is UTF-16, which --utf-8 does not read; save it as UTF-8 (in Notepad: File > "
     "Save As, Encoding: UTF-8) and convert it again"},
    {kMessageShiftJisUnavailable, kError,
     "%1: this system cannot decode Shift-JIS (code page 932)"},
    {kMessageNotTextFile, kError, "%1: not a text file (the name must hold \".txt\" or \".TXT\")"},
    {kMessagePathTooLong, kError, "%1: path too long"},
    {kMessageNameUnspellable, kError, "%1: cannot open: code page %2 cannot spell this name"},
    {kMessageCutShort, kError,
     "a file was cut short by another program while it was being read; the conversion stopped "
     "there"},
    {kMessageOutOfMemory, kError, "out of memory"},
    {kMessageScriptOutOfMemory, kError, "%1: out of memory"},
    {kMessageScriptHasNoText, kError, "%1: the script has no text to time to %2"},
    {kMessageRecordingNotOpened, kError, "%2: cannot open: %3"},
    {kMessageRecordingNotSound, kError,
     "%2: not a recording this system can decode, or a damaged one"},
    {kMessageRecordingHasNoSound, kError, "%2: the video holds no sound"},
    {kMessageDecodersMissing, kError,
     "%2: cannot read recordings: this system's decoders for sound and video cannot be loaded"},
    {kMessageRecordingOutOfMemory, kError, "%2: out of memory while reading the recording"},
    {kMessageAlignOutOfMemory, kError, "%2: out of memory"},
    {kMessageNoSpeech, kError, "%2: no speech found in the recording"},
    {kMessageNoScriptForRecording, kError,
     "%1: no script of the same name (a \".txt\" file) among the files to time to this "
     "recording"},
    {kMessageTimelinePathTooLong, kError, "%1: path too long for the timeline"},
    {kMessageTimelineNotCreated, kError, "%1: cannot create %2: %3"},
    {kMessageTimelineWriteFailed, kError, "%1: writing %2 failed; it is incomplete"},
    {kMessageBytesReplaced, kWarning,
     "%1: warning: bytes that are not valid %2 were written as U+FFFD; the first is at byte "
     "offset %3"},
    {kMessageEntryWeak, kWarning,
     "%1: warning: entry %2 around %3: check it (placed without confidence)"},
    {kMessageEntrySqueezed, kWarning,
     "%1: warning: entry %2 around %3: check it (the speech leaves too little room)"},
    {kMessageEntriesWeak, kWarning,
     "%1: warning: entries %2-%3 around %4: check them (placed without confidence)"},
    {kMessageEntriesSqueezed, kWarning,
     "%1: warning: entries %2-%3 around %4: check them (the speech leaves too little room)"},
    {kMessageMoreEntries, kWarning,
     "%1: warning: %2 more entries to check; --timeline shows them all"},
    {kMessageUnknownOption, kUsageError, "unknown option: %1"},
    {kMessageOptionNeedsValue, kUsageError, "option requires an argument: %1"},
    {kMessageUnknownEncoding, kUsageError, "unknown encoding '%1' (use shift-jis or utf-8)"},
    {kMessageIntervalNotDigits, kUsageError,
     "interval '%1' is not a whole number written in the digits 0-9"},
    {kMessageIntervalTooSmall, kUsageError, "interval '%1' is too small (the least is 1 second)"},
    {kMessageIntervalTooLarge, kUsageError, "interval '%1' is too large (the most is 60 seconds)"},
    {kMessageSpeedNotDigits, kUsageError,
     "reading speed '%1' is not a whole number written in the digits 0-9"},
    {kMessageSpeedTooSmall, kUsageError,
     "reading speed '%1' is too small (the least is 1 character a second)"},
    {kMessageSpeedTooLarge, kUsageError,
     "reading speed '%1' is too large (the most is 30 characters a second)"},
    {kMessageFromWithoutUtf8, kUsageError, "--from is only for --utf-8"},
    {kMessageTimingsCombined, kUsageError,
     "--interval, --cps and --audio each choose the timing: give one"},
    {kMessageTimelineWithoutRecording, kUsageError,
     "--timeline is only for a recording (--audio, or one among the files)"},
    {kMessageRecordingIsTiming, kUsageError,
     "a recording among the files is a timing of its own: give no --interval, --cps or --audio "
     "with it"},
    {kMessageAudioTimesOneFile, kUsageError, "--audio times one FILE: give exactly one"},
    {kMessageNoFile, kUsageError, "no FILE given"},
    {kMessageTryHelp, kWhole, "Try '%1 --help' for more information.\n"},
    // Every line fits an 80-column terminal.
    {kMessageUsage, kWhole,
     "Usage: %1 [--interval N] FILE...\n"
     "  or:  %1 --utf-8 [--from ENCODING] [--interval N] FILE...\n"
     "  or:  %1 [--utf-8] --cps N FILE...\n"
     "  or:  %1 [--utf-8] [--timeline] --audio RECORDING FILE\n"
     "  or:  %1 [--utf-8] [--timeline] FILE RECORDING...\n"
     "Writes beside each FILE (a name holding \".txt\" or \".TXT\") a subtitle\n"
     "file named like it with its last four bytes replaced by \".srt\": one entry\n"
     "per line, or per group of lines closed by a line \"%2>>\" in Shift-JIS.\n"
     "The text keeps its bytes, as dropping FILE onto the Torvane window would.\n"
     "\n"
     "Timing, one of three (the fixed beat of 5 seconds if none is given):\n"
     "  -i, --interval N  seconds between entries, 1 to 60 (default %3)\n"
     "      --cps N       as long as each entry's text takes to read at N\n"
     "                    characters a second, 1 to 30 (Japanese subtitles use\n"
     "                    4); a half-width character counts half; each entry\n"
     "                    lasts 5/6 s to 7 s, 2 frames (83 ms) after the last\n"
     "      --audio RECORDING  each entry where it is spoken in RECORDING (WAV,\n"
     "                    MP3, M4A, AAC, MP4, MOV, MKV or WebM)\n"
     "      --timeline    with a recording, also write beside FILE a page named\n"
     "                    like it with \".timeline.html\": the loudness of the\n"
     "                    recording and the span of every entry\n"
     "A RECORDING among the files times the FILE named the same but for its\n"
     "ending (talk.mp4 times talk.txt), as --audio would. With --cps or a\n"
     "recording, the times have milliseconds.\n"
     "\n"
     "  -u, --utf-8       write the subtitle in UTF-8, as video sites, editors\n"
     "                    and players want it; each FILE is read as UTF-8 if it\n"
     "                    begins with a UTF-8 byte-order mark or is valid UTF-8\n"
     "                    beyond ASCII, else as Shift-JIS (code page 932), and\n"
     "                    the marker is looked for in that encoding; UTF-16\n"
     "                    files are refused\n"
     "      --from ENCODING  with --utf-8: read every FILE as shift-jis or utf-8\n"
     "  -h, --help        show this help and exit\n"
     "      --version     show the version and exit\n"
     "\n"
     "Exit status: 0 if every file was converted, 1 if any was not, 2 on a usage\n"
     "error. With --utf-8, bytes that cannot be decoded are written as U+FFFD and\n"
     "a warning names the first; the file still counts as converted. So it does\n"
     "when a warning names entries that a recording could not time with\n"
     "confidence: check those entries.\n"},
    {kMessageVersion, kWhole, "%1 (Torvane) %2\n"},
    {kMessagePressAnyKey, kWhole, "Press any key to close this window."},
};

static_assert(sizeof(kMessages) / sizeof(kMessages[0]) == kMessageCount, "a row for every message");

static constexpr bool RowsInOrder() {
    for (size_t i = 0; i < sizeof(kMessages) / sizeof(kMessages[0]); ++i) {
        if (kMessages[i].message != static_cast<Message>(i)) {
            return false;
        }
    }
    return true;
}
static_assert(RowsInOrder(), "the rows in the order of the enum");

// Writes `text` with %1..%4 replaced by words[0..3] (an absent word as nothing).
static void PutExpanded(FILE* out, const char* text, const char* const words[4]) {
    for (const char* c = text; *c != '\0'; ++c) {
        if (c[0] == '%' && c[1] >= '1' && c[1] <= '4') {
            const char* word = words[c[1] - '1'];
            if (word != NULL) {
                fputs(word, out);
            }
            ++c;
        } else {
            fputc(*c, out);
        }
    }
}

void Say(Message message, const char* first, const char* second, const char* third,
         const char* fourth) {
    const MessageRow* row = &kMessages[message];
    const char* const words[4] = {first, second, third, fourth};
    if (row->kind == kWhole) {
        PutExpanded(stderr, row->english, words);
        return;
    }
    fprintf(stderr, "%s: ", kProgram);
    PutExpanded(stderr, row->english, words);
    fputc('\n', stderr);
    if (row->kind == kUsageError) {
        Show(stderr, kMessageTryHelp);
    }
    if (row->kind == kWarning) {
        NoteWarningPrinted();
    }
}

void Show(FILE* out, Message message, const char* second, const char* third) {
    const char* const words[4] = {kProgram, second, third, NULL};
    PutExpanded(out, kMessages[message].english, words);
}

const char* MessageText(Message message) {
    return kMessages[message].english;
}

const char* MessageLine(Message message) {
    static char line[256];
    snprintf(line, sizeof(line), "%s: %s\n", kProgram, kMessages[message].english);
    return line;
}

// Says a failure's row, of two names and errno's reason, unless it has none.
static void SayFailure(Message message, const char* first, const char* second, int reason) {
    if (message != kMessageNone) {
        Say(message, first, second, strerror(reason));
    }
}

// The rows of a conversion's outcomes, in the order of ConvertOutcome.
static const Message kConversionMessages[] = {
    kMessageNone,                 // kConverted
    kMessageSourceNotOpened,      // kSourceNotOpened
    kMessageSourceNotRegular,     // kSourceNotRegularFile
    kMessageSubtitleIsSource,     // kSubtitleIsSource
    kMessageSubtitleNotCreated,   // kSubtitleNotCreated
    kMessageSubtitleWriteFailed,  // kSubtitleWriteFailed
    kMessageSubtitleNotWritten,   // kSubtitleNotWritten
    kMessageSubtitleNotReplaced,  // kSubtitleNotReplaced
    kMessageSourceIsUtf16,        // kSourceIsUtf16
    kMessageShiftJisUnavailable,  // kShiftJisUnavailable
    kMessageNone,                 // kTimingFailed: worded by ReportTimingFailure
};
static_assert(sizeof(kConversionMessages) / sizeof(kConversionMessages[0]) == kTimingFailed + 1,
              "a row for every outcome of a conversion");

void ReportConversionFailure(const char* path, const char* subtitlePath, ConvertOutcome outcome,
                             int reason) {
    SayFailure(kConversionMessages[outcome], path, subtitlePath, reason);
}

// The rows of a timing's outcomes, in the order of TimingOutcome.
static const Message kTimingMessages[] = {
    kMessageNone,                  // kTimingFound
    kMessageOutOfMemory,           // kTimingOutOfMemory
    kMessageScriptOutOfMemory,     // kTimingScriptOutOfMemory
    kMessageScriptHasNoText,       // kTimingScriptHasNoText
    kMessageRecordingNotOpened,    // kTimingRecordingNotOpened
    kMessageRecordingNotSound,     // kTimingRecordingNotSound
    kMessageRecordingHasNoSound,   // kTimingRecordingHasNoSound
    kMessageDecodersMissing,       // kTimingDecodersMissing
    kMessageRecordingOutOfMemory,  // kTimingRecordingOutOfMemory
    kMessageAlignOutOfMemory,      // kTimingAlignOutOfMemory
    kMessageNoSpeech,              // kTimingNoSpeech
};
static_assert(sizeof(kTimingMessages) / sizeof(kTimingMessages[0]) == kTimingNoSpeech + 1,
              "a row for every outcome of a timing");

void ReportTimingFailure(const char* scriptPath, const char* recordingPath, TimingOutcome outcome,
                         int reason) {
    SayFailure(kTimingMessages[outcome], scriptPath, recordingPath, reason);
}

// The rows of a timeline page's outcomes, in the order of TimelineOutcome.
static const Message kTimelineMessages[] = {
    kMessageNone,                 // kTimelineWritten
    kMessageTimelinePathTooLong,  // kTimelinePathTooLong
    kMessageTimelineNotCreated,   // kTimelineNotCreated
    kMessageTimelineWriteFailed,  // kTimelineWriteFailed
};
static_assert(sizeof(kTimelineMessages) / sizeof(kTimelineMessages[0]) == kTimelineWriteFailed + 1,
              "a row for every outcome of a timeline page");

void ReportTimelineFailure(const char* scriptPath, const char* pagePath, TimelineOutcome outcome,
                           int reason) {
    SayFailure(kTimelineMessages[outcome], scriptPath, pagePath, reason);
}

void WarnOfReplacedBytes(const char* path, const SourceDecoding* decoding) {
    if (!decoding->replaced) {
        return;
    }
    char offset[24];
    snprintf(offset, sizeof(offset), "%lld", decoding->firstReplacedOffset);
    Say(kMessageBytesReplaced, path, decoding->encoding == kEncodingUtf8 ? "UTF-8" : "Shift-JIS",
        offset);
}

enum { kWarningLines = 10 };  // runs of doubtful entries named one by one; the rest are counted

void WarnOfDoubts(const char* scriptPath, const RecordingTiming* timing) {
    size_t lines = 0;
    unsigned long unnamed = 0;
    size_t from = 0;
    DoubtfulRun run;
    while (NextDoubtfulRun(timing, &from, &run)) {
        if (lines == kWarningLines) {
            unnamed += static_cast<unsigned long>(run.end - run.first);
            continue;
        }
        const long long seconds = run.startMs / 1000;
        char around[32];
        snprintf(around, sizeof(around), "%02lld:%02lld:%02lld", seconds / 3600, seconds / 60 % 60,
                 seconds % 60);
        char first[24];
        char last[24];
        snprintf(first, sizeof(first), "%lu", static_cast<unsigned long>(run.first + 1));
        snprintf(last, sizeof(last), "%lu", static_cast<unsigned long>(run.end));
        if (run.end - run.first == 1) {
            Say(run.squeezed ? kMessageEntrySqueezed : kMessageEntryWeak, scriptPath, first,
                around);
        } else {
            Say(run.squeezed ? kMessageEntriesSqueezed : kMessageEntriesWeak, scriptPath, first,
                last, around);
        }
        ++lines;
    }
    if (unnamed > 0) {
        char count[24];
        snprintf(count, sizeof(count), "%lu", unnamed);
        Say(kMessageMoreEntries, scriptPath, count);
    }
}
