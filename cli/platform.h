// What torvane-convert asks of the system it runs on. On POSIX systems the shell has already
// expanded wildcards and a name is just bytes, so each of these is trivial there; Windows
// hands the program one wide command line and a console that may close when it ends.
#pragma once

#include "convert/convert.h"

// "<<改行" as the help shows it, in the encoding this system's terminals read: UTF-8 on
// POSIX, code page 932 (a Japanese console) on Windows.
extern const char* const kTerminalMarker;

// Called first thing. On Windows it also stops DLLs from loading out of the program's
// folder, and replaces argc and argv by its own reading of the wide command line.
void StartPlatform(int* argc, char*** argv);

// The names one file argument stands for: the argument itself, or on Windows the files its
// wildcards match, in name order.
struct FileArgument {
    int index;  // in argv
    const char* text;
    int state;
};

enum FileNameStep {
    kNoMoreNames,
    kNameToConvert,
    kNameRefused,  // already reported on stderr: counts as a file that failed
};

void StartFileArgument(FileArgument* argument, int index, const char* text);
FileNameStep NextFileName(FileArgument* argument, const char** path);

// Restates a failed conversion's outcome and errno as a POSIX system would have reported
// them, where the C runtimes differ (a folder, a name that leads to the source itself).
void ExplainFailure(const char* path, const char* subtitlePath, ConvertOutcome* outcome,
                    int* reason);

// To be called whenever a warning was printed: a console window about to close must stay
// open for it as for an error.
void NoteWarningPrinted();

// Called last with the exit status, which it returns. A console window that opened for this
// program alone stays open until a key is pressed if anything went wrong.
int FinishRun(int status);
