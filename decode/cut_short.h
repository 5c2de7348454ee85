// Telling a recording that was cut short, where the decoders themselves would quietly hand
// over what is left.
#pragma once

#include <stddef.h>
#include <stdint.h>

// True when the file at path, of fileSize bytes, is a WAV or an MP3 whose header declares
// more than the file holds. Reads its first bytes only.
bool HeaderSaysCutShort(const char* path, uint64_t fileSize);

// True when the file's first bytes are a RIFF header (a WAV, an AVI) that declares more bytes
// than the file holds. A header that declares nothing (0, or all ones, as a recorder that
// never finished writes it) is not taken as a cut.
bool RiffCutShort(const unsigned char* start, size_t startLength, uint64_t fileSize);

// True when the first bytes of an MP3's first frame, which starts at frameStart in the file
// (after any ID3v2 tag), hold an Xing, Info or VBRI header whose byte count the file falls
// short of by more than 1% and more than 2 KB.
bool Mp3CutShort(const unsigned char* frame, size_t frameLength, uint64_t frameStart,
                 uint64_t fileSize);

// True when a stream that declared declaredFrames came to an end well before that: more than
// 1% and more than a tenth of a second at rate short. A declared length of 0 or less is none.
bool DecodedCutShort(int64_t decodedFrames, int64_t declaredFrames, int rate);
