#include "convert/subtitle_writer.h"

#include <errno.h>

#ifdef __linux__
#include <fcntl.h>
#endif

// The default output: the one buffer, written to the stream whenever it is full.
static struct {
    FILE* stream;
    int failure;                 // errno of the first write that failed; 0 while all went well
    unsigned long long written;  // bytes written to the stream
    size_t unsynced;             // of which the system has not yet been asked to write out
    char bytes[kSubtitleBufferBytes];
} s_direct;

static char* StartDirect(FILE* stream) {
    s_direct.stream = stream;
    s_direct.failure = 0;
    s_direct.written = 0;
    s_direct.unsynced = 0;
    setvbuf(stream, NULL, _IONBF, 0);
    return s_direct.bytes;
}

static char* PutDirect(char* bytes, size_t length) {
    if (s_direct.failure == 0 && fwrite(bytes, 1, length, s_direct.stream) != length) {
        s_direct.failure = errno != 0 ? errno : EIO;
    }
    s_direct.written += length;
    s_direct.unsynced += length;
    if (s_direct.unsynced >= kSubtitleWriteOutBytes) {
        StartWriteOut(s_direct.stream, s_direct.written - s_direct.unsynced, s_direct.unsynced);
        s_direct.unsynced = 0;
    }
    return s_direct.bytes;
}

static int FinishDirect() {
    return s_direct.failure;
}

static const SubtitleOutput kDirectOutput = {StartDirect, PutDirect, FinishDirect};

static const SubtitleOutput* s_output = &kDirectOutput;
static SubtitleWriter s_writer;

void UseSubtitleOutput(const SubtitleOutput* output) {
    s_output = output != NULL ? output : &kDirectOutput;
}

void StartWriteOut(FILE* stream, unsigned long long offset, unsigned long long length) {
#ifdef __linux__
    sync_file_range(fileno(stream), static_cast<off_t>(offset), static_cast<off_t>(length),
                    SYNC_FILE_RANGE_WRITE);
#else
    (void)stream;
    (void)offset;
    (void)length;
#endif
}

SubtitleWriter* StartSubtitleWriter(FILE* stream) {
    SubtitleWriter* writer = &s_writer;
    writer->bytes = s_output->start(stream);
    writer->used = 0;
    return writer;
}

void FlushSubtitle(SubtitleWriter* writer) {
    if (writer->used > 0) {
        writer->bytes = s_output->put(writer->bytes, writer->used);
        writer->used = 0;
    }
}

bool FinishSubtitle(SubtitleWriter* writer) {
    FlushSubtitle(writer);
    const int failure = s_output->finish();
    if (failure != 0) {
        errno = failure;
        return false;
    }
    return true;
}

void PutTextInParts(SubtitleWriter* writer, const char* text, size_t length) {
    for (;;) {
        const size_t room = kSubtitleBufferBytes - writer->used;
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
