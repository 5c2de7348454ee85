// The platform's file mapping: one of the few places in convert/ that differs by platform, as
// opening the files does.
#include "convert/source_map.h"

#ifdef _WIN32
#include <io.h>
#include <windows.h>

// Fields are reset before any check, so CloseSourceMap can follow a failure at any step. Only a
// disk file with at least one byte is mapped; `fd` stays -1 here, as the handle alone is needed.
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
    if (file == INVALID_HANDLE_VALUE || GetFileType(file) != FILE_TYPE_DISK ||
        !GetFileSizeEx(file, &size) || size.QuadPart <= 0) {
        return false;
    }
    // Sizes of 0 and 0 make the mapping object span the whole file; views are then cut from it.
    map->mapping = CreateFileMappingA(file, NULL, PAGE_READONLY, 0, 0, NULL);
    if (map->mapping == NULL) {
        return false;
    }
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    // A view's offset must be a multiple of this, which the caller rounds down to.
    map->granularity = system.dwAllocationGranularity;
    map->fileBytes = size.QuadPart;
    return true;
}

const char* MapSourceWindow(SourceMap* map, long long offset, size_t bytes) {
    if (map->view != NULL) {
        UnmapViewOfFile(map->view);
    }
    // MapViewOfFile takes the offset as two 32-bit halves: 0x100000000 is high 1, low 0.
    const unsigned long long at = static_cast<unsigned long long>(offset);
    map->view = static_cast<const char*>(MapViewOfFile(
        map->mapping, FILE_MAP_READ, static_cast<DWORD>(at >> 32), static_cast<DWORD>(at), bytes));
    // A failed view leaves NULL and 0 bytes, which the next call and CloseSourceMap skip.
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

#else
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

bool OpenSourceMap(SourceMap* map, FILE* stream) {
    map->view = NULL;
    map->viewBytes = 0;
    map->mapping = NULL;
    map->fd = fileno(stream);
    struct stat status;
    if (map->fd < 0 || fstat(map->fd, &status) != 0 || !S_ISREG(status.st_mode) ||
        status.st_size <= 0) {
        return false;
    }
    // mmap needs a page-aligned offset, so the page size serves as the granularity.
    map->granularity = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    map->fileBytes = status.st_size;
    return true;
}

// A file cut short by another program while it is converted would fault where its pages
// are gone; the window stops at the size the file has now, and the conversion ends there.
const char* MapSourceWindow(SourceMap* map, long long offset, size_t bytes) {
    if (map->view != NULL) {
        munmap(const_cast<char*>(map->view), map->viewBytes);
        map->view = NULL;
        map->viewBytes = 0;
    }
    struct stat status;
    // An offset at or past the current size yields NULL, as a refused window does.
    if (fstat(map->fd, &status) != 0 || status.st_size <= offset) {
        return NULL;
    }
    // E.g. size 100, offset 64 and 2 MB wanted: 36 bytes are mapped.
    if (static_cast<long long>(bytes) > status.st_size - offset) {
        bytes = static_cast<size_t>(status.st_size - offset);
    }
    void* view = mmap(NULL, bytes, PROT_READ, MAP_SHARED, map->fd, static_cast<off_t>(offset));
    if (view == MAP_FAILED) {
        return NULL;
    }
    map->view = static_cast<const char*>(view);
    map->viewBytes = bytes;
    return map->view;
}

// The descriptor belongs to the stream, so only the view is let go.
void CloseSourceMap(SourceMap* map) {
    if (map->view != NULL) {
        munmap(const_cast<char*>(map->view), map->viewBytes);
        map->view = NULL;
        map->viewBytes = 0;
    }
}
#endif
