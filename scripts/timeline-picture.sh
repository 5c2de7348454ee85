#!/usr/bin/env bash
# Makes docs/torvane-timeline.png and docs/torvane-timeline-drag.png: the timeline page that
# `torvane-convert --timeline` writes for a short Japanese script and its recording (espeak-ng
# reading the script's kana), taken by Debian's headless Chromium while an entry is listened
# to and while an edge is dragged (scripts/timeline-pictures.mjs). The script's last line is
# not in the recording, so that the pictures show warned entries too.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh" pictures  # Chromium, wanted by nothing else
convert_program=${TORVANE_CONVERT:-$root/dist/torvane-convert}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# Each line as shown, and as espeak-ng is to read it.
lines=("皆さん、こんにちは。" "今日は、明日の天気をお伝えします。" "午前中は晴れますが、"
       "午後からは雨が降るでしょう。" "お出かけの際は、傘をお持ちください。"
       "夜には雨も上がる見込みです。" "以上、天気予報でした。" "ご視聴ありがとうございました。")
readings=("みなさん、こんにちは。" "きょうは、あしたの てんきを おつたえします。" "ごぜんちゅうは はれますが、"
          "ごごからは あめが ふるでしょう。" "おでかけの さいは、かさを おもちください。"
          "よるには あめも あがる みこみです。" "いじょう、てんきよほうでした。")

printf '%s\r\n' "${lines[@]}" > "$scratch/天気.txt"
for i in "${!readings[@]}"; do
  espeak-ng -v ja -s 150 -w "$scratch/part$i.wav" "${readings[$i]}"
done
# Half a second of quiet between the lines, a second before the first.
python3 - "$scratch/天気.wav" "$scratch"/part*.wav <<'PY'
import sys, wave
out = None
for index, part in enumerate(sorted(sys.argv[2:], key=lambda p: int(p.rsplit("part", 1)[1][:-4]))):
    with wave.open(part) as w:
        if out is None:
            out = wave.open(sys.argv[1], "wb"); out.setparams(w.getparams())
        out.writeframes(b"\0\0" * int(w.getframerate() * (1.0 if index == 0 else 0.5)))
        out.writeframes(w.readframes(w.getnframes()))
out.writeframes(b"\0\0" * out.getframerate()); out.close()
PY
(cd "$scratch" && "$convert_program" --utf-8 --timeline 天気.txt 天気.wav) || true
if [ ! -s "$scratch/天気.timeline.html" ]; then
  echo "torvane-convert wrote no timeline" >&2
  exit 1
fi

node "$root/scripts/timeline-pictures.mjs" "$scratch/天気.timeline.html" "$scratch/listening.png" \
  "$scratch/dragging.png"
# No time stamps or other metadata, so that the same page gives the same file.
for shot in listening:torvane-timeline dragging:torvane-timeline-drag; do
  convert "$scratch/${shot%%:*}.png" -strip -define png:exclude-chunks=date,time \
    -define png:compression-level=9 "$root/docs/${shot#*:}.png"
  echo "$root/docs/${shot#*:}.png: $(identify -format '%wx%h' "$root/docs/${shot#*:}.png")"
done
