/*
 * Routes the one static writer's buffer through a replaceable set of start, put and finish
 * callbacks, by default handing each flushed buffer to WriteSubtitleBuffer through BufferWrites.
 * StartSubtitleWriter must come first; each put hands back the buffer to fill next; FinishSubtitle
 * flushes, then turns a recorded failure into errno.
 */
#include "convert/subtitle_writer.h"

#include <errno.h>

// The default output: the one buffer, written to the file whenever it is full.
static BufferWrites s_directFile;
static char s_directBytes[kSubtitleBufferBytes];

static char* StartDirect(FILE* stream) {
    StartBufferWrites(&s_directFile, stream);
    return s_directBytes;
}

static char* PutDirect(char* bytes, size_t length) {
    WriteSubtitleBuffer(&s_directFile, bytes, length);
    return s_directBytes;
}

static int FinishDirect() {
    return s_directFile.failure;
}

static const SubtitleOutput kDirectOutput = {StartDirect, PutDirect, FinishDirect};

static const SubtitleOutput* s_output = &kDirectOutput;
static SubtitleWriter s_writer;

void UseSubtitleOutput(const SubtitleOutput* output) {
    s_output = output != NULL ? output : &kDirectOutput;
}

SubtitleWriter* StartSubtitleWriter(FILE* stream) {
    SubtitleWriter* writer = &s_writer;
    writer->bytes = s_output->start(stream);
    writer->used = 0;
    return writer;
}

// The output may hand back another buffer, so `bytes` is replaced as `used` goes to 0.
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

// With a 300-byte buffer, 250 used and 120 to put: 50 fill it, a flush, then 70 start the next.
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
