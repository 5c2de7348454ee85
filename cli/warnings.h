// Warnings of torvane-convert: a file was converted, but something in it deserves a look.
#pragma once

// Prints "torvane-convert: PATH: warning: " and the formatted text on standard error, and
// tells the platform layer, so that a console window about to close waits for it to be read.
void PrintWarning(const char* path, const char* format, ...);
