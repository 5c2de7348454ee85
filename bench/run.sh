#!/usr/bin/env bash
# Benchmark of dist/torvane-convert on generated Shift-JIS sources: one entry per line, marker
# groups, and one entry per line but for a single marker as the last line (the whole file one
# group). Each conversion, plain and --utf-8, is timed against `dd bs=1M` copying the output it
# has just produced: a pair. A run is BENCH_PAIRS (5) pairs and gives the median of their
# ratios; the figure quoted is the median of BENCH_RUNS (3) runs, the runs themselves shown
# beside it, because on a shared machine single pairs swing widely. Peak resident memory
# (mapped pages of the source included) is taken for a 1 MB and a 200 MB source. The plain
# output is checked against a plain fgets/fprintf converter. Finally, when the Windows build is
# there, its torvane-convert.exe converts the 200 MB sources under Wine. Prints one table.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
bench=$root/bench
work=$root/build/bench
# Other builds can be measured in their place, such as an older one to compare with.
convert=${BENCH_CONVERT:-$root/dist/torvane-convert}
windows_convert=${BENCH_WINDOWS_CONVERT:-$root/build/windows/cli/torvane-convert.exe}
wine_run=$root/build/windows/wine-run.sh
big_bytes=$((200 * 1024 * 1024))
small_bytes=$((1024 * 1024))
runs=${BENCH_RUNS:-3}
pairs=${BENCH_PAIRS:-5}
sources=(lines marker markerlast)
mkdir -p "$work"

if [ ! -x "$convert" ]; then
    echo "$convert not found: run make native" >&2
    exit 1
fi

# Builds bench/NAME.cpp into build/bench/NAME when the source is newer.
build() {
    local name=$1
    shift
    local bin=$work/$name src=$bench/$name.cpp
    if [ ! -x "$bin" ] || [ "$src" -nt "$bin" ]; then
        g++ -std=c++17 -O2 -Wall -Wextra "$@" -o "$bin" "$src"
    fi
}
build gen_source
build baseline_fgets
# Static, so that the forked copy of it counts for little in the child's peak memory.
build measure -static || build measure

# Generates build/bench/KIND-SIZE.txt unless it is there and newer than the generator.
generate() {
    local kind=$1 label=$2 bytes=$3
    local file=$work/$kind-$label.txt
    if [ ! -f "$file" ] || [ "$work/gen_source" -nt "$file" ]; then
        "$work/gen_source" "$file" "$bytes" "$kind"
    fi
}
for kind in "${sources[@]}"; do
    generate "$kind" 200mb "$big_bytes"
    generate "$kind" 1mb "$small_bytes"
done
sync

# Runs a command under measure; sets WALL, CPU (user and system seconds) and RSS.
measured() {
    local report
    report=$("$work/measure" "$@" 2>&1 >/dev/null) || {
        echo "failed: $* ($report)" >&2
        return 1
    }
    report=$(tail -n 1 <<<"$report")
    WALL=${report#wall=}
    WALL=${WALL%% *}
    CPU=${report#*cpu=}
    CPU=${CPU%% *}
    RSS=${report##*rss_kb=}
}

# One run of a command that writes OUTPUT, which is removed (and pending writes flushed)
# first. Sets WALL and RSS.
timed() {
    local output=$1
    shift
    rm -f "$output"
    sync
    measured "$@"
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
mib() { awk -v b="$1" 'BEGIN { printf "%.1f", b / 1048576 }'; }
quotient() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "n/a" }'; }
fixed() { awk -v a="$1" 'BEGIN { printf "%.3f", a }'; }

declare -A R

# Times the conversion of KIND-200mb.txt with OPTIONS against dd copying its output, and takes
# the peak memory at 1 MB and 200 MB. Results go to R[KEY,...].
compare() {
    local key=$1 kind=$2
    shift 2
    local src=$work/$kind-200mb.txt srt=$work/$kind-200mb.srt copy=$work/$kind-200mb.copy.srt
    local run pair convert_s convert_cpu dd_s medians=() conversions=() copies=() cpu_ratios=()
    local synced=() synced_ratios=()
    local peak=0
    "$convert" "$@" "$src" >/dev/null  # warms the page cache
    for run in $(seq "$runs"); do
        local ratios=()
        for pair in $(seq "$pairs"); do
            timed "$srt" "$convert" "$@" "$src"
            convert_s=$WALL
            convert_cpu=$CPU
            [ "$RSS" -gt "$peak" ] && peak=$RSS
            timed "$copy" dd if="$srt" of="$copy" bs=1M status=none
            dd_s=$WALL
            ratios+=("$(quotient "$convert_s" "$dd_s")")
            # The same copy flushed to the disk before dd ends, as a subtitle is before it
            # replaces the old one: information only, the floor for a durable write.
            timed "$copy" dd if="$srt" of="$copy" bs=1M conv=fsync status=none
            synced+=("$WALL")
            synced_ratios+=("$(quotient "$convert_s" "$WALL")")
            cpu_ratios+=("$(quotient "$convert_cpu" "$CPU")")
            conversions+=("$convert_s")
            copies+=("$dd_s")
        done
        medians+=("$(printf '%s\n' "${ratios[@]}" | median)")
    done
    rm -f "$copy"
    R[$key,src]=$(mib "$(stat -c %s "$src")")
    R[$key,out]=$(mib "$(stat -c %s "$srt")")
    R[$key,convert]=$(fixed "$(printf '%s\n' "${conversions[@]}" | median)")
    R[$key,dd]=$(fixed "$(printf '%s\n' "${copies[@]}" | median)")
    R[$key,synced]=$(fixed "$(printf '%s\n' "${synced[@]}" | median)")
    R[$key,synced_ratio]=$(printf '%s\n' "${synced_ratios[@]}" | median)
    R[$key,ratio]=$(printf '%s\n' "${medians[@]}" | median)
    R[$key,cpu_ratio]=$(printf '%s\n' "${cpu_ratios[@]}" | median)
    R[$key,runs]=$(
        IFS=/
        echo "${medians[*]}"
    )
    R[$key,rss_big]=$peak
    peak=0
    for _ in 1 2 3; do
        timed "$work/$kind-1mb.srt" "$convert" "$@" "$work/$kind-1mb.txt"
        [ "$RSS" -gt "$peak" ] && peak=$RSS
    done
    R[$key,rss_small]=$peak
    rm -f "$work/$kind-1mb.srt"
}

for kind in "${sources[@]}"; do
    echo "[$kind] timing ..." >&2
    compare "$kind,plain" "$kind"
    srt=$work/$kind-200mb.srt
    base=$work/$kind-200mb.baseline.srt
    timed "$base" "$work/baseline_fgets" "$work/$kind-200mb.txt" "$base"
    R[$kind,plain,baseline]=$(fixed "$WALL")
    if cmp -s "$srt" "$base"; then R[$kind,plain,match]=yes; else R[$kind,plain,match]=NO; fi
    rm -f "$base"
    echo "[$kind] timing --utf-8 ..." >&2
    compare "$kind,utf8" "$kind" --utf-8
    R[$kind,utf8,baseline]=-
    R[$kind,utf8,match]=-
    rm -f "$srt"
done

# The Windows build under Wine: the median of three conversions of each 200 MB source, run
# from the sources' folder with a relative name, and of three starts that convert nothing.
wine_rows=()
if [ -f "$windows_convert" ] && [ -x "$wine_run" ]; then
    echo "[wine] timing ..." >&2
    cd "$work"
    "$wine_run" "$windows_convert" --version >/dev/null 2>&1 || true  # starts the prefix
    starts=()
    for _ in 1 2 3; do
        measured "$wine_run" "$windows_convert" --version
        starts+=("$WALL")
    done
    start_s=$(printf '%s\n' "${starts[@]}" | median)
    for kind in lines marker; do
        times=()
        for _ in 1 2 3; do
            timed "$kind-200mb.srt" "$wine_run" "$windows_convert" "$kind-200mb.txt"
            times+=("$WALL")
        done
        rm -f "$kind-200mb.srt"
        wine_s=$(printf '%s\n' "${times[@]}" | median)
        wine_rows+=("$(printf '%-12s %9s s, of which %s s starting Wine; ratio to native %s' \
            "$kind" "$(fixed "$wine_s")" "$(fixed "$start_s")" \
            "$(quotient "$wine_s" "${R[$kind,plain,convert]}")")")
    done
fi

echo
echo "torvane-convert benchmark: interval 5, warm page cache, wall-clock seconds (medians)."
echo "ratio = conversion / dd bs=1M copy of its output: the median of $runs runs (shown after it),"
echo "each the median of $pairs pairs. The machine is shared: single pairs are noisy. cpu ="
echo "the same for processor time (user and system), the median of all pairs; fsync = dd"
echo "conv=fsync, which flushes the copy to the disk as the converter must, and the ratio to it"
echo "(information, median of all pairs); RSS in KB."
printf '%-11s %-6s %7s %7s %9s %7s %6s %-16s %5s %7s %5s %9s %9s %9s %5s\n' \
    source mode "src MiB" "out MiB" convert dd ratio "(runs)" cpu fsync ratio "RSS 1MB" \
    "RSS 200MB" baseline same
for kind in "${sources[@]}"; do
    for mode in plain utf8; do
        k=$kind,$mode
        printf '%-11s %-6s %7s %7s %9s %7s %6s %-16s %5s %7s %5s %9s %9s %9s %5s\n' "$kind" \
            "$mode" "${R[$k,src]}" "${R[$k,out]}" "${R[$k,convert]}" "${R[$k,dd]}" \
            "${R[$k,ratio]}" "(${R[$k,runs]})" "${R[$k,cpu_ratio]}" "${R[$k,synced]}" \
            "${R[$k,synced_ratio]}" "${R[$k,rss_small]}" "${R[$k,rss_big]}" \
            "${R[$k,baseline]}" "${R[$k,match]}"
    done
done
echo "goals: ratio <= 1.2 (plain); peak RSS < 8192 KB at 1 MB and at 200 MB; same = yes"
if [ ${#wine_rows[@]} -gt 0 ]; then
    echo "Windows build under Wine, 200 MB source, plain (median of 3):"
    printf '  %s\n' "${wine_rows[@]}"
else
    echo "Windows build under Wine: not measured ($windows_convert not built)"
fi

# The alignment of scripts to recordings: accuracy per condition, speed and memory.
"$bench/align_bench.sh"

# The timeline page of the ten hours that the alignment's benchmark made: frame times in
# headless Chromium.
ten=$root/build/bench/align/long/ten-hours.wav
ten_script=$root/build/bench/align/long/run/ten-hours-lines.txt
echo
if [ -f "$ten" ] && [ -f "$ten_script" ]; then
    node "$bench/timeline_page_bench.mjs" "$ten" "$ten_script" "$convert"
else
    echo "timeline page: not measured (no 10-hour recording; ALIGN_BENCH_LONG=0?)"
fi
