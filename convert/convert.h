// Text-to-subtitle conversion: every read line, or every group of lines closed by a marker
// line, becomes one numbered SRT entry, at a fixed interval or at a timer's times. The text
// keeps its bytes, as a drop does, or is decoded and written in UTF-8.
#pragma once

#include <stdio.h>

#include "convert/convert_outcome.h"
#include "convert/entry_timer.h"
#include "convert/source_decoding.h"

// Converts g_droppedPath into g_subtitlePath (derived here) at g_intervalSeconds.
// Reports nothing: the window shows no outcome of a conversion.
void ConvertDroppedFile();

// Converts one file. On a failure, errno tells why. The source is never written, and when
// it cannot be opened (or the subtitle path names it) nothing is created or truncated. An
// old subtitle file is replaced whole once the new one is complete, or not at all; only a
// file with other names (hard links), a device, or a path too long for a temporary name
// beside it is written in place, and so left incomplete by a failed write.
ConvertOutcome ConvertFile(const char* sourcePath, const char* subtitlePath, int intervalSeconds);

// Converts one file as ConvertFile does, into UTF-8: the entries, numbers, times and line ends
// of a drop, with the text read in the source's own encoding (UTF-8 or code page 932, as
// decoding->from says) and written in UTF-8 without a byte-order mark. A UTF-16 source, or a
// Shift-JIS one on a system that cannot decode it, is refused before the subtitle file is
// created. `decoding` tells afterwards what was replaced.
ConvertOutcome ConvertFileToUtf8(const char* sourcePath, const char* subtitlePath,
                                 int intervalSeconds, SourceDecoding* decoding);

// Converts one file as ConvertFile (or, given utf8, ConvertFileToUtf8) does, with the times of
// `timer`: the same entries, numbers and text bytes. A first pass hands the timer every
// entry's text; only once it has found the times is the subtitle file created and written.
// kTimingFailed when it found none. A text whose bytes are kept is decoded for the timer as
// ConvertFileToUtf8 would read it; a UTF-16 one then as Shift-JIS.
ConvertOutcome ConvertFileTimed(const char* sourcePath, const char* subtitlePath, bool utf8,
                                SourceDecoding* decoding, const EntryTimer* timer);

// The conversions over two binary streams, for the tests. The source must be seekable and
// positioned at its start. Line ends are translated here, not by the C library, so the bytes
// are the same on every platform. Each returns false if a write failed.
//
// The bytes kept, entries numbered from firstEntryNumber (1 for every real conversion). A
// source in which the marker's bytes stand nowhere is read once; any other is first scanned
// for a marker line, up to the first one.
bool ConvertStreams(FILE* source, FILE* subtitle, int intervalSeconds, long long firstEntryNumber);

// Into UTF-8: the first pass decides the encoding and whether marker lines group the file,
// in constant memory (kConverted, kSourceIsUtf16 or kShiftJisUnavailable); the second writes.
ConvertOutcome PrepareUtf8Conversion(FILE* source, SourceDecoding* decoding);
bool WriteUtf8Subtitle(FILE* source, FILE* subtitle, int intervalSeconds, SourceDecoding* decoding);
