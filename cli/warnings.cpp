/*
 * Prints a warning about a path on standard error with the program's prefix, then records that a
 * warning was printed.
 */
#include "cli/warnings.h"

#include <stdarg.h>
#include <stdio.h>

#include "platform/console.h"

void PrintWarning(const char* path, const char* format, ...) {
    fprintf(stderr, "torvane-convert: %s: warning: ", path);
    va_list arguments;
    va_start(arguments, format);
    vfprintf(stderr, format, arguments);
    va_end(arguments);
    fputc('\n', stderr);
    NoteWarningPrinted();
}
