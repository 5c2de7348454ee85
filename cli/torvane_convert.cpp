// torvane-convert: converts text files to subtitle files from the command line, exactly as
// dropping each of them onto the Torvane window would.
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "cli/file_pairs.h"
#include "cli/options.h"
#include "cli/timeline_file.h"
#include "cli/warnings.h"
#include "convert/convert.h"
#include "convert/file_names.h"
#include "convert/subtitle_writer.h"
#include "platform/command_line.h"
#include "platform/console.h"
#include "platform/writer_thread.h"
#include "shared/globals.h"
#include "timing/reading_speed.h"
#include "timing/recording_timing.h"

enum {
    kSubtitlePathBytes = 4096,
    kTimelinePathBytes = 4096,
    kWarningLines = 10,  // runs of doubtful entries named one by one; the rest are counted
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
static void WarnOfReplacement(const char* path, const SourceDecoding* conversion) {
    if (conversion->replaced) {
        PrintWarning(path,
                     "bytes that are not valid %s were written as U+FFFD; the first is at byte "
                     "offset %lld",
                     conversion->encoding == kEncodingUtf8 ? "UTF-8" : "Shift-JIS",
                     conversion->firstReplacedOffset);
    }
}

static void ReportTimingFailure(const char* scriptPath, const char* recordingPath,
                                TimingOutcome outcome, int reason) {
    switch (outcome) {
        case kTimingOutOfMemory: fprintf(stderr, "%s: out of memory\n", kProgram); break;
        case kTimingScriptOutOfMemory:
            fprintf(stderr, "%s: %s: out of memory\n", kProgram, scriptPath);
            break;
        case kTimingScriptHasNoText:
            fprintf(stderr, "%s: %s: the script has no text to time to %s\n", kProgram, scriptPath,
                    recordingPath);
            break;
        case kTimingRecordingNotOpened:
            fprintf(stderr, "%s: %s: cannot open: %s\n", kProgram, recordingPath, strerror(reason));
            break;
        case kTimingRecordingNotSound:
            fprintf(stderr, "%s: %s: not a recording this system can decode, or a damaged one\n",
                    kProgram, recordingPath);
            break;
        case kTimingRecordingHasNoSound:
            fprintf(stderr, "%s: %s: the video holds no sound\n", kProgram, recordingPath);
            break;
        case kTimingDecodersMissing:
            fprintf(stderr,
                    "%s: %s: cannot read recordings: this system's decoders for sound "
                    "and video cannot be loaded\n",
                    kProgram, recordingPath);
            break;
        case kTimingRecordingOutOfMemory:
            fprintf(stderr, "%s: %s: out of memory while reading the recording\n", kProgram,
                    recordingPath);
            break;
        case kTimingAlignOutOfMemory:
            fprintf(stderr, "%s: %s: out of memory\n", kProgram, recordingPath);
            break;
        case kTimingNoSpeech:
            fprintf(stderr, "%s: %s: no speech found in the recording\n", kProgram, recordingPath);
            break;
        case kTimingFound: break;
    }
}

// One warning per run of entries placed without confidence, up to kWarningLines of them.
static void WarnOfDoubts(const RecordingTiming* timing) {
    const char* path = timing->request->scriptPath;
    size_t lines = 0;
    size_t unnamed = 0;
    size_t from = 0;
    DoubtfulRun run;
    while (NextDoubtfulRun(timing, &from, &run)) {
        if (lines == kWarningLines) {
            unnamed += run.end - run.first;
            continue;
        }
        const long long seconds = run.startMs / 1000;
        char around[32];
        snprintf(around, sizeof(around), "%02lld:%02lld:%02lld", seconds / 3600, seconds / 60 % 60,
                 seconds % 60);
        const char* why =
            run.squeezed ? "the speech leaves too little room" : "placed without confidence";
        if (run.end - run.first == 1) {
            PrintWarning(path, "entry %lu around %s: check it (%s)",
                         static_cast<unsigned long>(run.first + 1), around, why);
        } else {
            PrintWarning(path, "entries %lu-%lu around %s: check them (%s)",
                         static_cast<unsigned long>(run.first + 1),
                         static_cast<unsigned long>(run.end), around, why);
        }
        ++lines;
    }
    if (unnamed > 0) {
        PrintWarning(path, "%lu more entries to check; --timeline shows them all",
                     static_cast<unsigned long>(unnamed));
    }
}

static bool WriteTimeline(const RecordingTiming* timing) {
    const char* scriptPath = timing->request->scriptPath;
    static char path[kTimelinePathBytes];
    switch (WriteTimelineBeside(timing, path, sizeof(path))) {
        case kTimelineWritten: return true;
        case kTimelinePathTooLong:
            fprintf(stderr, "%s: %s: path too long for the timeline\n", kProgram, scriptPath);
            break;
        case kTimelineNotCreated:
            fprintf(stderr, "%s: %s: cannot create %s: %s\n", kProgram, scriptPath, path,
                    strerror(errno));
            break;
        case kTimelineWriteFailed:
            fprintf(stderr, "%s: %s: writing %s failed; it is incomplete\n", kProgram, scriptPath,
                    path);
            break;
    }
    return false;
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
    SourceDecoding conversion;
    conversion.from = options->fromGiven ? options->from : kEncodingUnknown;
    conversion.replaced = false;
    bool timelineFailed = false;
    ConvertOutcome outcome;
    if (recording != NULL) {
        const RecordingRequest request = {path, subtitlePath, recording, options->utf8,
                                          options->timeline};
        static RecordingTiming timing;
        outcome = ConvertToRecording(&request, &conversion, &timing);
        if (outcome == kTimingFailed) {
            ReportTimingFailure(path, recording, timing.outcome, timing.reason);
        } else if (outcome == kConverted) {
            WarnOfDoubts(&timing);
            if (options->timeline) {
                timelineFailed = !WriteTimeline(&timing);
            }
        }
        FreeRecordingTiming(&timing);
    } else if (options->charactersPerSecond != 0) {
        outcome = ConvertAtReadingSpeed(path, subtitlePath, options->charactersPerSecond,
                                        options->utf8, &conversion);
        if (outcome == kTimingFailed) {
            ReportTimingFailure(path, NULL, kTimingOutOfMemory, 0);
        }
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
