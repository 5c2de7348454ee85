#include "convert/subtitle_writer.h"

static SubtitleWriter s_writer;

SubtitleWriter* StartSubtitleWriter(FILE* stream) {
    SubtitleWriter* writer = &s_writer;
    writer->stream = stream;
    writer->used = 0;
    writer->failed = false;
    setvbuf(stream, NULL, _IONBF, 0);
    return writer;
}

void FlushSubtitle(SubtitleWriter* writer) {
    if (writer->used > 0 &&
        fwrite(writer->bytes, 1, writer->used, writer->stream) != writer->used) {
        writer->failed = true;
    }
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
