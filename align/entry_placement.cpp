// Times and doubts from the passes' placement; see entry_placement.h.
#include "align/entry_placement.h"

#include <math.h>

#include "align/entry_rules.h"
#include "align/sound_frames.h"

static const double kDoubtfulMargin = 1.75;  // another start this little worse
static const double kDoubtfulCost = 4.0;     // a place that fits its entry this badly
static const size_t kBridgedEntries = 1;     // an entry between two in doubt is in doubt too
// A first phrase said again: after a pause this long, at least this alike (a correlation of
// the frames' loudness), of this many frames.
static const int kRetakePauseFrames = 25;
static const double kRetakeLikeness = 0.9;
static const int kRetakeShortestFrames = 50;
static const int kRetakeLongestFrames = 400;
static const int kRetakeShiftFrames = 3;
static const double kRetakeDepthDb = 24.0;

// Flags an entry that got no speech of its own, whose start has another place nearly as good,
// or whose place fits it badly.
static void FlagDoubts(const EntryPlacement* at, size_t count, AlignedEntry* entries) {
    for (size_t i = 0; i < count; ++i) {
        if (at->startOf[i] < 0) {
            entries[i].doubt |= kDoubtSqueezed;
        } else if (at->margin[i] < kDoubtfulMargin || at->cost[i] > kDoubtfulCost) {
            entries[i].doubt |= kDoubtWeak;
        }
    }
}

// An entry between doubtful ones is in the same trouble: a reader whose pauses mislead the
// alignment seldom does so for one entry alone.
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

// How alike two stretches of loudness of `length` frames are: their correlation, the second
// shifted by up to kRetakeShiftFrames either way to the best of it. Frames are taken no
// quieter than kRetakeDepthDb below the loudest of the first, and the last few are left
// out, so that where each fades into its pause counts for nothing.
static double Alike(const unsigned char* loud, int a, int b, int length) {
    int peak = 0;
    for (int t = 0; t < length; ++t) {
        peak = loud[a + t] > peak ? loud[a + t] : peak;
    }
    double floor = peak - 2 * kRetakeDepthDb;
    length -= kRetakeShiftFrames;
    double best = -1;
    for (int shift = -kRetakeShiftFrames; shift <= kRetakeShiftFrames; ++shift) {
        double sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0;
        for (int t = 0; t < length; ++t) {
            double x = loud[a + t] > floor ? loud[a + t] : floor;
            double y = loud[b + shift + t] > floor ? loud[b + shift + t] : floor;
            sa += x;
            sb += y;
            saa += x * x;
            sbb += y * y;
            sab += x * y;
        }
        double cov = sab - sa * sb / length;
        double va = saa - sa * sa / length, vb = sbb - sb * sb / length;
        if (va > 0 && vb > 0 && cov / sqrt(va * vb) > best) {
            best = cov / sqrt(va * vb);
        }
    }
    return best;
}

// A reader who breaks off and reads the line again: the entry's speech up to its first long
// pause is said again, loudness for loudness, right after it. Returns the segment where the
// full take begins, or `first`.
static int FullTake(const unsigned char* loud, const SpeechLayout* layout, int first, int end) {
    const SpeechSegment* seg = layout->seg;
    for (int s = first + 1; s < end; ++s) {
        if (seg[s].start - seg[s - 1].end < kRetakePauseFrames) {
            continue;
        }
        int length = seg[s - 1].end - seg[first].start;
        if (length < kRetakeShortestFrames || length > kRetakeLongestFrames ||
            seg[s].start + length + kRetakeShiftFrames > seg[end - 1].end ||
            seg[s].start < kRetakeShiftFrames) {
            return first;
        }
        return Alike(loud, seg[first].start, seg[s].start, length) >= kRetakeLikeness ? s : first;
    }
    return first;
}

void PlaceEntries(const EntryPlacement* at, size_t count, long long* speechEnd,
                  AlignedEntry* entries) {
    const SpeechSegment* seg = at->layout->seg;
    for (size_t i = 0; i < count; ++i) {
        entries[i].doubt = kDoubtNone;
        if (at->startOf[i] >= 0) {
            int first = FullTake(at->loudness, at->layout, at->startOf[i], at->endOf[i]);
            entries[i].startMs = seg[first].start * static_cast<long long>(kFrameMilliseconds);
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
