// The two files of a conversion as the system holds them. The source is opened first, so that
// it can never be harmed; a name of the subtitle that leads back to it is refused before
// anything is created. The new subtitle is written under a temporary name beside the old one
// and takes its place only once it is complete and on the disk; after any failure the
// temporary file is removed. Only a file with other names (hard links), a device, or a path
// too long for a temporary name beside it is written in place, and so left incomplete by a
// failed write. subtitle_file.cpp holds the steps every system takes; subtitle_file_posix.cpp
// and subtitle_file_windows.cpp the calls of each.
#pragma once

#include <stddef.h>
#include <stdio.h>

// How a step on the files ended. On a failure errno tells why.
enum FileOutcome {
    kFilesReady,
    kFileSourceNotOpened,     // missing, locked for writing, a folder, an unspellable name
    kFileSourceNotRegular,    // a FIFO, a device
    kFileSubtitleIsSource,    // the subtitle path names the source file itself
    kFileSubtitleNotCreated,  // read-only folder, subtitle locked by another program, ...
    kFileWriteFailed,         // written in place: the file is incomplete
    kFileNotWritten,          // the temporary file is removed; an old subtitle is as it was
    kFileNotReplaced,         // complete, but it could not take the old file's place
};

// Room for a subtitle's path on any system; each system takes as much of it as its calls do.
enum { kSubtitlePathRoom = 4096 };

// The subtitle file being written.
struct SubtitleFile {
    FILE* stream;
    bool replacing;  // written under `temporary`, to take the place of `target` once whole
    bool existed;    // an old file is to be replaced
    char target[kSubtitlePathRoom];  // the subtitle path, symbolic links followed
    char temporary[kSubtitlePathRoom];
};

// Opens the source for reading: kFilesReady, kFileSourceNotOpened or kFileSourceNotRegular.
FileOutcome OpenSource(const char* path, FILE** source);

// The subtitle file for an open source: kFilesReady, or kFileSubtitleIsSource or
// kFileSubtitleNotCreated, and then the source is closed too, errno kept.
FileOutcome CreateSubtitle(const char* path, FILE* source, SubtitleFile* subtitle);

// Closes both files once the subtitle is written (or failed to be, when not `written`); a new
// subtitle then takes the old one's place, or is removed. kFilesReady, kFileWriteFailed,
// kFileNotWritten or kFileNotReplaced, errno telling why.
FileOutcome CloseConversion(FILE* source, SubtitleFile* subtitle, bool written);

// The writes of a subtitle file from full buffers, straight from each, the stream's own buffer
// switched off. The finished file is flushed to the disk before it replaces the old one; where
// the system allows it, the write-out of every kSubtitleWriteOutBytes is started as the
// conversion goes on, which leaves that flush little to wait for.
const size_t kSubtitleWriteOutBytes = 8 * 1024 * 1024;

struct BufferWrites {
    FILE* stream;
    int failure;                 // errno of the first write that failed; 0 while all went well
    unsigned long long written;  // bytes written to the stream
    size_t unsynced;             // of which the system has not yet been asked to write out
};

void StartBufferWrites(BufferWrites* file, FILE* stream);

// Writes `length` bytes, unless an earlier write failed: the file is incomplete then, and
// will be removed.
void WriteSubtitleBuffer(BufferWrites* file, const char* bytes, size_t length);

// Where a writer's full buffers go: written to the stream at once, the one buffer filled
// again, or handed to another thread (writer_thread.h).
struct SubtitleOutput {
    // Readies the output for `stream`; returns the first buffer to fill.
    char* (*start)(FILE* stream);
    // Takes `length` bytes of the buffer handed out last; returns the next one to fill.
    char* (*put)(char* bytes, size_t length);
    // Waits until all is written; returns 0, or the errno of the first write that failed,
    // after which nothing more was written.
    int (*finish)();
};
