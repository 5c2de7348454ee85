// The platform hooks on POSIX systems: each file argument is one name, taken as it stands.
#include "cli/platform.h"

#include <signal.h>
#include <unistd.h>

#include "cli/writer_thread.h"
#include "convert/markers.h"

const char* const kTerminalMarker = kUtf8Marker;

// A source is read through a mapping of the file. Should another program cut the file short
// meanwhile, the system raises SIGBUS at the first page that is gone. The new subtitle is
// still under its temporary name then, so the old one is whole: say what happened and fail,
// rather than die of the signal.
static void StopAtCutShortFile(int /*signal*/) {
    static const char kMessage[] =
        "torvane-convert: a file was cut short by another program while it was being read;"
        " the conversion stopped there\n";
    if (write(STDERR_FILENO, kMessage, sizeof(kMessage) - 1) < 0) {
        _exit(1);
    }
    _exit(1);
}

void StartPlatform(int* /*argc*/, char*** /*argv*/) {
    signal(SIGBUS, StopAtCutShortFile);
    UseSubtitleOutput(WriterThreadOutput());
}

void StartFileArgument(FileArgument* argument, int index, const char* text) {
    argument->index = index;
    argument->text = text;
    argument->state = 0;
}

FileNameStep NextFileName(FileArgument* argument, const char** path) {
    if (argument->state != 0) {
        return kNoMoreNames;
    }
    argument->state = 1;
    *path = argument->text;
    return kNameToConvert;
}

void ExplainFailure(const char* /*path*/, const char* /*subtitlePath*/, ConvertOutcome* /*outcome*/,
                    int* /*reason*/) {}

void NoteWarningPrinted() {}

int FinishRun(int status) {
    return status;
}
