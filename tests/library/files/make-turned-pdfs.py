#!/usr/bin/env python3
"""Writes the turned-page samples beside this script.

turned.pdf            four portrait pages turned 0, 90, 180 and 270 degrees
                      by their own /Rotate, each with a line near its top, one
                      in its middle and one near its bottom right corner
turned-inherited.pdf  two pages that take /Rotate 90 from the page tree, their
                      text in the upper part of the page only
turned-landscape.pdf  one landscape page turned 90 degrees, its text along the
                      whole width, and one page whose boxes do not start at
                      the origin (MediaBox [100 100 712 892])

Each line of text reads "<Word> <n>" so the tests can look for every one.
Run it again only to change the samples: the tests read the files.
"""
import os


def pdf(pages, tree_extra=b""):
    """pages: list of (page dictionary extras, content stream)."""
    objects = []

    def obj(body):
        objects.append(body)
        return len(objects)

    obj(b"<< /Type /Catalog /Pages 2 0 R >>")
    obj(b"")  # the page tree, once its kids are known
    obj(b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>")
    kids = []
    for extras, stream in pages:
        content = obj(b"<< /Length %d >>\nstream\n" % len(stream) + stream + b"\nendstream")
        kids.append(obj(b"<< /Type /Page /Parent 2 0 R " + extras +
                        b" /Resources << /Font << /F1 3 0 R >> >> /Contents %d 0 R >>" % content))
    objects[1] = (b"<< /Type /Pages /Kids [" + b" ".join(b"%d 0 R" % k for k in kids) +
                  b"] /Count %d " % len(kids) + tree_extra + b" >>")

    out = b"%PDF-1.4\n"
    offsets = []
    for i, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % i + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    for at in offsets:
        out += b"%010d 00000 n \n" % at
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
    return out


def text(lines):
    """lines: list of (x, y, words)."""
    return b"\n".join(b"BT /F1 12 Tf %d %d Td (%s) Tj ET" % (x, y, w.encode("ascii")) for x, y, w in lines)


def portrait(n):
    return text([(72, 740, "Topo %d" % n), (250, 400, "Meio %d" % n), (430, 60, "Canto %d" % n)])


here = os.path.dirname(os.path.abspath(__file__))


def write(name, data):
    with open(os.path.join(here, name), "wb") as f:
        f.write(data)


box = b"/MediaBox [0 0 612 792]"
write("turned.pdf", pdf([(box + b" /Rotate %d" % turn, portrait(i + 1)) for i, turn in enumerate((0, 90, 180, 270))]))
write("turned-inherited.pdf",
      pdf([(b"", text([(72, 740, "Carta %d" % n), (72, 700, "Assinatura %d" % n)])) for n in (1, 2)],
          tree_extra=box + b" /Rotate 90"))
write("turned-landscape.pdf",
      pdf([(b"/MediaBox [0 0 792 612] /Rotate 90",
            text([(40, 560, "Esquerda 1"), (700, 560, "Direita 1"), (380, 300, "Centro 1")])),
           (b"/MediaBox [100 100 712 892]",
            text([(130, 840, "Alto 2"), (500, 130, "Baixo 2")]))]))
