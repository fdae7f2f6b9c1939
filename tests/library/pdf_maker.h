#pragma once
// Small PDF files made in the test: one page per entry, each page showing
// its text (ASCII) in Helvetica, or no text at all for an empty entry; and
// the sample files kept beside the tests.
#include <QByteArray>
#include <QFile>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include "../support/tests_dir.h"

// What the characters of the font stand for, where not themselves: the
// font's /ToUnicode map (a byte drawn, the text it reads as).
using FontText = QMap<char, QString>;

inline QByteArray toUnicodeMap(const FontText &text)
{
    QByteArray map = "/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CMapName /Texto def /CMapType 2 def\n"
                     "1 begincodespacerange <00> <FF> endcodespacerange\n" +
                     QByteArray::number(text.size()) + " beginbfchar\n";
    for (auto at = text.begin(); at != text.end(); ++at) {
        QByteArray units;
        for (const QChar c : at.value())
            units += QByteArray::number(c.unicode(), 16).rightJustified(4, '0').toUpper();
        map += '<' + QByteArray(1, at.key()).toHex().toUpper() + "> <" + units + ">\n";
    }
    return map + "endbfchar endcmap CMapName currentdict /CMap defineresource pop end end";
}

// One page per content stream, each compressed (FlateDecode) when `deflate`;
// with `text`, the font's characters read as it says.
inline QByteArray makePdfOfStreams(const QList<QByteArray> &streams, bool deflate = false, const FontText &text = {})
{
    QByteArray out = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    const auto object = [&](const QByteArray &body) {
        offsets.append(out.size());
        out += QByteArray::number(offsets.size()) + " 0 obj\n" + body + "\nendobj\n";
    };
    // 1 catalogue, 2 page tree, 3 font, then a page and its content per
    // page, and last the font's map of its text.
    QByteArray kids;
    for (qsizetype i = 0; i < streams.size(); ++i)
        kids += QByteArray::number(4 + 2 * i) + " 0 R ";
    object("<< /Type /Catalog /Pages 2 0 R >>");
    object("<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(streams.size()) + " >>");
    const QByteArray mapObject = QByteArray::number(4 + 2 * streams.size());
    object("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding" +
           (text.isEmpty() ? QByteArray() : " /ToUnicode " + mapObject + " 0 R") + " >>");
    for (qsizetype i = 0; i < streams.size(); ++i) {
        object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> >> /Contents " +
               QByteArray::number(5 + 2 * i) + " 0 R >>");
        // qCompress puts the length before the zlib stream that FlateDecode reads.
        const QByteArray stream = deflate ? qCompress(streams.at(i), 9).mid(4) : streams.at(i);
        object("<< /Length " + QByteArray::number(stream.size()) + (deflate ? " /Filter /FlateDecode" : "") +
               " >>\nstream\n" + stream + "\nendstream");
    }
    if (!text.isEmpty()) {
        const QByteArray map = toUnicodeMap(text);
        object("<< /Length " + QByteArray::number(map.size()) + " >>\nstream\n" + map + "\nendstream");
    }
    const qsizetype xref = out.size();
    out += "xref\n0 " + QByteArray::number(offsets.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype at : offsets)
        out += QByteArray::number(at).rightJustified(10, '0') + " 00000 n \n";
    out += "trailer\n<< /Size " + QByteArray::number(offsets.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           QByteArray::number(xref) + "\n%%EOF\n";
    return out;
}

inline QByteArray makePdf(const QStringList &pages)
{
    QList<QByteArray> streams;
    for (const QString &page : pages) {
        QByteArray text = page.toLatin1();
        text.replace("\\", "\\\\").replace("(", "\\(").replace(")", "\\)");
        streams << (text.isEmpty() ? QByteArray() : "BT /F1 14 Tf 72 700 Td (" + text + ") Tj ET");
    }
    return makePdfOfStreams(streams);
}

// "Pagina 1" ... "Pagina n".
inline QStringList numberedPages(int n)
{
    QStringList pages;
    for (int i = 1; i <= n; ++i)
        pages << QStringLiteral("Pagina %1").arg(i);
    return pages;
}

// One page that draws the same word `repeats` times on one spot. A million
// repeats deflate to some 30 KB, yet Poppler's text reader keeps every
// word: gigabytes of memory and seconds of work.
inline QByteArray makeHeavyPdf(int repeats)
{
    return makePdfOfStreams({"BT /F1 10 Tf 100 400 Td " + QByteArray("(ab) Tj 0 0 Td ").repeated(repeats) + "ET"}, true);
}

// A sample kept in tests/library/files: "user-password.pdf" (AES-256, opens
// only with its user password) and "owner-password.pdf" (encrypted, with no
// user password: anyone may read it). Both hold the two pages "Ola mundo"
// and "Segunda pagina". The "turned*.pdf" samples hold pages turned by
// /Rotate and boxes away from the origin; make-turned-pdfs.py beside them
// made them and says what each page shows.
inline QByteArray samplePdf(const QString &name)
{
    QFile f(testsDir() + QStringLiteral("/library/files/") + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
