# Sourced by the command-line test scripts that time scripts to recordings, after
# cli_checks.sh: recordings made at test time.

# A WAV of 16-bit mono samples at 16 kHz: "silence SECONDS" or "noise SECONDS" (loud).
make_wav() {  # make_wav FILE KIND SECONDS
  python3 - "$@" <<'PY'
import random, struct, sys, wave
path, kind, seconds = sys.argv[1], sys.argv[2], float(sys.argv[3])
random.seed(1)
with wave.open(path, "wb") as w:
    w.setnchannels(1); w.setsampwidth(2); w.setframerate(16000)
    n = int(seconds * 16000)
    w.writeframes(b"".join(struct.pack("<h", 0 if kind == "silence" else random.randint(-12000, 12000)) for _ in range(n)))
PY
}

# Speech: espeak-ng reading English lines with pauses between them (speech_pause seconds,
# 0.6 unless set), 16-bit WAV.
make_speech() {  # make_speech FILE LINE...
  local file=$1 line parts=() i=0; shift
  for line in "$@"; do
    espeak-ng -s 150 -w "$work/part$i.wav" "$line" && parts+=("$work/part$i.wav")
    i=$((i + 1))
  done
  python3 - "${speech_pause:-0.6}" "$file" "${parts[@]}" <<'PY'
import sys, wave
pause = float(sys.argv[1])
out = None
for part in sys.argv[3:]:
    with wave.open(part) as w:
        if out is None:
            out = wave.open(sys.argv[2], "wb"); out.setparams(w.getparams())
        out.writeframes(b"\0\0" * int(w.getframerate() * pause) + w.readframes(w.getnframes()))
out.writeframes(b"\0\0" * int(out.getframerate() * pause)); out.close()
PY
}
