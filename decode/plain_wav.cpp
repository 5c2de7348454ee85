// Reading a WAV of plain samples block by block: the chunks up to "data" are walked, the
// "fmt " chunk tells the layout, and the samples are handed over as they lie in the file.
#include "decode/plain_wav.h"

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "decode/byte_order.h"

static const uint16_t kTagPcm = 1;
static const uint16_t kTagFloat = 3;
static const uint16_t kTagExtensible = 0xFFFE;
// The rest of the sub-format GUID that carries a format tag in its first two bytes.
static const unsigned char kTagGuidTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                               0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
static const size_t kBlockBytes = 64 * 1024;

struct WavLayout {
    SoundFormat format;
    unsigned frameBytes;
    bool widen8;  // unsigned 8-bit samples, handed over as 16-bit
};

// The layout a "fmt " chunk describes, if it is one of plain samples.
static bool ReadLayout(const unsigned char* body, uint32_t size, WavLayout* layout) {
    if (size < 16) {
        return false;
    }
    uint16_t tag = Le16(body);
    const unsigned channels = Le16(body + 2);
    const uint32_t rate = Le32(body + 4);
    const unsigned blockAlign = Le16(body + 12);
    const unsigned bits = Le16(body + 14);
    if (tag == kTagExtensible) {
        if (size < 40 || memcmp(body + 26, kTagGuidTail, sizeof kTagGuidTail) != 0) {
            return false;
        }
        tag = Le16(body + 24);
    }
    if (channels == 0 || rate == 0 || rate > 0x7FFFFFFF || blockAlign != channels * bits / 8) {
        return false;
    }
    layout->widen8 = false;
    if (tag == kTagPcm && bits == 8) {
        layout->format.sampleFormat = kSampleInt16;
        layout->widen8 = true;
    } else if (tag == kTagPcm && bits == 16) {
        layout->format.sampleFormat = kSampleInt16;
    } else if (tag == kTagPcm && bits == 24) {
        layout->format.sampleFormat = kSampleInt24;
    } else if (tag == kTagPcm && bits == 32) {
        layout->format.sampleFormat = kSampleInt32;
    } else if (tag == kTagFloat && bits == 32) {
        layout->format.sampleFormat = kSampleFloat32;
    } else if (tag == kTagFloat && bits == 64) {
        layout->format.sampleFormat = kSampleFloat64;
    } else {
        return false;
    }
    layout->format.sampleRate = static_cast<int>(rate);
    layout->format.channels = static_cast<int>(channels);
    layout->frameBytes = blockAlign;
    return true;
}

// Walks the chunks up to "data". Returns false when the file is not a WAV of plain samples;
// else *dataSize is the data chunk's declared size (0 or all ones when the writer never came
// back to fill it in) and the file stands at the first sample.
static bool FindSamples(FILE* file, WavLayout* layout, uint32_t* dataSize) {
    unsigned char header[12];
    if (fread(header, 1, sizeof header, file) != sizeof header || memcmp(header, "RIFF", 4) != 0 ||
        memcmp(header + 8, "WAVE", 4) != 0) {
        return false;
    }
    bool haveLayout = false;
    for (;;) {
        unsigned char chunk[8];
        if (fread(chunk, 1, sizeof chunk, file) != sizeof chunk) {
            return false;
        }
        const uint32_t size = Le32(chunk + 4);
        if (memcmp(chunk, "data", 4) == 0) {
            *dataSize = size;
            return haveLayout;
        }
        if (memcmp(chunk, "fmt ", 4) == 0) {
            unsigned char body[64];
            if (size > sizeof body || fread(body, 1, size, file) != size ||
                !ReadLayout(body, size, layout)) {
                return false;
            }
            haveLayout = true;
            if ((size & 1) != 0 && fseek(file, 1, SEEK_CUR) != 0) {
                return false;
            }
        } else if (size > 0x7FFFFFFE ||
                   fseek(file, static_cast<long>(size + (size & 1)), SEEK_CUR) != 0) {
            return false;
        }
    }
}

bool ReadPlainWav(const char* path, SoundConsumer consume, void* context,
                  RecordingOutcome* outcome) {
    FILE* file = fopen(path, "rb");
    if (file == NULL) {
        return false;
    }
    WavLayout layout;
    uint32_t dataSize = 0;
    if (!FindSamples(file, &layout, &dataSize)) {
        fclose(file);
        return false;
    }
    // A declared size is taken at its word: fewer bytes in the file is a cut recording.
    const bool sized = dataSize != 0 && dataSize != 0xFFFFFFFFu;
    uint64_t left = sized ? dataSize - dataSize % layout.frameBytes : UINT64_MAX;
    const size_t blockFrames = kBlockBytes / layout.frameBytes + 1;
    unsigned char* block = static_cast<unsigned char*>(malloc(blockFrames * layout.frameBytes));
    int16_t* widened =
        layout.widen8
            ? static_cast<int16_t*>(malloc(blockFrames * layout.frameBytes * sizeof(int16_t)))
            : NULL;
    uint64_t frames = 0;
    *outcome = kRecordingDecoded;
    if (block == NULL || (layout.widen8 && widened == NULL)) {
        *outcome = kRecordingNotSound;
    }
    while (*outcome == kRecordingDecoded && left > 0) {
        size_t want = blockFrames * layout.frameBytes;
        if (want > left) {
            want = static_cast<size_t>(left);
        }
        const size_t got = fread(block, 1, want, file);
        const size_t blockCount = got / layout.frameBytes;
        if (blockCount == 0) {
            if (sized || ferror(file)) {
                *outcome = kRecordingNotSound;
            }
            break;
        }
        const void* samples = block;
        if (layout.widen8) {
            for (size_t i = 0; i < blockCount * layout.frameBytes; ++i) {
                widened[i] = static_cast<int16_t>((block[i] - 128) * 256);
            }
            samples = widened;
        }
        frames += blockCount;
        left -= blockCount * layout.frameBytes;
        if (!consume(context, &layout.format, samples, blockCount)) {
            *outcome = kRecordingStopped;
        } else if (got < want) {
            // The end of the file: short of a declared size, the recording was cut.
            *outcome = sized ? kRecordingNotSound : kRecordingDecoded;
            break;
        }
    }
    if (*outcome == kRecordingDecoded && frames == 0) {
        *outcome = kRecordingNotSound;
    }
    free(widened);
    free(block);
    fclose(file);
    return true;
}
