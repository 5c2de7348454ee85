// The system's own converter for code page 932 (Windows' Shift-JIS): iconv on POSIX systems,
// the code page itself on Windows. Asked about one sequence at a time, to fill a table once.
#pragma once

#include <stddef.h>

const unsigned long kNoCodePoint = 0xFFFFFFFFUL;

struct SystemCp932 {
    void* converter;  // what the system's calls need between them
};

// Readies the converter; false when the system has none for code page 932.
bool OpenSystemCp932(SystemCp932* system);

// The one character that `length` (1 or 2) bytes of code page 932 spell, as a code point, or
// kNoCodePoint when they do not spell exactly one. `system` is the SystemCp932.
unsigned long DecodeWithSystemCp932(const unsigned char* bytes, size_t length, void* system);

void CloseSystemCp932(SystemCp932* system);
