// The banded dynamic programme that places a script's entries on the speech segments of its
// recording.
//
// Each entry takes a run of consecutive speech segments; segments between entries (music,
// fillers, coughs) may belong to none, and an entry with no speech of its own may be placed
// between its neighbours. F(i, p) is the least cost of placing entries before i within the
// segments before p; the cost weighs each entry's speaking time against its text's, the
// pauses at its boundaries (long is likely) and inside it (long is unlikely, except where its
// punctuation stands). Row i only spans the segments near where entry i is expected, so the
// table grows with the entries, not with their product with the segments.
#pragma once

#include <stddef.h>

#include "align/speech_segments.h"
#include "align/spoken_length.h"

// Shared with the placement's doubts and the rates between the passes (frames are 10 ms).
// A pause between entries this long is clear, whoever reads; one as long as most of the
// reader's own pauses between entries is clear too, and at this length at the latest.
const double kBoundaryClearShortest = 25;
const double kBoundaryClearLongest = 50;
const double kDurationSoftFrames = 30;    // keeps very short entries from weighing too much
const double kInnerPauseFreeFrames = 12;  // a pause inside an entry shorter than this is free

// The speech segments as the passes read them.
struct SpeechLayout {
    const SpeechSegment* seg;
    int segments;
    long long* spoken;  // spoken[s]: speaking frames before segment s; segments + 1 of them
    int* pauseBefore;   // effective pause before segment s, faint segments not counted
    int* pauseAfter;
    // What skipping the segments before s costs beyond each run's toll, between entries and
    // before the first or after the last; segments + 1 of each.
    double* skipInner;
    double* skipOuter;
    double* lnTable;  // ln(frames + soft) for frames < kLnTableSize
};

const int kLnTableSize = 8192;

// One pass over the entries: what they are expected to take, and where it places them.
struct AlignPass {
    const SpokenLength* lengths;  // per entry, its morae and where its marks stand
    const double* expected;       // per entry, speaking frames
    double boundaryClear;         // a pause this long (frames) is a clear boundary between entries
    // The first pass's rough reckoning of the marks: each excuses one of an entry's costliest
    // pauses, wherever it stands. (The last pass matches them to the pauses in order.)
    bool rough;
    int* bandLow;       // per row, first position
    int* bandHigh;      // per row, last position
    size_t* rowOffset;  // per row, where its back pointers start
    int* back;          // per cell
    int* startOf;       // per entry, first segment or -1
    int* endOf;         // per entry, one past its last segment
    float* forward;     // per cell, the least cost to get there (for the margins), or NULL
    float* margin;      // per entry, see RunPass, or NULL
    float* cost;        // per entry, what its own place costs; with the margins
    double* rows;       // two rows of costs, each as wide as the widest band
    size_t widest;
};

// Fills the layout's arrays from the segments.
void FillSpeechLayout(const SpeechSegments* speech, SpeechLayout* layout);

// The rows' bands: positions whose speaking time lies within `reach` of `centre[i]`; then
// each row's offset among the cells. Returns how many cells the rows hold, and sets
// pass->widest.
size_t SetBands(const SpeechLayout* layout, const double* centre, size_t count, int reach,
                AlignPass* pass);

// Fills the back pointers of rows 0..count and each entry's place; with pass->margin, also
// how much worse the best placement is that starts the entry elsewhere (a quarter second or
// more away), and what each entry's own place costs (its speaking time, boundaries and
// pauses). pass->back, pass->rows and, with the margins, pass->forward hold what SetBands
// counted.
void RunPass(const SpeechLayout* layout, size_t count, AlignPass* pass);
