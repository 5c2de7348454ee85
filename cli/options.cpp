#include "cli/options.h"

#include <stdio.h>
#include <string.h>

#include "cli/messages.h"
#include "convert/markers.h"
#include "interval/interval_check.h"
#include "platform/command_line.h"
#include "shared/ascii_case.h"
#include "shared/globals.h"
#include "timing/reading_speed.h"

#ifndef TORVANE_VERSION
#define TORVANE_VERSION "1.3"
#endif

// The marker as this system's terminals show it.
static void PrintUsage(FILE* out) {
    char interval[8];
    snprintf(interval, sizeof(interval), "%d", kDefaultIntervalSeconds);
    Show(out, kMessageUsage, kTerminalEncoding == kTerminalUtf8 ? kUtf8Marker : kShiftJisMarker,
         interval);
}

int UsageError(Message message, const char* word) {
    Say(message, word);
    return kExitUsage;
}

// The refusals of a whole number, in the order of IntervalVerdict.
struct NumberRefusals {
    Message notDigits;
    Message tooSmall;
    Message tooLarge;
};

// Judged by the rule of the interval dialog, within [least, most]; *value is set when taken.
static int TakeWholeNumber(const char* text, int least, int most, const NumberRefusals* refusals,
                           int* value) {
    int number;
    switch (JudgeWholeNumber(text, least, most, &number)) {
        case kIntervalNotDigits: return UsageError(refusals->notDigits, text);
        case kIntervalTooSmall: return UsageError(refusals->tooSmall, text);
        case kIntervalTooLarge: return UsageError(refusals->tooLarge, text);
        case kIntervalAccepted: break;
    }
    *value = number;
    return kExitOk;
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
    Show(stdout, kMessageVersion, TORVANE_VERSION);
    *done = true;
    return kExitOk;
}

static int SetUtf8(Options* options, const char* /*value*/, bool* /*done*/) {
    options->utf8 = true;
    return kExitOk;
}

// Whether the whole of `value` is `name`, in any letter case.
static bool SameName(const char* value, const char* name) {
    return SameIgnoringAsciiCase(value, name, strlen(name) + 1);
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
    return UsageError(kMessageUnknownEncoding, value);
}

static int SetInterval(Options* options, const char* value, bool* /*done*/) {
    static const NumberRefusals kRefusals = {kMessageIntervalNotDigits, kMessageIntervalTooSmall,
                                             kMessageIntervalTooLarge};
    const int status = TakeWholeNumber(value, kMinIntervalSeconds, kMaxIntervalSeconds, &kRefusals,
                                       &options->intervalSeconds);
    if (status == kExitOk) {
        options->intervalGiven = true;
    }
    return status;
}

static int SetCps(Options* options, const char* value, bool* /*done*/) {
    static const NumberRefusals kRefusals = {kMessageSpeedNotDigits, kMessageSpeedTooSmall,
                                             kMessageSpeedTooLarge};
    return TakeWholeNumber(value, kLeastCharactersPerSecond, kMostCharactersPerSecond, &kRefusals,
                           &options->charactersPerSecond);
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
        return UsageError(kMessageFromWithoutUtf8, NULL);
    }
    const int timings = (options->intervalGiven ? 1 : 0) +
                        (options->charactersPerSecond != 0 ? 1 : 0) +
                        (options->recording != NULL ? 1 : 0);
    if (timings > 1) {
        return UsageError(kMessageTimingsCombined, NULL);
    }
    if (options->timeline && (options->intervalGiven || options->charactersPerSecond != 0)) {
        return UsageError(kMessageTimelineWithoutRecording, NULL);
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
                return UsageError(kMessageUnknownOption, arg);
            }
            ++files;
            continue;
        }
        if (rule->takesValue && value == NULL) {
            // A next word that is an option tells of a value left out ("--audio --timeline
            // talk.wav"); taken as the value, it would send the user looking elsewhere.
            if (i + 1 >= argc || strncmp(argv[i + 1], "--", 2) == 0) {
                return UsageError(kMessageOptionNeedsValue, arg);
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
    return UsageError(kMessageNoFile, NULL);
}
