/*
 * Runs one IMAP exchange over a socket and turns the replies into mail headers. fetch() drives it:
 * greeting, LOGIN, EXAMINE, UID SEARCH, then one UID FETCH per message, each sent by command(),
 * which takes lines and literals out of m_buffer while receive() refills it. Failures travel up as
 * WorkspaceError and a noticed cancel as Cancelled; fetch() turns both into a Result. The buffer,
 * the tag counter and the refusal flag are not reset between reads.
 */
#include "mail/services/imap_reader.h"
#include "core/error.h"
#include "mail/mail_parsing.h"
#include "platform/imap_socket.h"

#include <QRegularExpression>
#include <QStringDecoder>

namespace {

// Carries a cancel from testCancelled() to fetch(), apart from WorkspaceError because it has no
// message to show.
struct Cancelled {};

[[noreturn]] void fail(const char16_t *message) { throw WorkspaceError(QString::fromUtf16(message)); }

// UTF-8, or Latin-1 (a character per byte) when the bytes are not UTF-8.
QString text(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoder runs when its result becomes a QString, so hasError() can be asked only after
    // this line.
    const QString out = utf8(bytes);
    return utf8.hasError() ? QString::fromLatin1(bytes) : out;
}

// ASCII digits only, at least one: "{}" and "{12+}" announce no literal, and a sign never reaches
// the number conversions.
bool allDigits(QStringView s)
{
    if (s.isEmpty())
        return false;
    for (const QChar c : s)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

} // namespace

IMAPReader::IMAPReader(std::unique_ptr<ImapSocket> socket, int timeLimitMs)
    : m_socket(std::move(socket)), m_timeLimitMs(timeLimitMs)
{
}

IMAPReader::~IMAPReader() = default;

void IMAPReader::cancel()
{
    // Set before the close: the wait that the close ends throws a WorkspaceError, and fetch() must
    // by then find the flag to report a cancel.
    m_cancelled = true;
    m_socket->close();
}

void IMAPReader::testCancelled() const
{
    if (m_cancelled)
        throw Cancelled{};
}

// Returns only after adding at least one byte to m_buffer, so the loops that call it always
// advance; an empty chunk counts as an interruption.
QByteArray IMAPReader::receive()
{
    const ImapSocket::Chunk c = m_socket->receive(receiveBytes);
    if (c.status == ImapSocket::Received::data && !c.data.isEmpty()) {
        m_buffer += c.data;
        if (m_buffer.size() > bufferLimit)
            fail(u"A resposta de e-mail excede o limite suportado.");
        return c.data;
    }
    if (c.status == ImapSocket::Received::closed)
        fail(u"O servidor de e-mail fechou a ligação.");
    fail(u"A ligação ao e-mail foi interrompida.");
}

QString IMAPReader::line()
{
    qsizetype end;
    qsizetype from = 0;
    while ((end = m_buffer.indexOf("\r\n", from)) < 0) {
        // With "* OK\r" buffered, the next search starts at index 4, the CR, and finds the pair
        // once the LF arrives.
        from = qMax<qsizetype>(0, m_buffer.size() - 1); // a CR may wait for its LF
        testCancelled();
        receive();
    }
    const QByteArray bytes = m_buffer.left(end);
    m_buffer.remove(0, end + 2);
    return text(bytes);
}

QByteArray IMAPReader::literal(qint64 size)
{
    if (size < 0 || size > literalLimit)
        fail(u"Cabeçalho de e-mail demasiado grande.");
    while (m_buffer.size() < size)
        receive();
    const QByteArray bytes = m_buffer.left(size);
    // Bytes past the literal stay buffered: they are the rest of the server's line, which the next
    // line() reads.
    m_buffer.remove(0, size);
    return bytes;
}

// Sends `cmd`, given without tag or CR LF, and gathers the reply up to the line with its tag.
// Returns only on OK; any other tagged answer throws.
IMAPReader::Reply IMAPReader::command(const QByteArray &cmd)
{
    ++m_counter;
    // LOGIN gets S0001, EXAMINE S0002, the search S0003 and the first fetch S0004.
    const QString tag = QStringLiteral("S%1").arg(m_counter, 4, 10, QLatin1Char('0'));
    if (!m_socket->send(tag.toLatin1() + ' ' + cmd + "\r\n"))
        fail(u"Não foi possível enviar o pedido IMAP.");
    Reply reply;
    qsizetype textBytes = 0;
    qint64 literalBytes = 0;
    int lines = 0;
    testCancelled();
    const QString tagged = tag + u' ';
    for (;;) {
        const QString l = line();
        if (++lines >= replyLines)
            fail(u"Resposta IMAP não suportada.");
        // Counts the lines before this one, so a single line may pass the limit and the next is
        // refused.
        if (textBytes >= replyTextLimit)
            fail(u"Resposta IMAP não suportada.");
        if (l.startsWith(tagged)) {
            if (l.startsWith(tag + QStringLiteral(" OK")))
                return reply;
            if (cmd.startsWith("LOGIN")) {
                m_loginRefused = true;
                fail(u"A conta recusou o acesso IMAP. Pode exigir uma palavra-passe de aplicação; contas apenas OAuth não são suportadas nesta ligação.");
            }
            fail(u"O servidor recusou a consulta em leitura da caixa de entrada.");
        }
        reply.text += l;
        reply.text += u'\n';
        textBytes += l.toUtf8().size() + 1;
        // A line ending in "{342}" announces 342 raw bytes. They are taken by count before the
        // next line(), since they may hold CR LF themselves.
        if (l.endsWith(u'}')) {
            const qsizetype open = l.lastIndexOf(u'{');
            if (open >= 0) {
                const QStringView size = QStringView(l).mid(open + 1, l.size() - open - 2);
                if (allDigits(size)) {
                    // Longer than any allowed size: refused without reading it.
                    const qint64 n = size.size() > 9 ? literalLimit + 1 : size.toLongLong();
                    // The bound is the reply's: a header comes as one
                    // literal, and many small ones must not add up to what
                    // one large one may not be. Refused before reading it.
                    if (n > literalLimit - literalBytes)
                        fail(u"Cabeçalho de e-mail demasiado grande.");
                    // After a literal of 40000 bytes 25536 are left, so a second one of 30000 is
                    // refused.
                    literalBytes += n;
                    reply.literals += literal(n);
                }
            }
        }
        testCancelled();
    }
}

IMAPReader::Result IMAPReader::fetch(const MailAccount &account)
{
    Result result;
    try {
        testCancelled();
        if (!m_socket->open(account.host, QDeadlineTimer(m_timeLimitMs)))
            fail(u"Não foi possível ligar ao servidor IMAP com TLS. Verifica o servidor, a Internet e o certificado.");
        // The greeting comes untagged before any command, so line() reads it directly.
        if (!line().startsWith(QStringLiteral("* OK")))
            fail(u"O servidor não apresentou uma sessão IMAP suportada.");

        command("LOGIN " + MailParsing::quoted(account.user) + ' ' + MailParsing::quoted(account.password));

        static const QRegularExpression validity(QStringLiteral("UIDVALIDITY ([0-9]+)"),
                                                 QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch m = validity.match(command("EXAMINE INBOX").text);
        if (!m.hasMatch())
            fail(u"O servidor não forneceu uma identidade estável para a caixa de entrada.");
        // UIDs identify messages only under one UIDVALIDITY, so it becomes part of each header's
        // id.
        const QString uidValidity = m.captured(1);

        QList<quint64> uids;
        const QString search = command("UID SEARCH ALL").text;
        for (const QString &piece : search.split(u'\n')) {
            if (!piece.startsWith(QStringLiteral("* SEARCH")))
                continue;
            const QStringList words = piece.split(u' ', Qt::SkipEmptyParts);
            // "* SEARCH 4 7" splits into "*", "SEARCH", "4", "7": UIDs start at index 2. A number
            // too large for 64 bits is skipped.
            for (qsizetype i = 2; i < words.size(); ++i) {
                bool ok = false;
                const quint64 uid = allDigits(words[i]) ? words[i].toULongLong(&ok) : 0;
                if (ok)
                    uids.append(uid);
            }
            break;
        }

        const QString prefix = account.host.toLower() + u':' + account.user + u':' + uidValidity + u':';
        // With 50 UIDs the loop runs from index 49 down to 30; with 3, from 2 to 0; with none, not
        // at all.
        const qsizetype first = qMax<qsizetype>(0, uids.size() - messagesPerRead);
        for (qsizetype i = uids.size() - 1; i >= first; --i) {
            const QByteArray uid = QByteArray::number(uids[i]);
            // PEEK matters: a plain BODY fetch would set \Seen on the message.
            const Reply r = command("UID FETCH " + uid + " (FLAGS BODY.PEEK[HEADER.FIELDS (SUBJECT FROM DATE MESSAGE-ID)])");
            if (r.literals.isEmpty())
                continue; // no header section (NIL or none): left out
            // Literals are kept out of r.text, so a subject sent as one cannot pass for the flag.
            const bool unread = !r.text.contains(QStringLiteral("\\Seen"));
            result.headers.append(MailParsing::header(r.literals, prefix + QString::fromLatin1(uid), unread));
        }
    } catch (const Cancelled &) {
        // Headers already read are dropped: a read gives its whole list or none.
        result = Result{};
        result.cancelled = true;
    } catch (const WorkspaceError &e) {
        result = Result{};
        // A wait that a cancel ended reports the cancel, not the wait.
        if (m_cancelled)
            result.cancelled = true;
        else
            result.error = e.message();
        result.loginRefused = m_loginRefused && !result.cancelled;
    }
    m_socket->close();
    return result;
}
