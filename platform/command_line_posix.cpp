// The command line on POSIX systems: each file argument is one name, taken as it stands.
#include "platform/command_line.h"

#include <signal.h>
#include <string.h>
#include <unistd.h>

const TerminalEncoding kTerminalEncoding = kTerminalUtf8;

void StartPlatform(int* /*argc*/, char*** /*argv*/) {}

static const char* s_cutShortLine;

// A source is read through a mapping of the file: the system raises SIGBUS at the first page
// that another program has cut away.
static void StopAtCutShortFile(int /*signal*/) {
    if (write(STDERR_FILENO, s_cutShortLine, strlen(s_cutShortLine)) < 0) {
        _exit(1);
    }
    _exit(1);
}

void StopAtCutShortFiles(const char* line) {
    s_cutShortLine = line;
    signal(SIGBUS, StopAtCutShortFile);
}

void StartFileArgument(FileArgument* argument, int index, const char* text) {
    argument->index = index;
    argument->text = text;
    argument->state = 0;
    argument->codePage = 0;
}

FileNameStep NextFileName(FileArgument* argument, const char** path) {
    if (argument->state != 0) {
        return kNoMoreNames;
    }
    argument->state = 1;
    *path = argument->text;
    return kNameToConvert;
}

int RestateOpenFailure(const char* /*path*/, int reason) {
    return reason;
}

bool SubtitleNamesSource(const char* /*path*/, const char* /*subtitlePath*/) {
    return false;
}
