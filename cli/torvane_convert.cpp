// torvane-convert: converts text files to subtitle files from the command line, exactly as
// dropping each of them onto the Torvane window would.
#include <errno.h>
#include <stdio.h>
#include <string.h>

#include "cli/platform.h"
#include "cli/warnings.h"
#include "convert/convert.h"
#include "convert/convert_utf8.h"
#include "convert/name_test.h"
#include "interval/interval_check.h"
#include "shared/globals.h"

#ifndef TORVANE_VERSION
#define TORVANE_VERSION "1.3"
#endif

enum {
    kExitOk = 0,
    kExitSomeFileFailed = 1,
    kExitUsage = 2,
    kSubtitlePathBytes = 4096,
};

static const char kProgram[] = "torvane-convert";

static void PrintUsage(FILE* out) {
    fprintf(out,
            "Usage: %s [--interval N] FILE...\n"
            "  or:  %s --utf-8 [--from ENCODING] [--interval N] FILE...\n"
            "Writes beside each FILE (a name holding \".txt\" or \".TXT\") a subtitle\n"
            "file named like it with its last four bytes replaced by \".srt\": one entry\n"
            "per line, or per group of lines closed by a line \"%s>>\" in Shift-JIS.\n"
            "The text keeps its bytes, as dropping FILE onto the Torvane window would.\n"
            "\n"
            "  -i, --interval N  seconds between entries, 1 to 60 (default %d)\n"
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
            "a warning names the first; the file still counts as converted.\n",
            kProgram, kProgram, kTerminalMarker, kDefaultIntervalSeconds);
}

static int UsageError(const char* message, const char* detail) {
    fprintf(stderr, "%s: %s%s\nTry '%s --help' for more information.\n", kProgram, message, detail,
            kProgram);
    return kExitUsage;
}

static const char* DescribeIntervalRefusal(IntervalVerdict verdict) {
    switch (verdict) {
        case kIntervalNotDigits: return "is not a whole number written in the digits 0-9";
        case kIntervalTooSmall: return "is too small (the least is 1 second)";
        case kIntervalTooLarge: return "is too large (the most is 60 seconds)";
        case kIntervalAccepted: break;
    }
    return "";
}

// Judges N by the same rule as the interval dialog; on refusal explains it on stderr.
static bool ParseInterval(const char* text, int* seconds) {
    const IntervalCheckResult result = CheckIntervalEntry(text);
    if (result.verdict != kIntervalAccepted) {
        fprintf(stderr, "%s: interval '%s' %s\nTry '%s --help' for more information.\n", kProgram,
                text, DescribeIntervalRefusal(result.verdict), kProgram);
        return false;
    }
    *seconds = result.value;
    return true;
}

// What --utf-8 and --from ask for.
struct EncodingOptions {
    bool utf8;
    bool fromGiven;
    SourceEncoding from;
};

// Compares ASCII letters without regard to case.
static bool SameName(const char* a, const char* b) {
    for (; *a != '\0' && *b != '\0'; ++a, ++b) {
        const char lowerA = *a >= 'A' && *a <= 'Z' ? static_cast<char>(*a - 'A' + 'a') : *a;
        const char lowerB = *b >= 'A' && *b <= 'Z' ? static_cast<char>(*b - 'A' + 'a') : *b;
        if (lowerA != lowerB) {
            return false;
        }
    }
    return *a == *b;
}

// The names --from takes, in any letter case.
static bool ParseEncoding(const char* text, SourceEncoding* encoding) {
    static const char* const kShiftJisNames[] = {"shift-jis", "shift_jis", "shiftjis",   "sjis",
                                                 "cp932",     "ms932",     "windows-31j"};
    static const char* const kUtf8Names[] = {"utf-8", "utf8"};
    for (size_t i = 0; i < sizeof(kShiftJisNames) / sizeof(kShiftJisNames[0]); ++i) {
        if (SameName(text, kShiftJisNames[i])) {
            *encoding = kEncodingShiftJis;
            return true;
        }
    }
    for (size_t i = 0; i < sizeof(kUtf8Names) / sizeof(kUtf8Names[0]); ++i) {
        if (SameName(text, kUtf8Names[i])) {
            *encoding = kEncodingUtf8;
            return true;
        }
    }
    fprintf(stderr,
            "%s: unknown encoding '%s' (use shift-jis or utf-8)\nTry '%s --help' for more "
            "information.\n",
            kProgram, text, kProgram);
    return false;
}

static void ReportFailure(const char* path, const char* subtitlePath, ConvertOutcome outcome,
                          int reason) {
    ExplainFailure(path, subtitlePath, &outcome, &reason);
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
        case kConverted: break;
    }
}

// The conversion to UTF-8, with a warning when some bytes could not be decoded.
static ConvertOutcome ConvertToUtf8(const char* path, const char* subtitlePath, int intervalSeconds,
                                    const EncodingOptions* encoding) {
    Utf8Conversion conversion;
    conversion.from = encoding->fromGiven ? encoding->from : kEncodingUnknown;
    const ConvertOutcome outcome =
        ConvertFileToUtf8(path, subtitlePath, intervalSeconds, &conversion);
    if (outcome == kConverted && conversion.replaced) {
        PrintWarning(path,
                     "bytes that are not valid %s were written as U+FFFD; the first is at byte "
                     "offset %lld",
                     conversion.encoding == kEncodingUtf8 ? "UTF-8" : "Shift-JIS",
                     conversion.firstReplacedOffset);
    }
    return outcome;
}

// Converts one file as a drop of it would (into UTF-8 if asked); returns false (and says
// why) if it was not.
static bool ConvertOne(const char* path, int intervalSeconds, const EncodingOptions* encoding) {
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
    const ConvertOutcome outcome =
        encoding->utf8 ? ConvertToUtf8(path, subtitlePath, intervalSeconds, encoding)
                       : ConvertFile(path, subtitlePath, intervalSeconds);
    if (outcome != kConverted) {
        ReportFailure(path, subtitlePath, outcome, errno);
        return false;
    }
    return true;
}

// Option words, whose value follows them, may stand anywhere before "--"; the rest are files.
static bool IsIntervalOption(const char* arg) {
    return strcmp(arg, "-i") == 0 || strcmp(arg, "--interval") == 0;
}

static bool TakesValue(const char* arg) {
    return IsIntervalOption(arg) || strcmp(arg, "--from") == 0;
}

// First pass: the options. Returns kExitOk to go on, or the exit status to end with.
static int ReadOptions(int argc, char** argv, int* intervalSeconds, EncodingOptions* encoding,
                       bool* done) {
    int files = 0;
    *done = false;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (strcmp(arg, "--") == 0) {
            files += argc - i - 1;
            break;
        }
        if (strcmp(arg, "-h") == 0 || strcmp(arg, "--help") == 0) {
            PrintUsage(stdout);
            *done = true;
            return kExitOk;
        }
        if (strcmp(arg, "--version") == 0) {
            printf("%s (Torvane) %s\n", kProgram, TORVANE_VERSION);
            *done = true;
            return kExitOk;
        }
        if (strcmp(arg, "-u") == 0 || strcmp(arg, "--utf-8") == 0) {
            encoding->utf8 = true;
        } else if (strcmp(arg, "--from") == 0) {
            if (i + 1 >= argc) {
                return UsageError("option requires an argument: ", arg);
            }
            if (!ParseEncoding(argv[++i], &encoding->from)) {
                return kExitUsage;
            }
            encoding->fromGiven = true;
        } else if (strncmp(arg, "--from=", 7) == 0) {
            if (!ParseEncoding(arg + 7, &encoding->from)) {
                return kExitUsage;
            }
            encoding->fromGiven = true;
        } else if (IsIntervalOption(arg)) {
            if (i + 1 >= argc) {
                return UsageError("option requires an argument: ", arg);
            }
            if (!ParseInterval(argv[++i], intervalSeconds)) {
                return kExitUsage;
            }
        } else if (strncmp(arg, "--interval=", 11) == 0) {
            if (!ParseInterval(arg + 11, intervalSeconds)) {
                return kExitUsage;
            }
        } else if (arg[0] == '-' && arg[1] != '\0') {
            return UsageError("unknown option: ", arg);
        } else {
            ++files;
        }
    }
    if (encoding->fromGiven && !encoding->utf8) {
        return UsageError("--from is only for --utf-8", "");
    }
    if (files > 0) {
        return kExitOk;
    }
    if (argc == 1) {
        // Nothing at all: most likely a double-click, whose console shows this and waits.
        PrintUsage(stderr);
        return kExitUsage;
    }
    return UsageError("no FILE given", "");
}

int main(int argc, char** argv) {
    StartPlatform(&argc, &argv);
    int intervalSeconds = kDefaultIntervalSeconds;
    EncodingOptions encoding = {false, false, kEncodingUnknown};
    bool done;
    const int optionStatus = ReadOptions(argc, argv, &intervalSeconds, &encoding, &done);
    if (optionStatus != kExitOk || done) {
        return FinishRun(optionStatus);
    }
    int status = kExitOk;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (!optionsEnded) {
            if (strcmp(arg, "--") == 0) {
                optionsEnded = true;
                continue;
            }
            if (TakesValue(arg)) {
                ++i;
                continue;
            }
            if (arg[0] == '-' && arg[1] != '\0') {
                continue;
            }
        }
        FileArgument names;
        StartFileArgument(&names, i, arg);
        const char* path;
        for (FileNameStep step; (step = NextFileName(&names, &path)) != kNoMoreNames;) {
            if (step == kNameRefused || !ConvertOne(path, intervalSeconds, &encoding)) {
                status = kExitSomeFileFailed;
            }
        }
    }
    return FinishRun(status);
}
