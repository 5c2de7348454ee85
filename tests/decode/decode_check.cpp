// Decodes one recording and prints what came out, on one line, so that two builds can be
// compared: the outcome, the frame count, the first block's rate, channels and sample format,
// and a checksum of every sample. Integer samples are summed as 32-bit values (a 16-bit
// sample shifted up by 16, a 24-bit one by 8), so that a decoder that hands 24-bit samples
// in 32 bits gives the same sum as one that hands them packed.
#include <errno.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "decode/recording.h"

#ifdef _WIN32
#include <windows.h>
#endif

struct Tally {
    uint64_t frames;
    uint64_t checksum;
    SoundFormat first;
    int blocks;
    bool formatChanged;
};

static void Add(Tally* tally, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        tally->checksum = (tally->checksum ^ ((value >> (8 * i)) & 0xFF)) * 1099511628211ull;
    }
}

static bool Count(void* context, const SoundFormat* format, const void* samples,
                  size_t frameCount) {
    Tally* tally = (Tally*)context;
    if (tally->blocks++ == 0) {
        tally->first = *format;
    } else if (memcmp(&tally->first, format, sizeof *format) != 0) {
        tally->formatChanged = true;
    }
    const unsigned char* bytes = (const unsigned char*)samples;
    const size_t count = frameCount * (size_t)format->channels;
    for (size_t i = 0; i < count; ++i) {
        uint32_t word = 0;
        uint64_t wide = 0;
        switch (format->sampleFormat) {
            case kSampleInt16:
                word = (uint32_t)(bytes[0] | bytes[1] << 8) << 16;
                bytes += 2;
                break;
            case kSampleInt24:
                word = (uint32_t)(bytes[0] | bytes[1] << 8 | bytes[2] << 16) << 8;
                bytes += 3;
                break;
            case kSampleInt32:
            case kSampleFloat32:
                memcpy(&word, bytes, 4);
                bytes += 4;
                break;
            case kSampleFloat64:
                memcpy(&wide, bytes, 8);
                bytes += 8;
                break;
        }
        if (format->sampleFormat == kSampleFloat64) {
            Add(tally, wide, 8);
        } else {
            Add(tally, word, 4);
        }
    }
    tally->frames += frameCount;
    return true;
}

static const char* OutcomeName(RecordingOutcome outcome) {
    switch (outcome) {
        case kRecordingDecoded: return "decoded";
        case kRecordingNotOpened: return "not-opened";
        case kRecordingNotSound: return "not-sound";
        case kRecordingHasNoSound: return "has-no-sound";
        case kRecordingDecoderMissing: return "decoder-missing";
        case kRecordingStopped: return "stopped";
    }
    return "?";
}

static const char* const kFormatNames[] = {"int16", "int24", "int32", "float32", "float64"};

int main(int argc, char** argv) {
#ifdef _WIN32
    // As torvane-convert does: no DLL from the program's own folder.
    SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
#endif
    if (argc != 2) {
        fprintf(stderr, "usage: decode-check RECORDING\n");
        return 2;
    }
    Tally tally;
    memset(&tally, 0, sizeof tally);
    tally.checksum = 14695981039346656037ull;
    errno = 0;
    const RecordingOutcome outcome = DecodeRecording(argv[1], Count, &tally);
    if (outcome == kRecordingNotOpened) {
        printf("not-opened %s\n", errno == ENOENT   ? "ENOENT"
                                  : errno == EISDIR ? "EISDIR"
                                  : errno == EACCES ? "EACCES"
                                                    : "other");
        return 1;
    }
    if (outcome != kRecordingDecoded) {
        printf("%s\n", OutcomeName(outcome));
        return 1;
    }
    printf("decoded frames=%llu rate=%d channels=%d format=%s%s checksum=%016llx\n",
           (unsigned long long)tally.frames, tally.first.sampleRate, tally.first.channels,
           kFormatNames[tally.first.sampleFormat], tally.formatChanged ? " (changed)" : "",
           (unsigned long long)tally.checksum);
    return 0;
}
