// The banded dynamic programme over the speech segments; see banded_passes.h.
#include "align/banded_passes.h"

#include <math.h>

#include "align/sound_frames.h"

// Costs (frames are 10 ms).
static const double kDurationSpread = 0.3;  // natural log of speaking-time ratio per unit of cost
static const double kInnerPauseCost = 1.5;  // a long pause inside an entry where no mark stands
static const double kInnerPauseFullFrames = 40;
// A pause that lies from where its mark stands by a factor e^kClauseSpread of the speaking time
// on the mark's nearer side costs 1.
static const double kClauseSpread = 0.35;
// A mark the reader runs through: a comma, a full stop.
static const double kUnpausedMarkCost = 0.3;
static const double kUnpausedStopCost = 0.6;
static const int kTrackedPauses = 32;  // long pauses beyond these inside an entry find no mark
// What a pause no mark takes costs besides, near either end of an entry (see MatchMarks).
static const double kEdgePauseCost = 1.25;
static const double kBoundaryCost = 2.0;  // an entry edge with no pause beside it
// Speech that belongs to no entry: each run of it (a filler, a cough, a sentence the script
// lacks), less when it begins with a faint sound; and each second of it. Before the first
// entry and after the last, a steady sound (music) costs little a second.
static const double kSkipRunCost = 1.0;
static const double kSkipWeakRunCost = 0.2;
static const double kSkipCostPerSecond = 0.8;
static const double kSkipOuterPerSecond = 0.05;
// A short run of speech between two long pauses inside an entry (a filler in a hesitation)
// makes the second of them cost no more than this.
static const double kFillerInsideCost = 0.8;
static const int kFillerFrames = 80;
static const double kEmptyEntryCost = 6.0;  // an entry given no speech
static const double kWeakStartCost = 3.0;   // an entry that begins with a faint sound
static const int kMarginFrames = 25;        // another start counts as elsewhere this far away

static const int kNone = -3;  // back pointers that are not a segment position: unreachable
static const int kFromEmpty = -2;
static const int kFromSkipBase = -4;  // a run of skipped segments from p: kFromSkipBase - p

static int FromSkip(int p) {
    return kFromSkipBase - p;
}

void FillSpeechLayout(const SpeechSegments* speech, SpeechLayout* layout) {
    const int m = static_cast<int>(speech->count);
    layout->seg = speech->items;
    layout->segments = m;
    for (int k = 0; k < kLnTableSize; ++k) {
        layout->lnTable[k] = log(k + kDurationSoftFrames);
    }
    layout->spoken[0] = 0;
    int lastStrongEnd = -1000;
    for (int s = 0; s < m; ++s) {
        layout->spoken[s + 1] = layout->spoken[s] + (speech->items[s].end - speech->items[s].start);
        layout->pauseBefore[s] = speech->items[s].start - lastStrongEnd;
        if (!speech->items[s].weak) {
            lastStrongEnd = speech->items[s].end;
        }
    }
    layout->skipInner[0] = 0;
    layout->skipOuter[0] = 0;
    for (int s = 0; s < m; ++s) {
        const SpeechSegment* seg = &speech->items[s];
        double seconds = static_cast<double>(seg->end - seg->start) / kFramesPerSecond;
        layout->skipInner[s + 1] = layout->skipInner[s] + kSkipCostPerSecond * seconds;
        double outer = seg->steady || seg->weak ? kSkipOuterPerSecond : kSkipCostPerSecond;
        layout->skipOuter[s + 1] = layout->skipOuter[s] + outer * seconds;
    }
    int nextStrongStart = speech->items[m - 1].end + 1000;
    for (int s = m - 1; s >= 0; --s) {
        layout->pauseAfter[s] = nextStrongStart - speech->items[s].end;
        if (!speech->items[s].weak) {
            nextStrongStart = speech->items[s].start;
        }
    }
}

static double LnSoft(const SpeechLayout* layout, long long frames) {
    if (frames < kLnTableSize) {
        return layout->lnTable[frames];
    }
    return log(frames + kDurationSoftFrames);
}

static double Ramp(double value, double from, double to) {
    double t = (value - from) / (to - from);
    return t < 0 ? 0 : (t > 1 ? 1 : t);
}

static double BoundaryCost(int pauseFrames, double clearFrames) {
    return kBoundaryCost * Ramp(clearFrames - pauseFrames, 0, clearFrames - 5);
}

// What a run of skipped speech costs for beginning at segment s, whatever its length.
static double RunToll(const SpeechSegment* s) {
    return s->weak ? kSkipWeakRunCost : kSkipRunCost;
}

static const double* SkipSeconds(const SpeechLayout* layout, bool outer) {
    return outer ? layout->skipOuter : layout->skipInner;
}

// The least cost of matching an entry's marks, in order, to its long inner pauses: a pause
// matched to a mark costs how far its place lies from the mark's share of the entry's
// speaking time (measured from the nearer end, in log ratio); a mark with no pause costs what
// running through it does; a pause with no mark costs its own cost.
struct InnerPauses {
    int count;
    long long at[kTrackedPauses];  // speaking frames before each
    double lnAt[kTrackedPauses];   // ln(at + soft)
    double cost[kTrackedPauses];   // when no mark takes it
    double untracked;              // the costs of those beyond kTrackedPauses
};

// An entry's marks as the matching reads them.
struct EntryMarks {
    int count;
    double share[kMostMarks];     // of the entry's speaking time, from the nearer end
    bool fromStart[kMostMarks];   // whether that end is the start
    double unpaused[kMostMarks];  // what running through it costs
    double allUnpaused;
};

static void ReadMarks(const SpokenLength* length, EntryMarks* marks) {
    double weight = length->morae > 1.0 ? length->morae : 1.0;
    marks->count = length->marks;
    marks->allUnpaused = 0;
    for (int k = 0; k < length->marks; ++k) {
        double share = length->markMorae[k] / weight;
        marks->fromStart[k] = share <= 0.5;
        marks->share[k] = share <= 0.5 ? share : 1 - share;
        marks->unpaused[k] =
            length->markKind[k] == kMarkStop ? kUnpausedStopCost : kUnpausedMarkCost;
        marks->allUnpaused += marks->unpaused[k];
    }
}

static double MatchMarks(const SpeechLayout* layout, const EntryMarks* marks,
                         const InnerPauses* pauses, long long spoken) {
    const int n = pauses->count;
    if (n == 0) {
        return marks->allUnpaused + pauses->untracked;
    }
    // A pause no mark takes, with less than a filler's speech before or after it: a filler
    // or a breath taken for the entry's own words.
    double cost[kTrackedPauses];
    double row[kTrackedPauses + 1];
    row[0] = 0;
    for (int j = 0; j < n; ++j) {
        bool edge = pauses->at[j] < kFillerFrames || spoken - pauses->at[j] < kFillerFrames;
        cost[j] = pauses->cost[j] + (edge ? kEdgePauseCost : 0);
        row[j + 1] = row[j] + cost[j];
    }
    if (marks->count == 0) {
        return row[n] + pauses->untracked;
    }
    double lnBefore[kTrackedPauses];  // ln(speaking frames after each pause + soft)
    for (int j = 0; j < n; ++j) {
        lnBefore[j] = LnSoft(layout, spoken - pauses->at[j]);
    }
    for (int k = 0; k < marks->count; ++k) {
        const double* lnAt = marks->fromStart[k] ? pauses->lnAt : lnBefore;
        double lnExpected = LnSoft(layout, static_cast<long long>(marks->share[k] * spoken + 0.5));
        double unpaused = marks->unpaused[k];
        double diagonal = row[0];
        row[0] += unpaused;
        for (int j = 0; j < n; ++j) {
            double d = (lnAt[j] - lnExpected) * (1.0 / kClauseSpread);
            double matched = diagonal + d * d;
            double skipped = row[j] + cost[j];
            double unmatched = row[j + 1] + unpaused;
            diagonal = row[j + 1];
            double best = matched < skipped ? matched : skipped;
            row[j + 1] = best < unmatched ? best : unmatched;
        }
    }
    return row[n] + pauses->untracked;
}

// Keeps the `most` costliest of the pauses seen in `excused`; returns by how much their sum
// grew with a pause of cost c.
static double Excuse(double c, int most, double* excused, int* count) {
    if (*count < most) {
        excused[(*count)++] = c;
        return c;
    }
    int least = 0;
    for (int k = 1; k < *count; ++k) {
        least = excused[k] < excused[least] ? k : least;
    }
    if (*count == 0 || c <= excused[least]) {
        return 0;
    }
    double grown = c - excused[least];
    excused[least] = c;
    return grown;
}

// Calls visit(q, cost) for each end q in [qFirst, qLast] of entry i begun at segment p (its
// segments are p..q-1): the cost of its speaking time, its boundaries, and its inner pauses
// as its marks explain them; but not for an end whose cost would not be below ceiling(q).
template <typename Ceiling, typename Visit>
static void VisitEnds(const SpeechLayout* layout, const AlignPass* pass, size_t i, int p,
                      int qFirst, int qLast, Ceiling ceiling, Visit visit) {
    if (p >= layout->segments) {
        return;  // no speech left to begin with
    }
    double expected = pass->expected[i];
    double lnExpected = log(expected + kDurationSoftFrames);
    long long longest = static_cast<long long>(2.5 * expected) + 3 * kFramesPerSecond;
    EntryMarks marks;
    ReadMarks(&pass->lengths[i], &marks);
    // A faint sound (a breath, a click) before the words is unlikely to be where they begin.
    // (One after them may well be where they end: the last syllable fades.)
    double startCost = BoundaryCost(layout->pauseBefore[p], pass->boundaryClear) +
                       (layout->seg[p].weak ? kWeakStartCost : 0);
    bool previousLong = false;
    InnerPauses pauses;
    pauses.count = 0;
    pauses.untracked = 0;
    // The rough pass's reckoning: each mark excuses one of the costliest pauses, wherever
    // they stand.
    double excused[kMostMarks];
    int excusedCount = 0;
    double innerSum = 0, excusedSum = 0;
    for (int q = p + 1; q <= qLast; ++q) {
        long long spoken = layout->spoken[q] - layout->spoken[p];
        if (spoken > longest && q > p + 1) {
            break;
        }
        if (q > p + 1) {
            // The pause between segments q-2 and q-1 falls inside the entry from here on.
            int pause = layout->seg[q - 1].start - layout->seg[q - 2].end;
            double c = kInnerPauseCost * Ramp(pause, kInnerPauseFreeFrames, kInnerPauseFullFrames);
            const SpeechSegment* between = &layout->seg[q - 2];
            if (previousLong && between->end - between->start < kFillerFrames &&
                c > kFillerInsideCost) {
                c = kFillerInsideCost;
            }
            previousLong = pause >= kInnerPauseFreeFrames;
            if (pass->rough && c > 0) {
                innerSum += c;
                excusedSum += Excuse(c, marks.count, excused, &excusedCount);
            } else if (c > 0 && pauses.count < kTrackedPauses) {
                long long at = layout->spoken[q - 1] - layout->spoken[p];
                pauses.at[pauses.count] = at;
                pauses.lnAt[pauses.count] = LnSoft(layout, at);
                pauses.cost[pauses.count++] = c;
            } else {
                pauses.untracked += c;
            }
        }
        if (q < qFirst) {
            continue;
        }
        double d = (LnSoft(layout, spoken) - lnExpected) / kDurationSpread;
        double cost =
            startCost + d * d + BoundaryCost(layout->pauseAfter[q - 1], pass->boundaryClear);
        // The marks cost nothing at the least: an end that costs too much without them is
        // not worth matching them for.
        if (pass->rough) {
            double unpaused = (marks.count - excusedCount) * kUnpausedMarkCost;
            visit(q, cost + innerSum - excusedSum + unpaused);
        } else if (cost < ceiling(q)) {
            visit(q, cost + MatchMarks(layout, &marks, &pauses, spoken));
        }
    }
}

// Skipping is cheaper before the first entry and after the last.
static bool OuterRow(size_t row, size_t count) {
    return row == 0 || row == count;
}

// For each entry, how much the best placement that starts it elsewhere (a quarter second or
// more away) costs beyond the best: the costs to finish from each position are taken from the
// end backwards, and joined to the costs to get there that the forward pass kept.
static void Margins(const SpeechLayout* layout, size_t count, AlignPass* pass) {
    int m = layout->segments;
    double* later = pass->rows;  // row i+1 of the costs to finish
    double* here = pass->rows + pass->widest;
    int low = pass->bandLow[count], high = pass->bandHigh[count];
    const double* outerSeconds = layout->skipOuter;
    later[high - low] = high == m ? 0 : HUGE_VAL;
    for (int p = high - 1; p >= low; --p) {
        later[p - low] =
            high == m ? RunToll(&layout->seg[p]) + outerSeconds[m] - outerSeconds[p] : HUGE_VAL;
    }
    for (size_t i = count; i-- > 0;) {
        int laterLow = low, laterHigh = high;
        low = pass->bandLow[i];
        high = pass->bandHigh[i];
        const float* forward = pass->forward + pass->rowOffset[i];
        int chosen = pass->startOf[i];
        double best = HUGE_VAL, elsewhere = HUGE_VAL;
        const double* seconds = SkipSeconds(layout, OuterRow(i, count));
        double runAfter = HUGE_VAL;  // the least of here[q] + seconds[q] for q > p
        for (int p = high; p >= low; --p) {
            double finish = HUGE_VAL;
            if (p < high) {
                finish = RunToll(&layout->seg[p]) - seconds[p] + runAfter;
            }
            if (p >= laterLow && p <= laterHigh) {
                double empty = kEmptyEntryCost + later[p - laterLow];
                finish = empty < finish ? empty : finish;
            }
            double entry = HUGE_VAL;
            int qFirst = p + 1 > laterLow ? p + 1 : laterLow;
            VisitEnds(
                layout, pass, i, p, qFirst, laterHigh < m ? laterHigh : m,
                [&](int q) { return entry - later[q - laterLow]; },
                [&](int q, double cost) {
                    double through = cost + later[q - laterLow];
                    entry = through < entry ? through : entry;
                });
            finish = entry < finish ? entry : finish;
            here[p - low] = finish;
            runAfter = finish + seconds[p] < runAfter ? finish + seconds[p] : runAfter;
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
        pass->margin[i] = static_cast<float>(chosen >= 0 ? elsewhere - best : 0);
        double* t = later;
        later = here;
        here = t;
    }
}

// Back from the end: each entry's first segment and the end of its last.
static void TraceBack(const SpeechLayout* layout, size_t count, AlignPass* pass) {
    int p = layout->segments;
    for (size_t i = count;;) {
        int from = pass->back[pass->rowOffset[i] + (p - pass->bandLow[i])];
        if (from == kNone) {
            break;
        }
        if (from <= kFromSkipBase) {
            p = kFromSkipBase - from;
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
}

void RunPass(const SpeechLayout* layout, size_t count, AlignPass* pass) {
    int m = layout->segments;
    double* current = pass->rows;
    double* next = pass->rows + pass->widest;
    float* forward = pass->forward;  // all rows, for the margins
    // Row 0: only skipping.
    int low = pass->bandLow[0], high = pass->bandHigh[0];
    int* back = pass->back + pass->rowOffset[0];
    for (int p = low; p <= high; ++p) {
        double total =
            p == 0 ? 0 : RunToll(&layout->seg[0]) + layout->skipOuter[p] - layout->skipOuter[0];
        current[p - low] = total;
        back[p - low] = p == 0 ? kNone : FromSkip(0);
        if (forward) {
            forward[pass->rowOffset[0] + (p - low)] = static_cast<float>(total);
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
            VisitEnds(
                layout, pass, i, p, qFirst, nextHigh < m ? nextHigh : m,
                [&](int q) { return next[q - nextLow] - base; },
                [&](int q, double cost) {
                    if (base + cost < next[q - nextLow]) {
                        next[q - nextLow] = base + cost;
                        nextBack[q - nextLow] = p;
                    }
                });
        }
        // Speech after entry i that belongs to no entry: runs of it, each from where the
        // least it costs to open one lies.
        const double* seconds = SkipSeconds(layout, OuterRow(i + 1, count));
        double open = HUGE_VAL;
        int openedAt = -1;
        for (int q = nextLow + 1; q <= nextHigh; ++q) {
            int p = q - 1;
            double opening = next[p - nextLow] + RunToll(&layout->seg[p]) - seconds[p];
            if (opening < open) {
                open = opening;
                openedAt = p;
            }
            if (open + seconds[q] < next[q - nextLow]) {
                next[q - nextLow] = open + seconds[q];
                nextBack[q - nextLow] = FromSkip(openedAt);
            }
        }
        if (forward) {
            for (int k = 0; k < width; ++k) {
                forward[pass->rowOffset[i + 1] + k] = static_cast<float>(next[k]);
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
        for (size_t i = 0; i < count; ++i) {
            pass->startOf[i] = -1;
            pass->endOf[i] = 0;
            if (pass->margin) {
                pass->margin[i] = 0;
                pass->cost[i] = 0;
            }
        }
        return;
    }
    TraceBack(layout, count, pass);
    if (pass->margin) {
        Margins(layout, count, pass);
        for (size_t i = 0; i < count; ++i) {
            int p = pass->startOf[i], q = pass->endOf[i];
            pass->cost[i] = 0;
            if (p >= 0) {
                VisitEnds(
                    layout, pass, i, p, q, q, [](int) { return HUGE_VAL; },
                    [&](int, double cost) { pass->cost[i] = static_cast<float>(cost); });
            }
        }
    }
}

size_t SetBands(const SpeechLayout* layout, const double* centre, size_t count, int reach,
                AlignPass* pass) {
    int* low = pass->bandLow;
    int* high = pass->bandHigh;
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
    size_t cells = 0;
    pass->widest = 0;
    for (size_t i = 0; i <= count; ++i) {
        size_t width = static_cast<size_t>(high[i] - low[i] + 1);
        pass->rowOffset[i] = cells;
        cells += width;
        pass->widest = width > pass->widest ? width : pass->widest;
    }
    return cells;
}
