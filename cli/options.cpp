#include "cli/options.h"

#include <stdio.h>
#include <string.h>

#include "cli/platform.h"
#include "convert/reading_speed.h"
#include "interval/interval_check.h"
#include "shared/globals.h"

#ifndef TORVANE_VERSION
#define TORVANE_VERSION "1.3"
#endif

static const char kProgram[] = "torvane-convert";

// Every line fits an 80-column terminal.
static void PrintUsage(FILE* out) {
    fprintf(out,
            "Usage: %s [--interval N] FILE...\n"
            "  or:  %s --utf-8 [--from ENCODING] [--interval N] FILE...\n"
            "  or:  %s [--utf-8] --cps N FILE...\n"
            "  or:  %s [--utf-8] [--timeline] --audio RECORDING FILE\n"
            "  or:  %s [--utf-8] [--timeline] FILE RECORDING...\n"
            "Writes beside each FILE (a name holding \".txt\" or \".TXT\") a subtitle\n"
            "file named like it with its last four bytes replaced by \".srt\": one entry\n"
            "per line, or per group of lines closed by a line \"%s>>\" in Shift-JIS.\n"
            "The text keeps its bytes, as dropping FILE onto the Torvane window would.\n"
            "\n"
            "Timing, one of three (the fixed beat of 5 seconds if none is given):\n"
            "  -i, --interval N  seconds between entries, 1 to 60 (default %d)\n"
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
            "confidence: check those entries.\n",
            kProgram, kProgram, kProgram, kProgram, kProgram, kTerminalMarker,
            kDefaultIntervalSeconds);
}

int UsageError(const char* message, const char* detail) {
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

// What an option does with its value (NULL for an option without one): kExitOk to go on,
// or the status to end with.
typedef int (*OptionAction)(Options* options, const char* value, bool* done);

static int ShowHelp(Options* /*options*/, const char* /*value*/, bool* done) {
    PrintUsage(stdout);
    *done = true;
    return kExitOk;
}

static int ShowVersion(Options* /*options*/, const char* /*value*/, bool* done) {
    printf("%s (Torvane) %s\n", kProgram, TORVANE_VERSION);
    *done = true;
    return kExitOk;
}

static int SetUtf8(Options* options, const char* /*value*/, bool* /*done*/) {
    options->utf8 = true;
    return kExitOk;
}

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
static int SetFrom(Options* options, const char* value, bool* /*done*/) {
    static const char* const kShiftJisNames[] = {"shift-jis", "shift_jis", "shiftjis",   "sjis",
                                                 "cp932",     "ms932",     "windows-31j"};
    static const char* const kUtf8Names[] = {"utf-8", "utf8"};
    options->fromGiven = true;
    for (size_t i = 0; i < sizeof(kShiftJisNames) / sizeof(kShiftJisNames[0]); ++i) {
        if (SameName(value, kShiftJisNames[i])) {
            options->from = kEncodingShiftJis;
            return kExitOk;
        }
    }
    for (size_t i = 0; i < sizeof(kUtf8Names) / sizeof(kUtf8Names[0]); ++i) {
        if (SameName(value, kUtf8Names[i])) {
            options->from = kEncodingUtf8;
            return kExitOk;
        }
    }
    fprintf(stderr,
            "%s: unknown encoding '%s' (use shift-jis or utf-8)\nTry '%s --help' for more "
            "information.\n",
            kProgram, value, kProgram);
    return kExitUsage;
}

// Judged by the same rule as the interval dialog.
static int SetInterval(Options* options, const char* value, bool* /*done*/) {
    const IntervalCheckResult result = CheckIntervalEntry(value);
    if (result.verdict != kIntervalAccepted) {
        fprintf(stderr, "%s: interval '%s' %s\nTry '%s --help' for more information.\n", kProgram,
                value, DescribeIntervalRefusal(result.verdict), kProgram);
        return kExitUsage;
    }
    options->intervalSeconds = result.value;
    options->intervalGiven = true;
    return kExitOk;
}

// Digits 0-9 only, from 1 to 30.
static int SetCps(Options* options, const char* value, bool* /*done*/) {
    const char* refusal = NULL;
    long number = 0;
    if (*value == '\0') {
        refusal = "is not a whole number written in the digits 0-9";
    }
    for (const char* c = value; *c != '\0' && refusal == NULL; ++c) {
        if (*c < '0' || *c > '9') {
            refusal = "is not a whole number written in the digits 0-9";
        } else if (number <= kMostCharactersPerSecond) {
            number = number * 10 + (*c - '0');
        }
    }
    if (refusal == NULL && number < kLeastCharactersPerSecond) {
        refusal = "is too small (the least is 1 character a second)";
    } else if (refusal == NULL && number > kMostCharactersPerSecond) {
        refusal = "is too large (the most is 30 characters a second)";
    }
    if (refusal != NULL) {
        fprintf(stderr, "%s: reading speed '%s' %s\nTry '%s --help' for more information.\n",
                kProgram, value, refusal, kProgram);
        return kExitUsage;
    }
    options->charactersPerSecond = static_cast<int>(number);
    return kExitOk;
}

static int SetAudio(Options* options, const char* value, bool* /*done*/) {
    options->recording = value;
    return kExitOk;
}

static int SetTimeline(Options* options, const char* /*value*/, bool* /*done*/) {
    options->timeline = true;
    return kExitOk;
}

struct OptionRule {
    const char* shortName;  // NULL when there is none
    const char* longName;
    bool takesValue;  // the next word, or after "=" in the long form
    OptionAction action;
};

static const OptionRule kOptionRules[] = {
    {"-h", "--help", false, ShowHelp},       {NULL, "--version", false, ShowVersion},
    {"-u", "--utf-8", false, SetUtf8},       {NULL, "--from", true, SetFrom},
    {"-i", "--interval", true, SetInterval}, {NULL, "--cps", true, SetCps},
    {NULL, "--audio", true, SetAudio},       {NULL, "--timeline", false, SetTimeline},
};

// The rule the word names, and where its value stands if it is written "--long=VALUE".
static const OptionRule* FindRule(const char* arg, const char** inlineValue) {
    *inlineValue = NULL;
    for (size_t i = 0; i < sizeof(kOptionRules) / sizeof(kOptionRules[0]); ++i) {
        const OptionRule* rule = &kOptionRules[i];
        if ((rule->shortName != NULL && strcmp(arg, rule->shortName) == 0) ||
            strcmp(arg, rule->longName) == 0) {
            return rule;
        }
        const size_t length = strlen(rule->longName);
        if (rule->takesValue && strncmp(arg, rule->longName, length) == 0 && arg[length] == '=') {
            *inlineValue = arg + length + 1;
            return rule;
        }
    }
    return NULL;
}

int OptionWords(const char* arg) {
    const char* inlineValue;
    const OptionRule* rule = FindRule(arg, &inlineValue);
    if (rule != NULL) {
        return rule->takesValue && inlineValue == NULL ? 2 : 1;
    }
    return arg[0] == '-' && arg[1] != '\0' ? 1 : 0;
}

// The rules between options, once all are read.
static int CheckCombination(const Options* options) {
    if (options->fromGiven && !options->utf8) {
        return UsageError("--from is only for --utf-8", "");
    }
    const int timings = (options->intervalGiven ? 1 : 0) +
                        (options->charactersPerSecond != 0 ? 1 : 0) +
                        (options->recording != NULL ? 1 : 0);
    if (timings > 1) {
        return UsageError("--interval, --cps and --audio each choose the timing: give one", "");
    }
    if (options->timeline && (options->intervalGiven || options->charactersPerSecond != 0)) {
        return UsageError("--timeline is only for a recording (--audio, or one among the files)",
                          "");
    }
    return kExitOk;
}

int ReadOptions(int argc, char** argv, Options* options, bool* done) {
    int files = 0;
    *done = false;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (strcmp(arg, "--") == 0) {
            files += argc - i - 1;
            break;
        }
        const char* value;
        const OptionRule* rule = FindRule(arg, &value);
        if (rule == NULL) {
            if (arg[0] == '-' && arg[1] != '\0') {
                return UsageError("unknown option: ", arg);
            }
            ++files;
            continue;
        }
        if (rule->takesValue && value == NULL) {
            // A next word that is an option tells of a value left out ("--audio --timeline
            // talk.wav"); taken as the value, it would send the user looking elsewhere.
            if (i + 1 >= argc || strncmp(argv[i + 1], "--", 2) == 0) {
                return UsageError("option requires an argument: ", arg);
            }
            value = argv[++i];
        }
        const int status = rule->action(options, value, done);
        if (status != kExitOk || *done) {
            return status;
        }
    }
    const int combination = CheckCombination(options);
    if (combination != kExitOk) {
        return combination;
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
