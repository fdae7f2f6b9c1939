#!/usr/bin/python3
"""Compares the program's reading of PDFs with the text they were made from,
or else with pdftotext's (poppler-utils).

    compare_pdftotext.py READING_DRIVER FOLDER...

Every PDF under the folders is read by the program (the driver prints its
pages, read by the helper as "Extrair para conhecimento" reads them). A PDF
with the text it was made from beside it (NAME.txt beside NAME.pdf, pages
parted by form feeds) must read as that text, line for line. Any other is
also read by `pdftotext` in its default reading order, and the two must
agree on the pages read (at most the first 30) and, on each page, on the
words and their order. Either way the program's lines carry no layout
padding (no space at either end of a line, never two in a row). A file
whose difference is kept on purpose is listed in KEPT with the reason.

Right-to-left text (Arabic, Hebrew) is compared in the order it is read.
pdftotext writes it so that a display turns it round again: each run of it
backwards, character by character, between the marks of direction U+202B
and U+202C (U+202A for a left-to-right run inside a right-to-left line),
and the spaces and punctuation after a run inside a left-to-right line go
in with it, to its front. The program writes such a run as it is read,
with no marks of direction (see in_reading_order); pdftotext's reading is
put in that same form before the words are compared, and everything else
is compared as pdftotext gives it: its brackets and marks included, which
it reads as the file gives them, but for Arabic presentation forms, which
the program gives as the letters they stand for.
"""
import os
import re
import subprocess
import sys
import unicodedata

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from program_readings import program_readings  # noqa: E402

MAX_PAGES = 30

# file name -> why the program's reading differs from pdftotext's.
KEPT = {
    "reportlab-crop-box.pdf":
        "the program reads a page as it is shown, inside its crop box; pdftotext reads the whole media box, "
        "printer's notes outside the crop box included",
    "FC60_Times.pdf":
        "the damma is drawn after the alef it sits on, its box over the alef's, and reads after it; pdftotext "
        "turns every right-to-left run round character by character, and puts it before the alef",
    "BidiSample.pdf":
        "an Arabic date, day, month and year parted by spaces or hyphens, reads in the order typed "
        "(١٤ إبريل ١٤٣٤, as PDFBox's own reading "
        "BidiSample.pdf.txt has it, beside the English 14 april 1434); pdftotext takes the spaces and hyphens "
        "between the numbers as joining them, and turns the year and the day round",
    "PDFBOX-4531-bidi-ligature-2.pdf":
        "the alef and its dagesh are one glyph, whose text gives the letter first, and read so; pdftotext turns "
        "the glyph's two characters round",
}


def reference(path):
    """pdftotext's pages, or None when it reads no page (a locked file)."""
    run = subprocess.run(["pdftotext", "-q", "-enc", "UTF-8", "-l", str(MAX_PAGES), path, "-"],
                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    if run.returncode != 0:
        return None
    # Each page ends with a form feed.
    return [typed_arabic(in_reading_order(page)) for page in run.stdout.decode("utf-8").split("\f")[:-1]]


def typed_arabic(page):
    """The page with Arabic presentation forms as the letters they stand
    for (NFKC), as the program gives them; pdftotext keeps the forms."""
    def letters(c):
        if not ("\ufb50" <= c <= "\ufdff" or "\ufe70" <= c <= "\ufeff"):
            return c
        folded = unicodedata.normalize("NFKC", c)
        return folded[1:] if len(folded) > 1 and folded[0] == " " else folded
    return "".join(letters(c) for c in page)


LRE, RLE, PDF = "\u202a", "\u202b", "\u202c"
NEUTRAL = {"WS", "ON", "CS", "ES", "ET", "S"}


def right_to_left(page):
    """Whether most strong letters of the page read right to left, which
    makes each of its lines read so (as both readers decide it)."""
    lead = 0
    for c in page:
        kind = unicodedata.bidirectional(c)
        lead += 1 if kind == "L" else -1 if kind in ("R", "AL") else 0
    return lead < 0


def as_read(run, inside_left_to_right):
    """A right-to-left run as pdftotext writes it, put as it is read."""
    moved = ""
    if inside_left_to_right:
        # The spaces and punctuation pdftotext took from after the run.
        start = 0
        while start < len(run) and unicodedata.bidirectional(run[start]) in NEUTRAL:
            start += 1
        run, moved = run[start:], run[:start][::-1]
    return run + moved


def in_reading_order(page):
    """pdftotext's page with its right-to-left runs as they are read and no
    marks of direction."""
    page_rtl = right_to_left(page)
    lines = []
    for line in page.split("\n"):
        out, nesting = [], []
        for part in re.split("([\u202a\u202b\u202c])", line):
            if part in (LRE, RLE):
                nesting.append(part)
            elif part == PDF:
                if nesting:
                    nesting.pop()
            elif nesting and nesting[-1] == RLE:
                out.append(as_read(part, not page_rtl and len(nesting) == 1))
            else:
                out.append(part)
        lines.append("".join(out))
    return "\n".join(lines)


def padding(page):
    for n, line in enumerate(page.split("\n"), 1):
        if line != line.strip(" ") or "  " in line:
            return "line %d is padded: %r" % (n, line)
    return None


def first_difference(mine, theirs):
    at = next((i for i, (a, b) in enumerate(zip(mine, theirs)) if a != b), min(len(mine), len(theirs)))
    return "word %d: program %r, pdftotext %r" % (at + 1, mine[at:at + 6], theirs[at:at + 6])


def source_text(path):
    """The pages of the text the PDF was made from, or None."""
    source = os.path.splitext(path)[0] + ".txt"
    if not os.path.exists(source):
        return None
    with open(source, encoding="utf-8") as f:
        return f.read().split("\f")


def compare_with_source(mine, source):
    if len(mine) != len(source):
        return ["%d pages read; the source has %d" % (len(mine), len(source))]
    problems = []
    for n, (page, typed) in enumerate(zip(mine, source), 1):
        read_lines, typed_lines = (page or "").rstrip("\n").split("\n"), typed.rstrip("\n").split("\n")
        for m, (a, b) in enumerate(zip(read_lines, typed_lines), 1):
            if a != b:
                problems.append("page %d, line %d: program %r, source %r" % (n, m, a, b))
                break
        else:
            if len(read_lines) != len(typed_lines):
                problems.append("page %d: %d lines read, the source has %d" % (n, len(read_lines), len(typed_lines)))
    return problems


def compare(reading, path):
    if reading["failed"]:
        return ["the program's reading failed"]
    mine = reading["pages"]
    source = source_text(path)
    if source is not None:
        problems = compare_with_source(mine, source)
    else:
        problems = compare_with_pdftotext(mine, path)
    for n, page in enumerate(mine, 1):
        why = padding(page or "")
        if why:
            problems.append("page %d, %s" % (n, why))
    return problems


def compare_with_pdftotext(mine, path):
    theirs = reference(path)
    if theirs is None:
        return [] if not any(mine) else ["pdftotext reads no page; the program reads %d" % len(mine)]
    if len(mine) != len(theirs):
        return ["%d pages read; pdftotext reads %d" % (len(mine), len(theirs))]
    problems = []
    for n, (page, ref) in enumerate(zip(mine, theirs), 1):
        page = page or ""
        if page.split() != ref.split():
            problems.append("page %d, %s" % (n, first_difference(page.split(), ref.split())))
    return problems


def main():
    readings = program_readings(sys.argv[1], "pdf", sys.argv[2:], lambda name: name.lower().endswith(".pdf"))
    failed = 0
    for path, reading in readings:
        name = os.path.basename(path)
        problems = compare(reading, path)
        if problems and name in KEPT:
            print("kept    %s: %s" % (name, KEPT[name]))
        elif problems:
            failed += 1
            print("DIFFERS %s:\n  %s" % (name, "\n  ".join(problems)))
        elif name in KEPT:
            failed += 1
            print("AGREES  %s, yet is listed as differing: drop it from KEPT" % name)
    print("%d files compared with their source text or pdftotext, %d differ" % (len(readings), failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
