// Opening the two files of a conversion so that the source can never be harmed: it is
// opened first, and the subtitle file is only created or truncated once it is known not to
// be the source under another name. Static, and so compiled into each converter that
// includes it, so that each program holds only the code it calls.
// OpenSource gives kConverted, or kSourceNotOpened (errno tells why) or kSourceNotRegularFile.
#pragma once

#include <errno.h>
#include <stdio.h>

#include "convert/convert.h"

#ifdef _WIN32
#include <share.h>
#include <sys/stat.h>
#include <sys/types.h>

// Other programs may read the source while it is converted, but not write it; and the open
// fails if one already holds it open for writing. A name such as nul.txt can lead to a
// device, which is refused.
static ConvertOutcome OpenSource(const char* path, FILE** source) {
    *source = _fsopen(path, "rb", _SH_DENYWR);
    if (*source == NULL) {
        return kSourceNotOpened;
    }
    struct _stat status;
    if (_fstat(_fileno(*source), &status) == 0 && (status.st_mode & _S_IFMT) != _S_IFREG) {
        fclose(*source);
        *source = NULL;
        return kSourceNotRegularFile;
    }
    return kConverted;
}

// No sharing for the subtitle file. Because the source is open without write sharing,
// creating the subtitle fails before truncating anything whenever its name (in any letter
// case, or as a short name) leads to the source itself.
static ConvertOutcome CreateSubtitleFile(const char* path, FILE* /*source*/, FILE** subtitle) {
    *subtitle = _fsopen(path, "wb", _SH_DENYRW);
    return *subtitle != NULL ? kConverted : kSubtitleNotCreated;
}

#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Whether an open source is a regular file: kConverted if so. A folder is a file that cannot
// be opened (errno EISDIR); a FIFO or a device is not a regular file.
static ConvertOutcome CheckSourceType(int fd) {
    struct stat status;
    if (fstat(fd, &status) != 0) {
        return kSourceNotOpened;
    }
    if (S_ISDIR(status.st_mode)) {
        errno = EISDIR;
        return kSourceNotOpened;
    }
    return S_ISREG(status.st_mode) ? kConverted : kSourceNotRegularFile;
}

// Opened without blocking, so that a FIFO named like a text file cannot hang the caller.
static ConvertOutcome OpenSource(const char* path, FILE** source) {
    *source = NULL;
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return kSourceNotOpened;
    }
    const ConvertOutcome checked = CheckSourceType(fd);
    if (checked != kConverted) {
        const int reason = errno;
        close(fd);
        errno = reason;
        return checked;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    *source = fdopen(fd, "rb");
    if (*source == NULL) {
        close(fd);
        return kSourceNotOpened;
    }
    return kConverted;
}

static bool IsSameFile(int first, int second) {
    struct stat a;
    struct stat b;
    return fstat(first, &a) == 0 && fstat(second, &b) == 0 && a.st_dev == b.st_dev &&
           a.st_ino == b.st_ino;
}

// Opened without truncation first, so that a name leading to the source (the same path,
// a link, a case-folding file system) is found out while the source is still whole.
static ConvertOutcome CreateSubtitleFile(const char* path, FILE* source, FILE** subtitle) {
    *subtitle = NULL;
    const int fd = open(path, O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) {
        return kSubtitleNotCreated;
    }
    if (IsSameFile(fd, fileno(source))) {
        close(fd);
        return kSubtitleIsSource;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // A new, empty file is not truncated: on some file systems truncating to zero makes the
    // close wait for the whole file to be written out.
    struct stat status;
    if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0 &&
        ftruncate(fd, 0) != 0) {
        const int reason = errno;
        close(fd);
        errno = reason;
        return kSubtitleNotCreated;
    }
    *subtitle = fdopen(fd, "wb");
    if (*subtitle == NULL) {
        close(fd);
        return kSubtitleNotCreated;
    }
    return kConverted;
}
#endif

// The subtitle file for an open source: kConverted, or kSubtitleIsSource or
// kSubtitleNotCreated, and then the source is closed too, errno kept.
static ConvertOutcome CreateSubtitle(const char* path, FILE* source, FILE** subtitle) {
    const ConvertOutcome created = CreateSubtitleFile(path, source, subtitle);
    if (created != kConverted) {
        const int reason = errno;
        fclose(source);
        errno = reason;
    }
    return created;
}

// Closes both files once the subtitle is written (or failed to be, when not `written`).
static ConvertOutcome CloseConversion(FILE* source, FILE* subtitle, bool written) {
    fclose(source);
    if (fclose(subtitle) != 0) {
        written = false;
    }
    return written ? kConverted : kSubtitleWriteFailed;
}
