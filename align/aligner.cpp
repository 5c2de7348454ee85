// The banded alignment of entries to speech segments, and the timing rules; see aligner.h.
//
// Each entry takes a run of consecutive speech segments; segments between entries (music,
// fillers, coughs) may belong to none, and an entry with no speech of its own may be placed
// between its neighbours. F(i, p) is the least cost of placing entries before i within the
// segments before p; the cost weighs each entry's speaking time against its text's, the
// pauses at its boundaries (long is likely) and inside it (long is unlikely, except where its
// punctuation stands). Row i only spans the segments near where entry i is expected, so the
// table grows with the entries, not with their product with the segments.
#include "align/aligner.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "align/speech_segments.h"

namespace {

// Costs (frames are 10 ms).
const double kDurationSpread = 0.3;     // natural log of speaking-time ratio per unit of cost
const double kDurationSoftFrames = 30;  // keeps very short entries from weighing too much
const double kInnerPauseCost = 3.0;     // a long pause inside an entry where no mark stands
const double kInnerPauseFreeFrames = 12;
const double kInnerPauseFullFrames = 40;
const double kHeadShare = 0.4;     // a mark's pause comes after at least this share of its lead
const double kBoundaryCost = 2.0;  // an entry edge with no pause beside it
const double kBoundaryClearFrames = 50;  // a pause this long is a clear boundary
const double kSkipCost = 0.6;            // speech that belongs to no entry: each segment
const double kSkipWeakCost = 0.2;        // ... a faint one
const double kSkipCostPerSecond = 0.8;   // ... and each second of it
const double kSkipOuterCost = 0.6;       // before the first entry or after the last (music)
const double kSkipOuterPerSecond = 0.05;
// A short run of speech between two long pauses inside an entry (a filler in a hesitation)
// makes the second of them cost no more than this.
const double kFillerInsideCost = 0.8;
const int kFillerFrames = 80;
const double kEmptyEntryCost = 6.0;  // an entry given no speech
const double kWeakStartCost = 3.0;   // an entry that begins with a faint sound
const int kMaxFreePauses = 8;
const int kBandFramesFirst = 5000;   // reach of a row, in speaking time, first pass
const int kBandFramesSecond = 1000;  // around the first pass's placement
const int kLocalRateReach = 5;       // entries either side that set the local rate
const double kFewestFramesPerMora = 6.0;
const double kMostFramesPerMora = 25.0;

// Doubt.
const double kDoubtfulRatio = 1.6;    // speaking time beyond this ratio to the expected
const int kDoubtfulPauseFrames = 15;  // a boundary pause shorter than this
const double kDoubtfulMargin = 1.5;   // another start this little worse
const int kMarginFrames = 25;         // counts as another start this far away
const double kClauseAmissLn = 0.3;    // a first or last clause a third off its text's length
const size_t kBridgedEntries = 2;     // entries between two in doubt are in doubt too

const int kNone = -3;      // unreachable
const int kFromSkip = -1;  // back pointers that are not a segment position
const int kFromEmpty = -2;

struct Layout {
    const SpeechSegment* seg;
    int segments;
    long long* spoken;  // spoken[s]: speaking frames before segment s
    int* pauseBefore;   // effective pause before segment s, faint segments not counted
    int* pauseAfter;
    double* lnTable;  // ln(frames + soft) for frames < tableSize
    int tableSize;
};

struct Pass {
    const double* expected;      // per entry, speaking frames
    const double* expectedHead;  // per entry, speaking frames before its first mark
    const double* expectedTail;  // per entry, speaking frames after its last mark
    const int* freePauses;
    const int* bandLow;   // per row, first position
    const int* bandHigh;  // per row, last position
    size_t* rowOffset;    // per row, where its back pointers start
    int* back;
    int* startOf;    // per entry, first segment or -1
    int* endOf;      // per entry, one past its last segment
    float* forward;  // per cell, the least cost to get there (for the margins), or NULL
    float* margin;   // per entry, see Margins, or NULL
};

double LnSoft(const Layout* layout, long long frames) {
    if (frames < layout->tableSize) {
        return layout->lnTable[frames];
    }
    return log(frames + kDurationSoftFrames);
}

double Ramp(double value, double from, double to) {
    double t = (value - from) / (to - from);
    return t < 0 ? 0 : (t > 1 ? 1 : t);
}

double BoundaryCost(int pauseFrames) {
    return kBoundaryCost * Ramp(kBoundaryClearFrames - pauseFrames, 0, kBoundaryClearFrames - 5);
}

double SkipCost(const SpeechSegment* s, bool outer) {
    double seconds = (double)(s->end - s->start) / kFramesPerSecond;
    if (outer) {
        return kSkipOuterCost + kSkipOuterPerSecond * seconds;
    }
    return (s->weak ? kSkipWeakCost : kSkipCost) + kSkipCostPerSecond * seconds;
}

// Calls visit(q, cost) for each end q in [qFirst, qLast] of entry i begun at segment p (its
// segments are p..q-1): the cost of its speaking time, its boundaries and its inner pauses.
template <typename Visit>
void VisitEnds(const Layout* layout, const Pass* pass, size_t i, int p, int qFirst, int qLast,
               Visit visit) {
    if (p >= layout->segments) {
        return;  // no speech left to begin with
    }
    double expected = pass->expected[i];
    double lnExpected = log(expected + kDurationSoftFrames);
    long long longest = (long long)(2.5 * expected) + 3 * kFramesPerSecond;
    int freePauses = pass->freePauses[i];
    // A faint sound (a breath, a click) before the words is unlikely to be where they begin.
    // (One after them may well be where they end: the last syllable fades.)
    double startCost =
        BoundaryCost(layout->pauseBefore[p]) + (layout->seg[p].weak ? kWeakStartCost : 0);
    double innerSum = 0;
    double freed[kMaxFreePauses];
    int freedCount = 0;
    double freedSum = 0;
    bool longSeen = false;
    bool previousLong = false;
    double headNeeded = kHeadShare * pass->expectedHead[i];
    double tailNeeded = kHeadShare * pass->expectedTail[i];
    long long lastLongAt = -1;   // speaking frames before the last long pause
    double lastLongExcused = 0;  // its cost, if the entry's marks excused it
    for (int q = p + 1; q <= qLast; ++q) {
        long long spoken = layout->spoken[q] - layout->spoken[p];
        if (spoken > longest && q > p + 1) {
            break;
        }
        if (q > p + 1) {
            // The pause between segments q-2 and q-1 is now inside the entry.
            int pause = layout->seg[q - 1].start - layout->seg[q - 2].end;
            double c = kInnerPauseCost * Ramp(pause, kInnerPauseFreeFrames, kInnerPauseFullFrames);
            const SpeechSegment* between = &layout->seg[q - 2];
            if (previousLong && between->end - between->start < kFillerFrames &&
                c > kFillerInsideCost) {
                c = kFillerInsideCost;
            }
            previousLong = pause >= kInnerPauseFreeFrames;
            innerSum += c;
            // The entry's marks excuse its longest pauses; not a first one that comes too
            // soon for its first mark (a filler before the line).
            bool excusable = true;
            if (c > 0 && !longSeen) {
                longSeen = true;
                excusable = layout->spoken[q - 1] - layout->spoken[p] >= headNeeded;
            }
            if (c > 0) {
                lastLongAt = layout->spoken[q - 1];
                lastLongExcused = freePauses > 0 && excusable ? c : 0;
            }
            if (freePauses > 0 && c > 0 && excusable) {
                if (freedCount < freePauses) {
                    freed[freedCount++] = c;
                    freedSum += c;
                } else {
                    int smallest = 0;
                    for (int k = 1; k < freedCount; ++k) {
                        if (freed[k] < freed[smallest]) {
                            smallest = k;
                        }
                    }
                    if (c > freed[smallest]) {
                        freedSum += c - freed[smallest];
                        freed[smallest] = c;
                    }
                }
            }
        }
        if (q < qFirst) {
            continue;
        }
        double d = (LnSoft(layout, spoken) - lnExpected) / kDurationSpread;
        // Nor a last one that leaves too little after it (a filler after the line).
        double tailCost = 0;
        if (lastLongAt >= 0 && layout->spoken[q] - lastLongAt < tailNeeded) {
            tailCost = lastLongExcused;
        }
        visit(q, startCost + d * d + innerSum - freedSum + tailCost +
                     BoundaryCost(layout->pauseAfter[q - 1]));
    }
}

// Skipping is cheaper before the first entry and after the last.
bool OuterRow(size_t row, size_t count) {
    return row == 0 || row == count;
}

// For each entry, how much the best placement that starts it elsewhere (a quarter second or
// more away) costs beyond the best: the costs to finish from each position are taken from the
// end backwards, and joined to the costs to get there that the forward pass kept.
void Margins(const Layout* layout, size_t count, Pass* pass, double* row, size_t widest) {
    int m = layout->segments;
    double* later = row;  // row i+1 of the costs to finish
    double* here = row + widest;
    int low = pass->bandLow[count], high = pass->bandHigh[count];
    later[high - low] = high == m ? 0 : HUGE_VAL;
    for (int p = high - 1; p >= low; --p) {
        later[p - low] = later[p + 1 - low] + SkipCost(&layout->seg[p], true);
    }
    for (size_t i = count; i-- > 0;) {
        int laterLow = low, laterHigh = high;
        low = pass->bandLow[i];
        high = pass->bandHigh[i];
        const float* forward = pass->forward + pass->rowOffset[i];
        int chosen = pass->startOf[i];
        double best = HUGE_VAL, elsewhere = HUGE_VAL;
        bool outer = OuterRow(i, count);
        for (int p = high; p >= low; --p) {
            double finish = HUGE_VAL;
            if (p < high) {
                finish = here[p + 1 - low] + SkipCost(&layout->seg[p], outer);
            }
            if (p >= laterLow && p <= laterHigh) {
                double empty = kEmptyEntryCost + later[p - laterLow];
                finish = empty < finish ? empty : finish;
            }
            double entry = HUGE_VAL;
            int qFirst = p + 1 > laterLow ? p + 1 : laterLow;
            VisitEnds(layout, pass, i, p, qFirst, laterHigh < m ? laterHigh : m,
                      [&](int q, double cost) {
                          double through = cost + later[q - laterLow];
                          entry = through < entry ? through : entry;
                      });
            finish = entry < finish ? entry : finish;
            here[p - low] = finish;
            if (entry < HUGE_VAL && forward[p - low] < HUGE_VAL && chosen >= 0) {
                double total = forward[p - low] + entry;
                int distance = layout->seg[p].start - layout->seg[chosen].start;
                if (p == chosen) {
                    best = total;
                } else if ((distance > kMarginFrames || distance < -kMarginFrames) &&
                           total < elsewhere) {
                    elsewhere = total;
                }
            }
        }
        pass->margin[i] = (float)(chosen >= 0 ? elsewhere - best : 0);
        double* t = later;
        later = here;
        here = t;
    }
}

// Fills the back pointers of rows 0..count and each entry's place; with pass->margin, also
// how much worse the best placement is that starts the entry elsewhere. Returns false when
// memory ran out.
bool RunPass(const Layout* layout, size_t count, Pass* pass) {
    int m = layout->segments;
    size_t widest = 0;
    for (size_t i = 0; i <= count; ++i) {
        size_t w = (size_t)(pass->bandHigh[i] - pass->bandLow[i] + 1);
        widest = w > widest ? w : widest;
    }
    double* row = (double*)malloc(2 * widest * sizeof(double));
    if (!row) {
        return false;
    }
    double* current = row;
    double* next = row + widest;
    float* forward = pass->forward;  // all rows, for the margins
    // Row 0: only skipping.
    int low = pass->bandLow[0], high = pass->bandHigh[0];
    int* back = pass->back + pass->rowOffset[0];
    double total = 0;
    for (int p = low; p <= high; ++p) {
        if (p > 0) {
            total += SkipCost(&layout->seg[p - 1], true);
        }
        current[p - low] = total;
        back[p - low] = p == 0 ? kNone : kFromSkip;
        if (forward) {
            forward[pass->rowOffset[0] + (p - low)] = (float)total;
        }
    }
    for (size_t i = 0; i < count; ++i) {
        int nextLow = pass->bandLow[i + 1], nextHigh = pass->bandHigh[i + 1];
        int* nextBack = pass->back + pass->rowOffset[i + 1];
        int width = nextHigh - nextLow + 1;
        for (int k = 0; k < width; ++k) {
            next[k] = HUGE_VAL;
            nextBack[k] = kNone;
        }
        for (int p = low; p <= high; ++p) {
            double base = current[p - low];
            if (base == HUGE_VAL) {
                continue;
            }
            if (p >= nextLow && p <= nextHigh && base + kEmptyEntryCost < next[p - nextLow]) {
                next[p - nextLow] = base + kEmptyEntryCost;
                nextBack[p - nextLow] = kFromEmpty;
            }
            int qFirst = p + 1 > nextLow ? p + 1 : nextLow;
            VisitEnds(layout, pass, i, p, qFirst, nextHigh < m ? nextHigh : m,
                      [&](int q, double cost) {
                          if (base + cost < next[q - nextLow]) {
                              next[q - nextLow] = base + cost;
                              nextBack[q - nextLow] = p;
                          }
                      });
        }
        // Speech after entry i that belongs to no entry.
        bool outer = OuterRow(i + 1, count);
        for (int q = nextLow + 1; q <= nextHigh; ++q) {
            double skipped = next[q - 1 - nextLow] + SkipCost(&layout->seg[q - 1], outer);
            if (skipped < next[q - nextLow]) {
                next[q - nextLow] = skipped;
                nextBack[q - nextLow] = kFromSkip;
            }
        }
        if (forward) {
            for (int k = 0; k < width; ++k) {
                forward[pass->rowOffset[i + 1] + k] = (float)next[k];
            }
        }
        double* t = current;
        current = next;
        next = t;
        low = nextLow;
        high = nextHigh;
    }
    bool reached = high == m && current[m - low] < HUGE_VAL;
    if (!reached) {
        // The bands leave no way through (a run of speech longer than a band): every entry
        // is placed in what room there is.
        free(row);
        for (size_t i = 0; i < count; ++i) {
            pass->startOf[i] = -1;
            pass->endOf[i] = 0;
            if (pass->margin) {
                pass->margin[i] = 0;
            }
        }
        return true;
    }
    // Back from the end.
    int p = m;
    for (size_t i = count;;) {
        int from = pass->back[pass->rowOffset[i] + (p - pass->bandLow[i])];
        if (from == kNone) {
            break;
        }
        if (from == kFromSkip) {
            --p;
            continue;
        }
        --i;
        if (from == kFromEmpty) {
            pass->startOf[i] = -1;
            pass->endOf[i] = p;
        } else {
            pass->startOf[i] = from;
            pass->endOf[i] = p;
            p = from;
        }
        if (i == 0) {
            break;
        }
    }
    if (pass->margin) {
        Margins(layout, count, pass, row, widest);
    }
    free(row);
    return true;
}

// The rows' bands: positions whose speaking time lies within `reach` of `centre[i]`.
void SetBands(const Layout* layout, const double* centre, size_t count, int reach, int* low,
              int* high) {
    int m = layout->segments;
    int a = 0, b = 0;
    for (size_t i = 0; i <= count; ++i) {
        while (a < m && layout->spoken[a + 1] < centre[i] - reach) {
            ++a;
        }
        if (b < a) {
            b = a;
        }
        while (b < m && layout->spoken[b + 1] <= centre[i] + reach) {
            ++b;
        }
        low[i] = a;
        high[i] = b;
    }
    low[0] = 0;
    high[count] = m;
    for (size_t i = 1; i <= count; ++i) {
        if (high[i] < high[i - 1]) {
            high[i] = high[i - 1];
        }
    }
}

int CompareDoubles(const void* a, const void* b) {
    double x = *(const double*)a, y = *(const double*)b;
    return x < y ? -1 : (x > y ? 1 : 0);
}

// Where the passes put each entry, and what the doubts are judged from.
struct Placement {
    const Layout* layout;
    const double* expected;  // speaking frames
    const double* expectedHead;
    const double* expectedTail;
    const int* freePauses;
    const float* margin;
    const int* startOf;  // first segment, or -1 for an entry with no speech of its own
    const int* endOf;
};

// Whether the speech before the entry's first long pause and after its last are both far
// from what its text puts before its first mark and after its last: its pauses are most
// likely another entry's marks, and the entry straddles a boundary.
bool ClausesAmiss(const Placement* at, size_t i) {
    const Layout* layout = at->layout;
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
    double head = (double)(layout->spoken[firstLong] - layout->spoken[first]);
    double tail = (double)(layout->spoken[end] - layout->spoken[lastLong]);
    double h = log((head + kDurationSoftFrames) / (at->expectedHead[i] + kDurationSoftFrames));
    double t = log((tail + kDurationSoftFrames) / (at->expectedTail[i] + kDurationSoftFrames));
    return fabs(h) > kClauseAmissLn && fabs(t) > kClauseAmissLn;
}

// Flags an entry whose speaking time is far from its text's, or whose start has another
// place nearly as good; and both entries at a boundary without a clear pause, or next to an
// entry that got no speech (either of them may be the one that is missing); and both entries
// at the start of one whose first and last clauses are both far from its text's.
void FlagDoubts(const Placement* at, size_t count, AlignedEntry* entries) {
    const Layout* layout = at->layout;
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
            double spoken = (double)(layout->spoken[last + 1] - layout->spoken[first]);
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
void BridgeDoubts(size_t count, AlignedEntry* entries) {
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
void PlaceSpeechless(const int* startOf, size_t count, AlignedEntry* entries,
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
        long long n = (long long)(last - i + 1);
        long long from = i > 0 ? speechEnd[i - 1] + kGapMs : 0;
        long long to =
            last + 1 < count ? entries[last + 1].startMs : from + n * (kShortestMs + kGapMs);
        long long share = (to - from) / n;
        for (size_t k = i; k <= last; ++k) {
            entries[k].startMs = from + (long long)(k - i) * share;
            speechEnd[k] = entries[k].startMs;
        }
        i = last + 1;
    }
}

// The timing rules: starts never go back and leave the entry before at least kTightestMs;
// ends linger, last at least kShortestMs where there is room, and stop kGapMs before the next.
void ApplyTimingRules(AlignedEntry* entries, const long long* speechEnd, size_t count) {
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

}  // namespace

AlignOutcome AlignEntries(const SoundFrames* frames, const SpokenLength* lengths, size_t count,
                          AlignedEntry* entries) {
    if (count == 0) {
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
    int m = (int)speech.count;
    Layout layout;
    layout.seg = speech.items;
    layout.segments = m;
    layout.tableSize = 8192;
    size_t perEntry = 4 * sizeof(double) + 3 * sizeof(int) + sizeof(float);
    size_t perSegment = sizeof(long long) + 2 * sizeof(int);
    char* block = (char*)malloc(count * perEntry + (m + 1) * perSegment + 2 * sizeof(int) +
                                layout.tableSize * sizeof(double) +
                                (count + 1) * (2 * sizeof(int) + sizeof(size_t)));
    if (!block) {
        FreeSpeechSegments(&speech);
        return kAlignOutOfMemory;
    }
    char* cursor = block;
    layout.lnTable = (double*)cursor;
    cursor += layout.tableSize * sizeof(double);
    layout.spoken = (long long*)cursor;
    cursor += (m + 1) * sizeof(long long);
    double* weight = (double*)cursor;
    cursor += count * sizeof(double);
    double* expected = (double*)cursor;
    cursor += count * sizeof(double);
    double* expectedHead = (double*)cursor;
    cursor += count * sizeof(double);
    double* expectedTail = (double*)cursor;
    cursor += count * sizeof(double);
    size_t* rowOffset = (size_t*)cursor;
    cursor += (count + 1) * sizeof(size_t);
    layout.pauseBefore = (int*)cursor;
    cursor += (m + 1) * sizeof(int);
    layout.pauseAfter = (int*)cursor;
    cursor += (m + 1) * sizeof(int);
    float* margin = (float*)cursor;
    cursor += count * sizeof(float);
    int* freePauses = (int*)cursor;
    cursor += count * sizeof(int);
    int* startOf = (int*)cursor;
    cursor += count * sizeof(int);
    int* endOf = (int*)cursor;
    cursor += count * sizeof(int);
    int* bandLow = (int*)cursor;
    cursor += (count + 1) * sizeof(int);
    int* bandHigh = (int*)cursor;
    cursor += (count + 1) * sizeof(int);

    for (int k = 0; k < layout.tableSize; ++k) {
        layout.lnTable[k] = log(k + kDurationSoftFrames);
    }
    layout.spoken[0] = 0;
    int lastStrongEnd = -1000;
    for (int s = 0; s < m; ++s) {
        layout.spoken[s + 1] = layout.spoken[s] + (speech.items[s].end - speech.items[s].start);
        layout.pauseBefore[s] = speech.items[s].start - lastStrongEnd;
        if (!speech.items[s].weak) {
            lastStrongEnd = speech.items[s].end;
        }
    }
    int nextStrongStart = speech.items[m - 1].end + 1000;
    for (int s = m - 1; s >= 0; --s) {
        layout.pauseAfter[s] = nextStrongStart - speech.items[s].end;
        if (!speech.items[s].weak) {
            nextStrongStart = speech.items[s].start;
        }
    }

    double totalWeight = 0;
    for (size_t i = 0; i < count; ++i) {
        weight[i] = lengths[i].morae > 1.0 ? lengths[i].morae : 1.0;
        totalWeight += weight[i];
        freePauses[i] =
            lengths[i].innerPauses < kMaxFreePauses ? lengths[i].innerPauses : kMaxFreePauses;
    }
    // Speech runs at 4 to 16 morae a second; a few lines after long music could say otherwise.
    double framesPerMora = layout.spoken[m] / totalWeight;
    framesPerMora = framesPerMora < kFewestFramesPerMora ? kFewestFramesPerMora : framesPerMora;
    framesPerMora = framesPerMora > kMostFramesPerMora ? kMostFramesPerMora : framesPerMora;

    // First pass: entries spread over all the speech in proportion to their texts.
    double* centres = (double*)malloc((count + 1) * sizeof(double));
    double* ratios = (double*)malloc((2 * kLocalRateReach + 1) * sizeof(double));
    AlignOutcome outcome = kAligned;
    int* back = NULL;
    float* forward = NULL;
    if (!centres || !ratios) {
        outcome = kAlignOutOfMemory;
    }
    double sum = 0;
    for (size_t i = 0; i <= count && outcome == kAligned; ++i) {
        centres[i] = sum * framesPerMora;
        if (i < count) {
            expected[i] = weight[i] * framesPerMora;
            expectedHead[i] = lengths[i].moraeBeforeFirstPause * framesPerMora;
            expectedTail[i] = lengths[i].moraeAfterLastPause * framesPerMora;
            sum += weight[i];
        }
    }
    for (int passNumber = 0; passNumber < 2 && outcome == kAligned; ++passNumber) {
        SetBands(&layout, centres, count, passNumber == 0 ? kBandFramesFirst : kBandFramesSecond,
                 bandLow, bandHigh);
        size_t cells = 0;
        for (size_t i = 0; i <= count; ++i) {
            rowOffset[i] = cells;
            cells += (size_t)(bandHigh[i] - bandLow[i] + 1);
        }
        free(back);
        // The last pass also keeps the costs to each cell, for the margins.
        bool last = passNumber == 1;
        back = (int*)malloc(cells * sizeof(int));
        forward = last ? (float*)malloc(cells * sizeof(float)) : NULL;
        if (!back || (last && !forward)) {
            outcome = kAlignOutOfMemory;
            break;
        }
        Pass pass = {expected, expectedHead, expectedTail, freePauses,
                     bandLow,  bandHigh,     rowOffset,    back,
                     startOf,  endOf,        forward,      last ? margin : NULL};
        if (!RunPass(&layout, count, &pass)) {
            outcome = kAlignOutOfMemory;
            break;
        }
        if (last) {
            break;
        }
        // The speaking rate, overall from the entries placed, then near each entry.
        double placedFrames = 0, placedWeight = 0;
        for (size_t i = 0; i < count; ++i) {
            if (startOf[i] >= 0) {
                placedFrames += layout.spoken[endOf[i]] - layout.spoken[startOf[i]];
                placedWeight += weight[i];
            }
        }
        if (placedWeight > 0) {
            framesPerMora = placedFrames / placedWeight;
        }
        for (size_t i = 0; i < count; ++i) {
            int n = 0;
            for (long long j = (long long)i - kLocalRateReach; j <= (long long)i + kLocalRateReach;
                 ++j) {
                if (j >= 0 && j < (long long)count && startOf[j] >= 0) {
                    ratios[n++] = (layout.spoken[endOf[j]] - layout.spoken[startOf[j]]) /
                                  (weight[j] * framesPerMora);
                }
            }
            double local = 1.0;
            if (n > 0) {
                qsort(ratios, n, sizeof(double), CompareDoubles);
                local = ratios[n / 2];
                local = local < 0.6 ? 0.6 : (local > 1.6 ? 1.6 : local);
            }
            expected[i] = weight[i] * framesPerMora * local;
            expectedHead[i] = lengths[i].moraeBeforeFirstPause * framesPerMora * local;
            expectedTail[i] = lengths[i].moraeAfterLastPause * framesPerMora * local;
        }
        for (size_t i = 0; i <= count; ++i) {
            int p = i < count ? (startOf[i] >= 0 ? startOf[i] : endOf[i]) : m;
            centres[i] = (double)layout.spoken[p];
        }
    }
    free(back);
    free(forward);
    free(centres);
    free(ratios);
    if (outcome != kAligned) {
        free(block);
        FreeSpeechSegments(&speech);
        return outcome;
    }

    long long* speechEnd = (long long*)malloc(count * sizeof(long long));
    if (!speechEnd) {
        free(block);
        FreeSpeechSegments(&speech);
        return kAlignOutOfMemory;
    }
    Placement placement = {&layout,    expected, expectedHead, expectedTail,
                           freePauses, margin,   startOf,      endOf};
    for (size_t i = 0; i < count; ++i) {
        entries[i].doubt = kDoubtNone;
        if (startOf[i] >= 0) {
            entries[i].startMs = speech.items[startOf[i]].start * (long long)kFrameMilliseconds;
            speechEnd[i] = speech.items[endOf[i] - 1].end * (long long)kFrameMilliseconds;
        }
    }
    FlagDoubts(&placement, count, entries);
    BridgeDoubts(count, entries);
    PlaceSpeechless(startOf, count, entries, speechEnd);
    ApplyTimingRules(entries, speechEnd, count);
    free(speechEnd);
    free(block);
    FreeSpeechSegments(&speech);
    return kAligned;
}
