/*
 * Decodes one read line's text, up to its first NUL, to UTF-8: through RepairUtf8 for a UTF-8
 * source, else through DecodeCp932 with the source's table.
 */
#include "convert/entry_texts.h"

size_t DecodeReadLine(const Utf8Conversion* decoding, const SourceLine* line, unsigned char* out) {
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(line->text);
    size_t firstBad;
    if (decoding->encoding == kEncodingUtf8) {
        return RepairUtf8(bytes, line->nulAt, out, &firstBad);
    }
    return DecodeCp932(decoding->table, bytes, line->nulAt, out, &firstBad);
}
