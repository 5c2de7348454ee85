"""Recordings of every kind the decoders should read, and bad ones, made here by the ffmpeg
command and decoded by decode-check (natively, or the Windows build under Wine): the length,
rate and channels of each, the very samples of each WAV, and the outcome of each bad input.

Usage: test_recordings.py DECODE_CHECK [--runner RUNNER]
RUNNER (Wine) runs DECODE_CHECK, from the recordings' folder, under the Japanese locale.
"""
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest
import warnings

with warnings.catch_warnings():
    warnings.simplefilter("ignore", DeprecationWarning)
    import audioop  # an independent G.711 decoder, for the mu-law WAV

TOOL = ""
RUNNER = None
SECONDS = 2.5
FNV_OFFSET, FNV_PRIME = 14695981039346656037, 1099511628211

# name, ffmpeg arguments, rate, channels, frames it may differ by (a lossy codec pads or
# trims a frame or two of its own), whether Wine's reader takes it.
TONE = "sine=f=440:d=%g:r=%d"
STEREO = "aevalsrc=sin(2*PI*440*t)|0.5*sin(2*PI*660*t):d=%g:s=%d"
VIDEO = ["-f", "lavfi", "-i", "testsrc=s=64x64:r=10:d=2.5"]
H264 = ["-pix_fmt", "yuv420p", "-c:v", "libx264"]
SOUNDS = [
    ("s16-stereo.wav", ["-f", "lavfi", "-i", STEREO % (SECONDS, 44100)], 44100, 2, 0, True),
    ("s16-mono.wav", ["-f", "lavfi", "-i", TONE % (SECONDS, 8000)], 8000, 1, 0, True),
    ("s24.wav", ["-f", "lavfi", "-i", TONE % (SECONDS, 48000), "-c:a", "pcm_s24le"], 48000,
     1, 0, True),
    ("s32.wav", ["-f", "lavfi", "-i", STEREO % (SECONDS, 16000), "-c:a", "pcm_s32le"], 16000,
     2, 0, True),
    ("f32.wav", ["-f", "lavfi", "-i", TONE % (SECONDS, 22050), "-c:a", "pcm_f32le"], 22050,
     1, 0, True),
    ("f64.wav", ["-f", "lavfi", "-i", STEREO % (SECONDS, 32000), "-c:a", "pcm_f64le"], 32000,
     2, 0, True),
    ("u8.wav", ["-f", "lavfi", "-i", TONE % (SECONDS, 12000), "-c:a", "pcm_u8"], 12000, 1, 0,
     True),
    # Not plain samples: the system's decoder reads it, to the same samples everywhere.
    ("mulaw.wav", ["-f", "lavfi", "-i", TONE % (SECONDS, 8000), "-c:a", "pcm_mulaw"], 8000, 1,
     0, True),
    ("録音.wav", ["-f", "lavfi", "-i", TONE % (SECONDS, 16000)], 16000, 1, 0, True),
    ("tone.mp3", ["-f", "lavfi", "-i", STEREO % (SECONDS, 44100)], 44100, 2, 2 * 1152, True),
    ("tone.m4a", ["-f", "lavfi", "-i", TONE % (SECONDS, 48000), "-c:a", "aac"], 48000, 1,
     2 * 1024, True),
    ("video.mp4", VIDEO + ["-f", "lavfi", "-i", STEREO % (SECONDS, 32000)] + H264 +
     ["-c:a", "aac"], 32000, 2, 2 * 1024, True),
    ("video.mov", VIDEO + ["-f", "lavfi", "-i", TONE % (SECONDS, 44100)] + H264 +
     ["-c:a", "aac"], 44100, 1, 2 * 1024, True),
    ("video.webm", VIDEO + ["-f", "lavfi", "-i", TONE % (SECONDS, 48000), "-c:v", "libvpx",
                            "-pix_fmt", "yuv420p", "-c:a", "libopus"], 48000, 1, 2 * 960, True),
    # Wine's reader decodes this one, but its process then dies on the way out.
    ("video.mkv", VIDEO + ["-f", "lavfi", "-i", STEREO % (SECONDS, 44100)] + H264 +
     ["-c:a", "aac"], 44100, 2, 2 * 1024, False),
    ("tone.flac", ["-f", "lavfi", "-i", TONE % (SECONDS, 44100)], 44100, 1, 0, True),
    ("tone.ogg", ["-f", "lavfi", "-i", STEREO % (SECONDS, 44100)], 44100, 2, 2 * 1024, True),
]

# name, how it is made, the outcome natively, the outcome under Wine.
BAD = [
    ("text.wav", ("text", b"1\n00:00:00,000 --> 00:00:05,000\nhello\n"), "not-sound", None),
    ("garbage.mp3", ("random", 100000), "not-sound", None),
    ("empty.wav", ("text", b""), "not-sound", None),
    ("cut.wav", ("cut", "s16-stereo.wav", 200000), "not-sound", None),
    ("cut.m4a", ("cut", "tone.m4a", 20000), "not-sound", None),
    ("cut.mp3", ("cut", "tone.mp3", 20000), "not-sound", None),
    ("picture.png", ("ffmpeg", VIDEO + ["-frames:v", "1"]), "not-sound", None),
    ("silent.mp4", ("ffmpeg", VIDEO + H264), "has-no-sound", None),
    ("silent.mkv", ("ffmpeg", VIDEO + H264), "has-no-sound", None),
    ("missing.wav", ("none",), "not-opened ENOENT", None),
    ("folder.wav", ("folder",), "not-opened EISDIR", None),
]

LINE = re.compile(r"^decoded frames=(\d+) rate=(\d+) channels=(\d+) format=(\w+) "
                  r"checksum=([0-9a-f]{16})$")


def ffmpeg(args, output):
    subprocess.run(["ffmpeg", "-v", "error", "-y"] + args + [output], check=True)


def fnv(checksum, value, size):
    for i in range(size):
        checksum = ((checksum ^ ((value >> (8 * i)) & 0xFF)) * FNV_PRIME) & (2**64 - 1)
    return checksum


def wav_checksum(path):
    """The checksum decode-check prints, from the WAV's own data chunk: integer samples
    shifted up to 32 bits, floats as they are stored, mu-law ones as 16-bit samples."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:4] == b"RIFF" and data[8:12] == b"WAVE"
    at, bits, tag, samples = 12, None, None, None
    while at + 8 <= len(data):
        kind, size = data[at:at + 4], struct.unpack("<I", data[at + 4:at + 8])[0]
        body = data[at + 8:at + 8 + size]
        if kind == b"fmt ":
            tag, bits = struct.unpack("<H", body[:2])[0], struct.unpack("<H", body[14:16])[0]
            if tag == 0xFFFE:
                tag = struct.unpack("<H", body[24:26])[0]
        elif kind == b"data":
            samples = body
        at += 8 + size + (size & 1)
    checksum = FNV_OFFSET
    if tag == 7:
        samples, bits, tag = audioop.ulaw2lin(samples, 2), 16, 1
    width = bits // 8
    for i in range(0, len(samples), width):
        raw = int.from_bytes(samples[i:i + width], "little")
        if tag == 3:
            checksum = fnv(checksum, raw, width)
        elif bits == 8:
            checksum = fnv(checksum, ((raw - 128) * 256 & 0xFFFF) << 16, 4)
        else:
            checksum = fnv(checksum, raw << (32 - bits) & 0xFFFFFFFF, 4)
    return "%016x" % checksum


class Recordings(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="recordings-")
        for name, args, *_ in SOUNDS:
            ffmpeg(args, os.path.join(cls.folder, name))
        for name, how, *_ in BAD:
            path = os.path.join(cls.folder, name)
            if how[0] == "text":
                with open(path, "wb") as f:
                    f.write(how[1])
            elif how[0] == "random":
                with open(path, "wb") as f:
                    f.write(os.urandom(how[1]))
            elif how[0] == "cut":
                with open(os.path.join(cls.folder, how[1]), "rb") as f:
                    whole = f.read()
                with open(path, "wb") as f:
                    f.write(whole[:how[2]])
            elif how[0] == "ffmpeg":
                ffmpeg(how[1], path)
            elif how[0] == "folder":
                os.mkdir(path)
        cls.before = {name: cls.read(name) for name in os.listdir(cls.folder)
                      if os.path.isfile(os.path.join(cls.folder, name))}

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.folder)

    @classmethod
    def read(cls, name):
        with open(os.path.join(cls.folder, name), "rb") as f:
            return f.read()

    def decode(self, name, env=None):
        command = ([RUNNER] if RUNNER else []) + [TOOL, name]
        for attempt in range(3):
            result = subprocess.run(command, cwd=self.folder, stdout=subprocess.PIPE,
                                    stderr=subprocess.DEVNULL, timeout=120,
                                    env=dict(os.environ, LANG="ja_JP.UTF-8", **(env or {})))
            # Wine's process now and then dies of SIGSEGV after the program has ended and
            # every DLL has been let go, while GStreamer's threads are torn down: a fault of
            # Wine's, not of the program's, which is run again.
            if not (RUNNER and result.returncode == -11):
                break
        line = result.stdout.decode("utf-8", "replace").strip()
        self.assertEqual(result.returncode, 0 if line.startswith("decoded") else 1, line)
        return line

    def test_each_recording_decodes_to_its_length_rate_and_channels(self):
        for name, args, rate, channels, slack, on_wine in SOUNDS:
            if RUNNER and not on_wine:
                continue
            with self.subTest(name):
                found = LINE.match(self.decode(name))
                self.assertTrue(found, name)
                frames = int(found.group(1))
                self.assertEqual((int(found.group(2)), int(found.group(3))), (rate, channels))
                self.assertLessEqual(abs(frames - SECONDS * rate), slack,
                                     "%s: %d frames" % (name, frames))
                if name.endswith(".wav"):
                    self.assertEqual(found.group(5), wav_checksum(os.path.join(self.folder,
                                                                               name)))

    def test_bad_input_gets_its_own_outcome(self):
        for name, how, outcome, on_wine in BAD:
            with self.subTest(name):
                expected = on_wine if RUNNER and on_wine else outcome
                self.assertEqual(self.decode(name).split(" frames=")[0], expected)

    def test_decoding_leaves_every_file_as_it_was(self):
        for name, *_ in SOUNDS[:3]:
            self.decode(name)
        for name, data in self.before.items():
            self.assertEqual(self.read(name), data, name)

    def test_without_the_readers_dll_only_plain_wav_is_read(self):
        if not RUNNER:
            self.skipTest("Wine alone can take a system DLL away")
        without = {"WINEDLLOVERRIDES": "mfreadwrite="}
        self.assertEqual(self.decode("tone.mp3", without), "decoder-missing")
        self.assertEqual(self.decode("mulaw.wav", without), "decoder-missing")
        self.assertTrue(self.decode("s16-mono.wav", without).startswith("decoded frames=20000"))


if __name__ == "__main__":
    TOOL = os.path.realpath(sys.argv[1])
    if len(sys.argv) == 4 and sys.argv[2] == "--runner":
        RUNNER = os.path.realpath(sys.argv[3])
    unittest.main(argv=sys.argv[:1], verbosity=2)
