// Whether some bytes occur anywhere in a source file, found through its mapping at the speed
// of memory: far quicker than reading the file in lines, so worth it before a conversion
// that would otherwise have to read the file twice.
#pragma once

#include <stddef.h>
#include <stdio.h>

enum FileSearch {
    kFileHoldsBytes,
    kFileLacksBytes,
    kFileNotSearched,  // the file cannot be mapped: an empty file, a stream without a file
};

// Searches the whole file of `stream` for `needle` (shorter than a mapping granule), whatever
// the stream's position, which it leaves as it was.
FileSearch SearchMappedFile(FILE* stream, const char* needle, size_t length);
