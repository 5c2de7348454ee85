#!/usr/bin/env bash
# Builds the release a second time from a copy of this tree (its tracked files and the
# untracked ones git does not ignore, so uncommitted edits count) in another folder, time
# zone, locale, umask, clock and, when run as root, as another user; then requires the
# programs and the zip to be the same to the bit as those of `make dist` here.
# Only the programs are built there, not the tests. Run by `make test` after `make dist`;
# KEEP_REPRO=1 keeps the second build (a failed check always keeps it).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/windows/CMakeCache.txt)
files=(torvane.exe torvane-convert.exe torvane-convert "torvane-$version-windows-x64.zip"
       SHA256SUMS)
for f in "${files[@]}"; do
  if [ ! -f "dist/$f" ]; then
    echo "reproducible: dist/$f is missing: run make dist first" >&2
    exit 1
  fi
done

scratch=$(mktemp -d /tmp/torvane-repro.XXXXXX)
copy="$scratch/elsewhere/torvane-second-copy"
mkdir -p "$copy" "$scratch/home"

sources=()
if listed=$(git ls-files -z --cached --others --exclude-standard 2>/dev/null | tr '\0' '\n'); then
  while IFS= read -r f; do
    [ -e "$f" ] && sources+=("$f")  # not a tracked file deleted in the work tree
  done <<<"$listed"
else
  while IFS= read -r -d '' f; do sources+=("${f#./}"); done \
    < <(find . -path ./build -prune -o -path ./dist -prune -o -path ./.git -prune \
        -o -type f -print0)
fi
# Copied under the second build's umask, so the sources' modes differ too.
(umask 077 && cp --parents -t "$copy" -- "${sources[@]}")

# The copy is no git work tree: the zip takes the commit's time from SOURCE_DATE_EPOCH.
epoch=$(python3 scripts/release.py --epoch)
as=()
user=$(id -un)
if [ "$(id -u)" -eq 0 ]; then
  chown -R nobody:nogroup "$scratch"
  as=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
  user=nobody
fi
clock="2031-07-15 03:04:05"
zone="XST-9:30"  # an offset of no real zone near here: the zip must not follow it
echo "reproducible: building again in $copy as $user, TZ=$zone, umask 077, clock $clock"

log="$scratch/build.log"
start=$(date +%s)
if ! (umask 077 && "${as[@]}" env -i PATH="$PATH" HOME="$scratch/home" USER="$user" \
        LOGNAME="$user" TZ="$zone" LANG=ja_JP.UTF-8 SOURCE_DATE_EPOCH="$epoch" \
        FAKETIME_DONT_FAKE_MONOTONIC=1 faketime "$clock" \
        make -C "$copy" dist TESTS=OFF JOBS="$(nproc)") >"$log" 2>&1; then
  tail -n 30 "$log" >&2
  echo "reproducible: FAILED: the second build did not finish; see $scratch" >&2
  exit 1
fi
echo "reproducible: second build took $(($(date +%s) - start)) s"

differ=0
for f in "${files[@]}"; do
  here=$(sha256sum <"dist/$f" | cut -c1-64)
  there=$(sha256sum <"$copy/dist/$f" | cut -c1-64)
  if [ "$here" = "$there" ]; then
    echo "  same     $here  $f"
  else
    bytes=$(cmp -l "dist/$f" "$copy/dist/$f" 2>/dev/null | wc -l || true)
    echo "  DIFFERS  $f: $here here, $there there ($bytes bytes differ;" \
      "sizes $(stat -c %s "dist/$f") and $(stat -c %s "$copy/dist/$f"))"
    if grep -qaF "$copy" "$copy/dist/$f"; then
      echo "           the second $f holds the path of its own folder"
    fi
    differ=1
  fi
done
if [ "$differ" -ne 0 ]; then
  echo "reproducible: FAILED: the release depends on where, when or by whom it is built;" \
    "the second build is kept in $copy" >&2
  exit 1
fi
[ -n "${KEEP_REPRO:-}" ] || rm -rf "$scratch"
echo "reproducible: the second build is the same to the bit"
