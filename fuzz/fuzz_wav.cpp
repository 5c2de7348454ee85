// Fuzzes the reading of WAV headers and samples, and the checks of cut recordings, on any
// bytes written to a file: nothing may be read out of bounds, and no more samples handed over
// than the file holds.
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include "decode/cut_short.h"
#include "decode/plain_wav.h"

namespace {

struct Handed {
    size_t bytes;
    int blocks;
};

bool Count(void* context, const SoundFormat* format, const void* samples, size_t frames) {
    static const size_t kSizes[] = {2, 3, 4, 4, 8};
    Handed* handed = (Handed*)context;
    const size_t bytes = frames * (size_t)format->channels * kSizes[format->sampleFormat];
    // Every byte handed over is read, so that ASan sees any that lie outside the block.
    volatile unsigned char sum = 0;
    for (size_t i = 0; i < bytes; ++i) {
        sum = sum + ((const unsigned char*)samples)[i];
    }
    handed->bytes += bytes;
    ++handed->blocks;
    return handed->blocks < 50;
}

char path[64];

void RemoveFile() {
    remove(path);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (path[0] == '\0') {
        snprintf(path, sizeof path, "/tmp/fuzz_wav.%d.wav", (int)getpid());
        atexit(RemoveFile);
    }
    FILE* file = fopen(path, "wb");
    if (file == NULL || fwrite(data, 1, size, file) != size || fclose(file) != 0) {
        abort();
    }
    HeaderSaysCutShort(path, size);
    Handed handed = {0, 0};
    RecordingOutcome outcome;
    if (ReadPlainWav(path, Count, &handed, &outcome)) {
        // 8-bit samples are handed over widened to two bytes each.
        if (handed.bytes > 2 * size) {
            fprintf(stderr, "fuzz_wav: %zu bytes handed over from a file of %zu\n", handed.bytes,
                    size);
            abort();
        }
        if (outcome == kRecordingDecoded && handed.blocks == 0) {
            fprintf(stderr, "fuzz_wav: decoded with nothing handed over\n");
            abort();
        }
    }
    return 0;
}
