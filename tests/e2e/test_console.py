"""torvane-convert.exe's console window. Started as Explorer starts it for files dropped onto
it, in a console of its own, it keeps that console open after a failure or a warning until a
key is pressed; it never waits when all went well, when a shell shares its console, or when
its input is redirected. torvane-cli-driver starts it and presses the key."""
import os
import re
import unittest

import harness

CONVERT = os.environ.get("TORVANE_CONVERT_EXE", "")
DRIVER = os.environ.get("TORVANE_CLI_DRIVER", "")
PROMPT = "Press any key to close this window."
SUBTITLE = (b"1\r\n00:00:00,000 --> 00:00:05,000\r\nA\r\n\r\n"
            b"2\r\n00:00:05,000 --> 00:00:10,000\r\nB\r\n\r\n")


def windows_path(path):
    return "Z:" + path.replace("/", "\\")


class ConsoleWaitTest(harness.TorvaneTestCase):
    def run_driver(self, mode, ready, command):
        """The driver's report, a line each, of the converter started by command in mode."""
        for path in (CONVERT, DRIVER):
            if not os.path.isfile(path):
                raise RuntimeError(path + " is missing: build the Windows tree first")
        result = self.wine.run(["wine", DRIVER, mode, ready, command], cwd=self.folder,
                               timeout=harness.START_SECONDS * 4)
        return result.stdout.decode("utf-8").splitlines()

    def drive(self, mode, names):
        """Runs the converter on the named files of the folder, given as full quoted paths as
        Explorer gives them, the last of them a good file; returns the driver's report."""
        self.write("talk.txt", b"A\nB\n")
        files = " ".join('"%s"' % windows_path(os.path.join(self.folder, name))
                         for name in names + ["talk.txt"])
        command = '"%s" %s' % (windows_path(CONVERT), files)
        ready = windows_path(os.path.join(self.folder, "talk.srt"))
        report = self.run_driver(mode, ready, command)
        self.assertEqual(self.read("talk.srt"), SUBTITLE)
        self.assertEqual(self.read("talk.txt"), b"A\nB\n")
        return report

    def test_waits_for_a_key_after_a_failure_in_a_console_of_its_own(self):
        report = self.drive("console", ["gone.txt"])
        self.assertEqual(len(report), 3, report)
        self.assertEqual(report[0], "waiting")
        # The message, then on a row of its own the prompt, the last thing on the screen.
        gone = windows_path(os.path.join(self.folder, "gone.txt"))
        message = "torvane-convert: %s: cannot open: No such file or directory" % gone
        self.assertRegex(report[1], "^screen: .*" + re.escape(message) + " +" +
                         re.escape(PROMPT) + "$")
        self.assertEqual(report[2], "after key: exited 1")

    def test_waits_for_a_key_after_a_warning(self):
        # Converted, with a byte that is no Shift-JIS written as U+FFFD: a warning to read.
        self.write("talk.txt", b"A\x80\nB\n")
        command = '"%s" --utf-8 "%s"' % (windows_path(CONVERT),
                                         windows_path(os.path.join(self.folder, "talk.txt")))
        report = self.run_driver("console", windows_path(os.path.join(self.folder, "talk.srt")),
                                 command)
        self.assertEqual(len(report), 3, report)
        self.assertEqual(report[0], "waiting")
        self.assertRegex(report[1], "^screen: .*: warning: bytes that are not valid Shift-JIS "
                         "were written as U\\+FFFD; the first is at byte offset 1 +" +
                         re.escape(PROMPT) + "$")
        self.assertEqual(report[2], "after key: exited 0")
        self.assertEqual(self.read("talk.srt"),
                         SUBTITLE.replace(b"A\r\n", "A\ufffd\r\n".encode("utf-8")))
        self.assertEqual(self.read("talk.txt"), b"A\x80\nB\n")

    def test_double_clicked_it_shows_its_usage_until_a_key_is_pressed(self):
        # Nothing to wait for but the program's start: the folder itself stands for the
        # ready file.
        report = self.run_driver("console", windows_path(self.folder),
                                 '"%s"' % windows_path(CONVERT))
        self.assertEqual(len(report), 3, report)
        self.assertEqual(report[0], "waiting")
        self.assertRegex(report[1], r"^screen: Usage: torvane-convert \[--interval N\] FILE\.\.\. ")
        self.assertIn(" -u, --utf-8 ", report[1])
        self.assertTrue(report[1].endswith(PROMPT), report[1])
        self.assertEqual(report[2], "after key: exited 2")
        self.assertEqual(os.listdir(self.folder), [])

    def test_ends_at_once_when_every_file_was_converted(self):
        self.assertEqual(self.drive("console", []), ["exited 0"])

    def test_never_waits_in_a_console_shared_with_a_shell(self):
        self.assertEqual(self.drive("shared", ["gone.txt"]), ["exited 1"])

    def test_never_waits_nor_prompts_when_its_input_is_redirected(self):
        gone = windows_path(os.path.join(self.folder, "gone.txt"))
        self.assertEqual(self.drive("redirected", ["gone.txt"]),
                         ["torvane-convert: %s: cannot open: No such file or directory" % gone,
                          "exited 1"])


if __name__ == "__main__":
    unittest.main()
