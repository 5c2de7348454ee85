// A source file seen through a window of the address space rather than read into a buffer:
// its bytes reach the conversion without being copied, and only the window's pages are
// resident. The system's mapping is used where the platform has one (POSIX mmap, or a Windows
// file mapping), and only for a regular file with a descriptor; otherwise nothing is mapped and
// the caller reads the stream instead.
#pragma once

#include <stddef.h>
#include <stdio.h>

struct SourceMap {
    long long fileBytes;  // the file's size when it was opened for mapping
    size_t granularity;   // a window's offset is a multiple of it
    const char* view;     // the window mapped now, or NULL
    size_t viewBytes;
    void* mapping;  // Windows: the file-mapping object
    int fd;         // POSIX: the stream's descriptor
};

// Readies `stream` (a binary stream) for mapping; false when it cannot be mapped, or is empty.
bool OpenSourceMap(SourceMap* map, FILE* stream);

// Maps the window of `bytes` bytes at `offset` (a multiple of the granularity, within the file),
// in place of the one before; returns its first byte, or NULL when the system refuses.
const char* MapSourceWindow(SourceMap* map, long long offset, size_t bytes);

// Unmaps the window and lets go of the file; harmless on a map never opened.
void CloseSourceMap(SourceMap* map);
