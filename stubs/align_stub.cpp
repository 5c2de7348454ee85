// Stand-in for align/: loudness of 16-bit sound per 10 ms, and entries spread over the loud
// span of the recording in proportion to their spoken length.
#include <math.h>
#include <stdlib.h>

#include "align/aligner.h"

// The running sum of squares and the sample count of the frame being filled. They are file-wide,
// so a frame can span blocks and only one SoundFrames is built at a time.
static double s_squares;
static long long s_samples;

void BeginSoundFrames(SoundFrames* frames) {
    frames->loudness = NULL;
    frames->count = 0;
    frames->capacity = 0;
    frames->outOfMemory = false;
    s_squares = 0;
    s_samples = 0;
}

static void AppendFrame(SoundFrames* frames) {
    if (frames->count == frames->capacity) {
        // The buffer grows from 4096 bytes by doubling.
        const size_t capacity = frames->capacity == 0 ? 4096 : frames->capacity * 2;
        void* grown = realloc(frames->loudness, capacity);
        if (grown == NULL) {
            frames->outOfMemory = true;
            return;
        }
        frames->loudness = static_cast<unsigned char*>(grown);
        frames->capacity = capacity;
    }
    // The mean square is scaled by full scale squared, so a steady amplitude of 3277 gives about
    // 0.01, that is -20 dB, and is stored as 160.
    const double mean = s_squares / (s_samples > 0 ? s_samples : 1) / (32768.0 * 32768.0);
    double db = mean > 0 ? 10 * log10(mean) : kQuietestLoudnessDb;
    // Clamping to -100 through 0 dB keeps the stored byte between 0 and 200.
    db = db < kQuietestLoudnessDb ? kQuietestLoudnessDb : db > 0 ? 0 : db;
    frames->loudness[frames->count++] = static_cast<unsigned char>((db - kQuietestLoudnessDb) * 2);
    s_squares = 0;
    s_samples = 0;
}

bool AddSoundBlock(void* context, const SoundFormat* format, const void* samples,
                   size_t frameCount) {
    SoundFrames* frames = static_cast<SoundFrames*>(context);
    const short* values = static_cast<const short*>(samples);
    // Samples per 10 ms frame, for example 441 at 44100 Hz.
    const long long perFrame = format->sampleRate / 100;
    for (size_t i = 0; i < frameCount; ++i) {
        double sum = 0;
        for (int c = 0; c < format->channels; ++c) {
            sum += values[i * format->channels + c];
        }
        // The channels are averaged into one sample before it is squared.
        const double mixed = sum / format->channels;
        s_squares += mixed * mixed;
        if (++s_samples == perFrame) {
            AppendFrame(frames);
        }
    }
    return !frames->outOfMemory;
}

void EndSoundFrames(SoundFrames* frames) {
    // A partly filled last frame still becomes a frame.
    if (s_samples > 0) {
        AppendFrame(frames);
    }
}

void FreeSoundFrames(SoundFrames* frames) {
    free(frames->loudness);
    frames->loudness = NULL;
}

SpokenLength MeasureSpokenLength(const char* utf8, size_t length) {
    SpokenLength spoken = {0, 0, 0, 0};
    const unsigned char* text = reinterpret_cast<const unsigned char*>(utf8);
    for (size_t at = 0; at < length;) {
        const unsigned int lead = text[at];
        // The sequence length comes from the lead byte alone, and the loop below stops at the end
        // of the text.
        const size_t size = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        unsigned long c = size == 1 ? lead : lead & (0x3F >> (size - 1));
        for (size_t i = 1; i < size && at + i < length; ++i) {
            c = (c << 6) | (text[at + i] & 0x3F);
        }
        at += size;
        // Ideographic comma and full stop and fullwidth ! and ? count as pauses, unless they end
        // the text.
        if (c == 0x3001 || c == 0x3002 || c == 0xFF01 || c == 0xFF1F) {
            spoken.innerPauses += at < length ? 1 : 0;
        } else if ((c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z')) {
            spoken.morae += 0.6;
        } else if (c >= 0x4E00 && c <= 0x9FFF) {
            spoken.morae += 1.8;
        } else if (c >= 0x3040) {
            spoken.morae += 1;
        }
    }
    // Both parts are set to the whole length, because pauses are not used to split it.
    spoken.moraeBeforeFirstPause = spoken.morae;
    spoken.moraeAfterLastPause = spoken.morae;
    return spoken;
}

AlignOutcome AlignEntries(const SoundFrames* frames, const SpokenLength* lengths, size_t count,
                          AlignedEntry* entries) {
    size_t first = frames->count;
    size_t last = 0;
    for (size_t i = 0; i < frames->count; ++i) {
        // The loud span runs from the first to the last frame above -40 dB.
        if (FrameLoudnessDb(frames, i) > -40) {
            first = i < first ? i : first;
            last = i;
        }
    }
    if (first == frames->count) {
        return kAlignNoSpeech;
    }
    double total = 0;
    for (size_t i = 0; i < count; ++i) {
        total += lengths[i].morae;
    }
    if (count == 0 || total <= 0) {
        return kAlignNoEntries;
    }
    const double begin = first * 10.0;
    const double span = (last + 1 - first) * 10.0;
    double done = 0;
    for (size_t i = 0; i < count; ++i) {
        // Starts follow the running share of morae. With loud frames 100 to 399 (begin 1000 ms,
        // span 3000 ms), entries of 1 and 2 morae get 1000 to 1917 ms and 2000 to 3917 ms.
        entries[i].startMs = static_cast<long long>(begin + span * done / total);
        done += lengths[i].morae;
        // 83 ms is taken off each end, clamped so the end never falls before the start.
        entries[i].endMs = static_cast<long long>(begin + span * done / total) - 83;
        if (entries[i].endMs < entries[i].startMs) {
            entries[i].endMs = entries[i].startMs;
        }
        // Entries shorter than 833 ms are marked kDoubtSqueezed.
        entries[i].doubt = entries[i].endMs - entries[i].startMs < 833 ? kDoubtSqueezed : 0;
    }
    return kAligned;
}
