#!/usr/bin/env bash
# Accuracy of the alignment on recordings made by make_recordings.py, one table; then the
# speed and peak memory of aligning a 44-minute 16 kHz narration of 650 lines, against
# ffmpeg's silencedetect scanning the same file.
#
#   bench/align_bench.sh [CONVERTER]
# Without CONVERTER, build/bench/align_driver times each recording. With it, the command
# `CONVERTER RECORDING SCRIPT OUT.srt` is expected to write the SRT (a wrapper round
# torvane-convert --audio will do).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
bench=$root/bench
work=$root/build/bench/align
driver=$root/build/bench/align_driver
mkdir -p "$work"

sources=("$bench/align_driver.cpp" "$root"/align/*.cpp "$root"/align/*.h)
rebuild=0
[ -x "$driver" ] || rebuild=1
for s in "${sources[@]}"; do [ "$s" -nt "$driver" ] && rebuild=1; done
if [ "$rebuild" = 1 ]; then
    g++ -std=c++17 -O2 -Wall -Wextra -I"$root" -o "$driver" "$bench/align_driver.cpp" \
        "$root"/align/*.cpp
fi
converter=${1:-}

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

# Times one recording; WAV goes to the driver as it is, the rest through ffmpeg as raw PCM.
align() {
    local recording=$1 script=$2 srt=$3
    if [ -n "$converter" ]; then
        "$converter" "$recording" "$script" "$srt"
    elif [[ $recording == *.wav ]]; then
        "$driver" "$recording" "$script" "$srt"
    else
        ffmpeg -v error -i "$recording" -f s16le -ac 1 -ar 16000 - |
            "$driver" - "$script" "$srt"
    fi
}

conditions=(clean speed pauses hesitation fillers breaths runon reverb noise music intro drift wav24 float
            mp3 m4a mp4 voice2 shortpause narrator bed hum lowmp3 paragraph)
args=()
lines=0
for script in "${scripts[@]}"; do
    dir=$work/$(basename "$script" .txt)
    lines=$((lines + $(grep -c . "$script")))
    for c in "${conditions[@]}"; do
        for ext in wav mp3 m4a mp4; do
            recording=$dir/$c.$ext
            [ -f "$recording" ] && break
        done
        rm -f "$dir/$c.srt" "$dir/$c.srt.doubt"
        align "$recording" "$script" "$dir/$c.srt" 2>"$dir/$c.log" ||
            echo "$c: alignment failed: $(cat "$dir/$c.log")" >&2
        args+=("$c=$dir/$c.truth,$dir/$c.srt,$dir/$c.srt.doubt")
    done
done
echo
echo "Alignment accuracy (${#scripts[@]} scripts, $lines lines, each read in every condition)"
/usr/bin/python3 -B "$bench/evaluate_srt.py" "${args[@]}"

[ "${ALIGN_BENCH_LONG:-1}" = 1 ] || exit 0
long=$work/long/long.wav
if [ ! -f "$long" ] || [ "$bench/make_recordings.py" -nt "$long" ]; then
    echo "making the 44-minute narration ..." >&2
    /usr/bin/python3 -B "$bench/make_recordings.py" --long "$bench/prose.txt" "$work/long"
fi
echo
echo "44-minute narration: $(soxi -D "$long" | cut -d. -f1) s at 16 kHz, $(wc -l <"$work/long/long.txt") lines"
best=
for _ in 1 2 3; do
    /usr/bin/time -f "total_wall_s=%e total_cpu_s=%U+%S" \
        "$driver" "$long" "$work/long/long.txt" "$work/long/long.srt" 2>"$work/long/driver.log"
    echo "  driver: $(tr '\n' ' ' <"$work/long/driver.log")"
done
/usr/bin/python3 -B "$bench/evaluate_srt.py" \
    "long=$work/long/long.truth,$work/long/long.srt,$work/long/long.srt.doubt" | sed 's/^/  /'
prelude=$work/long/prelude.wav
if [ ! -f "$prelude" ] || [ "$long" -nt "$prelude" ]; then
    /usr/bin/python3 -B "$bench/make_recordings.py" --prelude 60 "$long" "$work/long/long.truth" \
        "$prelude"
fi
"$driver" "$prelude" "$work/long/long.txt" "$work/long/prelude.srt" 2>/dev/null
echo "  the same after 60 s of music as loud as the speech:"
/usr/bin/python3 -B "$bench/evaluate_srt.py" \
    "prelude=$work/long/prelude.truth,$work/long/prelude.srt,$work/long/prelude.srt.doubt" |
    sed -n 3p | sed 's/^/  /'
for _ in 1 2 3; do
    /usr/bin/time -f "  ffmpeg silencedetect: wall_s=%e cpu_s=%U+%S peak_rss_kb=%M" \
        ffmpeg -v quiet -i "$long" -af silencedetect=n=-35dB:d=0.1 -f null - 2>&1 | tail -n 1
done
echo
echo "10 hours: the 44-minute narration 14 times over, $((14 * $(wc -l <"$work/long/long.txt"))) entries"
ALIGN_REPEAT=14 /usr/bin/time -f "total_wall_s=%e total_cpu_s=%U+%S" \
    "$driver" "$long" "$work/long/long.txt" "$work/long/long10h.srt" 2>"$work/long/driver10h.log"
echo "  driver: $(tr '\n' ' ' <"$work/long/driver10h.log")"
