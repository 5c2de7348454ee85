// Times a script's entries to the speech of its recording, from the frames' loudness and
// each entry's spoken length: where the speech and its pauses are, which pauses are entry
// boundaries (a banded dynamic programme over the pauses), and how sure each placement is.
#pragma once

#include <stddef.h>

#include "align/entry_rules.h"
#include "align/sound_frames.h"
#include "align/spoken_length.h"

enum EntryDoubt {
    kDoubtNone = 0,
    kDoubtWeak = 1,      // no clear pause at a boundary, or a duration far from its text's
    kDoubtSqueezed = 2,  // no speech of its own was found for it: placed in what room there was
};

struct AlignedEntry {
    long long startMs;
    long long endMs;
    unsigned doubt;  // EntryDoubt bits
};

enum AlignOutcome {
    kAligned,
    kAlignNoSpeech,   // the recording holds no speech (silence, or steady noise)
    kAlignNoEntries,  // no entry to place
    kAlignOutOfMemory,
};

// Fills entries[i] for each of `count` entries, in order; `frames` is ended (EndSoundFrames).
// Entries in doubt are flagged; every entry gets a place, whatever the doubt. Holds memory
// only while it runs: about 2 KB per entry beyond the frames (10 hours with 9,100 entries
// take 23 MB in all).
AlignOutcome AlignEntries(const SoundFrames* frames, const SpokenLength* lengths, size_t count,
                          AlignedEntry* entries);
