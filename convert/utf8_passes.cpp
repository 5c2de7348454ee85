// The passes of a conversion to UTF-8: the entries come out as those that keep the bytes make
// them, from read lines whose cuts never split a character, each decoded on its way out.
#include <string.h>

#include "convert/convert.h"
#include "convert/entry_loop.h"
#include "convert/markers.h"
#include "convert/source_reader.h"
#include "convert/subtitle_writer.h"
#include "convert/text_passes.h"

// The read lines of a source in its encoding, and the file offset of each.
struct TextSource {
    SourceReader reader;
    SourceDecoding* decoding;
    long long lineOffset;  // the file offset of the read line handed out last
    long long nextOffset;  // and of the next one
};

// Static, as the reader of the passes that keep the bytes is: the program converts one file at
// a time.
static TextSource s_source;
// A decoded line that the writer's buffer could not hold even when empty (one made small for
// fuzzing), to be copied on in parts.
static unsigned char s_decodedLine[kMaxDecodedLineBytes];

static void StartTextSource(TextSource* text, FILE* stream, SourceDecoding* decoding) {
    fseek(stream, static_cast<long>(decoding->textStart), SEEK_SET);
    StartSourceReader(&text->reader, stream, decoding->textStart);
    text->decoding = decoding;
    text->nextOffset = decoding->textStart;
}

// Where a read line cut at 9,999 bytes may end without splitting a character.
static size_t CharacterCutLength(const SourceDecoding* decoding, const SourceLine* line) {
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(line->text);
    const unsigned char next = bytes[line->length];
    return decoding->encoding == kEncodingUtf8
               ? Utf8CutLength(bytes, line->length, next)
               : Cp932CutLength(decoding->table, bytes, line->length, next);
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
        const size_t keep = CharacterCutLength(text->decoding, line);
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
    const SourceDecoding* decoding = static_cast<const TextSource*>(source)->decoding;
    if (decoding->encoding == kEncodingUtf8) {
        return BeginsWith(line->text, line->length, kUtf8Marker, kUtf8MarkerLength);
    }
    return BeginsWith(line->text, line->length, kShiftJisMarker, kShiftJisMarkerLength);
}

// Whether any read line of the source, in its encoding, is a marker line.
static bool HasMarkerLine(FILE* source, SourceDecoding* decoding) {
    TextSource* text = &s_source;
    StartTextSource(text, source, decoding);
    SourceLine line;
    bool found = false;
    while (!found && ReadTextLine(text, &line)) {
        found = IsMarkerLine(text, &line);
    }
    StopSourceReader(&text->reader);
    return found;
}

ConvertOutcome PrepareUtf8Conversion(FILE* source, SourceDecoding* decoding) {
    bool longRun;
    const ConvertOutcome outcome = ChooseDecoding(
        source, s_source.reader.buffer, sizeof(s_source.reader.buffer), decoding, &longRun);
    // Where runs are cut into pieces, only the real reader knows where the pieces begin.
    if (outcome == kConverted && !decoding->markerMode && longRun) {
        decoding->markerMode = HasMarkerLine(source, decoding);
        rewind(source);
    }
    return outcome;
}

// A read line's text up to its first NUL, decoded; then its line end as CR LF, unless a NUL
// came first. Decoded straight into the writer's buffer (flushed first if the line might not
// fit), or where even the empty buffer might not hold it, into s_decodedLine. Notes the first
// unit that could not be decoded. Inline, so that the entry loop takes it in as it would a
// call of its own: it runs for every line.
static inline void PutTextLine(void* source, SubtitleWriter* writer, const SourceLine* line) {
    const TextSource* text = static_cast<const TextSource*>(source);
    SourceDecoding* decoding = text->decoding;
    const long long offset = text->lineOffset;
    if (decoding->wellFormed) {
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
    size_t written = decoding->encoding == kEncodingUtf8
                         ? RepairUtf8(bytes, line->nulAt, out, &firstBad)
                         : DecodeCp932(decoding->table, bytes, line->nulAt, out, &firstBad);
    if (firstBad < line->nulAt && !decoding->replaced) {
        decoding->replaced = true;
        decoding->firstReplacedOffset = offset + static_cast<long long>(firstBad);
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

// The writing pass, timed by `clock`.
static bool WriteUtf8Entries(FILE* source, FILE* subtitle, SourceDecoding* decoding,
                             const EntryClock* clock) {
    TextSource* text = &s_source;
    StartTextSource(text, source, decoding);
    const bool written = WriteEntries(&kTextLines, text, decoding->markerMode, subtitle, clock);
    StopSourceReader(&text->reader);
    return written;
}

bool WriteUtf8Subtitle(FILE* source, FILE* subtitle, int intervalSeconds,
                       SourceDecoding* decoding) {
    const EntryClock clock = FixedBeat(intervalSeconds);
    return WriteUtf8Entries(source, subtitle, decoding, &clock);
}

static void ReadUtf8Entries(FILE* source, SourceDecoding* decoding, const EntryTimer* timer) {
    TextSource* text = &s_source;
    StartTextSource(text, source, decoding);
    ReadEntryTexts(&kTextLines, text, decoding->markerMode, decoding, timer);
    StopSourceReader(&text->reader);
    rewind(source);
}

const TextPasses kUtf8Passes = {PrepareUtf8Conversion, ReadUtf8Entries, WriteUtf8Entries};

ConvertOutcome ConvertFileToUtf8(const char* sourcePath, const char* subtitlePath,
                                 int intervalSeconds, SourceDecoding* decoding) {
    const EntryClock clock = FixedBeat(intervalSeconds);
    return ConvertWithPasses(sourcePath, subtitlePath, &kUtf8Passes, decoding, &clock);
}
