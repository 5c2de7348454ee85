#!/usr/bin/env bash
# Installs, on a Debian machine, every package the build and the tests use, and generates
# the Japanese locale that gives Wine code page 932. Quick when all is there.
#   install-deps.sh [pictures] [bench]   also what `make pictures` or `make bench` needs
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

packages=(
  cmake make g++ googletest libgtest-dev
  clang libclang-rt-14-dev
  mingw-w64 wine wine64 xvfb xdotool imagemagick x11-utils e2fsprogs
  locales fonts-noto-cjk fonts-ipafont-gothic fonts-wine python3 python3-xlib libx11-dev faketime
  ffmpeg libavformat-dev libavcodec-dev libavutil-dev espeak-ng
  gstreamer1.0-libav gstreamer1.0-plugins-good gstreamer1.0-plugins-bad gstreamer1.0-plugins-ugly
  chromium  # the timeline page's tests, benchmark and picture
)
# Node.js and npm drive Chromium in those tests. A Node.js from elsewhere that brings its own
# npm will do as well as Debian's two packages (which it would conflict with).
command -v node >/dev/null 2>&1 || packages+=(nodejs)
command -v npm >/dev/null 2>&1 || packages+=(npm)
for extra in "$@"; do
  case $extra in
    pictures) ;;                                     # all there already
    bench) packages+=(kakasi sox libsox-fmt-all) ;;  # the alignment's test recordings
    *) echo "install-deps.sh: unknown group: $extra" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

if [ "${#missing[@]}" -gt 0 ]; then
  echo "installing: ${missing[*]}"
  as_root apt-get update -qq
  # With recommends: the `wine` command itself and Wine's fonts come that way.
  DEBIAN_FRONTEND=noninteractive as_root apt-get install -y -qq "${missing[@]}" >/dev/null
fi

if ! locale -a 2>/dev/null | grep -qi '^ja_JP\.utf-\?8$'; then
  as_root sed -i 's/^# *\(ja_JP.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -q '^ja_JP.UTF-8 UTF-8' /etc/locale.gen || echo 'ja_JP.UTF-8 UTF-8' | as_root tee -a /etc/locale.gen >/dev/null
  as_root locale-gen >/dev/null
fi

# The browser tests' driver from the npm registry, at the versions of the lock file; it drives
# the system's Chromium and downloads no browser of its own. Not for a build without the tests
# (TESTS=OFF, as the reproducibility check's second build is).
browser_tests=$root/tests/browser
installed=$browser_tests/node_modules/.package-lock.json
if [ "${TESTS:-ON}" != OFF ] &&
   { [ ! -f "$installed" ] || [ "$browser_tests/package-lock.json" -nt "$installed" ]; }; then
  (cd "$browser_tests" && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
fi
