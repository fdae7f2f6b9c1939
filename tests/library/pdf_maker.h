#pragma once
// Small PDF files made in the test: one page per entry, each page showing
// its text (ASCII) in Helvetica, or no text at all for an empty entry.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

inline QByteArray makePdf(const QStringList &pages)
{
    QByteArray out = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    const auto object = [&](const QByteArray &body) {
        offsets.append(out.size());
        out += QByteArray::number(offsets.size()) + " 0 obj\n" + body + "\nendobj\n";
    };
    // 1 catalogue, 2 page tree, 3 font, then a page and its content per page.
    QByteArray kids;
    for (qsizetype i = 0; i < pages.size(); ++i)
        kids += QByteArray::number(4 + 2 * i) + " 0 R ";
    object("<< /Type /Catalog /Pages 2 0 R >>");
    object("<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(pages.size()) + " >>");
    object("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    for (qsizetype i = 0; i < pages.size(); ++i) {
        object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> >> /Contents " +
               QByteArray::number(5 + 2 * i) + " 0 R >>");
        QByteArray text = pages.at(i).toLatin1();
        text.replace("\\", "\\\\").replace("(", "\\(").replace(")", "\\)");
        const QByteArray stream = text.isEmpty() ? QByteArray() : "BT /F1 14 Tf 72 700 Td (" + text + ") Tj ET";
        object("<< /Length " + QByteArray::number(stream.size()) + " >>\nstream\n" + stream + "\nendstream");
    }
    const qsizetype xref = out.size();
    out += "xref\n0 " + QByteArray::number(offsets.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype at : offsets)
        out += QByteArray::number(at).rightJustified(10, '0') + " 00000 n \n";
    out += "trailer\n<< /Size " + QByteArray::number(offsets.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           QByteArray::number(xref) + "\n%%EOF\n";
    return out;
}

// "Pagina 1" ... "Pagina n".
inline QStringList numberedPages(int n)
{
    QStringList pages;
    for (int i = 1; i <= n; ++i)
        pages << QStringLiteral("Pagina %1").arg(i);
    return pages;
}
