#!/usr/bin/env python3
"""Makes the Windows release from the built trees:

  dist/torvane-<version>-windows-x64.zip  one folder torvane-<version>/ holding the two
                                          programs, README.ja.txt, sample.txt and
                                          THIRD-PARTY-NOTICES.txt
  dist/SHA256SUMS                         the zip and the programs, for `sha256sum -c`

The same sources give the same zip to the bit: the entries come in name order, every entry
carries the time of the commit (in UTC, as DOS times are local times of no zone), fixed
permissions and no extra fields, and the guide is turned into text by the rules below.
"""
import hashlib
import io
import os
import re
import subprocess
import sys
import time
import unicodedata
import zipfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# The first and last moments a DOS date and time can hold.
DOS_FIRST = 315532800  # 1980-01-01 00:00:00 UTC
DOS_LAST = 4354819198  # 2107-12-31 23:59:58 UTC

# Notepad on Windows 10 does not wrap lines unless asked; the guide's lines fit this many
# columns, a full-width character taking two.
TEXT_COLUMNS = 72

# Japanese line breaking: these never begin a line (they hang past the margin instead) and
# those never end one.
NO_LINE_START = set("、。，．・：；？！ー）」』】〕〉》ぁぃぅぇぉっゃゅょァィゥェォッャュョ…‥々％")
NO_LINE_END = set("（「『【〔〈《")


def columns(text):
    """Display width in a Japanese monospace font: wide, full-width and ambiguous take two."""
    return sum(2 if unicodedata.east_asian_width(c) in "WFA" else 1 for c in text)


def _tokens(text):
    """Unbreakable pieces: runs of spaces, runs of narrow characters, single wide ones."""
    pieces = []
    for c in text:
        kind = "space" if c == " " else ("wide" if columns(c) == 2 else "narrow")
        if pieces and kind != "wide" and pieces[-1][0] == kind:
            pieces[-1][1] += c
        else:
            pieces.append([kind, c])
    return pieces


def wrap(text, first="", rest=""):
    """Lines of at most TEXT_COLUMNS, starting with `first` and then `rest`, broken between
    words or between Japanese characters (never inside an ASCII word)."""
    lines = []
    line, started, space = first, False, ""
    for kind, piece in _tokens(text):
        if kind == "space":
            space = piece if started else ""
            continue
        too_long = columns(line + space + piece) > TEXT_COLUMNS
        if started and too_long and piece[0] not in NO_LINE_START:
            carry = ""
            if not space and line[-1] in NO_LINE_END and len(line) > len(first) + 1:
                line, carry = line[:-1], line[-1]
            lines.append(line.rstrip())
            line, space = rest + carry, ""
        line += space + piece
        started, space = True, ""
    lines.append(line.rstrip())
    return lines


def _code_free(text, change):
    """Applies change() to the parts of a Markdown line outside `code spans`, whose
    backticks go while their contents stay as written."""
    parts = re.split(r"(`+)(.*?)\1", text)
    out = []
    for i in range(0, len(parts), 3):
        out.append(change(parts[i]))
        if i + 2 < len(parts):
            out.append(parts[i + 2])
    return "".join(out)


def _plain(text):
    text = re.sub(r"!\[([^\]]*)\]\([^)]*\)", r"\1", text)
    # A link to a page on the web keeps its address; one to a file of the source tree (not
    # in the zip) keeps its words.
    text = re.sub(r"\[([^\]]*)\]\((https?://[^)]*)\)",
                  lambda m: m.group(1) if m.group(1) == m.group(2) else
                  "%s（%s）" % (m.group(1), m.group(2)), text)
    text = re.sub(r"\[([^\]]*)\]\([^)]*\)", r"\1", text)
    text = re.sub(r"(\*\*|__)(.+?)\1", r"\2", text)
    return re.sub(r"\\([\\`*_{}\[\]()#+\-.!|<>])", r"\1", text)


def inline(text):
    """A Markdown line's text as plain words: no emphasis marks, backticks or link syntax."""
    return _code_free(text, _plain)


def _is_navigation(line):
    """A line of nothing but links or pictures, such as the link to the other language."""
    rest = re.sub(r"!?\[[^\]]*\]\([^)]*\)", "", line)
    return rest.strip() == "" and line.strip() != ""


def _cells(row):
    return [c.strip() for c in row.strip().strip("|").split("|")]


def _table(rows):
    """A table as a list: each row's first cell after a bullet, its other cells indented
    below it. Columns cannot line up in Notepad, whose fonts vary."""
    out = []
    body = [r for r in rows[1:] if not re.fullmatch(r"[\s|:-]*", r)]
    for row in body:
        cells = [inline(c) for c in _cells(row)]
        out += wrap(cells[0], "・", "  ")
        for cell in cells[1:]:
            out += wrap(cell, "    ", "    ")
    return out


def _heading(level, text):
    if level == 1:
        return [text, "=" * columns(text)]
    return [("■ " if level == 2 else "◆ ") + text]


def guide_text(markdown):
    """The guide in Markdown as a plain text that reads well in Notepad: CR LF line ends,
    headings marked, tables as lists, code indented, pictures and navigation links left out
    (the pictures are not in the zip), lines wrapped. The caller adds the byte-order mark."""
    out = []
    lines = markdown.replace("\r\n", "\n").split("\n")
    i = 0
    while i < len(lines):
        line = lines[i].rstrip()
        i += 1
        if line.startswith("```"):
            while i < len(lines) and not lines[i].startswith("```"):
                code = lines[i].rstrip()
                out.append("    " + code if code else "")
                i += 1
            i += 1
            continue
        if line.startswith("|"):
            rows = [line]
            while i < len(lines) and lines[i].startswith("|"):
                rows.append(lines[i].rstrip())
                i += 1
            out += _table(rows)
            continue
        heading = re.match(r"(#{1,6})\s+(.*?)\s*#*$", line)
        item = re.match(r"(\s*)([-*+]|\d+\.)\s+(.*)", line)
        if heading:
            out += _heading(len(heading.group(1)), inline(heading.group(2)))
        elif _is_navigation(line):
            continue
        elif item:
            indent, mark = item.group(1), item.group(2)
            bullet = indent + ("・" if mark in "-*+" else mark + " ")
            out += wrap(inline(item.group(3)), bullet, " " * columns(bullet))
        elif line.strip():
            out += wrap(inline(line.strip()))
        else:
            out.append("")
    text = "\n".join(out)
    text = re.sub(r"\n{3,}", "\n\n", text).strip("\n")
    return text.replace("\n", "\r\n") + "\r\n"


def dos_time(epoch):
    """The zip time fields for a moment: its calendar time in UTC, not in the local zone of
    the machine, so that the zip is the same in every time zone."""
    epoch = min(max(epoch, DOS_FIRST), DOS_LAST)
    return time.gmtime(epoch)[:6]


def release_epoch(root):
    """The time of the commit checked out at root; outside a git work tree,
    SOURCE_DATE_EPOCH; else the first DOS day, with a warning."""
    try:
        top = subprocess.run(["git", "-C", root, "rev-parse", "--show-toplevel"],
                             capture_output=True, text=True, check=True).stdout.strip()
        if os.path.realpath(top) == os.path.realpath(root):
            return int(subprocess.run(["git", "-C", root, "log", "-1", "--format=%ct"],
                                      capture_output=True, text=True,
                                      check=True).stdout.strip())
    except (OSError, subprocess.CalledProcessError, ValueError):
        pass
    given = os.environ.get("SOURCE_DATE_EPOCH", "")
    if given:
        return int(given)
    print("release: no git commit and no SOURCE_DATE_EPOCH: zip entries dated 1980-01-01",
          file=sys.stderr)
    return DOS_FIRST


def zip_bytes(folder, files, epoch):
    """A zip holding folder/ and, inside it, files (name -> (bytes, executable)) in name
    order, every entry dated `epoch`, with Unix permissions 755 or 644 and no extra field."""
    stamp = dos_time(epoch)
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w") as archive:
        entry = zipfile.ZipInfo(folder + "/", stamp)
        entry.create_system = 3
        entry.external_attr = (0o40755 << 16) | 0x10  # and the DOS directory bit
        archive.writestr(entry, b"")
        for name in sorted(files, key=lambda n: n.encode("utf-8")):
            data, executable = files[name]
            entry = zipfile.ZipInfo(folder + "/" + name, stamp)
            entry.create_system = 3
            entry.external_attr = (0o100755 if executable else 0o100644) << 16
            entry.compress_type = zipfile.ZIP_DEFLATED
            archive.writestr(entry, data, compresslevel=9)
    return buffer.getvalue()


def project_version(cache):
    with open(cache, encoding="utf-8") as f:
        for line in f:
            if line.startswith("CMAKE_PROJECT_VERSION:"):
                return line.split("=", 1)[1].strip()
    sys.exit("release: no project version in " + cache)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def write(path, data, mode=0o644):
    """Writes through a temporary name, so that a failed run leaves no half file."""
    temporary = path + ".part"
    with open(temporary, "wb") as f:
        f.write(data)
    os.chmod(temporary, mode)
    os.replace(temporary, path)


def main():
    if sys.argv[1:] == ["--epoch"]:
        print(release_epoch(ROOT))
        return
    build = os.path.join(ROOT, "build")
    dist = os.path.join(ROOT, "dist")
    version = project_version(os.path.join(build, "windows", "CMakeCache.txt"))
    programs = {
        "torvane.exe": os.path.join(build, "windows", "app", "torvane.exe"),
        "torvane-convert.exe": os.path.join(build, "windows", "cli", "torvane-convert.exe"),
        "torvane-convert": os.path.join(build, "native", "cli", "torvane-convert"),
    }
    for path in programs.values():
        if not os.path.isfile(path):
            sys.exit("release: %s is missing: run make first" % path)
    os.makedirs(dist, exist_ok=True)
    for name, path in programs.items():
        write(os.path.join(dist, name), read(path), 0o755)

    with open(os.path.join(ROOT, "README.ja.md"), encoding="utf-8") as f:
        guide = "\ufeff" + guide_text(f.read())
    with open(os.path.join(ROOT, "THIRD-PARTY-NOTICES.md"), encoding="utf-8") as f:
        notices = "\ufeff" + guide_text(f.read())
    files = {
        "torvane.exe": (read(programs["torvane.exe"]), True),
        "torvane-convert.exe": (read(programs["torvane-convert.exe"]), True),
        "README.ja.txt": (guide.encode("utf-8"), False),
        "sample.txt": (read(os.path.join(ROOT, "samples", "sample.txt")), False),
        "THIRD-PARTY-NOTICES.txt": (notices.encode("utf-8"), False),
    }
    folder = "torvane-" + version
    zip_name = folder + "-windows-x64.zip"
    write(os.path.join(dist, zip_name), zip_bytes(folder, files, release_epoch(ROOT)))

    sums = ""
    for name in sorted([zip_name] + list(programs)):
        digest = hashlib.sha256(read(os.path.join(dist, name))).hexdigest()
        sums += "%s  %s\n" % (digest, name)
    write(os.path.join(dist, "SHA256SUMS"), sums.encode("ascii"))
    print("release: dist/%s" % zip_name)
    print(sums, end="")


if __name__ == "__main__":
    main()
