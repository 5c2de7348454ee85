// Warnings of torvane-convert: a file was converted, but something in it deserves a look.
#pragma once

// Whether any warning was printed: a console window that closes when the program ends can
// wait for a key so that the warning is read.
extern bool g_warningPrinted;

// Prints "torvane-convert: PATH: warning: " and the formatted text on standard error.
void PrintWarning(const char* path, const char* format, ...);
