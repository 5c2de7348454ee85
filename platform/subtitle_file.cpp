// The steps of opening, writing and replacing a subtitle that every system takes; the calls
// they make of the system are in subtitle_file_posix.cpp and subtitle_file_windows.cpp.
#include "platform/subtitle_file.h"

#include <errno.h>
#include <string.h>

#include "platform/subtitle_file_steps.h"

// The new "talk.srt" is written as "talk.srt.torvane.tmp": beside it, so that the two are on
// one file system and the rename that replaces the old file is atomic; named after it and
// after the program, so that a leftover of a killed run says whose it is, and so that it is
// no other program's name. The next conversion to the same subtitle removes such a leftover
// unless a conversion is still writing it.
static const char kTemporarySuffix[] = ".torvane.tmp";

bool CopyPath(const char* path, char* copy) {
    const size_t length = strlen(path);
    if (length >= kSubtitlePathBytes) {
        return false;
    }
    memcpy(copy, path, length + 1);
    return true;
}

static bool ComposeTemporaryPath(const char* target, char* temporary) {
    const size_t length = strlen(target);
    if (length + sizeof(kTemporarySuffix) > kSubtitlePathBytes) {
        return false;
    }
    memcpy(temporary, target, length);
    memcpy(temporary + length, kTemporarySuffix, sizeof(kTemporarySuffix));
    return true;
}

// The temporary file's descriptor, a leftover of a killed run taken away first; -1 when
// none can be created (errno EBUSY when another run is writing it).
static int CreateTemporaryBeside(const char* temporary, FILE* source) {
    int fd = CreateTemporary(temporary);
    if (fd < 0 && errno == EEXIST) {
        fd = RemoveLeftover(temporary, source) ? CreateTemporary(temporary) : -1;
        if (fd < 0) {
            errno = EBUSY;
        }
    }
    return fd;
}

static FileOutcome CreateSubtitleFile(const char* path, FILE* source, SubtitleFile* subtitle) {
    subtitle->stream = NULL;
    subtitle->replacing = false;
    subtitle->existed = false;
    if (!FindTarget(path, subtitle->target) ||
        !ComposeTemporaryPath(subtitle->target, subtitle->temporary)) {
        return OpenInPlace(path, source, subtitle);
    }
    OldSubtitle old;
    switch (InspectOldSubtitle(subtitle->target, source, &old)) {
        case kOldSubtitleRefused: return kFileSubtitleNotCreated;
        case kOldSubtitleIsSource: return kFileSubtitleIsSource;
        case kOldSubtitleInPlace: return WriteOldInPlace(path, source, &old, subtitle);
        case kOldSubtitleReplaceable: subtitle->existed = true; break;
        case kOldSubtitleAbsent: break;
    }
    const int fd = CreateTemporaryBeside(subtitle->temporary, source);
    if (fd < 0) {
        return errno == ENAMETOOLONG ? OpenInPlace(path, source, subtitle)
                                     : kFileSubtitleNotCreated;
    }
    if (subtitle->existed) {
        TakeOwnerAndMode(fd, &old);
    }
    subtitle->stream = OpenTemporaryStream(fd, subtitle->temporary);
    if (subtitle->stream == NULL) {
        return kFileSubtitleNotCreated;
    }
    subtitle->replacing = true;
    return kFilesReady;
}

FileOutcome CreateSubtitle(const char* path, FILE* source, SubtitleFile* subtitle) {
    const FileOutcome created = CreateSubtitleFile(path, source, subtitle);
    if (created != kFilesReady) {
        const int reason = errno;
        fclose(source);
        errno = reason;
    }
    return created;
}

// The source is closed last: while it is open without write sharing, Windows lets no rename
// land on it.
FileOutcome CloseConversion(FILE* source, SubtitleFile* subtitle, bool written) {
    int reason = errno;  // of the failed write, if one failed
    if (!subtitle->replacing) {
        fclose(source);
        if (fclose(subtitle->stream) != 0) {
            written = false;
        }
        return written ? kFilesReady : kFileWriteFailed;
    }
    if (!written) {
        reason = WriteFailureReason(subtitle->stream, reason);
    }
    // Whole on the disk before it takes the old one's name, so that a crash leaves either.
    if (written && (fflush(subtitle->stream) != 0 || SyncFile(subtitle->stream) != 0)) {
        written = false;
        reason = errno;
    }
    if (fclose(subtitle->stream) != 0 && written) {
        written = false;
        reason = errno;
    }
    FileOutcome outcome = written ? kFilesReady : kFileNotWritten;
    if (written && !MoveIntoPlace(subtitle)) {
        outcome = kFileNotReplaced;
        reason = errno;
    }
    if (outcome != kFilesReady) {
        remove(subtitle->temporary);
    }
    fclose(source);
    errno = reason;
    return outcome;
}

void StartBufferWrites(BufferWrites* file, FILE* stream) {
    file->stream = stream;
    file->failure = 0;
    file->written = 0;
    file->unsynced = 0;
    setvbuf(stream, NULL, _IONBF, 0);
}

void WriteSubtitleBuffer(BufferWrites* file, const char* bytes, size_t length) {
    if (file->failure == 0 && fwrite(bytes, 1, length, file->stream) != length) {
        file->failure = errno != 0 ? errno : EIO;
    }
    file->written += length;
    file->unsynced += length;
    if (file->unsynced >= kSubtitleWriteOutBytes) {
        StartWriteOut(file->stream, file->written - file->unsynced, file->unsynced);
        file->unsynced = 0;
    }
}
