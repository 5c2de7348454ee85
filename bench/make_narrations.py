#!/usr/bin/env python3
"""Makes the real-voice narrations of the alignment benchmark from the clips of bench/speech.

Each clip's speech is found from its level: 10 ms frames; a run starts at a frame 40% of the
way from the clip's floor (its 10th percentile) to its speech (its 95th percentile), ends
before 120 ms below that, and is widened by up to 150 ms into frames 15% of the way up. A gap
between runs is a pause of the reader's own. The clips are cut 50 ms before their speech and
100 ms after it and laid end to end with pauses chosen here, over a room tone as loud as the
clips' own (the median of their floors), so where each line's speech begins and ends is
known. SoX runs in its repeatable mode (-R), its noise and dither seeded alike: every run
makes the same bytes, so the benchmark's figures can be made again. One recording per
narration, with its script (NAME.txt, in Shift-JIS as a drop takes it, so that its marker
lines are markers) and its truth (NAME.truth: a line per entry of the script, "START END" in
seconds, "empty" for the entry of an empty line, "unread" for a line never read):

  ja-joined, en-joined          the lines in order, 0.3-0.8 s apart, each read as recorded
  ja-rhythm, en-rhythm          a narrator's rhythm: the reader's own pauses of 150 ms or more
                                inside a line stretched to 0.4-1.0 s
  ja-paragraphs, en-paragraphs  the same, the script in paragraphs: an empty line after every
                                2 to 4 lines, where the reader pauses 0.9-1.4 s
  ja-groups, en-groups          the same, lines in groups of 2 or 3 closed by a marker line
  ja-offscript, en-offscript    the same, with lines never read, sentences read that the script
                                lacks, and lines broken off after their first phrase and read
                                again (one of each in Japanese, two in English)
  ja-tight, en-tight            lines only 0.15-0.35 s apart, the reader's own pauses stretched
                                to 0.5-1.2 s: longer inside lines than between them
  ja-tempo, en-tempo            a narrator's rhythm, each line at its own tempo (0.8-1.25)
  ja-shuffled, en-shuffled      the lines in another order, in paragraphs
  ja-regrouped, en-regrouped    the lines in another order, in groups
  ja-offscript2, en-offscript2  leaving the script as above, at other places
  en-sonnet                     a sonnet read continuously, as recorded; its truth was set from
                                its level (bench/speech/en/sonnets_1-3.truth)

Held out from tuning the alignment (their names end in -h):

  ja-slow-h, en-slow-h          a slow narrator: pauses inside lines stretched to 0.8-1.6 s,
                                lines 0.5-1.2 s apart
  ja-noisy-h, en-noisy-h        a narrator's rhythm in a room with noise 30 dB below the speech
                                and mains hum, as a 48 kb/s MP3
  ja-mixed-h, en-mixed-h        shuffled, in paragraphs, with a line never read, a sentence the
                                script lacks and a retake
  ja-talk-h                     conversational speech of other speakers (the conversation clips,
                                used nowhere else) among the lines, shuffled, in a narrator's
                                rhythm

  make_narrations.py SPEECH_DIR OUTDIR
"""
import array
import math
import os
import random
import shutil
import subprocess
import sys
import wave

RATE = 22050
PER_FRAME = RATE / 100.0
MARKER = "<<改行>>"


def frame_at(k):
    """The first sample of 10 ms frame k."""
    return int(round(k * PER_FRAME))


def decode(path):
    raw = subprocess.run(["sox", "-R", path, "-t", "raw", "-e", "signed", "-b", "16", "-c", "1",
                          "-r", str(RATE), "-"], capture_output=True, check=True).stdout
    return array.array("h", raw)


def levels(samples):
    db = []
    k = 0
    while frame_at(k + 1) <= len(samples):
        block = samples[frame_at(k):frame_at(k + 1)]
        mean = sum(block) / len(block)
        power = sum((x - mean) ** 2 for x in block) / len(block)
        db.append(10 * math.log10(power / 32768.0 ** 2) if power > 1e-3 else -100.0)
        k += 1
    return db


def speech_runs(db, floor=None, loud=None):
    """Runs of frames [start, end) where the clip speaks, and the clip's floor in dB (the
    clip's own floor and speech level unless given)."""
    ordered = sorted(db)
    if floor is None:
        floor, loud = ordered[len(ordered) // 10], ordered[int(len(ordered) * 0.95)]
    on, edge = floor + 0.4 * (loud - floor), floor + 0.15 * (loud - floor)
    runs = []
    i = 0
    while i < len(db):
        if db[i] < on:
            i += 1
            continue
        start = i
        while i < len(db) and any(d >= on for d in db[i:i + 12]):
            i += 1
        end = i
        while end > start and db[end - 1] < on:
            end -= 1
        previous = runs[-1][1] if runs else 0
        for _ in range(15):
            if start - 1 < previous or db[start - 1] < edge:
                break
            start -= 1
        for _ in range(15):
            if end >= len(db) or db[end] < edge:
                break
            end += 1
        if end - start >= 3:
            runs.append([start, end])
        i = max(i, end)
    return runs, floor, loud


def load_lines(speech_dir):
    """Each line of clips.tsv: its language, script line, samples and speech runs."""
    clips = {}
    lines = []
    for row in open(os.path.join(speech_dir, "clips.tsv"), encoding="utf-8"):
        if row.startswith("#") or not row.strip():
            continue
        name, start, end, text = row.rstrip("\n").split("\t")
        if name not in clips:
            samples = decode(os.path.join(speech_dir, name))
            clips[name] = (samples,) + speech_runs(levels(samples))
        samples, runs, floor, loud = clips[name]
        low = 0 if start == "-" else float(start) * 100
        high = float("inf") if end == "-" else float(end) * 100
        inside = [r for r in runs if r[0] >= low and r[1] <= high]
        lines.append({"language": name.split("/")[0], "text": text, "samples": samples,
                      "runs": inside, "floor": floor, "loud": loud,
                      "held_out": "conversation" in name})
    return lines


def at_tempo(line, tempo):
    """The line spoken at another tempo (its pitch kept), cut 0.3 s around its speech, with
    its runs found anew at the clip's own levels."""
    runs = line["runs"]
    begin = max(0, frame_at(runs[0][0] - 30))
    end = min(len(line["samples"]), frame_at(runs[-1][1] + 30))
    raw = subprocess.run(["sox", "-R", "-t", "raw", "-e", "signed", "-b", "16", "-c", "1", "-r",
                          str(RATE), "-", "-t", "raw", "-", "tempo", "-s", "%.3f" % tempo],
                         input=line["samples"][begin:end].tobytes(), capture_output=True,
                         check=True).stdout
    samples = array.array("h", raw)
    found, _, _ = speech_runs(levels(samples), line["floor"], line["loud"])
    return dict(line, samples=samples, runs=found)


# How far a narrator stretches the reader's own pauses inside a line.
RHYTHM = (0.4, 1.0)
TIGHT = (0.5, 1.2)
SLOW = (0.8, 1.6)


class Narration:
    def __init__(self, seed, gap=(0.3, 0.8)):
        self.rng = random.Random(seed)
        self.samples = array.array("h")
        self.script = []
        self.truth = []
        self.gap = gap  # between lines, in seconds

    def now(self):
        return len(self.samples) / RATE

    def pause(self, low, high):
        self.samples.extend(bytes(2 * int(self.rng.uniform(low, high) * RATE)))

    def read(self, line, stretch, broken_off=False):
        """Reads the line (its first phrase only when broken off), its own pauses of 150 ms
        or more stretched to a length drawn from `stretch` (a range in seconds, or None);
        returns where its speech begins and ends."""
        runs = line["runs"]
        samples = line["samples"]
        last = len(runs) - 1
        cut_inside = None
        if broken_off:
            total = runs[-1][1] - runs[0][0]
            pauses = [k for k in range(last) if runs[k + 1][0] - runs[k][1] >= 15 and
                      runs[k][1] - runs[0][0] <= 0.6 * total]
            if pauses:
                last = pauses[0]
            else:
                # No pause early enough: broken off in the middle of a word, at its quietest.
                db = levels(samples[frame_at(runs[0][0]):frame_at(runs[-1][1])])
                middle = int(0.4 * total)
                cut_inside = runs[0][0] + min(range(middle - 15, middle + 16), key=lambda k: db[k])
                last = max(k for k in range(len(runs)) if runs[k][0] < cut_inside)
        first_frame = runs[0][0]
        end_frame = cut_inside if cut_inside is not None else runs[last][1]
        begin = max(0, frame_at(first_frame) - int(0.05 * RATE))
        start = self.now() + (frame_at(first_frame) - begin) / RATE
        position = begin
        for k in range(last):
            gap = runs[k + 1][0] - runs[k][1]
            if not stretch or gap < 15:
                continue
            wanted = self.rng.uniform(*stretch)
            if wanted * 100 <= gap:
                continue
            middle = frame_at((runs[k][1] + runs[k + 1][0]) // 2)
            self.samples.extend(samples[position:middle])
            self.samples.extend(bytes(2 * int((wanted - gap / 100.0) * RATE)))
            position = middle
        finish = frame_at(end_frame) + (0 if cut_inside is not None else int(0.1 * RATE))
        self.samples.extend(samples[position:min(finish, len(samples))])
        end = self.now() - (min(finish, len(samples)) - frame_at(end_frame)) / RATE
        return start, end

    def line(self, line, stretch):
        self.pause(*self.gap)
        self.truth.append("%.3f %.3f" % self.read(line, stretch))
        self.script.append(line["text"])

    def empty_line(self):
        self.script.append("")
        self.truth.append("empty")
        self.pause(0.6, 0.6)  # with the line's own pause: 0.9-1.4 s

    def write(self, out, name, floor_db, room=None):
        """Writes NAME.wav (or, with a room, NAME.mp3 of the narration in it), NAME.txt and
        NAME.truth."""
        amplitude = 32768 * 10 ** (floor_db / 20)
        self.samples.extend(bytes(2 * RATE))
        for i in range(len(self.samples)):
            value = self.samples[i] + int(round(self.rng.gauss(0, amplitude)))
            self.samples[i] = max(-32768, min(32767, value))
        wav = os.path.join(out, name + ".wav")
        with wave.open(wav, "wb") as w:
            w.setnchannels(1)
            w.setsampwidth(2)
            w.setframerate(RATE)
            w.writeframes(self.samples.tobytes())
        if room:
            room(wav, os.path.join(out, name + ".mp3"))
            os.remove(wav)
        with open(os.path.join(out, name + ".txt"), "w", encoding="cp932") as f:
            f.write("\n".join(self.script) + "\n")
        with open(os.path.join(out, name + ".truth"), "w") as f:
            f.write("\n".join(self.truth) + "\n")


def noisy_room(wav, mp3):
    """Pink noise 30 dB below the speech and mains hum, as a 48 kb/s 44.1 kHz MP3."""
    seconds = float(subprocess.run(["soxi", "-D", wav], capture_output=True, text=True,
                                   check=True).stdout)
    room = wav + ".room.wav"
    subprocess.run(["sox", "-R", "-n", "-r", str(RATE), "-c", "1", "-b", "16", room, "synth",
                    str(seconds), "pinknoise", "synth", "sine", "amod", "50", "vol", "0.02"],
                   check=True, capture_output=True)
    mixed = wav + ".mixed.wav"
    subprocess.run(["sox", "-R", "-m", wav, room, mixed], check=True, capture_output=True)
    subprocess.run(["ffmpeg", "-y", "-v", "error", "-i", mixed, "-ar", "44100", "-ac", "2",
                    "-c:a", "libmp3lame", "-b:a", "48k", mp3], check=True)
    os.remove(room)
    os.remove(mixed)


def joined(lines, seed, stretch, gap=(0.3, 0.8)):
    n = Narration(seed, gap)
    for line in lines:
        n.line(line, stretch)
    return n


def paragraphs(lines, seed, stretch=RHYTHM):
    n = Narration(seed)
    left = n.rng.randint(2, 4)
    for i, line in enumerate(lines):
        if left == 0:
            n.empty_line()
            left = n.rng.randint(2, 4)
        n.line(line, stretch)
        left -= 1
    return n


def groups(lines, seed, sizes=(2, 3)):
    n = Narration(seed)
    i = 0
    while i < len(lines):
        size = min(n.rng.choice(sizes), len(lines) - i)
        if len(lines) - i - size == 1:
            size += 1  # no group of one line at the end
        starts_ends = []
        for line in lines[i:i + size]:
            n.pause(0.3, 0.8)
            starts_ends.append(n.read(line, RHYTHM))
            n.script.append(line["text"])
        n.script.append(MARKER)
        n.truth.append("%.3f %.3f" % (starts_ends[0][0], starts_ends[-1][1]))
        i += size
    return n


def off_script(lines, seed, each, empty_every=0):
    """Lines never read, sentences read that the script lacks, and retakes, `each` of each;
    with empty_every, an empty line after every that many lines of the script."""
    n = Narration(seed)
    middle = list(range(1, len(lines) - 1))
    chosen = n.rng.sample(middle, 3 * each)
    unread, unscripted, retaken = chosen[:each], chosen[each:2 * each], chosen[2 * each:]
    for i, line in enumerate(lines):
        if empty_every and i and i % empty_every == 0:
            n.empty_line()
        if i in unread:
            n.script.append(line["text"])
            n.truth.append("unread")
        elif i in unscripted:
            n.pause(0.3, 0.8)
            n.read(line, RHYTHM)
        elif i in retaken:
            n.pause(0.3, 0.8)
            n.read(line, RHYTHM, broken_off=True)
            n.line(line, RHYTHM)
        else:
            n.line(line, RHYTHM)
    return n


def tempo(lines, seed):
    n = Narration(seed)
    for line in lines:
        n.line(at_tempo(line, n.rng.uniform(0.8, 1.25)), RHYTHM)
    return n


def shuffled(lines, seed):
    rng = random.Random(seed)
    order = lines[:]
    rng.shuffle(order)
    return order


def main():
    speech_dir, out = sys.argv[1], sys.argv[2]
    os.makedirs(out, exist_ok=True)
    lines = load_lines(speech_dir)
    for language, each, seed in (("ja", 1, 1), ("en", 2, 2)):
        own = [line for line in lines if line["language"] == language and not line["held_out"]]
        # The room of the recordings, as quiet as the clips are in their pauses.
        floor = sorted(line["floor"] for line in own)[len(own) // 2]
        joined(own, seed, None).write(out, language + "-joined", floor)
        joined(own, seed + 10, RHYTHM).write(out, language + "-rhythm", floor)
        paragraphs(own, seed + 20).write(out, language + "-paragraphs", floor)
        groups(own, seed + 30).write(out, language + "-groups", floor)
        off_script(own, seed + 40, each).write(out, language + "-offscript", floor)
        joined(own, seed + 50, TIGHT, (0.15, 0.35)).write(out, language + "-tight", floor)
        tempo(own, seed + 60).write(out, language + "-tempo", floor)
        paragraphs(shuffled(own, seed + 70), seed + 71).write(out, language + "-shuffled", floor)
        groups(shuffled(own, seed + 72), seed + 73).write(out, language + "-regrouped", floor)
        off_script(own, seed + 80, each).write(out, language + "-offscript2", floor)
        # Held out.
        joined(own, seed + 100, SLOW, (0.5, 1.2)).write(out, language + "-slow-h", floor)
        joined(own, seed + 110, RHYTHM).write(out, language + "-noisy-h", floor, noisy_room)
        off_script(shuffled(own, seed + 120), seed + 121, each, 3).write(
            out, language + "-mixed-h", floor)
        if language == "ja":
            talk = shuffled([line for line in lines if line["language"] == "ja"], seed + 130)
            joined(talk, seed + 131, RHYTHM).write(out, "ja-talk-h", floor)
    shutil.copyfile(os.path.join(speech_dir, "en", "sonnets_1-3.mp3"),
                    os.path.join(out, "en-sonnet.mp3"))
    shutil.copyfile(os.path.join(speech_dir, "en", "sonnets_1-3.txt"),
                    os.path.join(out, "en-sonnet.txt"))
    shutil.copyfile(os.path.join(speech_dir, "en", "sonnets_1-3.truth"),
                    os.path.join(out, "en-sonnet.truth"))


if __name__ == "__main__":
    main()
