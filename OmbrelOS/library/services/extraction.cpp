/*
 * Gets text out of an attachment's bytes and builds a draft knowledge page from it. read chooses
 * by file extension between the PDF reader and a strict UTF-8 decoder and reports an outcome
 * instead of throwing; page turns that outcome into either an unconfirmed page or a WorkspaceError
 * with a message for the user. read needs no workspace, while page takes the project's client from
 * the space it is given.
 */
#include "library/services/extraction.h"

#include "core/error.h"
#include "platform/pdf_helper.h"
#include "records/reference.h"

#include <QFileInfo>
#include <QStringDecoder>
#include <QTextBoundaryFinder>

namespace Extraction {

QString unsupported()
{
    return QStringLiteral("Extração disponível para PDF com texto e ficheiros TXT, MD ou CSV em UTF-8. "
                          "Imagens e PDF digitalizado exigem transcrição.");
}

QString noText() { return QStringLiteral("Não foi encontrado texto neste documento."); }

namespace {
// The text after the last dot of the name's last path component, lower case.
QString extension(const QString &name)
{
    const QString last = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
    // Notes.TXT gives txt and a.tar.gz gives gz; .md has its dot at 0 and gives nothing.
    const qsizetype dot = last.lastIndexOf(QLatin1Char('.'));
    // A leading dot starts a hidden name, not an extension.
    if (dot <= 0)
        return QString();
    return last.mid(dot + 1).toLower();
}

std::optional<QString> utf8(const QByteArray &bytes)
{
    // Stateless makes a sequence cut off at the end an error instead of something kept for a next
    // call, so a truncated file is refused too.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}
} // namespace

Text read(const QString &name, const QByteArray &bytes, const PdfText::Progress &progress, const PdfReader &reader)
{
    // The outcome starts as unsupported and stays so for a PDF that did not open, for bytes that
    // are not valid UTF-8 and for other extensions.
    Text out;
    const QString ext = extension(name);
    if (ext == QLatin1String("pdf")) {
        const PdfText::Reading pdf = reader ? reader(bytes, maxPages, progress) : PdfText::readApart(bytes, maxPages, progress);
        if (pdf.cancelled) {
            out.outcome = Text::Outcome::cancelled;
            return out;
        }
        // Whatever made the reading fail, it found no text to show.
        if (pdf.failed) {
            out.outcome = Text::Outcome::text;
            return out;
        }
        if (pdf.opened) {
            QStringList parts;
            // A page without a value is left out and adds no line feed; one with an empty text
            // still adds its separator.
            for (const std::optional<QString> &page : pdf.pages)
                if (page)
                    parts.append(*page);
            out.outcome = Text::Outcome::text;
            out.text = parts.join(QLatin1Char('\n'));
            return out;
        }
        return out;
    }
    if (ext == QLatin1String("txt") || ext == QLatin1String("md") || ext == QLatin1String("csv")) {
        if (std::optional<QString> text = utf8(bytes)) {
            out.outcome = Text::Outcome::text;
            out.text = std::move(*text);
        }
    }
    return out;
}

QString firstCharacters(const QString &text, qsizetype count)
{
    if (text.size() <= count)
        return text; // never more characters than code units
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype seen = 0;
    // Holds the end of the last whole character counted, so the cut does not split a letter from
    // its combining mark. A count of zero skips the loop and gives an empty text.
    qsizetype at = 0;
    while (seen < count) {
        at = finder.toNextBoundary();
        // No boundary left means fewer characters than count, although there were more code units.
        if (at < 0)
            return text;
        ++seen;
    }
    return text.left(at);
}

Knowledge page(const WorkAttachment &attachment, const Text &read, const WorkspaceData &space, Instant now)
{
    if (read.outcome != Text::Outcome::text)
        throw WorkspaceError(unsupported());
    // A failed PDF reading arrives here as an empty text and gets the same message as a blank
    // file.
    if (read.text.trimmed().isEmpty())
        throw WorkspaceError(noText());
    Knowledge page(attachment.name, firstCharacters(read.text, maxCharacters), now);
    // When the project is not found, the page keeps the client it was constructed with.
    if (const WorkProject *project = firstWithId(space.projects, attachment.projectID))
        page.clientID = project->clientID;
    page.source = QStringLiteral("Extraído de ") + attachment.name +
                  QStringLiteral(" · até 30 páginas / 20 000 caracteres · rever antes de confirmar");
    page.confirmed = false;
    return page;
}

} // namespace Extraction
