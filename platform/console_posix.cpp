// On POSIX systems a terminal stays open after the program: nothing waits.
#include "platform/console.h"

void NoteWarningPrinted() {}

int FinishRun(int status, void (* /*sayPressKey*/)()) {
    return status;
}
