#!/usr/bin/env python3
"""Makes the test recordings of the alignment benchmark from a Japanese prose script.

espeak-ng reads each line (kakasi gives the hiragana reading of its kanji); the clips are
trimmed of their silence and laid end to end with pauses, so where each entry's speech begins
and ends is known. One recording per condition, each with its truth (NAME.truth: one line per
entry, start and end of its speech in seconds):

  clean, speed (each line at its own speed), pauses (long and short), hesitation (long
  pauses, sometimes a filler, at a comma), fillers (えーと, あのー, breaths and coughs between
  lines), breaths (an audible breath just before every other line), runon (some lines run
  into the next), reverb, noise (about 18 dB below the speech),
  music (tones about 18 dB below), intro (music before the first line), drift (the reader
  grows up to 15 dB quieter and comes back, over a faint hiss), and the clean one as
  24-bit stereo and float WAV, MP3, M4A and MP4.

  Held out from tuning: voice2 (another voice and pitch, each line at its own pace), shortpause
  (pauses between lines of 0.2-0.4 s, and longer ones at every mark inside a line), narrator
  (a third voice, pauses at every mark, each clause at its own level, in a room with hum, as
  a 48 kb/s 44.1 kHz stereo MP3), bed (voice2 over a steady music bed 15 dB below), hum
  (voice2 with mains hum and rumble 20 dB below) and lowmp3 (voice2 as a 32 kb/s 44.1 kHz
  stereo MP3), paragraph (pauses at a sentence's end inside a line as long as between lines,
  short ones at commas).

  make_recordings.py SCRIPT.txt OUTDIR            the conditions above
  make_recordings.py --long SCRIPT.txt OUTDIR     one 44-minute 16 kHz narration of 650 lines
  make_recordings.py --prelude SECONDS REC.wav REC.truth OUT.wav
                                                  REC with music at its speech's level before it
"""
import array
import math
import os
import random
import subprocess
import sys
import wave
import zlib

RATE = 22050
TRIM_LEVEL = 300  # about -40 dB of full scale: below it a clip's edge is silence


def run(*args, **kw):
    if args[0] == "sox":
        args = ("sox", "-R") + args[1:]  # the same noise and dither on every run
    subprocess.run(args, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, **kw)


def reading(line):
    out = subprocess.run(["kakasi", "-JH", "-KH", "-i", "utf8", "-o", "utf8"],
                         input=line.encode(), capture_output=True, check=True).stdout.decode()
    for mark in "「」『』（）":
        out = out.replace(mark, "")
    return out.strip()


def read_wav(path):
    with wave.open(path, "rb") as w:
        assert w.getframerate() == RATE and w.getnchannels() == 1 and w.getsampwidth() == 2
        return array.array("h", w.readframes(w.getnframes()))


def write_wav(path, samples, rate=RATE):
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(samples.tobytes())


class Voice:
    def __init__(self, work):
        self.work = work
        self.cache = {}

    def say(self, text, speed, pitch=50, name="ja"):
        """The trimmed clip of espeak-ng reading `text` (already in kana)."""
        key = (text, speed, pitch, name)
        if key not in self.cache:
            path = os.path.join(self.work, "clip.wav")
            run("espeak-ng", "-v", name, "-s", str(speed), "-p", str(pitch), "-w", path, text)
            samples = read_wav(path)
            loud = [i for i in range(len(samples)) if abs(samples[i]) > TRIM_LEVEL]
            self.cache[key] = samples[loud[0]:loud[-1] + 1] if loud else array.array("h")
        return self.cache[key]


def silence(seconds):
    return array.array("h", bytes(2 * int(round(seconds * RATE))))


def noise_burst(seconds, level, rng, colour):
    """A breath (soft, pink) or a cough (loud, rough) shaped by a quick rise and a fall."""
    n = int(seconds * RATE)
    out = array.array("h")
    last = 0.0
    for i in range(n):
        env = min(1.0, i / (0.15 * n)) * min(1.0, (n - i) / (0.5 * n))
        white = rng.uniform(-1, 1)
        last = 0.9 * last + 0.1 * white if colour == "pink" else white
        out.append(int(max(-32767, min(32767, level * env * last * 32767 * (3 if colour == "pink" else 1)))))
    return out


class Recording:
    def __init__(self):
        self.samples = array.array("h")
        self.truth = []

    def add(self, clip):
        self.samples.extend(clip)

    def now(self):
        return len(self.samples) / RATE

    def entry(self, parts):
        """Parts of one entry: clips, and silences or non-script sounds inside it."""
        start = self.now()
        for p in parts:
            self.add(p)
        self.truth.append((start, self.now()))

    def save(self, outdir, name):
        write_wav(os.path.join(outdir, name + ".wav"), self.samples)
        with open(os.path.join(outdir, name + ".truth"), "w") as f:
            for s, e in self.truth:
                f.write("%.3f\t%.3f\n" % (s, e))


def split_marks(kana):
    """The line cut after each 、 or 。 that has more after it."""
    parts, head = [], ""
    for ch in kana:
        head += ch
        if ch in "、。！？":
            parts.append(head)
            head = ""
    if head.strip():
        parts.append(head)
    elif parts:
        parts[-1] += head
    return parts


def scaled(clip, db):
    g = 10 ** (db / 20)
    return array.array("h", (max(-32767, min(32767, int(v * g))) for v in clip))


def assemble_narrator(lines, readings, voice, condition, seed):
    """Held-out readers: another voice, pitch and pace; the hard pause patterns of a live
    reader (short pauses between lines and long ones at commas); a level that varies by line."""
    rng = random.Random(seed)
    rec = Recording()
    rec.add(silence(0.5))
    name, pitch = {"voice2": ("ja+f2", 70), "shortpause": ("ja", 45),
                   "narrator": ("ja+m3", 35), "paragraph": ("ja+f2", 55)}[condition]
    for i, kana in enumerate(readings):
        speed = rng.randint(130, 200)
        parts = [kana]
        if condition in ("shortpause", "narrator", "paragraph"):
            parts = split_marks(kana)
        inside = []
        for k, part in enumerate(parts):
            clip = voice.say(part, speed, pitch, name)
            if condition == "narrator":
                clip = scaled(clip, rng.uniform(-5, 3))
            inside.append(clip)
            if k + 1 < len(parts):
                if condition == "shortpause":
                    inside.append(silence(rng.uniform(0.5, 0.9)))
                elif condition == "paragraph" and part[-1] != "、":
                    # A sentence's end inside the line: as long a pause as between lines.
                    inside.append(silence(rng.uniform(0.45, 1.0)))
                elif condition == "paragraph":
                    inside.append(silence(rng.uniform(0.1, 0.45)))
                else:
                    inside.append(silence(rng.uniform(0.15, 0.6)))
        rec.entry(inside)
        if condition == "voice2":
            rec.add(silence(rng.uniform(0.35, 0.9)))
        elif condition == "paragraph":
            rec.add(silence(rng.uniform(0.45, 1.0)))
        elif condition == "shortpause":
            rec.add(silence(rng.uniform(0.2, 0.4)))
        else:
            rec.add(silence(rng.uniform(0.3, 0.8)))
    rec.add(silence(0.6))
    return rec


def assemble(lines, readings, voice, condition, seed):
    rng = random.Random(seed)
    rec = Recording()
    rec.add(silence(0.6))
    fillers = ["えーと", "あのー", "えー"]
    for i, (line, kana) in enumerate(zip(lines, readings)):
        speed = rng.randint(150, 175)
        if condition == "speed":
            speed = rng.choice([115, 130, 145, 175, 200, 220, 235])
        pause = rng.uniform(0.45, 1.0)
        if condition == "pauses":
            pause = rng.choice([0.25, 0.3, 0.35, 1.5, 2.5, 4.0])
        if condition == "hesitation" and "、" in kana:
            head, tail = kana.split("、", 1)
            inside = [voice.say(head + "、", speed), silence(rng.uniform(0.6, 1.3))]
            if i % 3 == 0:
                inside += [voice.say(rng.choice(fillers), speed), silence(rng.uniform(0.3, 0.6))]
            rec.entry(inside + [voice.say(tail, speed)])
        else:
            rec.entry([voice.say(kana, speed)])
        if i + 1 == len(lines):
            rec.add(silence(0.8))
            break
        if condition == "breaths" and i % 2 == 0:
            # An audible breath just before the next line, as a reader takes one.
            rec.add(silence(pause * 0.7))
            rec.add(noise_burst(rng.uniform(0.3, 0.5), rng.uniform(0.02, 0.05), rng, "pink"))
            rec.add(silence(rng.uniform(0.03, 0.15)))
            continue
        if condition == "runon" and i % 6 == 2:
            # The next line follows with no pause one would hear: at most the 0.1 s of a
            # word boundary, sometimes nothing at all.
            rec.add(silence(rng.choice([0.0, 0.03, 0.06, 0.1])))
            continue
        if condition == "fillers" and i % 3 == 1:
            kind = rng.choice(["filler", "filler", "breath", "cough"])
            rec.add(silence(pause * 0.6))
            if kind == "filler":
                rec.add(voice.say(rng.choice(fillers), speed))
            elif kind == "breath":
                rec.add(noise_burst(rng.uniform(0.3, 0.5), 0.03, rng, "pink"))
            else:
                rec.add(noise_burst(rng.uniform(0.15, 0.3), 0.25, rng, "white"))
            rec.add(silence(rng.uniform(0.25, 0.5)))
            continue
        rec.add(silence(pause))
    return rec


def rms_db(path):
    out = subprocess.run(["sox", path, "-n", "stats"], capture_output=True, text=True).stderr
    for line in out.splitlines():
        if line.startswith("RMS lev dB"):
            return float(line.split()[3])
    raise RuntimeError("no RMS level for " + path)


def tones(path, seconds, seed):
    """Background music: a slow progression of soft chords."""
    rng = random.Random(seed)
    chords = [(220.0, 277.2, 329.6), (196.0, 246.9, 293.7), (174.6, 220.0, 261.6),
              (246.9, 311.1, 370.0), (164.8, 207.7, 246.9)]
    parts = []
    t = 0.0
    k = 0
    while t < seconds:
        length = rng.choice([1.5, 2.0, 3.0])
        notes = rng.choice(chords)
        part = path + ".%d.wav" % k
        args = ["sox", "-n", "-r", str(RATE), "-c", "3", "-b", "16", part + ".3.wav", "synth",
                str(length)]
        for f in notes:
            args += ["sine", str(f * rng.choice([1, 2]))]
        run(*args)
        run("sox", part + ".3.wav", part, "remix", "-", "fade", "0.1", str(length), "0.3")
        os.remove(part + ".3.wav")
        parts.append(part)
        t += length
        k += 1
    run("sox", *parts, path, "trim", "0", str(seconds))
    for p in parts:
        os.remove(p)


def mix_under(speech, background, out, below_db):
    """Mixes `background` under `speech` at `below_db` below the speech's RMS level."""
    gain = rms_db(speech) - below_db - rms_db(background)
    run("sox", "-m", "-v", "1", speech, "-v", str(10 ** (gain / 20)), background, out)


def make_conditions(script, outdir):
    work = os.path.join(outdir, "work")
    os.makedirs(work, exist_ok=True)
    lines = [l.strip() for l in open(script, encoding="utf-8") if l.strip()]
    readings = [reading(l) for l in lines]
    voice = Voice(work)
    names = ["clean", "speed", "pauses", "hesitation", "fillers", "breaths", "runon"]
    for name in names:
        # Each condition's own draw, whatever conditions come before it.
        assemble(lines, readings, voice, name, zlib.crc32(name.encode())).save(outdir, name)
    make_held_out(lines, readings, voice, outdir, work)
    clean = os.path.join(outdir, "clean.wav")
    truth = open(os.path.join(outdir, "clean.truth")).read()
    seconds = float(truth.split()[-1]) + 1.0

    def derived(name, ext=".wav"):
        with open(os.path.join(outdir, name + ".truth"), "w") as f:
            f.write(truth)
        return os.path.join(outdir, name + ext)

    run("sox", clean, derived("reverb"), "reverb", "50", "50", "100")
    noise = os.path.join(work, "noise.wav")
    run("sox", "-n", "-r", str(RATE), "-b", "16", noise, "synth", str(seconds), "pinknoise")
    mix_under(clean, noise, derived("noise"), 18)
    music = os.path.join(work, "music.wav")
    tones(music, seconds, 7)
    mix_under(clean, music, derived("music"), 18)
    # Music at the speech's level before the first line.
    intro = os.path.join(work, "intro.wav")
    tones(intro, 8.0, 8)
    loud_intro = os.path.join(work, "intro-loud.wav")
    gain = rms_db(clean) - rms_db(intro)
    run("sox", intro, loud_intro, "vol", str(10 ** (gain / 20)), "pad", "0", "1.0")
    run("sox", loud_intro, clean, os.path.join(outdir, "intro.wav"))
    shift = 9.0
    with open(os.path.join(outdir, "intro.truth"), "w") as f:
        for line in truth.splitlines():
            s, e = (float(x) for x in line.split())
            f.write("%.3f\t%.3f\n" % (s + shift, e + shift))
    # A reader who drifts away from the microphone and back (down to 15 dB quieter), in a
    # room with a faint hiss.
    samples = read_wav(clean)
    drifting = array.array("h", samples)
    n = len(samples)
    for i in range(n):
        gain = 10 ** (-15 * math.sin(math.pi * i / n) ** 2 / 20)
        drifting[i] = int(samples[i] * gain)
    quiet = os.path.join(work, "drift-speech.wav")
    write_wav(quiet, drifting)
    run("sox", "-n", "-r", str(RATE), "-b", "16", noise, "synth", str(seconds), "pinknoise")
    mix_under(clean, noise, derived("drift"), 45)
    os.replace(os.path.join(outdir, "drift.wav"), os.path.join(work, "hiss.wav"))
    run("sox", "-m", quiet, os.path.join(work, "hiss.wav"), os.path.join(outdir, "drift.wav"))
    run("sox", clean, "-b", "24", "-r", "44100", "-c", "2", derived("wav24"))
    run("sox", clean, "-e", "floating-point", "-b", "32", "-r", "48000", derived("float"))
    ff = ["ffmpeg", "-y", "-v", "error"]
    run(*ff, "-i", clean, "-c:a", "libmp3lame", "-b:a", "96k", derived("mp3", ".mp3"))
    run(*ff, "-i", clean, "-c:a", "aac", "-b:a", "96k", derived("m4a", ".m4a"))
    run(*ff, "-f", "lavfi", "-i", "color=c=black:s=160x120:r=10", "-i", clean, "-shortest",
        "-c:v", "libx264", "-c:a", "aac", "-b:a", "96k", derived("mp4", ".mp4"))


def pad_music(path, seconds, seed):
    """A steadier, brighter bed than tones(): sawtooth chords that never stop, with a soft
    noise tick on each beat."""
    rng = random.Random(seed)
    chords = [(110.0, 138.6, 164.8), (98.0, 123.5, 146.8), (87.3, 110.0, 130.8)]
    parts = []
    t, k = 0.0, 0
    while t < seconds:
        notes = rng.choice(chords)
        part = path + ".%d.wav" % k
        args = ["sox", "-n", "-r", str(RATE), "-c", "4", "-b", "16", part + ".4.wav", "synth",
                "2.0"]
        for f in notes:
            args += ["sawtooth", str(f * 2)]
        args += ["pinknoise"]
        run(*args)
        run("sox", part + ".4.wav", part, "remix", "1v0.3,2v0.3,3v0.3,4v0.05", "tremolo", "2",
            "60", "lowpass", "3000")
        os.remove(part + ".4.wav")
        parts.append(part)
        t += 2.0
        k += 1
    run("sox", *parts, path, "trim", "0", str(seconds))
    for p in parts:
        os.remove(p)


def make_held_out(lines, readings, voice, outdir, work):
    """Conditions kept apart from tuning: other voices and pause patterns, a music bed at
    -15 dB, room tone with mains hum, and a low-bitrate 44.1 kHz stereo MP3."""
    for name in ["voice2", "shortpause", "narrator", "paragraph"]:
        assemble_narrator(lines, readings, voice, name, zlib.crc32(name.encode())).save(
            outdir, name)
    truth = open(os.path.join(outdir, "voice2.truth")).read()
    source = os.path.join(outdir, "voice2.wav")
    seconds = float(truth.split()[-1]) + 1.0

    def derived(name, ext=".wav"):
        with open(os.path.join(outdir, name + ".truth"), "w") as f:
            f.write(truth)
        return os.path.join(outdir, name + ext)

    bed = os.path.join(work, "bed.wav")
    pad_music(bed, seconds, 15)
    mix_under(source, bed, derived("bed"), 15)
    hum = os.path.join(work, "hum.wav")
    run("sox", "-n", "-r", str(RATE), "-b", "16", "-c", "4", hum + ".4.wav", "synth",
        str(1.5 * seconds), "sine", "50", "sine", "100", "sine", "150", "brownnoise")
    run("sox", hum + ".4.wav", hum, "remix", "1v0.5,2v0.3,3v0.2,4v0.4")
    os.remove(hum + ".4.wav")
    mix_under(source, hum, derived("hum"), 20)
    ff = ["ffmpeg", "-y", "-v", "error"]
    run(*ff, "-i", source, "-ar", "44100", "-ac", "2", "-c:a", "libmp3lame", "-b:a", "32k",
        derived("lowmp3", ".mp3"))
    # The narrator, in a room with hum, as a 44.1 kHz stereo MP3 at a low bitrate.
    narrator = os.path.join(outdir, "narrator.wav")
    mixed = os.path.join(work, "narrator-room.wav")
    mix_under(narrator, hum, mixed, 26)
    run(*ff, "-i", mixed, "-ar", "44100", "-ac", "2", "-c:a", "libmp3lame", "-b:a", "48k",
        os.path.join(outdir, "narrator.mp3"))
    os.remove(narrator)


def make_long(script, outdir):
    """About 44 minutes of narration, 650 lines, as 16 kHz WAV, with its script."""
    work = os.path.join(outdir, "work")
    os.makedirs(work, exist_ok=True)
    lines = [l.strip() for l in open(script, encoding="utf-8") if l.strip()]
    readings = [reading(l) for l in lines]
    voice = Voice(work)
    rng = random.Random(44)
    rec = Recording()
    rec.add(silence(1.0))
    script_lines = []
    for i in range(650):
        k = i % len(lines)
        rec.entry([voice.say(readings[k], rng.choice([150, 160, 170]))])
        script_lines.append(lines[k])
        rec.add(silence(rng.uniform(0.5, 1.1)))
    raw = os.path.join(work, "long22.wav")
    write_wav(raw, rec.samples)
    run("sox", raw, "-r", "16000", os.path.join(outdir, "long.wav"))
    os.remove(raw)
    with open(os.path.join(outdir, "long.txt"), "w", encoding="utf-8") as f:
        f.write("\n".join(script_lines) + "\n")
    with open(os.path.join(outdir, "long.truth"), "w") as f:
        for s, e in rec.truth:
            f.write("%.3f\t%.3f\n" % (s, e))


def make_prelude(seconds, recording, truth, out):
    """The recording with `seconds` of music at the level of its speech before it."""
    work = os.path.dirname(out)
    rate = subprocess.run(["soxi", "-r", recording], capture_output=True, text=True,
                          check=True).stdout.strip()
    music = os.path.join(work, "prelude-music.wav")
    tones(music, seconds, 11)
    loud = os.path.join(work, "prelude-loud.wav")
    gain = rms_db(recording) - rms_db(music)
    run("sox", music, "-r", rate, loud, "vol", str(10 ** (gain / 20)), "pad", "0", "1.0")
    run("sox", loud, recording, out)
    shift = seconds + 1.0
    with open(os.path.splitext(out)[0] + ".truth", "w") as f:
        for line in open(truth):
            s, e = (float(x) for x in line.split())
            f.write("%.3f\t%.3f\n" % (s + shift, e + shift))
    os.remove(music)
    os.remove(loud)


if __name__ == "__main__":
    if sys.argv[1] == "--long":
        make_long(sys.argv[2], sys.argv[3])
    elif sys.argv[1] == "--prelude":
        make_prelude(float(sys.argv[2]), sys.argv[3], sys.argv[4], sys.argv[5])
    else:
        make_conditions(sys.argv[1], sys.argv[2])
