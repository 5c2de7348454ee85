// What torvane-convert asks of the system it runs on. On POSIX systems the shell has already
// expanded wildcards and a name is just bytes, so each of these is trivial there; Windows
// hands the program one wide command line.
#pragma once

enum TerminalEncoding {
    kTerminalUtf8,
    kTerminalCodePage932,
};

// The encoding this system's terminals read: UTF-8 on POSIX, code page 932 (a Japanese
// console) on Windows.
extern const TerminalEncoding kTerminalEncoding;

// Called first thing. On Windows it also stops DLLs from loading out of the program's
// folder, and replaces argc and argv by its own reading of the wide command line.
void StartPlatform(int* argc, char*** argv);

// Where another program can cut a file short while it is mapped (POSIX systems), the program
// then writes `line` on stderr and ends with status 1, rather than dying of a signal. The new
// subtitle is still under its temporary name then, so the old one is whole.
void StopAtCutShortFiles(const char* line);

// The names one file argument stands for: the argument itself, or on Windows the files its
// wildcards match, in name order.
struct FileArgument {
    int index;  // in argv
    const char* text;
    int state;
    unsigned codePage;  // the code page that could not spell a name (kNameUnspellable)
};

enum FileNameStep {
    kNoMoreNames,
    kNameToConvert,
    // Refused, and so a file that failed: what the window program also refuses.
    kNameUnspellable,  // the ANSI code page cannot spell it exactly (*path as it spells it)
    kNameTooLong,      // its full path takes 260 bytes or more
};

void StartFileArgument(FileArgument* argument, int index, const char* text);
FileNameStep NextFileName(FileArgument* argument, const char** path);

// A failed open's errno, restated as a POSIX system would have reported it where the C
// runtimes differ: a folder, a name with wildcards that matched nothing.
int RestateOpenFailure(const char* path, int reason);

// Whether a subtitle that could not be created was stopped because its name leads to the
// source (in another letter case, or as a short name), which a POSIX system reports itself.
bool SubtitleNamesSource(const char* path, const char* subtitlePath);
