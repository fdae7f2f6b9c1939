#!/usr/bin/python3
"""Writes the right-to-left samples beside this script: short texts of our
own, each set by two writers that shape text (LibreOffice, and GTK's pango
with cairo), each PDF beside the text it was made from (NAME.txt), so the
comparison of the program's PDF reading (tests/library/compare_pdftotext.py)
holds the reading to the text that was typed rather than to another reader.

Needs python3-gi, gir1.2-pango-1.0, python3-gi-cairo, python3-cairo,
libreoffice-writer-nogui and fonts-dejavu-core; downloads nothing. Run it
again only to change the samples: the tests read the files.

arabic    a right-to-left page: brackets around words and numbers, nested
          brackets, guillemets, a number inside Arabic, words with a mark
          on most letters (fatha, damma, kasra, sukun, tanwin), which the
          shapers raise and lower and Poppler puts on lines of their own
hebrew    a right-to-left page: a citation of a clause with its brackets
          after a number, square and curly brackets, pointed words
mixed     a Portuguese page with Arabic words inside its lines, in brackets
          and with marks

Words every reader built on Poppler gets wrong are left out: lam and alef
drawn as one glyph (its text, the two letters in the order typed, comes
out turned round with the rest of the line), and Hebrew words in which
LibreOffice draws a point apart from its letter and Poppler puts a space
between them.
"""
import os
import subprocess
import tempfile
from xml.sax.saxutils import escape

import cairo
import gi

gi.require_version("Pango", "1.0")
gi.require_version("PangoCairo", "1.0")
from gi.repository import Pango, PangoCairo  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
FONT = "DejaVu Sans"

TEXTS = {
    "arabic": [
        "مكتب الشركة (فرع لشبونة) مفتوح",
        "الفاتورة رقم 2024 [مدفوعة] {نهائية}",
        "البند (أ) و(ب [ج])",
        "قال «شكرا» وغادر",
        "نلتقي فِي المكتب",
        "شُكْرًا عَلَيْكُمْ",
        "كَتَبَ الْمُدِيرُ رِسَالَةً غَدًا",
    ],
    "hebrew": [
        "ראו סעיף 15(ב)(4) של החוזה",
        "המשרד (סניף ליסבון) פתוח",
        "שלום [עולם] {בדיקה}",
        "סעיף 3(א) חל",
        "שָׁלוֹם",
        "הַמִּשְׂרָד פָּתוּחַ",
    ],
    "mixed": [
        "A filial (فرع لشبونة) abre às 9h.",
        "Encontro فِي المدينة amanhã de manhã.",
        "O recibo «إيصال» foi enviado ontem.",
        "O cliente escreveu «شُكْرًا» ontem.",
        "A carta do diretor (الْمُدِيرُ) chegou.",
        "Uma linha inteira em português para a página.",
    ],
}


def right_to_left(line):
    first = next(c for c in line if c.isalpha())
    return "\u0590" <= first <= "\u08ff"


def cairo_pdf(path, lines):
    surface = cairo.PDFSurface(path, 595, 842)
    context = cairo.Context(surface)
    for n, line in enumerate(lines):
        layout = PangoCairo.create_layout(context)
        layout.set_font_description(Pango.FontDescription(FONT + " 14"))
        layout.set_width(495 * Pango.SCALE)
        layout.set_auto_dir(True)
        layout.set_text(line, -1)
        context.move_to(50, 60 + 30 * n)
        PangoCairo.show_layout(context, layout)
    surface.finish()


def libreoffice_pdf(path, lines):
    text = ('<style:text-properties style:font-name="%s" style:font-name-complex="%s" '
            'fo:font-size="14pt" style:font-size-complex="14pt"/>' % (FONT, FONT))
    paragraphs = "".join('<text:p text:style-name="%s">%s</text:p>' % ("R" if right_to_left(l) else "L", escape(l))
                         for l in lines)
    document = """<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"
 office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.text">
<office:font-face-decls><style:font-face style:name="%s" svg:font-family="'%s'"/></office:font-face-decls>
<office:automatic-styles>
<style:style style:name="R" style:family="paragraph"><style:paragraph-properties style:writing-mode="rl-tb"/>%s</style:style>
<style:style style:name="L" style:family="paragraph"><style:paragraph-properties style:writing-mode="lr-tb"/>%s</style:style>
</office:automatic-styles>
<office:body><office:text>%s</office:text></office:body></office:document>
""" % (FONT, FONT, text, text, paragraphs)
    with tempfile.TemporaryDirectory() as work:
        source = os.path.join(work, os.path.splitext(os.path.basename(path))[0] + ".fodt")
        with open(source, "w", encoding="utf-8") as f:
            f.write(document)
        subprocess.run(["soffice", "--headless", "-env:UserInstallation=file://" + work + "/profile",
                        "--convert-to", "pdf", "--outdir", work, source], check=True, stdout=subprocess.DEVNULL)
        os.replace(os.path.splitext(source)[0] + ".pdf", path)


def main():
    for name, lines in TEXTS.items():
        for writer, make in (("cairo", cairo_pdf), ("libreoffice", libreoffice_pdf)):
            base = os.path.join(HERE, "%s-%s" % (writer, name))
            make(base + ".pdf", lines)
            with open(base + ".txt", "w", encoding="utf-8") as f:
                f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
