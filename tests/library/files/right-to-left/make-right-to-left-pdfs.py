#!/usr/bin/python3
"""Writes the right-to-left samples beside this script: short texts of our
own, each set by writers that shape text (LibreOffice, GTK's pango with
cairo, and for some samples XeLaTeX and LuaLaTeX), each PDF beside the text
it was made from (NAME.txt), so the comparison of the program's PDF reading
(tests/library/compare_pdftotext.py) holds the reading to the text that was
typed rather than to another reader. A TeX sample's source (NAME.tex) is
kept beside it too.

Needs python3-gi, gir1.2-pango-1.0, python3-gi-cairo, python3-cairo,
libreoffice-writer-nogui, fonts-dejavu-core and fonts-noto-core, and for the
TeX samples texlive-xetex and texlive-luatex (with polyglossia); downloads
nothing. Run it again only to change the samples: the tests read the files,
and need none of these. Given names (make-right-to-left-pdfs.py
arabic-numbers ...), it writes only those.

arabic    a right-to-left page: brackets around words and numbers, nested
          brackets, guillemets, a number inside Arabic, words with a mark
          on most letters (fatha, damma, kasra, sukun, tanwin), which the
          shapers raise and lower and Poppler puts on lines of their own
hebrew    a right-to-left page: a citation of a clause with its brackets
          after a number, square and curly brackets, pointed words
mixed     a Portuguese page with Arabic words inside its lines, in brackets
          and with marks
arabic-numbers, hebrew-numbers
          numbers in right-to-left lines: a telephone number and a code in
          groups parted by spaces, references, years and postcodes joined by
          a hyphen, an amount, a percentage, an hour, a Latin reference,
          Arabic-Indic digits
mixed-numbers
          a Portuguese page with numbers between right-to-left words, and
          beside them
arabic-letters, persian
          Arabic and Persian words, some with their vowel marks, in Noto
          Naskh Arabic: the TeX writers map each glyph to its presentation
          form (initial, medial, final), which the reading gives as the
          letters typed
hebrew-pointed
          pointed Hebrew in Noto Serif Hebrew, whose marks are drawn inside
          their letters (a holam past its letter's end, and with a width of
          its own in XeLaTeX and LibreOffice), a shin dot at a word's end

Words every reader built on Poppler gets wrong are left out: lam and alef
drawn as one glyph (its text, the two letters in the order typed, comes
out turned round with the rest of the line; XeLaTeX's map gives the lam
alone), and Hebrew words in which LibreOffice draws a point apart from its
letter and Poppler puts a space between them. So are numbers at the edge of
a right-to-left phrase inside a left-to-right line ("a fatura فاتورة
2024-117"): the same picture comes from the number typed before the phrase
or after it, and no reader can tell which. TeX samples have no numbers:
LuaLaTeX with polyglossia draws their digits in the wrong order.
"""
import os
import subprocess
import sys
import tempfile
from xml.sax.saxutils import escape

import cairo
import gi

gi.require_version("Pango", "1.0")
gi.require_version("PangoCairo", "1.0")
from gi.repository import Pango, PangoCairo  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
FONT = "DejaVu Sans"
SHAPERS = ("cairo", "libreoffice")
EVERY_WRITER = SHAPERS + ("xelatex", "lualatex")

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
    "arabic-numbers": [
        "اتصل على +351 912 345 678 اليوم",
        "الرمز 12 34 56 صحيح",
        "الفاتورة 2024-117 مدفوعة",
        "السنة 2025-2026 الدراسية",
        "الرمز البريدي 1000-001 لشبونة",
        "المبلغ 1,250.50 يورو بخصم 15%",
        "الموعد الساعة 10:30 في المكتب",
        "الطلب SKU-4411 جاهز",
        "الفاتورة ٢٠٢٤-١١٧ مدفوعة",
    ],
    "hebrew-numbers": [
        "התקשרו אל +351 912 345 678 היום",
        "הקוד 12 34 56 נכון",
        "חשבונית 2024-117 שולמה",
        "השנים 2025-2026 בלבד",
        "מיקוד 1000-001 ליסבון",
        "הסכום 1,250.50 אירו בהנחה של 15%",
        "הפגישה בשעה 10:30 במשרד",
        "ההזמנה SKU-4411 מוכנה",
    ],
    "mixed-numbers": [
        "O recibo إيصال 2024-117 مدفوع foi enviado.",
        "O código קוד 12 34 56 נכון está certo.",
        "Ligue para هاتف +351 912 345 678 اليوم amanhã.",
        "A fatura 2024-117 (فاتورة) foi paga: 12 34 56.",
    ],
    "arabic-letters": [
        "مكتب الشركة في لشبونة مفتوح",
        "الفاتورة مدفوعة والعميل راض",
        "شكرا على رسالتك",
        "كتب المدير رسالة إلى الموظفين",
        "شُكْرًا عَلَيْكُمْ",
        "كَتَبَ الْمُدِيرُ رِسَالَةً غَدًا",
    ],
    "persian": [
        "دفتر شرکت در لیسبون باز است",
        "این پیام برای گروه فروش است",
        "لطفا چک را امروز بفرستید",
        "ژاله فردا به دفتر آمد",
    ],
    "hebrew-pointed": [
        "בְּרֵאשִׁית בָּרָא אֱלֹהִים",
        "מִסְפָּר הַחֶשְׁבּוֹנִית",
        "שָׁלוֹם עֲלֵיכֶם",
        "הַמִּשְׂרָד פָּתוּחַ",
        "בֹּקֶר טוֹב לְכֻלָּם",
        "הַחֹדֶשׁ הַבָּא",
        "אֵין לוֹ זְמַן הַיּוֹם",
        "פֹּה וְשָׁם",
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


# The samples set in another font than FONT, and by other writers than SHAPERS.
FONTS = {"arabic-letters": "Noto Naskh Arabic", "persian": "Noto Naskh Arabic", "hebrew-pointed": "Noto Serif Hebrew"}
WRITERS = {"arabic-letters": EVERY_WRITER, "persian": EVERY_WRITER, "hebrew-pointed": EVERY_WRITER}
# polyglossia's language of each TeX sample.
LANGUAGES = {"arabic-letters": "arabic", "persian": "persian", "hebrew-pointed": "hebrew"}


def right_to_left(line):
    first = next(c for c in line if c.isalpha())
    return "\u0590" <= first <= "\u08ff"


def cairo_pdf(path, name, lines, font):
    surface = cairo.PDFSurface(path, 595, 842)
    context = cairo.Context(surface)
    for n, line in enumerate(lines):
        layout = PangoCairo.create_layout(context)
        layout.set_font_description(Pango.FontDescription(font + " 14"))
        layout.set_width(495 * Pango.SCALE)
        layout.set_auto_dir(True)
        layout.set_text(line, -1)
        context.move_to(50, 60 + 30 * n)
        PangoCairo.show_layout(context, layout)
    surface.finish()


def libreoffice_pdf(path, name, lines, font):
    text = ('<style:text-properties style:font-name="%s" style:font-name-complex="%s" '
            'fo:font-size="14pt" style:font-size-complex="14pt"/>' % (font, font))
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
""" % (font, font, text, text, paragraphs)
    with tempfile.TemporaryDirectory() as work:
        source = os.path.join(work, os.path.splitext(os.path.basename(path))[0] + ".fodt")
        with open(source, "w", encoding="utf-8") as f:
            f.write(document)
        subprocess.run(["soffice", "--headless", "-env:UserInstallation=file://" + work + "/profile",
                        "--convert-to", "pdf", "--outdir", work, source], check=True, stdout=subprocess.DEVNULL)
        os.replace(os.path.splitext(source)[0] + ".pdf", path)


def tex_pdf(engine):
    def make(path, name, lines, font):
        language = LANGUAGES[name]
        script = "Hebrew" if language == "hebrew" else "Arabic"
        source = "\n".join([
            r"\documentclass[12pt]{article}",
            r"\usepackage{polyglossia}",
            r"\setmainlanguage{%s}" % language,
            r"\newfontfamily\%sfont[Script=%s]{%s}" % (language, script, font),
            r"\pagestyle{empty}",
            r"\setlength{\parindent}{0pt}",
            r"\begin{document}",
            "\n\n".join(lines),
            r"\end{document}",
        ]) + "\n"
        base = os.path.splitext(path)[0]
        with open(base + ".tex", "w", encoding="utf-8") as f:
            f.write(source)
        with tempfile.TemporaryDirectory() as work:
            # The same file from the same source: no date of its own.
            env = dict(os.environ, SOURCE_DATE_EPOCH="0", FORCE_SOURCE_DATE="1")
            subprocess.run([engine, "-interaction=nonstopmode", "-halt-on-error", "-output-directory", work,
                            base + ".tex"], check=True, stdout=subprocess.DEVNULL, env=env)
            os.replace(os.path.join(work, os.path.basename(base) + ".pdf"), path)
    return make


MAKERS = {"cairo": cairo_pdf, "libreoffice": libreoffice_pdf, "xelatex": tex_pdf("xelatex"),
          "lualatex": tex_pdf("lualatex")}


def main():
    # Only the samples named, when some are: the others stay as they are.
    wanted = sys.argv[1:] or list(TEXTS)
    for name, lines in ((name, TEXTS[name]) for name in wanted):
        for writer in WRITERS.get(name, SHAPERS):
            base = os.path.join(HERE, "%s-%s" % (writer, name))
            MAKERS[writer](base + ".pdf", name, lines, FONTS.get(name, FONT))
            with open(base + ".txt", "w", encoding="utf-8") as f:
                f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
