// From where the passes put each entry to its times and doubts: starts where its speech
// begins, entries with no speech of their own between their neighbours, the timing rules of
// entry_rules.h, and a doubt on every entry whose place the recording does not make plain.
#pragma once

#include <stddef.h>

#include "align/aligner.h"
#include "align/banded_passes.h"

// Where the last pass put each entry, and what the doubts are judged from.
struct EntryPlacement {
    const SpeechLayout* layout;
    const unsigned char* loudness;  // the frames' (see SoundFrames)
    const float* margin;            // how much worse the best placement is that starts it elsewhere
    const float* cost;              // what its own place costs
    const int* startOf;             // first segment, or -1 for an entry with no speech of its own
    const int* endOf;
};

// Fills entries[i] for each of `count` entries; speechEnd holds `count` items of room.
void PlaceEntries(const EntryPlacement* at, size_t count, long long* speechEnd,
                  AlignedEntry* entries);

// Fills entries[i] for each of `count` entries from the places of those with text (`spoken`,
// in order, with where their speech ends): an entry with no text takes none, and sits in the
// pause between the speech before it and the speech after it, never in doubt. The entry before
// keeps its linger up to half of that pause.
void PlaceEmptyEntries(const SpokenLength* lengths, size_t count, const AlignedEntry* spoken,
                       const long long* speechEnd, AlignedEntry* entries);
