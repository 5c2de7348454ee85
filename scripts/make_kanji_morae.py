#!/usr/bin/env python3
"""Writes align/kanji_morae_table.h: each kanji's usual reading length in morae, learnt from
the word entries of NAIST-jdic (a dictionary with a BSD licence; Debian's naist-jdic-utf8).

    apt-get install naist-jdic-utf8
    python3 scripts/make_kanji_morae.py \
        /usr/share/chasen/dic/naist-jdic-utf8/naist-jdic.dic > align/kanji_morae_table.h

Each entry gives a written form and its reading in katakana. The kana of the written form are
found again in the reading, which leaves each run of kanji its own part of the reading. A run
of one kanji gives that kanji's length outright; a longer run's length is shared among its
kanji by expectation-maximisation over each kanji's distribution of lengths. Common words
weigh more than rare ones (the dictionary's cost), names less than words (their readings lean
on rare kun readings). A kanji seen in few words is drawn towards the default length. Only
the kanji whose length, in tenths of a mora, differs from the default are written out.
Python 3 standard library only; the product never reads the dictionary.
"""

import math
import re
import sys
from collections import defaultdict

DEFAULT_TENTHS = 18
LONGEST = 6  # morae one kanji may take
PRIOR_WEIGHT = 2.0  # in words of ordinary weight: how hard a rare kanji is drawn to the default
LEAST_WEIGHT = 1.0  # kanji seen less than this are left at the default
NAME_WEIGHT = 0.2
COST_SCALE = 500.0

SMALL = set("ァィゥェォャュョヮヵヶ")
ENTRY = re.compile(r"^\(品詞 \(([^)]*)\)\) \(\(見出し語 \((\S+) (\d+)\)\) \(読み (\S+)\)")


def is_kanji(c):
    o = ord(c)
    return (0x4E00 <= o <= 0x9FFF or 0x3400 <= o <= 0x4DBF or 0xF900 <= o <= 0xFAFF
            or 0x20000 <= o <= 0x3FFFF or o == 0x3005)


def is_kana(c):
    o = ord(c)
    return 0x30A1 <= o <= 0x30FA or o == 0x30FC


def to_katakana(text):
    return "".join(chr(ord(c) + 0x60) if 0x3041 <= ord(c) <= 0x3096 else c for c in text)


def morae(reading):
    return sum(0 if c in SMALL else 1 for c in reading)


def kanji_runs(surface):
    """The written form as a pattern over its reading, and its runs of kanji; None when it
    holds something other than kanji and kana."""
    pattern, runs, i = [], [], 0
    while i < len(surface):
        c = surface[i]
        if is_kanji(c):
            j = i
            while j < len(surface) and is_kanji(surface[j]):
                j += 1
            runs.append(surface[i:j])
            pattern.append("(.+?)")
            i = j
            continue
        if c in "ケヶヵ":  # a counter's ケ is read カ, ガ or コ
            pattern.append("[カガケコ]")
        elif is_kana(c):
            pattern.append(re.escape(c))
        else:
            return None, None
        i += 1
    return re.compile("".join(pattern)), runs


def read_entries(path):
    """(kanji runs, their readings' morae, weight) for each reading of each usable entry."""
    entries, costs = [], defaultdict(list)
    with open(path, encoding="utf-8", errors="replace") as f:
        for line in f:
            m = ENTRY.match(line)
            if not m:
                continue
            pos, surface, cost, reading = m.group(1), m.group(2), int(m.group(3)), m.group(4)
            surface = to_katakana(surface)
            if not any(is_kanji(c) for c in surface):
                continue
            costs[pos].append(cost)
            entries.append((pos, surface, cost, reading))
    median = {pos: sorted(c)[len(c) // 2] for pos, c in costs.items()}
    result = []
    for pos, surface, cost, reading in entries:
        pattern, runs = kanji_runs(surface)
        if pattern is None:
            continue
        weight = min(4.0, max(0.25, math.exp((median[pos] - cost) / COST_SCALE)))
        if "固有名詞" in pos:
            weight *= NAME_WEIGHT
        readings = reading.strip("{}").split("/")
        for r in readings:
            m = pattern.fullmatch(r)
            if not m:
                continue
            lengths = [morae(g) for g in m.groups()]
            if all(len(run) <= n <= len(run) * LONGEST for run, n in zip(runs, lengths)):
                result.append((runs, lengths, weight / len(readings)))
    return result


def splits(total, parts):
    """Every way to write total as parts lengths of 1..LONGEST."""
    if parts == 1:
        if 1 <= total <= LONGEST:
            yield (total,)
        return
    for first in range(1, min(LONGEST, total - parts + 1) + 1):
        for rest in splits(total - first, parts - 1):
            yield (first,) + rest


def learn(entries, rounds=8):
    """Each kanji's distribution of reading lengths, and the weight of words it was seen in."""
    observations = []  # (run, length, weight)
    for runs, lengths, weight in entries:
        for run, n in zip(runs, lengths):
            if len(run) <= 5:
                observations.append((run, n, weight))
    flat = [1.0 / LONGEST] * (LONGEST + 1)
    flat[0] = 0.0
    dist = defaultdict(lambda: list(flat))
    seen = defaultdict(float)
    for run, _, weight in observations:
        for c in run:
            seen[c] += weight
    cache = {}
    for _ in range(rounds):
        counts = defaultdict(lambda: [0.0] * (LONGEST + 1))
        for run, n, weight in observations:
            if len(run) == 1:
                counts[run][n] += weight
                continue
            key = (len(run), n)
            if key not in cache:
                cache[key] = list(splits(n, len(run)))
            options = cache[key]
            likelihoods = []
            for option in options:
                p = 1.0
                for c, length in zip(run, option):
                    p *= dist[c][length]
                likelihoods.append(p)
            total = sum(likelihoods)
            if total <= 0:
                continue
            for option, p in zip(options, likelihoods):
                share = weight * p / total
                for c, length in zip(run, option):
                    counts[c][length] += share
        for c, row in counts.items():
            s = sum(row)
            dist[c] = [(x + 0.01) / (s + 0.01 * LONGEST) if i else 0.0 for i, x in enumerate(row)]
    return dist, seen


def main():
    entries = read_entries(sys.argv[1])
    dist, seen = learn(entries)
    table = []
    for c in sorted(seen, key=ord):
        if seen[c] < LEAST_WEIGHT:
            continue
        mean = sum(i * p for i, p in enumerate(dist[c]))
        w = seen[c]
        tenths = round(10 * (w * mean + PRIOR_WEIGHT * DEFAULT_TENTHS / 10) / (w + PRIOR_WEIGHT))
        if tenths != DEFAULT_TENTHS:
            table.append((ord(c), tenths))
    print(len(entries), "readings,", len(seen), "kanji,", len(table), "written", file=sys.stderr)
    write_table(table)


def write_table(table):
    out = sys.stdout
    out.write(
        "// Each kanji's usual reading length, in tenths of a mora, for the kanji whose length\n"
        "// differs from kMoraeKanji: (code point << 8) | tenths, sorted by code point.\n"
        "// Generated from the word entries of NAIST-jdic (Copyright 2008, Nara Institute of\n"
        "// Science and Technology; BSD-3-Clause licence, see THIRD-PARTY-NOTICES.md) by\n"
        "//   python3 scripts/make_kanji_morae.py DIC > align/kanji_morae_table.h\n"
        "// with DIC /usr/share/chasen/dic/naist-jdic-utf8/naist-jdic.dic (apt-get install\n"
        "// naist-jdic-utf8). Do not edit by hand.\n"
        "#pragma once\n\n"
        "static const unsigned long kKanjiMorae[] = {\n")
    per_line = 9
    for i in range(0, len(table), per_line):
        row = table[i:i + per_line]
        out.write("    " + " ".join("0x%X%02X," % (cp, t) for cp, t in row) + "\n")
    out.write("};\n")


if __name__ == "__main__":
    main()
