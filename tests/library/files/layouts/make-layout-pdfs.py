#!/usr/bin/python3
"""Writes the layout samples beside this script: short texts of our own set
by several PDF writers of Debian, for the comparison of the program's PDF
reading with pdftotext (tests/library/compare_pdftotext.py).

Needs groff, ghostscript (ps2pdf), enscript, python3-cairo, python3-reportlab
and fonts-dejavu-core; downloads nothing. Run it again only to change the
samples: the tests read the files. Each file's name says its writer and its
layout:

groff-two-columns.pdf      ms, a title across and two columns over two pages,
                           hyphenated lines, fi/fl ligatures, accents
groff-three-columns.pdf    ms, three narrow columns
groff-header-footer.pdf    ms, one column, running header and footer, 3 pages
groff-table.pdf            tbl, a boxed table among paragraphs
enscript-two-columns.pdf   two columns of Courier with enscript's header
enscript-landscape.pdf     two columns on a landscape page (the page turned by
                           /Rotate, as ps2pdf turns it)
cairo-two-columns.pdf      DejaVu Serif, two columns, accents
cairo-three-columns.pdf    a title across three columns
cairo-header-footer.pdf    header and footer lines on three pages
cairo-table.pdf            an invoice laid out as a grid of cells
cairo-sidebar.pdf          a landscape page with a line of text turned upright
                           in its margin
reportlab-two-columns.pdf  platypus, two frames per page, justified text
reportlab-turned.pdf       pages turned 90 and 270 degrees by /Rotate
reportlab-table.pdf        platypus Table with a grid and a total row
reportlab-ligatures.pdf    DejaVu Sans with ligature characters (fi, fl),
                           combining accents and precomposed ones
reportlab-crop-box.pdf     a page whose crop box leaves out the printer's
                           notes above it, as proofs carry them
"""
import math
import os
import subprocess

import cairo
from reportlab.lib.enums import TA_JUSTIFY
from reportlab.lib.pagesizes import A4, landscape
from reportlab.lib.styles import ParagraphStyle
from reportlab.lib.units import cm
from reportlab.lib import colors
from reportlab.pdfbase import pdfmetrics
from reportlab.pdfbase.ttfonts import TTFont
from reportlab.pdfgen import canvas
from reportlab.platypus import (BaseDocTemplate, Frame, PageTemplate, Paragraph, SimpleDocTemplate, Spacer,
                                Table, TableStyle)

HERE = os.path.dirname(os.path.abspath(__file__))
DEJAVU = "/usr/share/fonts/truetype/dejavu/"

PARAGRAPHS = [
    "A oficina abriu em março com três pessoas e uma carrinha emprestada. No primeiro trimestre fizemos "
    "quarenta e duas reparações, quase todas de bicicletas elétricas, e confirmámos que a procura vem sobretudo "
    "das escolas e das empresas de entregas da zona ribeirinha.",
    "O fluxo de caixa manteve-se positivo a partir de maio, depois da primeira encomenda grande de uma "
    "cooperativa de estafetas. A faturação média por reparação subiu de quarenta e cinco para sessenta e oito "
    "euros, porque passámos a vender peças de substituição com garantia.",
    "Para o próximo semestre queremos contratar um técnico profissional com experiência em baterias, "
    "organizar uma ficha de cliente para cada frota e publicar uma tabela de preços fixa. A influência das "
    "recomendações boca a boca continua a ser a nossa melhor publicidade.",
    "Os fornecedores pedem pagamento a trinta dias, enquanto os clientes particulares pagam no momento. "
    "Esta diferença dá-nos folga na tesouraria, mas exige disciplina: cada fatura de fornecedor fica registada "
    "no dia em que chega e é paga na semana anterior ao vencimento.",
    "No inverno a procura desce para metade. Vamos usar essas semanas para formação, para afinar o inventário "
    "e para preparar a oficina móvel, que irá às escolas uma vez por mês com ferramentas, pneus e luzes.",
    "A segurança é a nossa primeira preocupação: nenhuma bicicleta sai da oficina sem a verificação dos "
    "travões, da iluminação e da fixação do motor. Essa lista de verificação está afixada junto à bancada e "
    "assinada por quem fez o trabalho.",
]

INVOICE = [("Artigo", "Qtd.", "Preço", "Total"),
           ("Revisão completa", "2", "45,00", "90,00"),
           ("Pneu 28 polegadas", "4", "18,50", "74,00"),
           ("Bateria 36 V recondicionada", "1", "210,00", "210,00"),
           ("Cabo de travão", "6", "3,20", "19,20"),
           ("Mão de obra (horas)", "3", "25,00", "75,00")]
INVOICE_TOTAL = ("Total a pagar", "", "", "468,20")


def path(name):
    return os.path.join(HERE, name)


def run(command, data, out):
    pdf = subprocess.run(command, input=data, check=True, stdout=subprocess.PIPE, shell=True).stdout
    with open(path(out), "wb") as f:
        f.write(pdf)


# --- groff -ms through ghostscript -----------------------------------------

def groff(name, body, options="-ms"):
    run("groff -k -Tps %s | ps2pdf -dPDFSETTINGS=/default - -" % options, body.encode("utf-8"), name)


def ms_paragraphs(count=len(PARAGRAPHS)):
    return "".join(".PP\n%s\n" % p for p in (PARAGRAPHS * 3)[:count])


def make_groff():
    groff("groff-two-columns.pdf",
          ".TL\nRelatório do primeiro ano da oficina\n.AU\nMarta Fialho\n.2C\n" + ms_paragraphs(14))
    groff("groff-three-columns.pdf",
          ".nr PS 9\n.nr VS 11\n.TL\nNotas de três colunas\n.MC 1.9i 0.25i\n" + ms_paragraphs(9))
    groff("groff-header-footer.pdf",
          ".ds LH Oficina Fialho\n.ds CH\n.ds RH Relatório anual\n.ds LF Documento interno\n"
          ".ds CF\n.ds RF Página %\n.nr HM 1i\n" + ms_paragraphs(16))
    table = ".TS\ncenter box tab(;);\nl r r r.\n" + "\n".join(";".join(r) for r in INVOICE) + \
            "\n_\n" + ";".join(INVOICE_TOTAL) + "\n.TE\n"
    groff("groff-table.pdf", ".PP\n%s\n%s.PP\n%s\n" % (PARAGRAPHS[1], table, PARAGRAPHS[3]), "-t -ms")


# --- enscript through ghostscript ------------------------------------------

def make_enscript():
    text = "\n\n".join(PARAGRAPHS * 2).encode("latin-1")
    header = "--header='Encomendas|Oficina Fialho|Página $% de $='"
    run("enscript -q -X latin1 --columns=2 --word-wrap -f Courier8 %s -o - | ps2pdf - -" % header,
        text, "enscript-two-columns.pdf")
    run("enscript -q -X latin1 -r --columns=2 --word-wrap -f Courier9 %s -o - | ps2pdf - -" % header,
        text, "enscript-landscape.pdf")


# --- cairo -----------------------------------------------------------------

def wrap(ctx, text, width):
    lines, line = [], ""
    for word in text.split():
        attempt = word if not line else line + " " + word
        if ctx.text_extents(attempt).x_advance > width and line:
            lines.append(line)
            line = word
        else:
            line = attempt
    return lines + [line]


class Flow:
    """Sets paragraphs in columns of one page size, page after page."""

    def __init__(self, ctx, columns, top, bottom, size=10.5, page=None):
        self.ctx, self.columns, self.top, self.bottom, self.size, self.page = ctx, columns, top, bottom, size, page
        self.column, self.y, self.pages = 0, top, 1
        if page:
            page(ctx, 1)

    def next_column(self):
        self.column += 1
        if self.column == len(self.columns):
            self.ctx.show_page()
            self.column, self.pages = 0, self.pages + 1
            if self.page:
                self.page(self.ctx, self.pages)
        self.y = self.top

    def paragraph(self, text):
        self.ctx.set_font_size(self.size)
        x, width = self.columns[self.column]
        for line in wrap(self.ctx, text, width):
            if self.y > self.bottom:
                self.next_column()
                x, width = self.columns[self.column]
            self.ctx.move_to(x, self.y)
            self.ctx.show_text(line)
            self.y += self.size * 1.35
        self.y += self.size * 0.8


def cairo_pdf(name, width=595, height=842):
    surface = cairo.PDFSurface(path(name), width, height)
    ctx = cairo.Context(surface)
    ctx.select_font_face("DejaVu Serif")
    return surface, ctx


def title(ctx, text, y, size=18, x=56):
    ctx.set_font_size(size)
    ctx.move_to(x, y)
    ctx.show_text(text)


def make_cairo():
    surface, ctx = cairo_pdf("cairo-two-columns.pdf")
    flow = Flow(ctx, [(56, 230), (309, 230)], 70, 780)
    for p in PARAGRAPHS * 2:
        flow.paragraph(p)
    surface.finish()

    surface, ctx = cairo_pdf("cairo-three-columns.pdf")
    title(ctx, "Três colunas de notas da oficina", 60)
    flow = Flow(ctx, [(56, 150), (222, 150), (388, 150)], 100, 790, size=9)
    for p in PARAGRAPHS:
        flow.paragraph(p)
    surface.finish()

    def page_furniture(ctx, n):
        ctx.set_font_size(8)
        ctx.move_to(56, 40)
        ctx.show_text("Oficina Fialho · Relatório anual")
        ctx.move_to(56, 815)
        ctx.show_text("Documento interno")
        ctx.move_to(500, 815)
        ctx.show_text("Página %d" % n)

    surface, ctx = cairo_pdf("cairo-header-footer.pdf")
    flow = Flow(ctx, [(56, 480)], 80, 780, size=11, page=page_furniture)
    for p in PARAGRAPHS * 3:
        flow.paragraph(p)
    surface.finish()

    surface, ctx = cairo_pdf("cairo-table.pdf")
    title(ctx, "Fatura 2026/118", 70)
    ctx.set_font_size(10)
    ctx.move_to(56, 95)
    ctx.show_text("Cliente: Cooperativa de Estafetas do Rio")
    xs = [56, 300, 360, 450]
    y = 140
    for row in INVOICE + [INVOICE_TOTAL]:
        for x, cell in zip(xs, row):
            ctx.move_to(x + (50 - ctx.text_extents(cell).x_advance if x > 56 else 0), y)
            ctx.show_text(cell)
        ctx.move_to(56, y + 6)
        ctx.line_to(510, y + 6)
        ctx.set_line_width(0.5)
        ctx.stroke()
        y += 22
    ctx.move_to(56, y + 30)
    ctx.show_text("Pagamento a trinta dias por transferência bancária.")
    surface.finish()

    surface, ctx = cairo_pdf("cairo-sidebar.pdf", 842, 595)
    title(ctx, "Plano da oficina móvel", 60, x=100)
    flow = Flow(ctx, [(100, 320), (460, 320)], 100, 540)
    for p in PARAGRAPHS[3:6]:
        flow.paragraph(p)
    ctx.save()
    ctx.translate(50, 500)
    ctx.rotate(-math.pi / 2)
    ctx.set_font_size(12)
    ctx.move_to(0, 0)
    ctx.show_text("Rascunho para discussão interna")
    ctx.restore()
    surface.finish()


# --- reportlab -------------------------------------------------------------

def text_block(c, x, y, width, paragraphs):
    """Paragraphs in Helvetica 11 from x, y down, each line at most width wide."""
    text = c.beginText(x, y)
    text.setFont("Helvetica", 11)
    for paragraph in paragraphs:
        line = ""
        for word in paragraph.split():
            if pdfmetrics.stringWidth(line + " " + word, "Helvetica", 11) > width:
                text.textLine(line)
                line = word
            else:
                line = (line + " " + word).strip()
        text.textLine(line)
    c.drawText(text)


def make_reportlab():
    pdfmetrics.registerFont(TTFont("DejaVuSans", DEJAVU + "DejaVuSans.ttf"))
    body = ParagraphStyle("corpo", fontName="Helvetica", fontSize=10, leading=13, alignment=TA_JUSTIFY,
                          spaceAfter=8)
    heading = ParagraphStyle("título", fontName="Helvetica-Bold", fontSize=15, leading=19, spaceAfter=10)

    doc = BaseDocTemplate(path("reportlab-two-columns.pdf"), pagesize=A4, invariant=1)
    width = (A4[0] - 5 * cm) / 2
    frames = [Frame(2 * cm, 2 * cm, width, A4[1] - 4 * cm, id="esquerda"),
              Frame(3 * cm + width, 2 * cm, width, A4[1] - 4 * cm, id="direita")]
    doc.addPageTemplates([PageTemplate(id="duas", frames=frames)])
    doc.build([Paragraph("Balanço do ano", heading)] + [Paragraph(p, body) for p in PARAGRAPHS * 3])

    # reportlab lays a page turned a quarter on its side: the box is
    # landscape, and the text is set across its width.
    c = canvas.Canvas(path("reportlab-turned.pdf"), pagesize=A4, invariant=1)
    width, height = landscape(A4)
    for turn, words in ((90, PARAGRAPHS[0]), (270, PARAGRAPHS[4])):
        c.setPageRotation(turn)
        text_block(c, 2 * cm, height - 3 * cm, width - 4 * cm, [words])
        c.drawString(2 * cm, 2 * cm, "Página rodada %d graus" % turn)
        c.showPage()
    c.save()

    doc = SimpleDocTemplate(path("reportlab-table.pdf"), pagesize=A4, invariant=1)
    table = Table([list(r) for r in INVOICE + [INVOICE_TOTAL]], colWidths=[7 * cm, 2 * cm, 3 * cm, 3 * cm])
    table.setStyle(TableStyle([("GRID", (0, 0), (-1, -1), 0.5, colors.grey),
                               ("FONTNAME", (0, 0), (-1, 0), "Helvetica-Bold"),
                               ("ALIGN", (1, 0), (-1, -1), "RIGHT")]))
    doc.build([Paragraph("Fatura 2026/119", heading), Paragraph(PARAGRAPHS[3], body), table,
               Spacer(1, 12), Paragraph(PARAGRAPHS[1], body)])

    c = canvas.Canvas(path("reportlab-ligatures.pdf"), pagesize=A4, invariant=1)
    c.setFont("DejaVuSans", 12)
    lines = ["O\ufb01cina pro\ufb01ssional: \ufb02uxo de caixa e \ufb01cha de cliente.",
             "Acentos compostos: cafe\u0301, nac\u0327a\u0303o, po\u0302r.",
             "Acentos num só carácter: café, nação, pôr, àquele.",
             "Sem ligaduras: oficina profissional, fluxo de caixa e ficha de cliente."]
    for i, line in enumerate(lines):
        c.drawString(2 * cm, A4[1] - (3 + i) * cm, line)
    c.save()

    # A letter-size page on a taller sheet: what lies above the crop box is
    # the printer's, and is not shown.
    c = canvas.Canvas(path("reportlab-crop-box.pdf"), pagesize=(612, 1008), invariant=1)
    c.setCropBox((0, 0, 612, 792))
    c.setFont("Helvetica", 9)
    c.drawString(2 * cm, 950, "Prova 3 · 12-12-2025 · retirar antes de imprimir")
    text_block(c, 2 * cm, 740, 612 - 4 * cm, PARAGRAPHS[:2])
    c.save()


if __name__ == "__main__":
    make_groff()
    make_enscript()
    make_cairo()
    make_reportlab()
