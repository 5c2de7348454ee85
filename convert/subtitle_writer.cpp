#include "convert/subtitle_writer.h"

#ifdef __linux__
#include <fcntl.h>
#endif

static SubtitleWriter s_writer;

SubtitleWriter* StartSubtitleWriter(FILE* stream) {
    SubtitleWriter* writer = &s_writer;
    writer->stream = stream;
    writer->used = 0;
    writer->failed = false;
    writer->unsynced = 0;
    setvbuf(stream, NULL, _IONBF, 0);
    return writer;
}

void FlushSubtitle(SubtitleWriter* writer) {
    if (writer->used > 0 &&
        fwrite(writer->bytes, 1, writer->used, writer->stream) != writer->used) {
        writer->failed = true;
    }
#ifdef __linux__
    // The finished file is flushed to the disk before it replaces the old one. Starting the
    // write-out of what has gathered, while the conversion goes on, leaves that flush little
    // to wait for.
    writer->unsynced += writer->used;
    if (writer->unsynced >= kSubtitleWriteOutBytes) {
        sync_file_range(fileno(writer->stream), 0, 0, SYNC_FILE_RANGE_WRITE);
        writer->unsynced = 0;
    }
#endif
    writer->used = 0;
}

bool FinishSubtitle(SubtitleWriter* writer) {
    FlushSubtitle(writer);
    return !writer->failed;
}

void PutTextInParts(SubtitleWriter* writer, const char* text, size_t length) {
    for (;;) {
        const size_t room = sizeof(writer->bytes) - writer->used;
        const size_t part = length < room ? length : room;
        memcpy(writer->bytes + writer->used, text, part);
        writer->used += part;
        if (part == length) {
            return;
        }
        FlushSubtitle(writer);
        text += part;
        length -= part;
    }
}
