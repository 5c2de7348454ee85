"""torvane-convert.exe's console window. Started as Explorer starts it for files dropped onto
it, in a console of its own, it keeps that console open after a failure or a warning until a
key is pressed; it never waits when all went well, when a shell shares its console, or when
its input is redirected. torvane-cli-driver starts it and presses the key. For a user whose
display language is Japanese the console shows the Japanese messages; redirected, they are
code page 932 bytes."""
import os
import re
import subprocess
import unittest

import harness

CONVERT = os.environ.get("TORVANE_CONVERT_EXE", "")
DRIVER = os.environ.get("TORVANE_CLI_DRIVER", "")
PROMPT = "Press any key to close this window."
PROMPT_JA = "何かキーを押すと、このウィンドウを閉じます。"
SUBTITLE = (b"1\r\n00:00:00,000 --> 00:00:05,000\r\nA\r\n\r\n"
            b"2\r\n00:00:05,000 --> 00:00:10,000\r\nB\r\n\r\n")


def windows_path(path):
    return "Z:" + path.replace("/", "\\")


def cp932(text):
    """iconv's code page 932 encoding of text."""
    return subprocess.run(["iconv", "-f", "UTF-8", "-t", "CP932"], input=text.encode("utf-8"),
                          stdout=subprocess.PIPE, check=True).stdout


class ConsoleCases(harness.TorvaneTestCase):
    """Starts the converter through the driver in the language the class's texts are in, and
    the cases both languages share."""
    japanese = False
    prompt = PROMPT
    cannot_open = "cannot open: No such file or directory"
    usage = r"Usage: torvane-convert \[--interval N\] FILE\.\.\. "
    utf8_option = " -u, --utf-8 "

    def run_driver_bytes(self, mode, ready, command):
        """The driver's report as bytes. Wine takes the display language from LC_MESSAGES
        (the code page from LC_CTYPE), and the program reads the same variables."""
        for path in (CONVERT, DRIVER):
            if not os.path.isfile(path):
                raise RuntimeError(path + " is missing: build the Windows tree first")
        env = dict(self.wine.env)
        env.pop("LC_ALL", None)
        env["LC_MESSAGES"] = "ja_JP.UTF-8" if self.japanese else "C"
        result = self.wine.run(["wine", DRIVER, mode, ready, command], cwd=self.folder,
                               timeout=harness.START_SECONDS * 4, env=env)
        return result.stdout

    def run_driver(self, mode, ready, command):
        """The driver's report, a line each, of the converter started by command in mode."""
        return self.run_driver_bytes(mode, ready, command).decode("utf-8").splitlines()

    def drive(self, mode, names, report_as_bytes=False):
        """Runs the converter on the named files of the folder, given as full quoted paths as
        Explorer gives them, the last of them a good file; returns the driver's report."""
        self.write("talk.txt", b"A\nB\n")
        files = " ".join('"%s"' % windows_path(os.path.join(self.folder, name))
                         for name in names + ["talk.txt"])
        command = '"%s" %s' % (windows_path(CONVERT), files)
        ready = windows_path(os.path.join(self.folder, "talk.srt"))
        if report_as_bytes:
            report = self.run_driver_bytes(mode, ready, command)
        else:
            report = self.run_driver(mode, ready, command)
        self.assertEqual(self.read("talk.srt"), SUBTITLE)
        self.assertEqual(self.read("talk.txt"), b"A\nB\n")
        return report

    def gone_message(self, name="gone.txt"):
        gone = windows_path(os.path.join(self.folder, name))
        return "torvane-convert: %s: %s" % (gone, self.cannot_open)

    def check_waits_for_a_key_after_a_failure_in_a_console_of_its_own(self):
        report = self.drive("console", ["gone.txt"])
        self.assertEqual(len(report), 3, report)
        self.assertEqual(report[0], "waiting")
        # The message, then on a row of its own the prompt, the last thing on the screen.
        self.assertRegex(report[1], "^screen: .*" + re.escape(self.gone_message()) + " +" +
                         re.escape(self.prompt) + "$")
        self.assertEqual(report[2], "after key: exited 1")

    def check_a_console_in_code_page_65001_shows_the_message_and_a_japanese_name(self):
        # The name reaches the program in the system's code page (932 here), and the console
        # reads UTF-8: written as bytes, the name would be garbled.
        report = self.drive("shared-utf8", ["消えた.txt"])
        self.assertEqual(report[0], "exited 1")
        self.assertRegex(report[1],
                         "^screen: .*" + re.escape(self.gone_message("消えた.txt")) + "$")

    def check_double_clicked_it_shows_its_usage_until_a_key_is_pressed(self):
        # Nothing to wait for but the program's start: the folder itself stands for the
        # ready file.
        report = self.run_driver("console", windows_path(self.folder),
                                 '"%s"' % windows_path(CONVERT))
        self.assertEqual(len(report), 3, report)
        self.assertEqual(report[0], "waiting")
        self.assertRegex(report[1], "^screen: " + self.usage)
        self.assertIn(self.utf8_option, report[1])
        self.assertTrue(report[1].endswith(self.prompt), report[1])
        self.assertEqual(report[2], "after key: exited 2")
        self.assertEqual(os.listdir(self.folder), [])


class ConsoleWaitTest(ConsoleCases):
    def test_waits_for_a_key_after_a_failure_in_a_console_of_its_own(self):
        self.check_waits_for_a_key_after_a_failure_in_a_console_of_its_own()

    def test_double_clicked_it_shows_its_usage_until_a_key_is_pressed(self):
        self.check_double_clicked_it_shows_its_usage_until_a_key_is_pressed()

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

    def test_a_console_in_code_page_65001_shows_the_message_and_a_japanese_name(self):
        self.check_a_console_in_code_page_65001_shows_the_message_and_a_japanese_name()

    def test_ends_at_once_when_every_file_was_converted(self):
        self.assertEqual(self.drive("console", []), ["exited 0"])

    def test_never_waits_in_a_console_shared_with_a_shell(self):
        self.assertEqual(self.drive("shared", ["gone.txt"]), ["exited 1"])

    def test_never_waits_nor_prompts_when_its_input_is_redirected(self):
        self.assertEqual(self.drive("redirected", ["gone.txt"]),
                         [self.gone_message(), "exited 1"])


class JapaneseConsoleTest(ConsoleCases):
    """The same console for a user whose display language is Japanese: the console is given
    the text itself, whatever its code page; a file or a pipe gets code page 932."""
    japanese = True
    prompt = PROMPT_JA
    cannot_open = "開けません: ファイルまたはフォルダーが見つかりません"
    usage = (r"使い方: torvane-convert \[--interval N\] FILE\.\.\. .*"
             r"Shift-JIS の「<<改行>>」で始まる行")
    utf8_option = " -u, --utf-8       字幕ファイルを UTF-8 で書きます"

    def test_waits_for_a_key_after_a_failure_in_a_console_of_its_own(self):
        self.check_waits_for_a_key_after_a_failure_in_a_console_of_its_own()

    def test_double_clicked_it_shows_its_usage_until_a_key_is_pressed(self):
        self.check_double_clicked_it_shows_its_usage_until_a_key_is_pressed()

    def test_a_console_in_code_page_65001_shows_the_message_and_a_japanese_name(self):
        self.check_a_console_in_code_page_65001_shows_the_message_and_a_japanese_name()

    def test_never_waits_nor_prompts_when_its_input_is_redirected(self):
        report = self.drive("redirected", ["gone.txt"], report_as_bytes=True)
        self.assertEqual(report, cp932(self.gone_message()) + b"\r\nexited 1\n")


if __name__ == "__main__":
    unittest.main()
