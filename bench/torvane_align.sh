#!/usr/bin/env bash
# Times a script to its recording as a user does, for the accuracy benchmark:
#   torvane_align.sh RECORDING SCRIPT OUT.srt
# Runs `torvane-convert --audio RECORDING SCRIPT --timeline` on a copy of the script in a
# scratch folder (the subtitle is written beside the script), moves the subtitle to OUT.srt
# and writes OUT.srt.doubt, the numbers of the entries the timeline page marks, one a line
# (the warnings name only the first runs of them). The warnings go to standard error.
# TORVANE_CONVERT names the program (dist/torvane-convert unless set).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
convert=${TORVANE_CONVERT:-$root/dist/torvane-convert}
recording=$(realpath "$1")
out=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cp "$2" "$scratch/script.txt"
"$convert" --timeline --audio "$recording" "$scratch/script.txt"
mv "$scratch/script.srt" "$out"
# The page holds one row per entry: [start ms, end ms, 1 when marked, "first words"].
grep -o '^\[[0-9]*,[0-9]*,[01],' "$scratch/script.timeline.html" |
    awk -F, '$3 == 1 { print NR }' >"$out.doubt"
