// Prints, one JSON line per file, what the program reads of each file given:
//   reading_driver pdf FILE...   the pages of a PDF as the helper reads them
//                                for "Extrair para conhecimento" (its first
//                                30 pages): {"file","failed","opened","pages"}
//                                with a page that gives no text as null
//   reading_driver mail FILE...  the header of a message file (RFC 5322) as
//                                the mail reader gets it from an IMAP server
//                                and parses it: {"file","subject","from",
//                                "date"}, or {"file","error"}
// The comparisons with the reference readers (tests/*/compare_*.py) run it.
#include "core/json_writer.h"
#include "library/services/extraction.h"
#include "mail/services/imap_reader.h"
#include "platform/fake_imap_socket.h"
#include "platform/pdf_helper.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace {

void print(json::Writer &w)
{
    const QByteArray line = w.take();
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
}

void pdf(const QString &file, const QByteArray &bytes)
{
    const PdfText::Reading reading = PdfText::readApart(bytes, Extraction::maxPages);
    json::Writer w;
    w.beginObject();
    w.key("file");
    w.string(file);
    w.key("failed");
    w.boolean(reading.failed);
    w.key("opened");
    w.boolean(reading.opened);
    w.key("pages");
    w.beginArray();
    for (const std::optional<QString> &page : reading.pages)
        if (page)
            w.string(*page);
        else
            w.rawValue("null");
    w.endArray();
    w.endObject();
    print(w);
}

// The fields an IMAP server gives for BODY.PEEK[HEADER.FIELDS (SUBJECT FROM
// DATE MESSAGE-ID)]: those lines of the message's header, each with its
// continuation lines, in CR LF, and the empty line that ends them.
QByteArray headerFields(const QByteArray &message)
{
    QByteArray text = message;
    text.replace("\r\n", "\n");
    const qsizetype end = text.indexOf("\n\n");
    QByteArray out;
    bool keep = false;
    for (const QByteArray &line : (end < 0 ? text : text.left(end)).split('\n')) {
        if (!line.isEmpty() && (line.startsWith(' ') || line.startsWith('\t'))) {
            if (keep)
                out += line + "\r\n";
            continue;
        }
        const QByteArray name = line.left(line.indexOf(':')).toLower();
        keep = line.contains(':') && (name == "subject" || name == "from" || name == "date" || name == "message-id");
        if (keep)
            out += line + "\r\n";
    }
    return out + "\r\n";
}

void mail(const QString &file, const QByteArray &bytes)
{
    const QByteArray block = headerFields(bytes);
    auto socket = std::make_unique<FakeImapSocket>();
    socket->greeting = "* OK ready\r\n";
    socket->reply = [block](const QByteArray &line) -> QByteArray {
        const QByteArray tag = line.left(line.indexOf(' '));
        const QByteArray cmd = line.mid(tag.size() + 1).chopped(2);
        if (cmd == "EXAMINE INBOX")
            return "* OK [UIDVALIDITY 1] ok\r\n" + tag + " OK done\r\n";
        if (cmd == "UID SEARCH ALL")
            return "* SEARCH 1\r\n" + tag + " OK done\r\n";
        if (cmd.startsWith("UID FETCH"))
            return "* 1 FETCH (UID 1 FLAGS () BODY[HEADER.FIELDS (SUBJECT FROM DATE MESSAGE-ID)] {" +
                   QByteArray::number(block.size()) + "}\r\n" + block + ")\r\n" + tag + " OK done\r\n";
        return tag + " OK done\r\n";
    };
    IMAPReader reader(std::move(socket), 10000);
    const IMAPReader::Result read = reader.fetch({QStringLiteral("imap.exemplo.pt"), QStringLiteral("u"), QStringLiteral("p")});
    json::Writer w;
    w.beginObject();
    w.key("file");
    w.string(file);
    if (!read.ok() || read.headers.size() != 1) {
        w.key("error");
        w.string(read.error.isEmpty() ? QStringLiteral("no header") : read.error);
    } else {
        const MailHeader &h = read.headers.first();
        w.key("subject");
        w.string(h.title);
        w.key("from");
        w.string(h.from);
        w.key("date");
        w.string(h.date);
    }
    w.endObject();
    print(w);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv); // the PDF helper is found beside this program
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty() || (args.first() != u"pdf" && args.first() != u"mail")) {
        std::fprintf(stderr, "usage: reading_driver pdf|mail FILE...\n");
        return 2;
    }
    for (const QString &file : args.mid(1)) {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(file));
            return 1;
        }
        const QByteArray bytes = f.readAll();
        const QString name = QFileInfo(file).fileName();
        if (args.first() == u"pdf")
            pdf(name, bytes);
        else
            mail(name, bytes);
    }
    return 0;
}
