// The conversion to UTF-8 over two binary streams: the entries come out as ConvertStreams
// makes them, from read lines whose cuts never split a character.
#include "convert/convert_utf8.h"

#include <string.h>

#include "convert/entries.h"
#include "convert/entry_text_loop.h"
#include "convert/timed_conversion.h"
#include "platform/subtitle_file.h"
#include "convert/source_reader.h"
#include "convert/source_scan.h"
#include "convert/subtitle_writer.h"

// The read lines of a source in its encoding, and the file offset of each.
struct TextSource {
    SourceReader reader;
    Utf8Conversion* conversion;
    long long lineOffset;  // the file offset of the read line handed out last
    long long nextOffset;  // and of the next one
};

// Static, as the reader of ConvertStreams is: the program converts one file at a time.
static TextSource s_source;
// A decoded line that the writer's buffer could not hold even when empty (one made small for
// fuzzing), to be copied on in parts.
static unsigned char s_decodedLine[kMaxDecodedLineBytes];

static void StartTextSource(TextSource* text, FILE* stream, Utf8Conversion* conversion) {
    fseek(stream, static_cast<long>(conversion->textStart), SEEK_SET);
    StartSourceReader(&text->reader, stream, conversion->textStart);
    text->conversion = conversion;
    text->nextOffset = conversion->textStart;
}

// Where a read line cut at 9,999 bytes may end without splitting a character.
static size_t CharacterCutLength(const Utf8Conversion* conversion, const SourceLine* line) {
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(line->text);
    const unsigned char next = bytes[line->length];
    return conversion->encoding == kEncodingUtf8
               ? Utf8CutLength(bytes, line->length, next)
               : Cp932CutLength(conversion->table, bytes, line->length, next);
}

// Reads as ReadSourceLine does, but a cut that would split a character falls before it and
// the next read line begins with it.
static bool ReadTextLine(void* source, SourceLine* line) {
    TextSource* text = static_cast<TextSource*>(source);
    SourceReader* reader = &text->reader;
    if (!ReadSourceLine(reader, line)) {
        return false;
    }
    // A cut line has more bytes after it in the buffer; a whole last line of 9,999 has none.
    if (line->length == kMaxReadLineBytes && !line->endsWithLf && reader->begin < reader->end) {
        const size_t keep = CharacterCutLength(text->conversion, line);
        // The bytes handed out last stay in the buffer until the next read, and the ones
        // given back, part of a character, hold no NUL: the reader's state stays true.
        reader->begin -= line->length - keep;
        line->length = keep;
        if (line->nulAt > keep) {
            line->nulAt = keep;
        }
    }
    text->lineOffset = text->nextOffset;
    size_t lineEnd = 0;
    if (line->endsWithLf) {
        lineEnd = line->text[line->length] == '\r' ? 2 : 1;
    }
    text->nextOffset += static_cast<long long>(line->length + lineEnd);
    return true;
}

static bool IsMarkerLine(const void* source, const SourceLine* line) {
    const Utf8Conversion* conversion = static_cast<const TextSource*>(source)->conversion;
    if (conversion->encoding == kEncodingUtf8) {
        return BeginsWith(line->text, line->length, kUtf8Marker, kUtf8MarkerLength);
    }
    return BeginsWith(line->text, line->length, kShiftJisMarker, kShiftJisMarkerLength);
}

// Whether any read line of the source, in its encoding, is a marker line.
static bool HasMarkerLine(FILE* source, Utf8Conversion* conversion) {
    TextSource* text = &s_source;
    StartTextSource(text, source, conversion);
    SourceLine line;
    bool found = false;
    while (!found && ReadTextLine(text, &line)) {
        found = IsMarkerLine(text, &line);
    }
    StopSourceReader(&text->reader);
    return found;
}

static SourceEncoding DecideEncoding(SourceEncoding from, const SourceScan* scan) {
    if (from != kEncodingUnknown) {
        return from;
    }
    return scan->byteOrderMark || (scan->validUtf8 && scan->nonAscii) ? kEncodingUtf8
                                                                      : kEncodingShiftJis;
}

ConvertOutcome PrepareUtf8Conversion(FILE* source, Utf8Conversion* conversion) {
    SourceScan scan;
    ScanSource(source, conversion->from, s_source.reader.buffer, sizeof(s_source.reader.buffer),
               &scan);
    rewind(source);  // also clears the end-of-file and error indicators
    if (scan.utf16) {
        return kSourceIsUtf16;
    }
    const SourceEncoding encoding = DecideEncoding(conversion->from, &scan);
    const bool utf8 = encoding == kEncodingUtf8;
    conversion->encoding = encoding;
    conversion->textStart = utf8 && scan.byteOrderMark ? 3 : 0;
    conversion->markerMode = utf8 ? scan.utf8Marker : scan.shiftJisMarker;
    conversion->wellFormed = utf8 && scan.validUtf8;
    conversion->table = NULL;
    conversion->replaced = false;
    conversion->firstReplacedOffset = 0;
    if (!utf8) {
        conversion->table = LoadCp932Table();
        if (conversion->table == NULL) {
            return kShiftJisUnavailable;
        }
    }
    // Where runs are cut into pieces, only the real reader knows where the pieces begin.
    if (!conversion->markerMode && scan.longRun) {
        conversion->markerMode = HasMarkerLine(source, conversion);
        rewind(source);
    }
    return kConverted;
}

// A read line's text up to its first NUL, decoded; then its line end as CR LF, unless a NUL
// came first. Decoded straight into the writer's buffer (flushed first if the line might not
// fit), or where even the empty buffer might not hold it, into s_decodedLine. Notes the first
// unit that could not be decoded. Inline, so that the entry loop takes it in as it would a
// call of its own: it runs for every line.
static inline void PutTextLine(void* source, SubtitleWriter* writer, const SourceLine* line) {
    const TextSource* text = static_cast<const TextSource*>(source);
    Utf8Conversion* conversion = text->conversion;
    const long long offset = text->lineOffset;
    if (conversion->wellFormed) {
        PutReadLine(writer, line);
        return;
    }
    const size_t mostBytes = line->nulAt * kMaxUtf8BytesPerSourceByte + kDecodeSlackBytes;
    const bool straight = mostBytes <= kSubtitleBufferBytes;
    unsigned char* out = straight
                             ? reinterpret_cast<unsigned char*>(ReserveSubtitle(writer, mostBytes))
                             : s_decodedLine;
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(line->text);
    size_t firstBad;
    size_t written = conversion->encoding == kEncodingUtf8
                         ? RepairUtf8(bytes, line->nulAt, out, &firstBad)
                         : DecodeCp932(conversion->table, bytes, line->nulAt, out, &firstBad);
    if (firstBad < line->nulAt && !conversion->replaced) {
        conversion->replaced = true;
        conversion->firstReplacedOffset = offset + static_cast<long long>(firstBad);
    }
    if (line->endsWithLf && line->nulAt == line->length) {
        out[written++] = '\r';
        out[written++] = '\n';
    }
    if (straight) {
        writer->used += written;
    } else {
        PutText(writer, reinterpret_cast<const char*>(s_decodedLine), written);
    }
}

static const EntryLines kTextLines = {ReadTextLine, IsMarkerLine, PutTextLine};

// The writing pass, at the fixed beat of intervalSeconds or, given a timing, at its times.
static bool WriteTextEntries(FILE* source, FILE* subtitle, int intervalSeconds,
                             Utf8Conversion* conversion, const EntryTiming* timing) {
    TextSource* text = &s_source;
    StartTextSource(text, source, conversion);
    const bool written = WriteEntries(&kTextLines, text, conversion->markerMode, subtitle,
                                      intervalSeconds, 1, timing);
    StopSourceReader(&text->reader);
    return written;
}

bool WriteUtf8Subtitle(FILE* source, FILE* subtitle, int intervalSeconds,
                       Utf8Conversion* conversion) {
    return WriteTextEntries(source, subtitle, intervalSeconds, conversion, NULL);
}

bool WriteTimedUtf8Subtitle(FILE* source, FILE* subtitle, Utf8Conversion* conversion,
                            const EntryTiming* timing) {
    return WriteTextEntries(source, subtitle, 1, conversion, timing);
}

void ReadUtf8EntryTexts(FILE* source, Utf8Conversion* conversion, const EntryTextSink* sink) {
    TextSource* text = &s_source;
    StartTextSource(text, source, conversion);
    ReadEntryTexts(&kTextLines, text, conversion->markerMode, conversion, sink);
    StopSourceReader(&text->reader);
    rewind(source);
}

ConvertOutcome ConvertFileToUtf8(const char* sourcePath, const char* subtitlePath,
                                 int intervalSeconds, Utf8Conversion* conversion) {
    FILE* source;
    SubtitleFile subtitle;
    ConvertOutcome outcome = ConversionOutcome(OpenSource(sourcePath, &source));
    if (outcome != kConverted) {
        return outcome;
    }
    outcome = PrepareUtf8Conversion(source, conversion);
    if (outcome != kConverted) {
        fclose(source);
        return outcome;
    }
    outcome = ConversionOutcome(CreateSubtitle(subtitlePath, source, &subtitle));
    if (outcome != kConverted) {
        return outcome;
    }
    return ConversionOutcome(
        CloseConversion(source, &subtitle,
                        WriteUtf8Subtitle(source, subtitle.stream, intervalSeconds, conversion)));
}
