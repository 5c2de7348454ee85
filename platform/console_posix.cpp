// On POSIX systems a terminal stays open after the program: nothing waits.
#include "platform/console.h"

void NoteWarningPrinted() {}

int FinishRun(int status, const char* /*pressKeyText*/) {
    return status;
}
