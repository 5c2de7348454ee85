// Stand-in for decode/: reads 16-bit PCM WAV files only.
#include <errno.h>
#include <stdio.h>
#include <string.h>

#include "decode/recording.h"

// The bytes are read as little-endian: 44 AC 00 00 gives 44100.
static unsigned long ReadLittle(const unsigned char* bytes, int count) {
    unsigned long value = 0;
    for (int i = count - 1; i >= 0; --i) {
        value = (value << 8) | bytes[i];
    }
    return value;
}

RecordingOutcome DecodeRecording(const char* path, SoundConsumer consume, void* context) {
    FILE* file = fopen(path, "rb");
    if (file == NULL) {
        return kRecordingNotOpened;
    }
    // The size that RIFF declares is not checked.
    unsigned char header[12];
    if (fread(header, 1, 12, file) != 12 || memcmp(header, "RIFF", 4) != 0 ||
        memcmp(header + 8, "WAVE", 4) != 0) {
        fclose(file);
        return kRecordingNotSound;
    }
    SoundFormat format = {0, 0, kSampleInt16};
    // Chunks are walked until the data chunk; the file ending before one is found means
    // kRecordingNotSound.
    for (;;) {
        unsigned char chunk[8];
        if (fread(chunk, 1, 8, file) != 8) {
            fclose(file);
            return kRecordingNotSound;
        }
        unsigned long size = ReadLittle(chunk + 4, 4);
        if (memcmp(chunk, "fmt ", 4) == 0) {
            unsigned char fmt[16];
            if (size < 16 || fread(fmt, 1, 16, file) != 16) {
                fclose(file);
                return kRecordingNotSound;
            }
            // Only format tag 1 (PCM) with 16 bits per sample is accepted.
            if (ReadLittle(fmt, 2) != 1 || ReadLittle(fmt + 14, 2) != 16) {
                fclose(file);
                return kRecordingNotSound;
            }
            format.channels = static_cast<int>(ReadLittle(fmt + 2, 2));
            format.sampleRate = static_cast<int>(ReadLittle(fmt + 4, 4));
            // The rest of a longer fmt chunk and its pad byte are skipped, keeping chunks at even
            // offsets.
            fseek(file, static_cast<long>(size - 16 + (size & 1)), SEEK_CUR);
            continue;
        }
        if (memcmp(chunk, "data", 4) != 0) {
            fseek(file, static_cast<long>(size + (size & 1)), SEEK_CUR);
            continue;
        }
        // A data chunk that comes before any fmt chunk leaves channels at 0 and is refused.
        if (format.channels <= 0 || format.sampleRate <= 0) {
            fclose(file);
            return kRecordingNotSound;
        }
        // The static block is reused for every call, so the consumer sees new samples each time.
        // At 16384 bytes it holds 4096 stereo frames.
        static short block[8192];
        const size_t frameBytes = 2 * static_cast<size_t>(format.channels);
        // A partial frame at the end of the data is left unread, and a read that ends early still
        // counts as decoded.
        while (size >= frameBytes) {
            size_t frames = sizeof(block) / frameBytes;
            if (frames > size / frameBytes) {
                frames = size / frameBytes;
            }
            const size_t got = fread(block, frameBytes, frames, file);
            if (got == 0) {
                break;
            }
            // The consumer returning false stops the reading.
            if (!consume(context, &format, block, got)) {
                fclose(file);
                return kRecordingStopped;
            }
            size -= got * frameBytes;
        }
        fclose(file);
        return kRecordingDecoded;
    }
}
