// torvane-convert: converts text files to subtitle files from the command line, exactly as
// dropping each of them onto the Torvane window would.
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "cli/file_pairs.h"
#include "cli/options.h"
#include "cli/recording_timing.h"
#include "cli/warnings.h"
#include "convert/convert.h"
#include "convert/convert_utf8.h"
#include "convert/name_test.h"
#include "convert/reading_speed.h"
#include "convert/subtitle_writer.h"
#include "convert/timed_conversion.h"
#include "platform/command_line.h"
#include "platform/console.h"
#include "platform/writer_thread.h"
#include "shared/globals.h"

enum {
    kSubtitlePathBytes = 4096,
};

static const char kProgram[] = "torvane-convert";

static void ReportFailure(const char* path, const char* subtitlePath, ConvertOutcome outcome,
                          int reason) {
    if (outcome == kSourceNotOpened) {
        reason = RestateOpenFailure(path, reason);
    } else if (outcome == kSubtitleNotCreated && SubtitleNamesSource(path, subtitlePath)) {
        outcome = kSubtitleIsSource;
    }
    switch (outcome) {
        case kSourceNotOpened:
            fprintf(stderr, "%s: %s: cannot open: %s\n", kProgram, path, strerror(reason));
            break;
        case kSourceNotRegularFile:
            fprintf(stderr, "%s: %s: cannot open: not a regular file\n", kProgram, path);
            break;
        case kSubtitleIsSource:
            fprintf(stderr, "%s: %s: the subtitle file %s would be the source itself; skipped\n",
                    kProgram, path, subtitlePath);
            break;
        case kSubtitleNotCreated:
            fprintf(stderr, "%s: %s: cannot create %s: %s\n", kProgram, path, subtitlePath,
                    strerror(reason));
            break;
        case kSubtitleWriteFailed:
            fprintf(stderr, "%s: %s: writing %s failed; it is incomplete\n", kProgram, path,
                    subtitlePath);
            break;
        case kSubtitleNotWritten:
            fprintf(stderr, "%s: %s: writing %s failed: %s; it was left as it was\n", kProgram,
                    path, subtitlePath, strerror(reason));
            break;
        case kSubtitleNotReplaced:
            fprintf(stderr, "%s: %s: cannot replace %s: %s; it was left as it was\n", kProgram,
                    path, subtitlePath, strerror(reason));
            break;
        case kSourceIsUtf16:
            fprintf(stderr,
                    "%s: %s: the file is UTF-16, which --utf-8 does not read; save it as UTF-8 "
                    "(in Notepad: File > Save As, Encoding: UTF-8) and convert it again\n",
                    kProgram, path);
            break;
        case kShiftJisUnavailable:
            fprintf(stderr, "%s: %s: this system cannot decode Shift-JIS (code page 932)\n",
                    kProgram, path);
            break;
        case kTimingFailed:  // reported by the timing
        case kConverted: break;
    }
}

// A warning when some bytes could not be decoded.
static void WarnOfReplacement(const char* path, const Utf8Conversion* conversion) {
    if (conversion->replaced) {
        PrintWarning(path,
                     "bytes that are not valid %s were written as U+FFFD; the first is at byte "
                     "offset %lld",
                     conversion->encoding == kEncodingUtf8 ? "UTF-8" : "Shift-JIS",
                     conversion->firstReplacedOffset);
    }
}

// Between the passes of --cps: the durations are all known.
static const EntryTiming* FinishSpeed(void* context) {
    ReadingSpeedTiming* speed = static_cast<ReadingSpeedTiming*>(context);
    if (!FinishReadingSpeed(speed)) {
        fprintf(stderr, "%s: out of memory\n", kProgram);
        return NULL;
    }
    return &speed->timing;
}

static ConvertOutcome ConvertAtReadingSpeed(const char* path, const char* subtitlePath,
                                            const Options* options, Utf8Conversion* conversion) {
    static ReadingSpeedTiming speed;
    StartReadingSpeed(&speed, options->charactersPerSecond);
    static TimedConversion timed;
    timed.utf8 = options->utf8;
    timed.conversion.from = options->fromGiven ? options->from : kEncodingUnknown;
    timed.texts = &speed.sink;
    timed.findTiming = FinishSpeed;
    timed.context = &speed;
    const ConvertOutcome outcome = ConvertFileTimed(path, subtitlePath, &timed);
    *conversion = timed.conversion;
    FreeReadingSpeed(&speed);
    return outcome;
}

// Converts one file as a drop of it would, with the timing asked for (timed to `recording`
// when it is not NULL) and into UTF-8 if asked; returns false (and says why) if it was not.
static bool ConvertOne(const char* path, const char* recording, const Options* options) {
    if (!HasTextFileName(path)) {
        fprintf(stderr, "%s: %s: not a text file (the name must hold \".txt\" or \".TXT\")\n",
                kProgram, path);
        return false;
    }
    static char subtitlePath[kSubtitlePathBytes];
    if (!DeriveSubtitlePath(path, subtitlePath, sizeof(subtitlePath))) {
        fprintf(stderr, "%s: %s: path too long\n", kProgram, path);
        return false;
    }
    errno = 0;
    Utf8Conversion conversion;
    conversion.from = options->fromGiven ? options->from : kEncodingUnknown;
    conversion.replaced = false;
    bool timelineFailed = false;
    ConvertOutcome outcome;
    if (recording != NULL) {
        const RecordingRequest request = {path,          subtitlePath,    recording,
                                          options->utf8, conversion.from, options->timeline};
        outcome = ConvertToRecording(&request, &conversion, &timelineFailed);
    } else if (options->charactersPerSecond != 0) {
        outcome = ConvertAtReadingSpeed(path, subtitlePath, options, &conversion);
    } else if (options->utf8) {
        outcome = ConvertFileToUtf8(path, subtitlePath, options->intervalSeconds, &conversion);
    } else {
        outcome = ConvertFile(path, subtitlePath, options->intervalSeconds);
    }
    if (outcome != kConverted) {
        ReportFailure(path, subtitlePath, outcome, errno);
        return false;
    }
    if (options->utf8) {
        WarnOfReplacement(path, &conversion);
    }
    return !timelineFailed;
}

// The file names of the command line, wildcards expanded; *refused counts those refused on
// the way (already reported). The names are copies, kept for the whole run.
static char** CollectFileNames(int argc, char** argv, size_t* count, bool* refused) {
    char** names = static_cast<char**>(malloc((argc + 1) * sizeof(char*)));
    size_t capacity = static_cast<size_t>(argc) + 1;
    *count = 0;
    *refused = false;
    bool optionsEnded = false;
    for (int i = 1; i < argc && names != NULL; ++i) {
        const char* arg = argv[i];
        if (!optionsEnded) {
            if (strcmp(arg, "--") == 0) {
                optionsEnded = true;
                continue;
            }
            const int words = OptionWords(arg);
            if (words > 0) {
                i += words - 1;
                continue;
            }
        }
        FileArgument argument;
        StartFileArgument(&argument, i, arg);
        const char* path;
        for (FileNameStep step; (step = NextFileName(&argument, &path)) != kNoMoreNames;) {
            if (step == kNameUnspellable) {
                fprintf(stderr, "%s: %s: cannot open: code page %u cannot spell this name\n",
                        kProgram, path, argument.codePage);
                *refused = true;
                continue;
            }
            if (step == kNameTooLong) {
                fprintf(stderr, "%s: %s: path too long\n", kProgram, path);
                *refused = true;
                continue;
            }
            if (*count == capacity) {
                capacity *= 2;
                char** grown = static_cast<char**>(realloc(names, capacity * sizeof(char*)));
                if (grown == NULL) {
                    free(names);
                    return NULL;
                }
                names = grown;
            }
            const size_t length = strlen(path) + 1;
            names[*count] = static_cast<char*>(malloc(length));
            if (names[*count] == NULL) {
                return NULL;
            }
            memcpy(names[(*count)++], path, length);
        }
    }
    return names;
}

// The timing rules that depend on the files: a recording among them is a timing of its own.
static int CheckFilesAgainstOptions(char** names, size_t count, const Options* options) {
    size_t recordings = 0;
    size_t others = 0;
    for (size_t i = 0; i < count; ++i) {
        if (HasRecordingName(names[i])) {
            ++recordings;
        } else {
            ++others;
        }
    }
    if (recordings > 0 &&
        (options->intervalGiven || options->charactersPerSecond != 0 || options->recording)) {
        return UsageError(
            "a recording among the files is a timing of its own: "
            "give no --interval, --cps or --audio with it",
            "");
    }
    if (options->recording != NULL && others != 1) {
        return UsageError("--audio times one FILE: give exactly one", "");
    }
    return kExitOk;
}

// Converts each script (timed to its recording, if it has one) and reports each recording
// without a script, in the order named; returns the exit status.
static int ConvertFiles(char** names, size_t count, const long* pairs, const Options* options) {
    int status = kExitOk;
    for (size_t i = 0; i < count; ++i) {
        const char* path = names[i];
        bool converted;
        if (HasRecordingName(path)) {
            converted = pairs[i] >= 0;  // timed with its script
            if (!converted) {
                fprintf(stderr,
                        "%s: %s: no script of the same name (a \".txt\" file) among the files "
                        "to time to this recording\n",
                        kProgram, path);
            }
        } else {
            const char* recording = pairs[i] >= 0 ? names[pairs[i]] : options->recording;
            converted = ConvertOne(path, recording, options);
        }
        if (!converted) {
            status = kExitSomeFileFailed;
        }
    }
    return status;
}

int main(int argc, char** argv) {
    StartPlatform(&argc, &argv);
    StopAtCutShortFiles(
        "torvane-convert: a file was cut short by another program while it was being read;"
        " the conversion stopped there\n");
    UseSubtitleOutput(WriterThreadOutput(kSubtitleBufferBytes));
    Options options = {kDefaultIntervalSeconds, false, 0, NULL, false, false, false,
                       kEncodingUnknown};
    bool done;
    const int optionStatus = ReadOptions(argc, argv, &options, &done);
    if (optionStatus != kExitOk || done) {
        return FinishRun(optionStatus, "Press any key to close this window.");
    }
    size_t count;
    bool refused;
    char** names = CollectFileNames(argc, argv, &count, &refused);
    long* pairs = static_cast<long*>(malloc((count + 1) * sizeof(long)));
    int status;
    if (names == NULL || pairs == NULL) {
        fprintf(stderr, "%s: out of memory\n", kProgram);
        status = kExitSomeFileFailed;
    } else {
        status = CheckFilesAgainstOptions(names, count, &options);
        if (status == kExitOk) {
            PairFiles(names, count, pairs);
            status = ConvertFiles(names, count, pairs, &options);
            if (refused) {
                status = kExitSomeFileFailed;
            }
        }
    }
    for (size_t i = 0; names != NULL && i < count; ++i) {
        free(names[i]);
    }
    free(names);
    free(pairs);
    return FinishRun(status, "Press any key to close this window.");
}
