// The file mapping on Windows: a file-mapping object, and views of it.
#include "platform/file_map.h"

#include <windows.h>

#include <io.h>

// The fields are reset before any refusal, so CloseSourceMap is harmless after a false return; fd
// stays -1, as the mapping works from the OS handle.
bool OpenSourceMap(SourceMap* map, FILE* stream) {
    map->view = NULL;
    map->viewBytes = 0;
    map->mapping = NULL;
    map->fd = -1;
    const int fd = _fileno(stream);
    if (fd < 0) {
        return false;
    }
    const HANDLE file = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    LARGE_INTEGER size;
    // Only a disk file with bytes is mapped; anything else is read as a stream.
    if (file == INVALID_HANDLE_VALUE || GetFileType(file) != FILE_TYPE_DISK ||
        !GetFileSizeEx(file, &size) || size.QuadPart <= 0) {
        return false;
    }
    // Sizes 0, 0 cover the whole file as it is now.
    map->mapping = CreateFileMappingA(file, NULL, PAGE_READONLY, 0, 0, NULL);
    if (map->mapping == NULL) {
        return false;
    }
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    // View offsets must be multiples of the allocation granularity, not the page size.
    map->granularity = system.dwAllocationGranularity;
    map->fileBytes = size.QuadPart;
    return true;
}

const char* MapSourceWindow(SourceMap* map, long long offset, size_t bytes) {
    if (map->view != NULL) {
        UnmapViewOfFile(map->view);
    }
    const unsigned long long at = static_cast<unsigned long long>(offset);
    // The 64-bit offset is passed as its high and low 32-bit halves.
    map->view = static_cast<const char*>(MapViewOfFile(
        map->mapping, FILE_MAP_READ, static_cast<DWORD>(at >> 32), static_cast<DWORD>(at), bytes));
    map->viewBytes = map->view != NULL ? bytes : 0;
    return map->view;
}

void CloseSourceMap(SourceMap* map) {
    if (map->view != NULL) {
        UnmapViewOfFile(map->view);
        map->view = NULL;
    }
    if (map->mapping != NULL) {
        CloseHandle(map->mapping);
        map->mapping = NULL;
    }
}
