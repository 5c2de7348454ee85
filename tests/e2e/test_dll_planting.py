"""DLLs left beside the programs, as a web page can leave them in a downloads folder: neither
program may load one, whatever it is asked to do.

Set by CTest besides the harness's variables: TORVANE_CONVERT_EXE (torvane-convert.exe) and
TORVANE_PLANTED_DLL, a DLL that notes each name it is loaded under in planted-dlls.log.
"""
import os
import re
import shutil
import subprocess
import unittest

import harness
import xdnd
from harness import TITLE_DIALOG, TITLE_ERROR, TITLE_REFUSED, TITLE_VERSION, sjis

CONVERT_EXE = os.environ.get("TORVANE_CONVERT_EXE", "")
PLANTED_DLL = os.environ.get("TORVANE_PLANTED_DLL", "")
PLANTED_LOG = "planted-dlls.log"

# Every DLL Wine loads into the two programs while they do all the work below (listed by
# WINEDEBUG=+loaddll, including Wine's display driver), and the DLLs Windows programs are
# most often found loading from their own folder.
PLANTED_NAMES = [
    # Loaded under Wine.
    "advapi32.dll", "combase.dll", "gdi32.dll", "imm32.dll", "kernel32.dll",
    "kernelbase.dll", "msvcrt.dll", "ole32.dll", "rpcrt4.dll", "sechost.dll", "shcore.dll",
    "shell32.dll", "shlwapi.dll", "ucrtbase.dll", "user32.dll", "uxtheme.dll", "version.dll",
    "win32u.dll", "winex11.drv", "zlib1.dll",
    # Loaded under Wine to read a recording.
    "mf.dll", "mfplat.dll", "mfreadwrite.dll", "msdmo.dll", "rtworkq.dll", "winegstreamer.dll",
    # Media Foundation's own on Windows: sources, decoders and what they load.
    "mfcore.dll", "mfsrcsnk.dll", "mfmp4srcsnk.dll", "mfasfsrcsnk.dll", "msmpeg2adec.dll",
    "msauddecmft.dll", "mp3dmod.dll", "mfperfhelper.dll", "ksuser.dll", "avrt.dll",
    "mmdevapi.dll", "audioses.dll", "d3d11.dll", "dxva2.dll", "evr.dll",
    # Found beside Windows programs.
    "apphelp.dll", "bcrypt.dll", "comctl32.dll", "comdlg32.dll", "crypt32.dll",
    "cryptbase.dll", "cryptsp.dll", "dbghelp.dll", "dwmapi.dll", "dxgi.dll", "gdiplus.dll",
    "iphlpapi.dll", "msctf.dll", "msimg32.dll", "netapi32.dll", "ntmarta.dll", "oleacc.dll",
    "oleaut32.dll", "profapi.dll", "propsys.dll", "riched20.dll", "secur32.dll",
    "setupapi.dll", "sspicli.dll", "textinputframework.dll", "userenv.dll", "winhttp.dll",
    "wininet.dll", "winmm.dll", "winspool.drv", "wldp.dll", "ws2_32.dll", "wtsapi32.dll",
]

LOADED = re.compile(r'^([0-9a-f]+):[0-9a-f]+:trace:loaddll:\w+ Loaded L"(.*)" at \w+: (\w+)$',
                    re.MULTILINE)

FIRST_TIMES = b"1\r\n00:00:00,000 --> 00:00:05,000\r\n"
SELECT_ALL = ["Home", "shift+End"]


def windows_path(path):
    return "Z:" + path.replace("/", "\\")


def loaded_modules(trace, program):
    """(Windows path, "native" or "builtin") of each module Wine loaded into the process
    that ran program, from a +pid,+loaddll trace that other processes may share."""
    found = [(pid, path.replace("\\\\", "\\"), kind)
             for pid, path, kind in LOADED.findall(trace)]
    pids = {pid for pid, path, kind in found if path.lower() == windows_path(program).lower()}
    if len(pids) != 1:
        raise AssertionError("the trace shows %d processes running %s" % (len(pids), program))
    return [(path, kind) for pid, path, kind in found if pid in pids]


class DllPlantingTest(harness.TorvaneTestCase):
    """Copies of both programs in a folder full of planted DLLs, started from that folder."""

    maxDiff = None

    def setUp(self):
        super().setUp()
        for path in (CONVERT_EXE, PLANTED_DLL):
            if not os.path.isfile(path):
                raise RuntimeError(path + " is missing: build the Windows tree first")
        self.programs = os.path.join(self.folder, "downloads")
        os.mkdir(self.programs)
        self.torvane_exe = shutil.copy(harness.EXE, self.programs)
        self.convert_exe = shutil.copy(CONVERT_EXE, self.programs)
        for name in PLANTED_NAMES:
            shutil.copy(PLANTED_DLL, os.path.join(self.programs, name))

    def traced_env(self):
        return dict(self.wine.env, WINEDEBUG="+pid,+loaddll")

    def start_copy(self, exe, **popen_options):
        """The copy exe of torvane.exe, started from its folder and ended with the test."""
        torvane = harness.Torvane(self.wine, exe, cwd=self.programs, **popen_options)
        self.addCleanup(torvane.stop)
        return torvane

    def planted_dlls_run(self):
        """The names under which planted DLLs were loaded and ran their code."""
        log = os.path.join(self.programs, PLANTED_LOG)
        if not os.path.exists(log):
            return []
        with open(log) as f:
            return f.read().split()

    def put(self, name, data):
        path = os.path.join(self.programs, name)
        with open(path, "wb") as f:
            f.write(data)
        return path

    def expect_file(self, name, expected):
        self.wait_for_file(os.path.join("downloads", name), expected)

    def use_every_part_of_the_window(self, torvane):
        """A drop, the refusal box, the version box, the interval dialog and its error box;
        then leaving by the menu."""
        talk = sjis("おはようございます。\n")
        torvane.drop([self.put("talk.txt", talk)])
        self.expect_file("talk.srt", FIRST_TIMES + sjis("おはようございます。") + b"\r\n\r\n")
        self.assertEqual(self.read("downloads/talk.txt"), talk)

        torvane.drop([self.put("memo", b"A\n")])
        self.assertEqual(torvane.box_text(TITLE_REFUSED), "txtのみです。")
        torvane.dismiss(TITLE_REFUSED)

        torvane.menu(harness.MENU_VERSION)
        self.assertEqual(torvane.box_text(TITLE_VERSION), "Torvane Ver1.3")
        torvane.dismiss(TITLE_VERSION)

        torvane.menu(harness.MENU_KANKAKU)
        self.assertEqual(torvane.dialog_entry(), "5")
        torvane.keys(TITLE_DIALOG, SELECT_ALL)
        torvane.type(TITLE_DIALOG, "0")
        torvane.keys(TITLE_DIALOG, ["Return"])
        self.assertEqual(torvane.box_text(TITLE_ERROR), "小さ過ぎます。")
        torvane.dismiss(TITLE_ERROR)
        torvane.keys(TITLE_DIALOG, SELECT_ALL)
        torvane.type(TITLE_DIALOG, "7")
        torvane.keys(TITLE_DIALOG, ["Return"])
        harness.wait_until(lambda: not torvane.is_shown(TITLE_DIALOG), "the dialog to close")
        torvane.drop([self.put("seven.txt", b"A\nB\n")])
        self.expect_file("seven.srt", b"1\r\n00:00:00,000 --> 00:00:07,000\r\nA\r\n\r\n"
                                      b"2\r\n00:00:07,000 --> 00:00:14,000\r\nB\r\n\r\n")
        self.assertEqual(self.read("downloads/seven.txt"), b"A\nB\n")

        torvane.menu(harness.MENU_EXIT)
        self.assertEqual(torvane.wait_for_exit(), 0)

    def convert_on_the_command_line(self):
        """torvane-convert.exe run from its folder on a script beside it; its trace."""
        self.put("notes.txt", b"A\n")
        result = subprocess.run(["wine", self.convert_exe, "notes.txt"],
                                env=self.traced_env(), cwd=self.programs,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                timeout=harness.START_SECONDS)
        trace = result.stderr.decode("utf-8", "replace")
        self.assertEqual(result.returncode, 0, trace)
        self.assertEqual(self.read("downloads/notes.srt"), FIRST_TIMES + b"A\r\n\r\n")
        self.assertEqual(self.read("downloads/notes.txt"), b"A\n")
        return trace

    def time_scripts_to_recordings(self):
        """torvane-convert.exe --audio run from its folder on scripts beside it and their
        recordings (MP3, and an MP4 video), made by espeak-ng and ffmpeg; the modules of
        each run. Each subtitle is written and each source left as it was."""
        lines = ["Good morning, everyone.", "It will rain in the afternoon."]
        script = "".join(line + "\r\n" for line in lines).encode("ascii")
        speech = os.path.join(self.folder, "speech.wav")
        subprocess.run(["espeak-ng", "-s", "150", "-w", speech, " ... ".join(lines)],
                       check=True)
        recordings = {
            "talk.mp3": [],
            "film.mp4": ["-f", "lavfi", "-i", "testsrc=s=64x64:r=10:d=4", "-shortest",
                         "-pix_fmt", "yuv420p", "-c:v", "libx264", "-c:a", "aac"],
        }
        modules = []
        for name, args in recordings.items():
            stem = os.path.splitext(name)[0]
            subprocess.run(["ffmpeg", "-v", "error", "-y", "-i", speech] + args +
                           [os.path.join(self.programs, name)], check=True)
            self.put(stem + ".txt", script)
            with open(os.path.join(self.programs, name), "rb") as f:
                recording = f.read()
            for attempt in range(2):
                result = subprocess.run(["wine", self.convert_exe, "--audio", name,
                                         stem + ".txt"], env=self.traced_env(),
                                        cwd=self.programs, stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE, timeout=harness.START_SECONDS)
                # Wine's process now and then dies of SIGSEGV after the program has ended,
                # while GStreamer's threads are torn down: a fault of Wine's, run again.
                if result.returncode != -11 and result.returncode != 139:
                    break
            trace = result.stderr.decode("utf-8", "replace")
            self.assertEqual(result.returncode, 0, name + ": " + trace[-2000:])
            subtitle = self.read("downloads/" + stem + ".srt")
            self.assertRegex(subtitle, rb"^1\r\n\d\d:\d\d:\d\d,\d{3} --> [^\r]*\r\n"
                                       rb"Good morning, everyone\.\r\n\r\n2\r\n", name)
            self.assertEqual(self.read("downloads/" + stem + ".txt"), script)
            self.assertEqual(self.read("downloads/" + name), recording)
            modules += loaded_modules(trace, self.convert_exe)
        return modules

    def assert_nothing_loaded_from_the_folder(self, modules, program):
        # Wine names a DLL of its own by the path of a file of that name that it found
        # first, and loads its own all the same: only "native" means the file was used.
        self.assertEqual([path for path, kind in modules
                          if kind == "native" and path.lower() != windows_path(program).lower()],
                         [], "DLLs %s loaded from its own folder" % os.path.basename(program))

    def test_neither_program_loads_a_dll_from_its_own_folder(self):
        torvane_trace_path = os.path.join(self.folder, "torvane-trace.log")
        with open(torvane_trace_path, "wb") as trace:
            torvane = self.start_copy(self.torvane_exe, env=self.traced_env(), stderr=trace)
            self.use_every_part_of_the_window(torvane)
        with open(torvane_trace_path, encoding="utf-8", errors="replace") as f:
            torvane_modules = loaded_modules(f.read(), self.torvane_exe)
        convert_modules = loaded_modules(self.convert_on_the_command_line(), self.convert_exe)

        self.assertEqual(self.planted_dlls_run(), [], "planted DLLs that ran their code")
        self.assert_nothing_loaded_from_the_folder(torvane_modules, self.torvane_exe)
        self.assert_nothing_loaded_from_the_folder(convert_modules, self.convert_exe)
        # A DLL the programs come to load that is not planted would go untested.
        loaded = {path.rsplit("\\", 1)[1].lower() for path, kind in
                  torvane_modules + convert_modules}
        loaded -= {os.path.basename(self.torvane_exe), os.path.basename(self.convert_exe)}
        self.assertEqual(sorted(loaded - set(PLANTED_NAMES)), [], "DLLs loaded but not planted")

    def test_timing_to_a_recording_loads_no_dll_from_the_folder(self):
        modules = self.time_scripts_to_recordings()
        self.assertEqual(self.planted_dlls_run(), [], "planted DLLs that ran their code")
        self.assert_nothing_loaded_from_the_folder(modules, self.convert_exe)
        loaded = {path.rsplit("\\", 1)[1].lower() for path, kind in modules}
        loaded.discard(os.path.basename(self.convert_exe))
        # The reader itself must have been loaded, or this proved nothing.
        self.assertLessEqual({"mfplat.dll", "mfreadwrite.dll"}, loaded)
        self.assertEqual(sorted(loaded - set(PLANTED_NAMES)), [], "DLLs loaded but not planted")

    def test_without_shell32_the_window_takes_no_drops_and_works_on(self):
        # Wine's settings for one program by its file name take SHELL32 away from this copy
        # alone: the desktop and Wine's other programs need it.
        exe = shutil.copy(self.torvane_exe, os.path.join(self.programs, "noshell.exe"))
        key = "HKCU\\Software\\Wine\\AppDefaults\\noshell.exe"
        self.wine.run(["wine", "reg", "add", key + "\\DllOverrides", "/v", "shell32", "/d", "",
                       "/f"], check=True)
        self.addCleanup(self.wine.run, ["wine", "reg", "delete", key, "/f"])

        torvane = self.start_copy(exe)
        with self.assertRaisesRegex(xdnd.XdndError, "refused"):
            torvane.drop([self.put("talk.txt", b"A\n")])
        torvane.menu(harness.MENU_VERSION)
        self.assertEqual(torvane.box_text(TITLE_VERSION), "Torvane Ver1.3")
        torvane.dismiss(TITLE_VERSION)
        torvane.menu(harness.MENU_EXIT)
        self.assertEqual(torvane.wait_for_exit(), 0)
        self.assertFalse(os.path.exists(os.path.join(self.programs, "talk.srt")))
        self.assertEqual(self.read("downloads/talk.txt"), b"A\n")
        # Nor does it take the shell32.dll planted beside it in place of the system's.
        self.assertEqual(self.planted_dlls_run(), [], "planted DLLs that ran their code")


if __name__ == "__main__":
    unittest.main()
