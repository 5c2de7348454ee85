// The platform hooks on POSIX systems: each file argument is one name, taken as it stands.
#include "cli/platform.h"

#include "convert/markers.h"

const char* const kTerminalMarker = kUtf8Marker;

void StartPlatform(int* /*argc*/, char*** /*argv*/) {}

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
