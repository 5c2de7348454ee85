"""The release: the guide's text form, the zip's bytes, and the files `make dist` made.

Run after `make dist`:  python3 -B tests/release/test_release.py
"""
import calendar
import io
import os
import re
import struct
import subprocess
import sys
import time
import unittest
import zipfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(ROOT, "scripts"))
import release  # noqa: E402

A35 = "あ" * 35  # 70 columns: two short of a full line


class GuideTextTest(unittest.TestCase):
    CASES = [
        ("headings",
         "# Torvane\n\n## 使い方\n\n### 詳しく\n",
         "Torvane\r\n=======\r\n\r\n■ 使い方\r\n\r\n◆ 詳しく\r\n"),
        ("picture and language link left out",
         "[English](README.md)\n\n![窓](docs/window.png)\n\n本文です。\n",
         "本文です。\r\n"),
        ("emphasis, code and links as plain words",
         "**注意**：`*.txt` と [README.md](README.md)、[サイト](https://example.org/)\n",
         "注意：*.txt と README.md、サイト（https://example.org/）\r\n"),
        ("code block indented, kept as written and never wrapped",
         "```\n**x** `y` [a](b)\n" + "z" * 80 + "\n\n```\n",
         "    **x** `y` [a](b)\r\n    " + "z" * 80 + "\r\n"),
        ("table as a list without its header",
         "| ファイル | 内容 |\n|---|---|\n| `a.exe` | 本体 |\n| b.txt | 説明 |\n",
         "・a.exe\r\n    本体\r\n・b.txt\r\n    説明\r\n"),
        ("blank lines collapsed, none at the ends",
         "\n\na\n\n\n\nb\n\n",
         "a\r\n\r\nb\r\n"),
        ("Japanese wrapped at 72 columns",
         A35 + "いう\n",
         A35 + "い\r\nう\r\n"),
        ("a closing mark hangs rather than begin a line",
         A35 + "い。う\n",
         A35 + "い。\r\nう\r\n"),
        ("an opening bracket goes down with what it opens",
         A35 + "（い）\n",
         A35 + "\r\n（い）\r\n"),
        ("an ASCII word is never cut; the space at the break goes",
         "あ" * 34 + " torvane-convert.exe です\n",
         "あ" * 34 + "\r\ntorvane-convert.exe です\r\n"),
        ("list items continue under their text",
         "- " + "あ" * 40 + "\n10. " + "い" * 40 + "\n",
         "・" + A35 + "\r\n  " + "あ" * 5 + "\r\n10. " + "い" * 34 + "\r\n    " + "い" * 6 + "\r\n"),
    ]

    def test_cases(self):
        for name, markdown, text in self.CASES:
            with self.subTest(name):
                self.assertEqual(release.guide_text(markdown), text)


class ZipTest(unittest.TestCase):
    EPOCH = calendar.timegm((2024, 1, 2, 3, 4, 6))
    FILES = {"b.txt": (b"text\r\n", False), "a.exe": (b"MZ" * 500, True),
             "A.exe": (b"", True)}

    def make(self, tz, epoch=EPOCH):
        saved = os.environ.get("TZ")
        os.environ["TZ"] = tz
        time.tzset()
        try:
            return release.zip_bytes("t-1.0", self.FILES, epoch)
        finally:
            if saved is None:
                del os.environ["TZ"]
            else:
                os.environ["TZ"] = saved
            time.tzset()

    def test_entries_sorted_dated_in_utc_fixed_modes_no_extra(self):
        data = self.make("UTC")
        archive = zipfile.ZipFile(io.BytesIO(data))
        infos = archive.infolist()
        self.assertEqual([i.filename for i in infos],
                         ["t-1.0/", "t-1.0/A.exe", "t-1.0/a.exe", "t-1.0/b.txt"])
        self.assertIsNone(archive.testzip())
        for info in infos:
            self.assertEqual(info.date_time, (2024, 1, 2, 3, 4, 6), info.filename)
            self.assertEqual(info.extra, b"", info.filename)
            self.assertEqual(info.create_system, 3, info.filename)
        self.assertEqual([i.external_attr >> 16 for i in infos],
                         [0o40755, 0o100755, 0o100755, 0o100644])
        self.assertEqual(archive.read("t-1.0/a.exe"), b"MZ" * 500)
        for info in infos:
            header = struct.unpack_from("<4s5H3I2H", data, info.header_offset)
            self.assertEqual(header[0], b"PK\x03\x04")
            self.assertEqual(header[10], 0, "local extra field of " + info.filename)

    def test_same_bytes_in_every_time_zone(self):
        self.assertEqual(self.make("UTC"), self.make("JST-9"))
        self.assertEqual(self.make("UTC"), self.make("NST+3:30"))

    def test_times_outside_the_dos_range_are_clamped(self):
        for epoch, stamp in [(0, (1980, 1, 1, 0, 0, 0)),
                             (2 ** 33, (2107, 12, 31, 23, 59, 58))]:
            with self.subTest(epoch=epoch):
                archive = zipfile.ZipFile(io.BytesIO(self.make("UTC", epoch)))
                self.assertEqual(archive.infolist()[0].date_time, stamp)


class ReleaseFilesTest(unittest.TestCase):
    """What `make dist` left in dist/."""

    @classmethod
    def setUpClass(cls):
        cache = os.path.join(ROOT, "build", "windows", "CMakeCache.txt")
        with open(cache, encoding="utf-8") as f:
            version = re.search(r"^CMAKE_PROJECT_VERSION:STATIC=(.*)$", f.read(), re.M).group(1)
        cls.folder = "torvane-%s/" % version
        cls.zip_path = os.path.join(ROOT, "dist", "torvane-%s-windows-x64.zip" % version)
        if not os.path.isfile(cls.zip_path):
            raise AssertionError("no release of version %s in dist/: run make dist" % version)
        cls.archive = zipfile.ZipFile(cls.zip_path)

    @classmethod
    def tearDownClass(cls):
        cls.archive.close()

    def member(self, name):
        return self.archive.read(self.folder + name)

    def test_one_folder_with_the_programs_guide_and_sample(self):
        self.assertEqual(self.archive.namelist(), [self.folder + n for n in
                         ["", "README.ja.txt", "THIRD-PARTY-NOTICES.txt", "sample.txt",
                          "torvane-convert.exe", "torvane.exe"]])
        build = os.path.join(ROOT, "build", "windows")
        for name, path in [("torvane.exe", "app/torvane.exe"),
                           ("torvane-convert.exe", "cli/torvane-convert.exe")]:
            with open(os.path.join(build, path), "rb") as f:
                self.assertEqual(self.member(name), f.read(), name)
        with open(os.path.join(ROOT, "samples", "sample.txt"), "rb") as f:
            self.assertEqual(self.member("sample.txt"), f.read())
        # The licence of the dictionary the kanji lengths come from travels with the programs.
        self.assertIn(b"Copyright (c) 2008, Nara Institute of Science and Technology",
                      self.member("THIRD-PARTY-NOTICES.txt"))

    def test_guide_opens_in_notepad(self):
        data = self.member("README.ja.txt")
        self.assertTrue(data.startswith(b"\xef\xbb\xbf"), "no UTF-8 byte-order mark")
        text = data[3:].decode("utf-8")
        self.assertNotRegex(text, r"[^\r]\n|\r[^\n]", "a line end other than CR LF")
        self.assertTrue(text.endswith("\r\n"))
        for markdown in ["```", "](", "![", "**", "`", "\n#", "|---"]:
            self.assertNotIn(markdown, text)
        with open(os.path.join(ROOT, "README.ja.md"), encoding="utf-8") as f:
            headings = re.findall(r"^#+ +(.*)$", f.read(), re.M)
        for heading in headings:
            self.assertIn(heading.replace("`", ""), text)

    def test_entries_dated_at_the_commit(self):
        git = subprocess.run(["git", "-C", ROOT, "log", "-1", "--format=%ct"],
                             capture_output=True, text=True)
        if git.returncode != 0:
            self.skipTest("not a git work tree")
        epoch = int(git.stdout)
        stamp = time.gmtime(epoch - epoch % 2)[:6]
        for info in self.archive.infolist():
            self.assertEqual(info.date_time, stamp, info.filename)

    def test_sums_check_out(self):
        dist = os.path.join(ROOT, "dist")
        with open(os.path.join(dist, "SHA256SUMS"), encoding="ascii") as f:
            names = [line.split("  ", 1)[1] for line in f.read().splitlines()]
        self.assertEqual(sorted(names), sorted([os.path.basename(self.zip_path), "torvane.exe",
                                                "torvane-convert.exe", "torvane-convert"]))
        run = subprocess.run(["sha256sum", "-c", "SHA256SUMS"], cwd=dist,
                             capture_output=True, text=True)
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)


if __name__ == "__main__":
    unittest.main()
