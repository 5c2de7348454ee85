// torvane-convert's options, read from one table: what each word sets, and the rules on
// which may be combined.
#pragma once

#include "cli/messages.h"
#include "convert/utf8_text.h"

enum {
    kExitOk = 0,
    kExitSomeFileFailed = 1,
    kExitUsage = 2,
};

struct Options {
    int intervalSeconds;
    bool intervalGiven;
    int charactersPerSecond;  // --cps; 0 when not given
    const char* recording;    // --audio; NULL when not given
    bool timeline;
    bool utf8;
    bool fromGiven;
    SourceEncoding from;
};

// Reads the options. Returns kExitOk to go on with the files, or the exit status to end with
// (*done also set for --help and --version, which have printed what they show).
int ReadOptions(int argc, char** argv, Options* options, bool* done);

// Whether argv[i] is a word of the options rather than a file name (seen before "--"), and
// how many words it takes (1, or 2 when its value follows it).
int OptionWords(const char* arg);

// Prints the usage error `message` about `word` (and the hint to --help) on stderr; returns
// kExitUsage.
int UsageError(Message message, const char* word);
