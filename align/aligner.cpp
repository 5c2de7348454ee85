// Aligning a script's entries to its recording; see aligner.h. Three banded passes: a rough
// one over all the speech in proportion to the texts; one around its placement, with the
// speaking rate learnt from it near each entry; and one around that, with the pause this
// reader leaves between entries. The placement and its doubts follow; entries with no text
// are placed last, in the pauses.
#include "align/aligner.h"

#include <stdlib.h>

#include "align/banded_passes.h"
#include "align/entry_placement.h"
#include "align/speech_segments.h"
#include "memory/arena.h"

static const int kBandFramesFirst = 5000;   // reach of a row, in speaking time, first pass
static const int kBandFramesSecond = 1000;  // around the placement of the pass before
static const int kPasses = 3;
static const int kLocalRateReach = 5;  // entries either side that set the local rate
// Speech runs at 4 to 16 morae a second; a few lines after long music could say otherwise.
static const double kFewestFramesPerMora = 6.0;
static const double kMostFramesPerMora = 25.0;

// What the alignment keeps from its start to its end, in one allocation.
struct AlignerArrays {
    SpeechLayout layout;
    double* weight;  // per entry, morae (at least one)
    double* expected;
    float* margin;
    float* cost;
    int* startOf;
    int* endOf;
    int* bandLow;       // per row (entries and one)
    int* bandHigh;      // ...
    size_t* rowOffset;  // ...
    double* centres;    // ... where each row's band is centred, in speaking frames
    long long* speechEnd;
    double boundaryClear;         // see AlignPass
    int* boundaryPauses;          // per entry, the pause before it as the second pass placed it
    SpokenLength* spokenLengths;  // the entries with something to say, in order
    AlignedEntry* spokenEntries;  // ... and their places
};

static void TakeAlignerArrays(Arena* arena, size_t count, size_t segments, AlignerArrays* a) {
    a->layout.lnTable = ArenaTake<double>(arena, kLnTableSize);
    a->layout.spoken = ArenaTake<long long>(arena, segments + 1);
    a->layout.pauseBefore = ArenaTake<int>(arena, segments);
    a->layout.pauseAfter = ArenaTake<int>(arena, segments);
    a->layout.skipInner = ArenaTake<double>(arena, segments + 1);
    a->layout.skipOuter = ArenaTake<double>(arena, segments + 1);
    a->weight = ArenaTake<double>(arena, count);
    a->expected = ArenaTake<double>(arena, count);
    a->margin = ArenaTake<float>(arena, count);
    a->cost = ArenaTake<float>(arena, count);
    a->startOf = ArenaTake<int>(arena, count);
    a->endOf = ArenaTake<int>(arena, count);
    a->bandLow = ArenaTake<int>(arena, count + 1);
    a->bandHigh = ArenaTake<int>(arena, count + 1);
    a->rowOffset = ArenaTake<size_t>(arena, count + 1);
    a->centres = ArenaTake<double>(arena, count + 1);
    a->speechEnd = ArenaTake<long long>(arena, count);
    a->boundaryPauses = ArenaTake<int>(arena, count);
    a->spokenLengths = ArenaTake<SpokenLength>(arena, count);
    a->spokenEntries = ArenaTake<AlignedEntry>(arena, count);
}

// A pass's cells, whose number its bands set.
static void TakePassArrays(Arena* arena, size_t cells, AlignPass* pass) {
    pass->back = ArenaTake<int>(arena, cells);
    pass->forward = pass->margin != NULL ? ArenaTake<float>(arena, cells) : NULL;
    pass->rows = ArenaTake<double>(arena, 2 * pass->widest);
}

// Runs one pass with its cells in an allocation of their own, freed before the next pass
// takes its own. False when memory ran out.
static bool RunPassWithCells(const SpeechLayout* layout, size_t count, size_t cells,
                             AlignPass* pass) {
    Arena arena;
    BeginArena(&arena);
    TakePassArrays(&arena, cells, pass);
    if (!AllocateArena(&arena)) {
        return false;
    }
    TakePassArrays(&arena, cells, pass);
    RunPass(layout, count, pass);
    FreeArena(&arena);
    return true;
}

// Each entry's weight and free pauses; returns the speaking rate, in frames per mora, that
// spreads the entries over all the speech.
static double SetWeights(const SpokenLength* lengths, size_t count, AlignerArrays* a) {
    double totalWeight = 0;
    for (size_t i = 0; i < count; ++i) {
        a->weight[i] = lengths[i].morae > 1.0 ? lengths[i].morae : 1.0;
        totalWeight += a->weight[i];
    }
    double framesPerMora = a->layout.spoken[a->layout.segments] / totalWeight;
    framesPerMora = framesPerMora < kFewestFramesPerMora ? kFewestFramesPerMora : framesPerMora;
    return framesPerMora > kMostFramesPerMora ? kMostFramesPerMora : framesPerMora;
}

// The first pass's expectations: every entry at one rate, centred where the texts before it
// would end.
static void ExpectAtOneRate(size_t count, double framesPerMora, AlignerArrays* a) {
    double sum = 0;
    for (size_t i = 0; i <= count; ++i) {
        a->centres[i] = sum * framesPerMora;
        if (i < count) {
            a->expected[i] = a->weight[i] * framesPerMora;
            sum += a->weight[i];
        }
    }
}

static int CompareInts(const void* a, const void* b) {
    int x = *static_cast<const int*>(a), y = *static_cast<const int*>(b);
    return x < y ? -1 : (x > y ? 1 : 0);
}

// How long a pause between entries must be to be clear: as long as four in five of those
// the pass before put between entries that both took speech, within the bounds.
static double LearnBoundaryClear(size_t count, AlignerArrays* a) {
    int n = 0;
    for (size_t i = 1; i < count; ++i) {
        if (a->startOf[i] >= 0 && a->startOf[i - 1] >= 0) {
            a->boundaryPauses[n++] = a->layout.pauseBefore[a->startOf[i]];
        }
    }
    if (n == 0) {
        return kBoundaryClearShortest;
    }
    qsort(a->boundaryPauses, n, sizeof(int), CompareInts);
    double clear = a->boundaryPauses[n / 5];
    clear = clear < kBoundaryClearShortest ? kBoundaryClearShortest : clear;
    return clear > kBoundaryClearLongest ? kBoundaryClearLongest : clear;
}

static int CompareDoubles(const void* a, const void* b) {
    double x = *static_cast<const double*>(a), y = *static_cast<const double*>(b);
    return x < y ? -1 : (x > y ? 1 : 0);
}

// Bands centred where the pass before put each entry.
static void CentreOnPlaces(size_t count, AlignerArrays* a) {
    for (size_t i = 0; i <= count; ++i) {
        int p = i < count ? (a->startOf[i] >= 0 ? a->startOf[i] : a->endOf[i]) : a->layout.segments;
        a->centres[i] = static_cast<double>(a->layout.spoken[p]);
    }
}

// The second pass's expectations: the speaking rate overall from the entries the first pass
// placed, then near each entry; bands centred where the first pass put each entry.
static void ExpectAtLearntRates(size_t count, double framesPerMora, AlignerArrays* a) {
    const long long* spoken = a->layout.spoken;
    const int* startOf = a->startOf;
    const int* endOf = a->endOf;
    double placedFrames = 0, placedWeight = 0;
    for (size_t i = 0; i < count; ++i) {
        if (startOf[i] >= 0) {
            placedFrames += spoken[endOf[i]] - spoken[startOf[i]];
            placedWeight += a->weight[i];
        }
    }
    if (placedWeight > 0) {
        framesPerMora = placedFrames / placedWeight;
    }
    double ratios[2 * kLocalRateReach + 1];
    for (size_t i = 0; i < count; ++i) {
        int n = 0;
        for (long long j = static_cast<long long>(i) - kLocalRateReach;
             j <= static_cast<long long>(i) + kLocalRateReach; ++j) {
            if (j >= 0 && j < static_cast<long long>(count) && startOf[j] >= 0) {
                ratios[n++] =
                    (spoken[endOf[j]] - spoken[startOf[j]]) / (a->weight[j] * framesPerMora);
            }
        }
        double local = 1.0;
        if (n > 0) {
            qsort(ratios, n, sizeof(double), CompareDoubles);
            local = ratios[n / 2];
            local = local < 0.6 ? 0.6 : (local > 1.6 ? 1.6 : local);
        }
        a->expected[i] = a->weight[i] * framesPerMora * local;
    }
    CentreOnPlaces(count, a);
}

static AlignOutcome AlignWithArrays(const SpeechSegments* speech, const unsigned char* loudness,
                                    const SpokenLength* lengths, size_t count, AlignerArrays* a,
                                    AlignedEntry* entries) {
    FillSpeechLayout(speech, &a->layout);
    double framesPerMora = SetWeights(lengths, count, a);
    a->boundaryClear = kBoundaryClearShortest;
    ExpectAtOneRate(count, framesPerMora, a);
    // A rough pass over all the speech; a fine one around it, at the rates it learnt; and a
    // last one around that, with the pauses between entries that this reader makes.
    for (int passNumber = 0; passNumber < kPasses; ++passNumber) {
        // The last pass also keeps the costs to each cell, for the margins.
        bool last = passNumber == kPasses - 1;
        AlignPass pass = {lengths,
                          a->expected,
                          a->boundaryClear,
                          passNumber == 0,
                          a->bandLow,
                          a->bandHigh,
                          a->rowOffset,
                          NULL,
                          a->startOf,
                          a->endOf,
                          NULL,
                          last ? a->margin : NULL,
                          last ? a->cost : NULL,
                          NULL,
                          0};
        size_t cells = SetBands(&a->layout, a->centres, count,
                                passNumber == 0 ? kBandFramesFirst : kBandFramesSecond, &pass);
        if (!RunPassWithCells(&a->layout, count, cells, &pass)) {
            return kAlignOutOfMemory;
        }
        if (passNumber == 0) {
            ExpectAtLearntRates(count, framesPerMora, a);
        } else if (!last) {
            a->boundaryClear = LearnBoundaryClear(count, a);
            CentreOnPlaces(count, a);
        }
    }
    EntryPlacement placement = {&a->layout, loudness, a->margin, a->cost, a->startOf, a->endOf};
    PlaceEntries(&placement, count, a->speechEnd, entries);
    return kAligned;
}

// A length given without the places of its marks, only how many there are and the morae
// before the first and after the last: its first and last marks where those put them.
static void CompleteMarks(SpokenLength* length) {
    if (length->marks > 0 || length->innerPauses <= 0) {
        return;
    }
    length->markMorae[0] = static_cast<float>(length->moraeBeforeFirstPause);
    length->markKind[0] = kMarkComma;
    length->marks = 1;
    if (length->innerPauses >= 2) {
        length->markMorae[1] = static_cast<float>(length->morae - length->moraeAfterLastPause);
        length->markKind[1] = kMarkComma;
        length->marks = 2;
    }
}

// Entries with something to say; an entry with no text takes no speech.
static size_t CountSpoken(const SpokenLength* lengths, size_t count) {
    size_t spoken = 0;
    for (size_t i = 0; i < count; ++i) {
        spoken += lengths[i].morae > 0;
    }
    return spoken;
}

AlignOutcome AlignEntries(const SoundFrames* frames, const SpokenLength* lengths, size_t count,
                          AlignedEntry* entries) {
    const size_t spoken = CountSpoken(lengths, count);
    if (spoken == 0) {
        return kAlignNoEntries;
    }
    SpeechSegments speech;
    SpeechOutcome found = FindSpeechSegments(frames, &speech);
    if (found == kSpeechOutOfMemory) {
        return kAlignOutOfMemory;
    }
    if (found == kSpeechNone) {
        return kAlignNoSpeech;
    }
    Arena arena;
    BeginArena(&arena);
    AlignerArrays arrays;
    TakeAlignerArrays(&arena, spoken, speech.count, &arrays);
    AlignOutcome outcome = kAlignOutOfMemory;
    if (AllocateArena(&arena)) {
        TakeAlignerArrays(&arena, spoken, speech.count, &arrays);
        for (size_t i = 0, k = 0; i < count; ++i) {
            if (lengths[i].morae > 0) {
                arrays.spokenLengths[k] = lengths[i];
                CompleteMarks(&arrays.spokenLengths[k++]);
            }
        }
        outcome = AlignWithArrays(&speech, frames->loudness, arrays.spokenLengths, spoken, &arrays,
                                  arrays.spokenEntries);
        if (outcome == kAligned) {
            PlaceEmptyEntries(lengths, count, arrays.spokenEntries, arrays.speechEnd, entries);
        }
    }
    FreeArena(&arena);
    FreeSpeechSegments(&speech);
    return outcome;
}
