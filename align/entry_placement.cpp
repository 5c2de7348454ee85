// Times and doubts from the passes' placement; see entry_placement.h.
#include "align/entry_placement.h"

#include <math.h>

#include "align/entry_rules.h"
#include "align/sound_frames.h"

static const double kDoubtfulRatio = 1.6;    // speaking time beyond this ratio to the expected
static const int kDoubtfulPauseFrames = 15;  // a boundary pause shorter than this
static const double kDoubtfulMargin = 1.5;   // another start this little worse
static const double kClauseAmissLn = 0.3;    // a first or last clause a third off its text's length
static const size_t kBridgedEntries = 2;     // entries between two in doubt are in doubt too

// Whether the speech before the entry's first long pause and after its last are both far
// from what its text puts before its first mark and after its last: its pauses are most
// likely another entry's marks, and the entry straddles a boundary.
static bool ClausesAmiss(const EntryPlacement* at, size_t i) {
    const SpeechLayout* layout = at->layout;
    int first = at->startOf[i], end = at->endOf[i];
    if (at->freePauses[i] == 0) {
        return false;
    }
    int firstLong = -1, lastLong = -1;
    for (int s = first + 1; s < end; ++s) {
        if (layout->seg[s].start - layout->seg[s - 1].end >= kInnerPauseFreeFrames) {
            firstLong = firstLong < 0 ? s : firstLong;
            lastLong = s;
        }
    }
    if (firstLong < 0) {
        return false;
    }
    double head = static_cast<double>(layout->spoken[firstLong] - layout->spoken[first]);
    double tail = static_cast<double>(layout->spoken[end] - layout->spoken[lastLong]);
    double h = log((head + kDurationSoftFrames) / (at->expectedHead[i] + kDurationSoftFrames));
    double t = log((tail + kDurationSoftFrames) / (at->expectedTail[i] + kDurationSoftFrames));
    return fabs(h) > kClauseAmissLn && fabs(t) > kClauseAmissLn;
}

// Flags an entry whose speaking time is far from its text's, or whose start has another
// place nearly as good; and both entries at a boundary without a clear pause, or next to an
// entry that got no speech (either of them may be the one that is missing); and both entries
// at the start of one whose first and last clauses are both far from its text's.
static void FlagDoubts(const EntryPlacement* at, size_t count, AlignedEntry* entries) {
    const SpeechLayout* layout = at->layout;
    for (size_t i = 0; i < count; ++i) {
        unsigned here = 0, before = 0;
        if (at->startOf[i] < 0) {
            here |= kDoubtSqueezed;
            before |= kDoubtWeak;
            if (i + 1 < count) {
                entries[i + 1].doubt |= kDoubtWeak;
            }
        } else {
            int first = at->startOf[i], last = at->endOf[i] - 1;
            double spoken = static_cast<double>(layout->spoken[last + 1] - layout->spoken[first]);
            double ratio = spoken / at->expected[i];
            if (ratio > kDoubtfulRatio || ratio < 1.0 / kDoubtfulRatio) {
                here |= kDoubtWeak;
            }
            if (ClausesAmiss(at, i)) {
                here |= kDoubtWeak;
                before |= kDoubtWeak;
            }
            // Pauses as the alignment saw them: a faint breath in one does not shorten it.
            if (layout->pauseBefore[first] < kDoubtfulPauseFrames ||
                at->margin[i] < kDoubtfulMargin) {
                here |= kDoubtWeak;
                before |= kDoubtWeak;
            }
            if (layout->pauseAfter[last] < kDoubtfulPauseFrames) {
                here |= kDoubtWeak;
                if (i + 1 < count) {
                    entries[i + 1].doubt |= kDoubtWeak;
                }
            }
        }
        entries[i].doubt |= here;
        if (i > 0) {
            entries[i - 1].doubt |= before;
        }
    }
}

// One or two entries between doubtful ones are in the same trouble: a reader whose pauses
// mislead the alignment seldom does so for one entry alone.
static void BridgeDoubts(size_t count, AlignedEntry* entries) {
    size_t lastDoubt = count;  // none yet
    for (size_t i = 0; i < count; ++i) {
        if (!entries[i].doubt) {
            continue;
        }
        if (lastDoubt < count && i - lastDoubt <= kBridgedEntries + 1) {
            for (size_t k = lastDoubt + 1; k < i; ++k) {
                entries[k].doubt |= kDoubtWeak;
            }
        }
        lastDoubt = i;
    }
}

// Entries with no speech of their own share the room between their neighbours' speech (or
// follow the last speech, each as long as the shortest entry).
static void PlaceSpeechless(const int* startOf, size_t count, AlignedEntry* entries,
                            long long* speechEnd) {
    for (size_t i = 0; i < count;) {
        if (startOf[i] >= 0) {
            ++i;
            continue;
        }
        size_t last = i;
        while (last + 1 < count && startOf[last + 1] < 0) {
            ++last;
        }
        long long n = static_cast<long long>(last - i + 1);
        long long from = i > 0 ? speechEnd[i - 1] + kGapMs : 0;
        long long to =
            last + 1 < count ? entries[last + 1].startMs : from + n * (kShortestMs + kGapMs);
        long long share = (to - from) / n;
        for (size_t k = i; k <= last; ++k) {
            entries[k].startMs = from + static_cast<long long>(k - i) * share;
            speechEnd[k] = entries[k].startMs;
        }
        i = last + 1;
    }
}

// The timing rules: starts never go back and leave the entry before at least kTightestMs;
// ends linger, last at least kShortestMs where there is room, and stop kGapMs before the next.
static void ApplyTimingRules(AlignedEntry* entries, const long long* speechEnd, size_t count) {
    for (size_t i = 1; i < count; ++i) {
        long long earliest = entries[i - 1].startMs + kTightestMs + kGapMs;
        if (entries[i].startMs < earliest) {
            entries[i].startMs = earliest;
            entries[i].doubt |= kDoubtSqueezed;
        }
    }
    for (size_t i = 0; i < count; ++i) {
        long long end = speechEnd[i] + kLingerMs;
        if (end < entries[i].startMs + kShortestMs) {
            end = entries[i].startMs + kShortestMs;
        }
        if (i + 1 < count && end > entries[i + 1].startMs - kGapMs) {
            end = entries[i + 1].startMs - kGapMs;
        }
        entries[i].endMs = end;
    }
}

void PlaceEntries(const EntryPlacement* at, size_t count, long long* speechEnd,
                  AlignedEntry* entries) {
    const SpeechSegment* seg = at->layout->seg;
    for (size_t i = 0; i < count; ++i) {
        entries[i].doubt = kDoubtNone;
        if (at->startOf[i] >= 0) {
            entries[i].startMs =
                seg[at->startOf[i]].start * static_cast<long long>(kFrameMilliseconds);
            speechEnd[i] = seg[at->endOf[i] - 1].end * static_cast<long long>(kFrameMilliseconds);
        }
    }
    FlagDoubts(at, count, entries);
    BridgeDoubts(count, entries);
    PlaceSpeechless(at->startOf, count, entries, speechEnd);
    ApplyTimingRules(entries, speechEnd, count);
}

// Shares [from, to) among `n` entries with no text, each followed by a gap, none shorter
// than a millisecond.
static void ShareRoom(long long from, long long to, size_t n, AlignedEntry* entries) {
    long long share = (to - from) / static_cast<long long>(n);
    long long shown = share - kGapMs > 1 ? share - kGapMs : 1;
    for (size_t k = 0; k < n; ++k) {
        entries[k].startMs = from + static_cast<long long>(k) * (share > 1 ? share : 1);
        entries[k].endMs = entries[k].startMs + shown;
        entries[k].doubt = kDoubtNone;
    }
}

void PlaceEmptyEntries(const SpokenLength* lengths, size_t count, const AlignedEntry* spoken,
                       const long long* speechEnd, AlignedEntry* entries) {
    size_t k = 0;  // spoken entries copied so far
    for (size_t i = 0; i < count;) {
        if (lengths[i].morae > 0) {
            entries[i++] = spoken[k++];
            continue;
        }
        size_t n = 1;
        while (i + n < count && !(lengths[i + n].morae > 0)) {
            ++n;
        }
        bool speechAfter = i + n < count;
        long long from = 0, to;
        if (k > 0) {
            // The entry before keeps its linger up to half the pause.
            AlignedEntry* before = &entries[i - 1];
            long long pauseEnd = speechAfter ? spoken[k].startMs : before->endMs + kGapMs;
            long long half = speechEnd[k - 1] + (pauseEnd - speechEnd[k - 1]) / 2;
            from = before->endMs + kGapMs < half || !speechAfter ? before->endMs + kGapMs : half;
            if (before->endMs > from - kGapMs) {
                long long end = from - kGapMs;
                before->endMs = end > before->startMs ? end : before->startMs + 1;
            }
            from = from > before->endMs + kGapMs ? from : before->endMs + kGapMs;
            from = from > speechEnd[k - 1] ? from : speechEnd[k - 1];
        }
        to = speechAfter ? spoken[k].startMs
                         : from + static_cast<long long>(n) * (kShortestMs + kGapMs);
        ShareRoom(from, to, n, &entries[i]);
        i += n;
    }
}
