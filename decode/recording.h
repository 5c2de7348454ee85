// Reading the sound of a recording (WAV, MP3, M4A, a video's sound track...) block by block.
// A WAV of plain samples is read directly; anything else goes to the system's own decoders
// (FFmpeg's libraries, Media Foundation), whose libraries are loaded only when a recording
// needs them, so a program that reads none never pays for them.
#pragma once

#include <stddef.h>

#include "decode/sound_format.h"

enum RecordingOutcome {
    kRecordingDecoded,         // the whole sound was handed over
    kRecordingNotOpened,       // missing, unreadable, a folder (errno tells why)
    kRecordingNotSound,        // not a recording the decoder knows, or corrupt or cut short
    kRecordingHasNoSound,      // a video without a sound stream
    kRecordingDecoderMissing,  // the system's decoder libraries cannot be loaded
    kRecordingStopped,         // the consumer asked to stop
};

// Called for each decoded block of frameCount frames, interleaved; the format may differ from
// one call to the next. Returns false to stop the decoding.
typedef bool (*SoundConsumer)(void* context, const SoundFormat* format, const void* samples,
                              size_t frameCount);

// Decodes the first sound stream of the file at path (in the system's narrow encoding: bytes
// on POSIX, the ANSI code page on Windows) and hands it to consume. On kRecordingNotOpened,
// errno says why.
RecordingOutcome DecodeRecording(const char* path, SoundConsumer consume, void* context);
