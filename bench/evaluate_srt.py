#!/usr/bin/env python3
"""Judges subtitle timings against the truth of their recordings and prints tables.

  evaluate_srt.py [--block=TITLE] NAME=TRUTH,SRT[,DOUBT] ... [--block=TITLE] ...

Arguments of the same NAME are judged together, as one row; each --block starts a table of
its own, with its own totals.
TRUTH has one line per entry of the script: where its speech begins and ends, in seconds;
"empty" for the entry of an empty line, which has nothing to say; "unread" for a line the
recording never reads. SRT is any subtitle file with as many entries (its times are all that
is read). DOUBT, if given, lists the numbers of the entries the warnings name (first word of
each line).

Per row, of the entries whose speech the recording holds: the share of starts within 250 ms
of the speech's beginning (the others are wrong); the share of ends right (from 0.25 s before
the speech ends to 1 s after, and not after the next entry's speech begins); the median start
error; how many entries the warnings name, of all entries; how many starts are wrong and the
share of those the warnings name (recall). Then the entries of empty lines and how many break
their rule (an entry with no text takes no speech: it starts no sooner than the speech before
it ends, ends no later than the speech after it begins, and no warning names it); and how many
of the unread lines the warnings name.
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


def read_truth(path):
    truth = []
    for line in open(path):
        line = line.strip()
        if line in ("empty", "unread"):
            truth.append(line)
        elif line:
            truth.append(tuple(float(x) for x in line.split()))
    return truth


class Tally:
    def __init__(self):
        self.entries = self.starts = self.ends = self.named = self.wrong = 0
        self.wrong_named = self.empty = self.empty_broken = self.unread = self.unread_named = 0
        self.unusable = self.recordings = 0
        self.errors = []

    def add(self, other):
        for key, value in vars(other).items():
            setattr(self, key, getattr(self, key) + value)


def judge(truth, timed, doubted, tally):
    spoken = [i for i, t in enumerate(truth) if isinstance(t, tuple)]
    tally.named += len(doubted)
    for i, t in enumerate(truth):
        s, e = timed[i]
        before = [truth[k][1] for k in spoken if k < i]
        after = [truth[k][0] for k in spoken if k > i]
        if t == "empty":
            tally.empty += 1
            if ((before and s < before[-1]) or (after and e > after[0]) or
                    (i + 1) in doubted):
                tally.empty_broken += 1
            continue
        if t == "unread":
            tally.unread += 1
            tally.unread_named += (i + 1) in doubted
            continue
        ts, te = t
        tally.entries += 1
        error = abs(s - ts)
        tally.errors.append(error)
        if error <= 0.25:
            tally.starts += 1
        else:
            tally.wrong += 1
            tally.wrong_named += (i + 1) in doubted
        if te - 0.25 <= e <= te + 1.0 and (not after or e <= after[0]):
            tally.ends += 1


def percent(part, whole):
    return "%.1f%%" % (100.0 * part / whole) if whole else "-"


def row(name, t):
    if t.unusable:
        return "%-14s %5d   %d entries without a usable subtitle" % (name, t.entries, t.unusable)
    median = "%.0f" % (1000 * statistics.median(t.errors)) if t.errors else "-"
    empty = "%d (%d)" % (t.empty, t.empty_broken) if t.empty else "-"
    unread = "%d of %d" % (t.unread_named, t.unread) if t.unread else "-"
    return "%-14s %5d %9s %9s %9s %6d %6d %7s %9s %8s" % (
        name, t.entries, percent(t.starts, t.entries), percent(t.ends, t.entries), median,
        t.named, t.wrong, percent(t.wrong_named, t.wrong), empty, unread)


def print_block(title, groups):
    if title:
        print(title)
    print("%-14s %5s %9s %9s %9s %6s %6s %7s %9s %8s" % (
        "recording", "lines", "starts ok", "ends ok", "median ms", "named", "wrong", "recall",
        "empty", "unread"))
    print("%-14s %5s %9s %9s %9s %6s %6s %7s %9s %8s" % (
        "", "read", "<=250 ms", "", "start err", "", "starts", "", "(broken)", "named"))
    total = Tally()
    for name, members in groups.items():
        tally = Tally()
        for paths in members:
            truth = read_truth(paths[0])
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
            tally.recordings += 1
            if len(timed) != len(truth):
                tally.unusable += len(truth)
                tally.entries += len(truth)
                continue
            judge(truth, timed, doubted, tally)
        print(row(name, tally))
        total.add(tally)
    print(row("all", total))
    print("goals: starts >= 95%% over all and >= 90%% in each; median start error <= 50 ms; "
          "recall >= 90%%; named <= 3 x wrong + 2 a recording (here %d <= %d)" % (
              total.named, 3 * total.wrong + 2 * total.recordings))


def main():
    blocks = [("", {})]
    for arg in sys.argv[1:]:
        if arg.startswith("--block="):
            blocks.append((arg[len("--block="):], {}))
            continue
        name, files = arg.split("=", 1)
        blocks[-1][1].setdefault(name, []).append(files.split(","))
    first = True
    for title, groups in blocks:
        if not groups:
            continue
        if not first:
            print()
        first = False
        print_block(title, groups)


if __name__ == "__main__":
    main()
