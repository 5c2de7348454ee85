// torvane-convert: converts text files to subtitle files from the command line, exactly as
// dropping each of them onto the Torvane window would.
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "cli/file_pairs.h"
#include "cli/messages.h"
#include "cli/options.h"
#include "cli/timeline_file.h"
#include "convert/convert.h"
#include "convert/file_names.h"
#include "convert/subtitle_writer.h"
#include "memory/growth.h"
#include "platform/command_line.h"
#include "platform/console.h"
#include "platform/writer_thread.h"
#include "shared/globals.h"
#include "timing/reading_speed.h"
#include "timing/recording_timing.h"

enum {
    kSubtitlePathBytes = 4096,
    kTimelinePathBytes = 4096,
};

// A failed conversion, worded as a POSIX system would have reported it where the C runtimes
// differ.
static void ReportFailure(const char* path, const char* subtitlePath, ConvertOutcome outcome,
                          int reason) {
    if (outcome == kSourceNotOpened) {
        reason = RestateOpenFailure(path, reason);
    } else if (outcome == kSubtitleNotCreated && SubtitleNamesSource(path, subtitlePath)) {
        outcome = kSubtitleIsSource;
    }
    ReportConversionFailure(path, subtitlePath, outcome, reason);
}

// Timed to `recording`: the warnings of entries placed without confidence, and the timeline
// page if asked for (false when it could not be written).
static ConvertOutcome ConvertToRecordingOf(const char* path, const char* subtitlePath,
                                           const char* recording, const Options* options,
                                           SourceDecoding* decoding, bool* timelineFailed) {
    const RecordingRequest request = {path, subtitlePath, recording, options->utf8,
                                      options->timeline};
    static RecordingTiming timing;
    const ConvertOutcome outcome = ConvertToRecording(&request, decoding, &timing);
    const int reason = errno;
    if (outcome == kTimingFailed) {
        ReportTimingFailure(path, recording, timing.outcome, timing.reason);
    } else if (outcome == kConverted) {
        WarnOfDoubts(path, &timing);
        if (options->timeline) {
            static char page[kTimelinePathBytes];
            const TimelineOutcome written = WriteTimelineBeside(&timing, page, sizeof(page));
            ReportTimelineFailure(path, page, written, errno);
            *timelineFailed = written != kTimelineWritten;
        }
    }
    FreeRecordingTiming(&timing);
    errno = reason;
    return outcome;
}

// Converts one file as a drop of it would, with the timing asked for (timed to `recording`
// when it is not NULL) and into UTF-8 if asked; returns false (and says why) if it was not.
static bool ConvertOne(const char* path, const char* recording, const Options* options) {
    if (!HasTextFileName(path)) {
        Say(kMessageNotTextFile, path);
        return false;
    }
    static char subtitlePath[kSubtitlePathBytes];
    if (!DeriveSubtitlePath(path, subtitlePath, sizeof(subtitlePath))) {
        Say(kMessagePathTooLong, path);
        return false;
    }
    errno = 0;
    SourceDecoding decoding;
    decoding.from = options->fromGiven ? options->from : kEncodingUnknown;
    decoding.replaced = false;
    bool timelineFailed = false;
    ConvertOutcome outcome;
    if (recording != NULL) {
        outcome = ConvertToRecordingOf(path, subtitlePath, recording, options, &decoding,
                                       &timelineFailed);
    } else if (options->charactersPerSecond != 0) {
        outcome = ConvertAtReadingSpeed(path, subtitlePath, options->charactersPerSecond,
                                        options->utf8, &decoding);
        if (outcome == kTimingFailed) {
            ReportTimingFailure(path, NULL, kTimingOutOfMemory, 0);
        }
    } else if (options->utf8) {
        outcome = ConvertFileToUtf8(path, subtitlePath, options->intervalSeconds, &decoding);
    } else {
        outcome = ConvertFile(path, subtitlePath, options->intervalSeconds);
    }
    if (outcome != kConverted) {
        ReportFailure(path, subtitlePath, outcome, errno);
        return false;
    }
    if (options->utf8) {
        WarnOfReplacedBytes(path, &decoding);
    }
    return !timelineFailed;
}

static void FreeFileNames(char** names, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        free(names[i]);
    }
    free(names);
}

// The file names of the command line, wildcards expanded; *refused tells that some were
// refused on the way (already reported). The names are copies, kept for the whole run (freed
// by FreeFileNames); NULL, nothing kept, when memory ran out.
static char** CollectFileNames(int argc, char** argv, size_t* count, bool* refused) {
    const size_t first = static_cast<size_t>(argc) + 1;  // a name per argument, and room
    char** names = NULL;
    size_t capacity = 0;
    *count = 0;
    *refused = false;
    if (!GrowArray(&names, &capacity, 1, first)) {
        return NULL;
    }
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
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
                char codePage[16];
                snprintf(codePage, sizeof(codePage), "%u", argument.codePage);
                Say(kMessageNameUnspellable, path, codePage);
                *refused = true;
                continue;
            }
            if (step == kNameTooLong) {
                Say(kMessagePathTooLong, path);
                *refused = true;
                continue;
            }
            const size_t length = strlen(path) + 1;
            char* copy = static_cast<char*>(malloc(length));
            if (copy == NULL || !GrowArray(&names, &capacity, *count + 1, first)) {
                free(copy);
                FreeFileNames(names, *count);
                *count = 0;
                return NULL;
            }
            memcpy(copy, path, length);
            names[(*count)++] = copy;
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
        return UsageError(kMessageRecordingIsTiming, NULL);
    }
    if (options->recording != NULL && others != 1) {
        return UsageError(kMessageAudioTimesOneFile, NULL);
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
                Say(kMessageNoScriptForRecording, path);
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
    StopAtCutShortFiles(MessageLine(kMessageCutShort));
    UseSubtitleOutput(WriterThreadOutput(kSubtitleBufferBytes));
    Options options = {kDefaultIntervalSeconds, false, 0, NULL, false, false, false,
                       kEncodingUnknown};
    bool done;
    const int optionStatus = ReadOptions(argc, argv, &options, &done);
    if (optionStatus != kExitOk || done) {
        return FinishRun(optionStatus, SayPressAnyKey);
    }
    size_t count;
    bool refused;
    char** names = CollectFileNames(argc, argv, &count, &refused);
    long* pairs = static_cast<long*>(malloc((count + 1) * sizeof(long)));
    int status;
    if (names == NULL || pairs == NULL) {
        Say(kMessageOutOfMemory);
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
    if (names != NULL) {
        FreeFileNames(names, count);
    }
    free(pairs);
    return FinishRun(status, SayPressAnyKey);
}
