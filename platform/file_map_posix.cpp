// The file mapping on POSIX systems: mmap of the stream's descriptor.
#include "platform/file_map.h"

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
    if (fstat(map->fd, &status) != 0 || status.st_size <= offset) {
        return NULL;
    }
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

void CloseSourceMap(SourceMap* map) {
    if (map->view != NULL) {
        munmap(const_cast<char*>(map->view), map->viewBytes);
        map->view = NULL;
        map->viewBytes = 0;
    }
}
