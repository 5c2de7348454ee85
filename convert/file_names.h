// The text-file name test, which decides which dropped names the converter takes, and the
// names of the files written beside a source.
#pragma once

#include <stddef.h>

// True when the path holds ".txt" or ".TXT" anywhere (letter case exact).
bool HasTextFileName(const char* path);

// Writes the path without its last four bytes, followed by `ending`, into `out`. Returns
// false, writing nothing useful, when the path is shorter than four bytes or the result (with
// its NUL) would not fit in outSize bytes.
bool DerivePathBeside(const char* sourcePath, const char* ending, char* out, size_t outSize);

// The subtitle's path: the source's with ".srt" in place of its last four bytes.
bool DeriveSubtitlePath(const char* sourcePath, char* subtitlePath, size_t subtitlePathSize);
