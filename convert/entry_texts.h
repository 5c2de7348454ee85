// The first pass of a timed conversion: the entries that the writing pass will write, one by
// one, each with its text decoded to UTF-8, so that every entry can be weighed before the
// first heading is written.
#pragma once

#include <stddef.h>

#include "convert/convert_utf8.h"
#include "convert/source_reader.h"
#include "convert/utf8_text.h"

// Receives the entries in order.
struct EntryTextSink {
    void* context;
    void (*beginEntry)(void* context);
    // One read line of the current entry: its text up to its first NUL, in UTF-8, without its
    // line end. Text that could not be decoded is U+FFFD.
    void (*addLine)(void* context, const char* utf8, size_t length);
};

// A decoded read line: up to three bytes for each source byte, and the decoder's slack.
const size_t kMaxDecodedLineBytes =
    kMaxReadLineBytes * kMaxUtf8BytesPerSourceByte + kDecodeSlackBytes;

// Decodes a read line's text (up to its first NUL) as `decoding` reads the source, into `out`
// (kMaxDecodedLineBytes); returns the length.
size_t DecodeReadLine(const Utf8Conversion* decoding, const SourceLine* line, unsigned char* out);

// The first pass over a source stream at its start, for a conversion that keeps the bytes
// (ConvertStreams): its read lines, marker and pieces, with the text decoded as `decoding`
// says. Leaves the stream rewound.
void ReadPlainEntryTexts(FILE* source, const Utf8Conversion* decoding, const EntryTextSink* sink);

// The same for a conversion to UTF-8 prepared by PrepareUtf8Conversion (WriteUtf8Subtitle).
void ReadUtf8EntryTexts(FILE* source, Utf8Conversion* conversion, const EntryTextSink* sink);
