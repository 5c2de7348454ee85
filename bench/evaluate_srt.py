#!/usr/bin/env python3
"""Judges subtitle timings against the truth of their recordings and prints one table.

  evaluate_srt.py NAME=TRUTH,SRT[,DOUBT] ...

Arguments of the same NAME are judged together, as one row.
TRUTH has one line per entry: where its speech begins and ends, in seconds. SRT is any
subtitle file with as many entries (its times are all that is read). DOUBT, if given, lists
the numbers of the entries the aligner had doubts about (first word of each line); then the
table also says how many entries were left unflagged yet started wrong.

Per recording: the share of starts within 250 ms of the speech's beginning; the share of ends
right (from 0.25 s before the speech ends to 1 s after, and not after the next entry's speech
begins); the median start error.
"""
import re
import statistics
import sys

TIME = re.compile(r"(\d+):(\d\d):(\d\d)[,.](\d{1,3})\s*-->\s*(\d+):(\d\d):(\d\d)[,.](\d{1,3})")


def seconds(h, m, s, frac):
    return int(h) * 3600 + int(m) * 60 + int(s) + int(frac.ljust(3, "0")) / 1000


def read_srt(path):
    text = open(path, "rb").read().decode("utf-8", "replace")
    return [(seconds(*m.groups()[:4]), seconds(*m.groups()[4:])) for m in TIME.finditer(text)]


def judge(truth, timed, doubted):
    starts_ok = ends_ok = unflagged_wrong = 0
    errors = []
    for i, ((ts, te), (s, e)) in enumerate(zip(truth, timed)):
        error = abs(s - ts)
        errors.append(error)
        start_ok = error <= 0.25
        starts_ok += start_ok
        next_start = truth[i + 1][0] if i + 1 < len(truth) else None
        if te - 0.25 <= e <= te + 1.0 and (next_start is None or e <= next_start):
            ends_ok += 1
        if not start_ok and (i + 1) not in doubted:
            unflagged_wrong += 1
    return starts_ok, ends_ok, errors, unflagged_wrong


def main():
    # Recordings of the same name (one condition, several scripts) are judged together.
    groups = {}
    for arg in sys.argv[1:]:
        name, files = arg.split("=", 1)
        groups.setdefault(name, []).append(files.split(","))
    rows = []
    all_starts = all_ends = all_count = all_flagged = all_unflagged_wrong = 0
    all_errors = []
    for name, members in groups.items():
        starts = ends = count = flagged = unflagged_wrong = unusable = 0
        errors = []
        for paths in members:
            truth = [tuple(float(x) for x in l.split()) for l in open(paths[0]) if l.strip()]
            try:
                timed = read_srt(paths[1])
            except OSError:
                timed = []
            doubted = set()
            if len(paths) > 2:
                try:
                    doubted = {int(l.split()[0]) for l in open(paths[2]) if l.strip()}
                except OSError:
                    pass
            count += len(truth)
            if len(timed) != len(truth):
                unusable += len(truth)
                continue
            s, e, errs, wrong = judge(truth, timed, doubted)
            starts += s
            ends += e
            errors += errs
            flagged += len(doubted)
            unflagged_wrong += wrong
        if unusable:
            rows.append("%-12s %5d   %d entries without a usable subtitle" % (name, count, unusable))
        else:
            rows.append("%-12s %5d %9.1f%% %9.1f%% %9.0f %8d %10d" % (
                name, count, 100.0 * starts / count, 100.0 * ends / count,
                1000 * statistics.median(errors), flagged, unflagged_wrong))
        all_starts += starts
        all_ends += ends
        all_count += count
        all_errors += errors
        all_flagged += flagged
        all_unflagged_wrong += unflagged_wrong
    print("%-12s %5s %10s %10s %9s %8s %10s" % ("recording", "lines", "starts ok", "ends ok",
                                                 "median ms", "flagged", "unflagged"))
    print("%-12s %5s %10s %10s %9s %8s %10s" % ("", "", "<=250 ms", "", "start err", "",
                                                 "but wrong"))
    for r in rows:
        print(r)
    if all_count:
        print("%-12s %5d %9.1f%% %9.1f%% %9.0f %8d %10d" % (
            "all", all_count, 100.0 * all_starts / all_count, 100.0 * all_ends / all_count,
            1000 * statistics.median(all_errors) if all_errors else float("nan"), all_flagged,
            all_unflagged_wrong))
    print("goal: starts >= 95% over all and >= 90% in each; median start error <= 50 ms")


if __name__ == "__main__":
    main()
