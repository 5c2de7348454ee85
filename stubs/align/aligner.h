// Stand-in: the declarations of align/aligner.h that torvane-convert calls.
#pragma once

#include <stddef.h>

#include "align/sound_frames.h"
#include "align/spoken_length.h"

// AlignEntries sets doubt to kDoubtSqueezed or 0.
enum EntryDoubt {
    kDoubtNone = 0,
    kDoubtWeak = 1,
    kDoubtSqueezed = 2,
};

// Start and end are in milliseconds.
struct AlignedEntry {
    long long startMs;
    long long endMs;
    unsigned doubt;
};

enum AlignOutcome {
    kAligned,
    kAlignNoSpeech,
    kAlignNoEntries,
    kAlignOutOfMemory,
};

// entries must have room for count items.
AlignOutcome AlignEntries(const SoundFrames* frames, const SpokenLength* lengths, size_t count,
                          AlignedEntry* entries);
