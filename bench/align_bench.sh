#!/usr/bin/env bash
# Accuracy of the alignment on recordings made by make_recordings.py (synthetic voices) and
# on narrations that make_narrations.py joins from the real voices of bench/speech, a table
# each; then the speed and peak memory of torvane-convert --audio on a 44-minute 16 kHz
# narration of 650 lines, against ffmpeg's silencedetect scanning the same file, and its peak
# memory on ten hours of 5,000 entries.
#
#   bench/align_bench.sh [CONVERTER]
# CONVERTER, run as `CONVERTER RECORDING SCRIPT OUT.srt`, writes the SRT and OUT.srt.doubt;
# bench/torvane_align.sh, round dist/torvane-convert --audio, unless another is given.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
bench=$root/bench
work=$root/build/bench/align
convert=${TORVANE_CONVERT:-$root/dist/torvane-convert}
mkdir -p "$work"
converter=${1:-$bench/torvane_align.sh}

# The recordings of each script, again when the script or the generator changed.
scripts=("$bench"/prose*.txt)
for script in "${scripts[@]}"; do
    dir=$work/$(basename "$script" .txt)
    stamp=$dir/.made
    if [ ! -f "$stamp" ] || [ "$bench/make_recordings.py" -nt "$stamp" ] ||
       [ "$script" -nt "$stamp" ]; then
        echo "making the test recordings of $(basename "$script") ..." >&2
        mkdir -p "$dir"
        /usr/bin/python3 -B "$bench/make_recordings.py" "$script" "$dir"
        touch "$stamp"
    fi
done

align() {
    local recording=$1 script=$2 srt=$3
    TORVANE_CONVERT=$convert "$converter" "$recording" "$script" "$srt"
}

# Aligns SCRIPT to BASE's recording, the first of BASE.EXTENSION... that exists, into BASE.srt
# (and BASE.srt.doubt); a failure is told, and the bench goes on.
align_beside() {
    local base=$1 script=$2 recording ext
    shift 2
    for ext in "$@"; do
        recording=$base.$ext
        [ -f "$recording" ] && break
    done
    rm -f "$base.srt" "$base.srt.doubt"
    align "$recording" "$script" "$base.srt" 2>"$base.log" ||
        echo "${base##*/}: alignment failed: $(cat "$base.log")" >&2
}

conditions=(clean speed pauses hesitation fillers breaths runon reverb noise music intro drift wav24 float
            mp3 m4a mp4 voice2 shortpause narrator bed hum lowmp3 paragraph)
args=()
lines=0
for script in "${scripts[@]}"; do
    dir=$work/$(basename "$script" .txt)
    lines=$((lines + $(grep -c . "$script")))
    for c in "${conditions[@]}"; do
        align_beside "$dir/$c" "$script" wav mp3 m4a mp4
        args+=("$c=$dir/$c.truth,$dir/$c.srt,$dir/$c.srt.doubt")
    done
done

# The real voices: narrations joined from the clips of bench/speech, again when they changed.
real=$work/real
stamp=$real/.made
if [ ! -f "$stamp" ] || [ "$bench/make_narrations.py" -nt "$stamp" ] ||
   [ -n "$(find "$bench/speech" -newer "$stamp" -print -quit)" ]; then
    echo "making the real-voice narrations ..." >&2
    mkdir -p "$real"
    /usr/bin/python3 -B "$bench/make_narrations.py" "$bench/speech" "$real"
    touch "$stamp"
fi
real_args=()
held_args=()
real_lines=0
held_lines=0
for truth in "$real"/*.truth; do
    name=$(basename "$truth" .truth)
    align_beside "$real/$name" "$real/$name.txt" wav mp3
    # Narrations whose names end in -h are held out from tuning: a block of their own.
    if [[ $name == *-h ]]; then
        held_lines=$((held_lines + $(grep -c '[0-9]' "$truth")))
        held_args+=("$name=$truth,$real/$name.srt,$real/$name.srt.doubt")
    else
        real_lines=$((real_lines + $(grep -c '[0-9]' "$truth")))
        real_args+=("$name=$truth,$real/$name.srt,$real/$name.srt.doubt")
    fi
done

echo
/usr/bin/python3 -B "$bench/evaluate_srt.py" \
    "--block=Alignment accuracy, synthetic (${#scripts[@]} scripts, $lines lines, each read in every condition)" \
    "${args[@]}" \
    "--block=Alignment accuracy, real voices (${#real_args[@]} narrations, $real_lines entries read)" \
    "${real_args[@]}" \
    "--block=Alignment accuracy, real voices held out from tuning (${#held_args[@]} narrations, $held_lines entries read)" \
    "${held_args[@]}"

[ "${ALIGN_BENCH_LONG:-1}" = 1 ] || exit 0
long=$work/long/long.wav
if [ ! -f "$long" ] || [ "$bench/make_recordings.py" -nt "$long" ]; then
    echo "making the 44-minute narration ..." >&2
    /usr/bin/python3 -B "$bench/make_recordings.py" --long "$bench/prose.txt" "$work/long"
fi
echo
echo "44-minute narration: $(soxi -D "$long" | cut -d. -f1) s at 16 kHz, $(wc -l <"$work/long/long.txt") lines"
echo "  (wall and CPU seconds, peak resident KB; the machine is shared, so take the best run)"
echo "  (goal: no slower than silencedetect, peak memory <= 32768 KB)"
# torvane-convert writes the subtitle beside the script: a copy of it in a folder of its own.
mkdir -p "$work/long/run"
cp "$work/long/long.txt" "$work/long/run/long.txt"
cat "$long" >/dev/null  # the page cache warm for both
for _ in 1 2 3; do
    /usr/bin/time -f "  torvane-convert --audio: wall_s=%e cpu_s=%U+%S peak_rss_kb=%M" \
        "$convert" --audio "$long" "$work/long/run/long.txt" 2>&1 |
        grep -v ': warning: ' | tail -n 1
done
for _ in 1 2 3; do
    /usr/bin/time -f "  ffmpeg silencedetect:   wall_s=%e cpu_s=%U+%S peak_rss_kb=%M" \
        ffmpeg -v quiet -i "$long" -af silencedetect=n=-35dB:d=0.1 -f null - 2>&1 | tail -n 1
done
"$converter" "$long" "$work/long/long.txt" "$work/long/long.srt" 2>/dev/null
/usr/bin/python3 -B "$bench/evaluate_srt.py" \
    "long=$work/long/long.truth,$work/long/long.srt,$work/long/long.srt.doubt" | sed 's/^/  /'
prelude=$work/long/prelude.wav
if [ ! -f "$prelude" ] || [ "$long" -nt "$prelude" ]; then
    /usr/bin/python3 -B "$bench/make_recordings.py" --prelude 60 "$long" "$work/long/long.truth" \
        "$prelude"
fi
"$converter" "$prelude" "$work/long/long.txt" "$work/long/prelude.srt" 2>/dev/null
echo "  the same after 60 s of music as loud as the speech:"
/usr/bin/python3 -B "$bench/evaluate_srt.py" \
    "prelude=$work/long/prelude.truth,$work/long/prelude.srt,$work/long/prelude.srt.doubt" |
    sed -n 3p | sed 's/^/  /'

# Ten hours: the narration 14 times over in one WAV (1.2 GB, made once); its script likewise,
# one entry a line, then with the first 8,200 lines joined in pairs: 5,000 entries.
repeat=14
ten=$work/long/ten-hours.wav
if [ ! -f "$ten" ] || [ "$long" -nt "$ten" ]; then
    echo "making the 10-hour recording ..." >&2
    args=()
    for _ in $(seq "$repeat"); do args+=("$long"); done
    sox "${args[@]}" "$ten"
fi
lines10=$work/long/run/ten-hours-lines.txt
entries10=$work/long/run/ten-hours-entries.txt
for _ in $(seq "$repeat"); do cat "$work/long/long.txt"; done >"$lines10"
awk -v joined=$(( 2 * ($(wc -l <"$lines10") - 5000) )) '
    NR <= joined && NR % 2 == 1 { first = $0; next }
    NR <= joined { print first " " $0; next }
    { print }' "$lines10" >"$entries10"
echo
echo "10 hours: the 44-minute narration $repeat times over (goal: peak memory < 65536 KB)"
for script in "$lines10" "$entries10"; do
    /usr/bin/time -f "wall_s=%e cpu_s=%U+%S peak_rss_kb=%M" \
        "$convert" --audio "$ten" "$script" 2>&1 | grep -v ': warning: ' | tail -n 1 |
        sed "s/^/  $(wc -l <"$script") entries: /"
done
