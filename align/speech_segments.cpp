// Finding the speech runs of a recording; see speech_segments.h.
#include "align/speech_segments.h"

#include <stdlib.h>
#include <string.h>

#include "memory/arena.h"
#include "memory/growth.h"

static const int kBlockFrames = 50;        // the noise floor is followed in blocks of 0.5 s
static const int kFloorReachBlocks = 10;   // over 5 s either way
static const double kFloorShare = 0.10;    // the level below which this share of the frames lie
static const int kSpeechReachBlocks = 30;  // speech: over 15 s either way
static const double kSpeechShare = 0.95;
static const double kSpeechDriftDb = 12.0;  // how far below the whole's the speech may drift
static const int kOnsetReachFrames = 8;   // how far a run may grow into quieter frames at its edges
static const int kShortestRunFrames = 2;  // shorter runs are clicks
static const double kWeakBelowSpeechDb = 14.0;
// ... and this far below the loudest words within a second of it.
static const double kWeakBelowWordsDb = 10.0;
static const int kWordsNearFrames = 100;
// A run at least this long whose frames between the tenth and the ninetieth percentile of
// its loudness lie within this many dB is steady: syllables swing 15 dB and more.
static const int kSteadyShortestFrames = 50;
static const double kSteadySpreadDb = 10.0;

static double StepDb(int step) {
    return kQuietestLoudnessDb + step * 0.5;
}

static int DbStep(double db) {
    double step = (db - kQuietestLoudnessDb) * 2.0;
    if (step < 0) {
        return 0;
    }
    return step > 255 ? 255 : static_cast<int>(step + 0.5);
}

// The loudness step below which `share` of the frames lie.
static int Percentile(const size_t* histogram, size_t total, double share) {
    size_t wanted = static_cast<size_t>(share * total);
    size_t seen = 0;
    for (int step = 0; step < 256; ++step) {
        seen += histogram[step];
        if (seen > wanted) {
            return step;
        }
    }
    return 255;
}

// For each block, the Percentile of the frames within `reach` blocks either way.
static void SlidePercentile(const unsigned char* loud, int n, int reach, double share,
                            unsigned char* out, int blocks) {
    size_t window[256] = {0};
    size_t inWindow = 0;
    int addedUpTo = 0, removedUpTo = 0;  // frames [removedUpTo, addedUpTo) are in the window
    for (int b = 0; b < blocks; ++b) {
        int first = (b - reach) * kBlockFrames;
        int last = (b + reach + 1) * kBlockFrames;
        first = first < 0 ? 0 : first;
        last = last > n ? n : last;
        for (; addedUpTo < last; ++addedUpTo, ++inWindow) {
            ++window[loud[addedUpTo]];
        }
        for (; removedUpTo < first; ++removedUpTo, --inWindow) {
            --window[loud[removedUpTo]];
        }
        out[b] = static_cast<unsigned char>(Percentile(window, inWindow, share));
    }
}

static bool Append(SpeechSegments* segments, size_t* capacity, int start, int end) {
    if (!GrowArray(&segments->items, capacity, segments->count + 1, 1024)) {
        return false;
    }
    SpeechSegment* s = &segments->items[segments->count++];
    s->start = start;
    s->end = end;
    s->weak = false;
    s->steady = false;
    return true;
}

// The levels near each block of frames, which the thresholds follow.
struct NearLevels {
    int blocks;
    unsigned char* floor;   // per block, in loudness steps
    unsigned char* speech;  // ...
};

static void TakeNearLevels(Arena* arena, NearLevels* near) {
    near->floor = ArenaTake<unsigned char>(arena, near->blocks);
    near->speech = ArenaTake<unsigned char>(arena, near->blocks);
}

// The floor near each block: a low percentile of the frames within reach, which is the level
// of the pauses there (the quiet between phrases, or the music or noise under them). The
// speech near each block: a high percentile within a wider reach, so that a reader who
// drifts away from the microphone is still heard; never far below the whole's.
static void FollowLevels(const unsigned char* loud, int n, double speechDb, NearLevels* near) {
    SlidePercentile(loud, n, kFloorReachBlocks, kFloorShare, near->floor, near->blocks);
    SlidePercentile(loud, n, kSpeechReachBlocks, kSpeechShare, near->speech, near->blocks);
    int lowestSpeech = DbStep(speechDb - kSpeechDriftDb);
    for (int b = 0; b < near->blocks; ++b) {
        if (near->speech[b] < lowestSpeech) {
            near->speech[b] = static_cast<unsigned char>(lowestSpeech);
        }
    }
}

// Runs with hysteresis: a run begins at a frame at or above `on` and ends before a pause of
// kShortestPauseFrames frames below `off`. False when memory ran out.
static bool FindRuns(const unsigned char* loud, int n, const NearLevels* near,
                     SpeechSegments* segments) {
    size_t capacity = 0;
    int runStart = -1, quiet = 0, lastLoud = -1;
    int onStep = 0, offStep = 0, edgeStep = 0, thresholdsBlock = -1;
    for (int i = 0; i <= n; ++i) {
        if (i < n && i / kBlockFrames != thresholdsBlock) {
            thresholdsBlock = i / kBlockFrames;
            double floorDb = StepDb(near->floor[thresholdsBlock]);
            double speechDb = StepDb(near->speech[thresholdsBlock]);
            double above = 0.5 * (speechDb - floorDb);
            above = above < 6.0 ? 6.0 : (above > 24.0 ? 24.0 : above);
            double on = floorDb + above;
            if (on < speechDb - 32.0) {
                on = speechDb - 32.0;
            }
            double off = on - 4.0 > floorDb + 3.0 ? on - 4.0 : floorDb + 3.0;
            onStep = DbStep(on);
            offStep = DbStep(off);
            edgeStep = DbStep(floorDb + 3.0);
        }
        int level = i < n ? loud[i] : -1;
        if (runStart < 0) {
            if (level >= onStep && i < n) {
                runStart = i;
                lastLoud = i;
                quiet = 0;
            }
            continue;
        }
        if (level >= offStep) {
            lastLoud = i;
            quiet = 0;
            continue;
        }
        if (++quiet < kShortestPauseFrames && i < n) {
            continue;
        }
        int start = runStart, end = lastLoud + 1;
        runStart = -1;
        if (end - start < kShortestRunFrames) {
            continue;
        }
        // Grow into the quieter frames at either edge: soft onsets and fading ends.
        int previousEnd = segments->count ? segments->items[segments->count - 1].end : 0;
        for (int k = 0;
             k < kOnsetReachFrames && start - 1 > previousEnd && loud[start - 1] >= edgeStep; ++k) {
            --start;
        }
        for (int k = 0; k < kOnsetReachFrames && end < n && end < i && loud[end] >= edgeStep; ++k) {
            ++end;
        }
        if (!Append(segments, &capacity, start, end)) {
            return false;
        }
    }
    return true;
}

// Whether the frames of [start, end) keep within kSteadySpreadDb of one another, but for a
// tenth at either end.
static bool Steady(const unsigned char* loud, int start, int end) {
    if (end - start < kSteadyShortestFrames) {
        return false;
    }
    int histogram[256] = {0};
    for (int i = start; i < end; ++i) {
        ++histogram[loud[i]];
    }
    int tenth = (end - start) / 10, seen = 0, low = 0, high = 255;
    for (int step = 0; step < 256; ++step) {
        seen += histogram[step];
        if (seen > tenth) {
            low = step;
            break;
        }
    }
    seen = 0;
    for (int step = 255; step >= 0; --step) {
        seen += histogram[step];
        if (seen > tenth) {
            high = step;
            break;
        }
    }
    return high - low < 2 * kSteadySpreadDb;
}

// The loudest frame of each segment, in loudness steps.
static int PeakOf(const unsigned char* loud, const SpeechSegment* seg) {
    int peak = 0;
    for (int i = seg->start; i < seg->end; ++i) {
        peak = loud[i] > peak ? loud[i] : peak;
    }
    return peak;
}

// Whether a segment is much quieter than the speech near it: than the level of the speech
// over several seconds, and than the words within a second after it, or failing those
// before it (a quiet reader's soft first syllable is not a breath).
static bool Weak(const unsigned char* loud, const NearLevels* near, const SpeechSegments* segments,
                 size_t s) {
    const SpeechSegment* seg = &segments->items[s];
    int peak = PeakOf(loud, seg);
    if (peak >=
        near->speech[seg->start / kBlockFrames] - static_cast<int>(2 * kWeakBelowSpeechDb)) {
        return false;
    }
    int words = 0;
    for (size_t k = s + 1;
         k < segments->count && segments->items[k].start - seg->end < kWordsNearFrames; ++k) {
        int p = PeakOf(loud, &segments->items[k]);
        words = p > words ? p : words;
    }
    for (size_t k = s;
         words == 0 && k-- > 0 && seg->start - segments->items[k].end < kWordsNearFrames;) {
        int p = PeakOf(loud, &segments->items[k]);
        words = p > words ? p : words;
    }
    return words == 0 || peak < words - static_cast<int>(2 * kWeakBelowWordsDb);
}

static void MarkKinds(const unsigned char* loud, const NearLevels* near, SpeechSegments* segments) {
    for (size_t s = 0; s < segments->count; ++s) {
        SpeechSegment* seg = &segments->items[s];
        seg->weak = Weak(loud, near, segments, s);
        seg->steady = Steady(loud, seg->start, seg->end);
    }
}

SpeechOutcome FindSpeechSegments(const SoundFrames* frames, SpeechSegments* segments) {
    memset(segments, 0, sizeof *segments);
    const unsigned char* loud = frames->loudness;
    int n = static_cast<int>(frames->count);
    if (n == 0) {
        return kSpeechNone;
    }
    size_t histogram[256] = {0};
    for (int i = 0; i < n; ++i) {
        ++histogram[loud[i]];
    }
    int speechStep = Percentile(histogram, n, 0.95);
    int floorStep = Percentile(histogram, n, 0.10);
    segments->speechDb = StepDb(speechStep);
    segments->floorDb = StepDb(floorStep);
    if (segments->speechDb < -70.0 || segments->speechDb - segments->floorDb < 6.0) {
        return kSpeechNone;
    }
    NearLevels near;
    near.blocks = (n + kBlockFrames - 1) / kBlockFrames;
    Arena arena;
    BeginArena(&arena);
    TakeNearLevels(&arena, &near);
    if (!AllocateArena(&arena)) {
        return kSpeechOutOfMemory;
    }
    TakeNearLevels(&arena, &near);
    FollowLevels(loud, n, segments->speechDb, &near);
    SpeechOutcome outcome = kSpeechOutOfMemory;
    if (FindRuns(loud, n, &near, segments)) {
        MarkKinds(loud, &near, segments);
        outcome = segments->count > 0 ? kSpeechFound : kSpeechNone;
    } else {
        FreeSpeechSegments(segments);
    }
    FreeArena(&arena);
    return outcome;
}

void FreeSpeechSegments(SpeechSegments* segments) {
    free(segments->items);
    memset(segments, 0, sizeof *segments);
}
