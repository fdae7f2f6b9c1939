#include "mail/mail_parsing.h"
#include "core/bytes.h"
#include "core/error.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>
#include <QStringDecoder>

namespace MailParsing {

QByteArray quoted(const QString &value)
{
    const QByteArray bytes = value.toUtf8();
    QByteArray out;
    out.reserve(bytes.size() + 2);
    out.append('"');
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 32 || b == 127)
            throw WorkspaceError(QStringLiteral("A conta contém caracteres inválidos."));
        if (c == '\\' || c == '"')
            out.append('\\');
        out.append(c);
    }
    out.append('"');
    return out;
}

namespace {

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

QByteArray quotedPrintable(QByteArrayView in)
{
    QByteArray out;
    out.reserve(in.size());
    for (qsizetype i = 0; i < in.size();) {
        if (in[i] == '=' && i + 2 < in.size()) {
            const int hi = hexValue(in[i + 1]), lo = hexValue(in[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out.append(char(hi * 16 + lo));
                i += 3;
                continue;
            }
        }
        out.append(in[i] == '_' ? ' ' : in[i]);
        ++i;
    }
    return out;
}

// The bytes an encoded word carries, before its charset is read: none
// when it is no Base64. Equals signs beyond those its last group needs are
// taken as mail readers take them (some senders add one); missing ones, or
// any byte outside the alphabet, leave the word as it came.
std::optional<QByteArray> wordBytes(const QString &encoding, QByteArrayView text)
{
    if (encoding != u"b")
        return quotedPrintable(text);
    return Base64::decode(text, Base64::Padding::excess);
}

// A charset's name without the language that may follow it after "*"
// (RFC 2231: "utf-8*sl" is UTF-8 written in Slovenian), in lower case.
QString charsetName(const QString &charset) { return charset.section(u'*', 0, 0).toLower(); }

// The converter for a charset's name. Mailers label text "gb2312" (or
// "GB_2312-80", "x-gbk", ...) that holds characters GB2312 lacks but GBK
// has, and a strict GB2312 converter would refuse the whole word; every
// name of that family is read as GB18030, which holds GBK and GB2312 whole,
// as browsers and the WHATWG Encoding Standard read them.
QByteArray converterName(const QString &name)
{
    static const QStringList chinese{QStringLiteral("gb2312"),   QStringLiteral("gb_2312"),
                                     QStringLiteral("gb_2312-80"), QStringLiteral("gbk"),
                                     QStringLiteral("x-gbk"),    QStringLiteral("csgb2312"),
                                     QStringLiteral("chinese"),  QStringLiteral("csiso58gb231280"),
                                     QStringLiteral("iso-ir-58")};
    return chinese.contains(name) ? QByteArrayLiteral("GB18030") : name.toLatin1();
}

// Any charset the platform's converters know (with ICU: windows-125x,
// KOI8-R, ISO-2022-JP, Shift_JIS, GB18030, ...); one they do not know is
// read as UTF-8. Bytes that are not text in the charset give none.
std::optional<QString> decodeBytes(const QString &name, const QByteArray &bytes)
{
    QStringDecoder decoder(converterName(name).constData(), QStringDecoder::Flag::Stateless);
    if (!decoder.isValid())
        decoder = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString out = decoder(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return out;
}

bool onlyWhiteSpace(QByteArrayView s)
{
    for (const char c : s)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
            return false;
    return true;
}

bool horizontalSpace(QChar c) { return c != u'\n' && c != u'\r' && c != u'\v' && c != u'\f' && c.isSpace(); }

QString trimmedStart(const QString &s)
{
    qsizetype b = 0;
    while (b < s.size() && horizontalSpace(s.at(b)))
        ++b;
    return s.mid(b);
}

QString trimmedEnd(const QString &s)
{
    qsizetype e = s.size();
    while (e > 0 && horizontalSpace(s.at(e - 1)))
        --e;
    return s.left(e);
}

bool isUtf8(QByteArrayView bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    const QString text = utf8(bytes);
    return !utf8.hasError();
}

// A field's text outside its encoded words: UTF-8, or ISO Latin-1 (a
// character per byte) for a field whose text is not UTF-8.
QString plainText(QByteArrayView bytes, bool utf8)
{
    if (!utf8)
        return QString::fromLatin1(bytes);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return decoder(bytes);
}

// A field's value read as text: its encoded words decoded, and with
// `trim` the horizontal white space at either end of it left out (of the
// value as sent: a decoded word keeps a space it ends with).
QString decodeValue(const QByteArray &value, bool trim)
{
    static const QRegularExpression word(QStringLiteral("=\\?([^?]+)\\?([bBqQ])\\?([^?]*)\\?="));
    struct Match {
        qsizetype start, end;
        QString charset;                 // its name, language dropped
        std::optional<QByteArray> bytes; // none: its encoding does not decode
        std::optional<QString> decoded;
    };
    // One character per byte, so a match's places are its bytes' places and
    // a word's encoded text is taken from the bytes as they came.
    const QString bytewise = QString::fromLatin1(value);
    QList<Match> matches;
    for (auto it = word.globalMatch(bytewise); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        matches.append({m.capturedStart(), m.capturedEnd(), charsetName(m.captured(1)),
                        wordBytes(m.captured(2).toLower(), QByteArrayView(value).sliced(m.capturedStart(3), m.capturedLength(3))),
                        std::nullopt});
    }
    const auto between = [&](qsizetype i) {
        const qsizetype from = i > 0 ? matches[i - 1].end : 0;
        return i < matches.size() ? QByteArrayView(value).sliced(from, matches[i].start - from) : QByteArrayView(value).sliced(from);
    };
    // The words are ASCII from one end to the other, so the text between
    // them holds whole UTF-8 characters where the field is UTF-8.
    bool utf8 = true;
    for (qsizetype i = 0; utf8 && i <= matches.size(); ++i)
        utf8 = isUtf8(between(i));
    if (matches.isEmpty()) {
        const QString text = plainText(value, utf8);
        return trim ? trimmedEnd(trimmedStart(text)) : text;
    }
    // Senders cut a long text into words wherever a line fills, often
    // inside a character of several bytes: the bytes of neighbouring words
    // of one charset, apart only by white space, are read as one text. A
    // run that does not read whole is read word by word.
    for (qsizetype first = 0; first < matches.size();) {
        qsizetype last = first;
        if (matches[first].bytes)
            while (last + 1 < matches.size() && matches[last + 1].bytes
                   && matches[last + 1].charset == matches[first].charset && !between(last + 1).isEmpty()
                   && onlyWhiteSpace(between(last + 1)))
                ++last;
        QByteArray run;
        for (qsizetype i = first; i <= last && matches[i].bytes; ++i)
            run += *matches[i].bytes;
        if (const std::optional<QString> whole = last > first ? decodeBytes(matches[first].charset, run) : std::nullopt) {
            matches[first].decoded = whole;
            for (qsizetype i = first + 1; i <= last; ++i)
                matches[i].decoded = QString(); // read with the first
        } else {
            for (qsizetype i = first; i <= last; ++i)
                if (matches[i].bytes)
                    matches[i].decoded = decodeBytes(matches[i].charset, *matches[i].bytes);
        }
        first = last + 1;
    }
    // Built from the front: each decoded word in place of its match, and
    // the white space between two decoded words dropped, since it only
    // separates the pieces of one long encoded text.
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < matches.size(); ++i) {
        const Match &m = matches[i];
        const QByteArrayView gap = between(i);
        const bool joined = i > 0 && matches[i - 1].decoded && m.decoded && !gap.isEmpty() && onlyWhiteSpace(gap);
        if (i == 0)
            out += trim ? trimmedStart(plainText(gap, utf8)) : plainText(gap, utf8);
        else if (!joined)
            out += plainText(gap, utf8);
        if (m.decoded) {
            out += *m.decoded;
        } else {
            const QByteArrayView sent = QByteArrayView(value).sliced(m.start, m.end - m.start);
            out += plainText(sent, utf8 && isUtf8(sent));
        }
    }
    const QString rest = plainText(between(matches.size()), utf8);
    out += trim ? trimmedEnd(rest) : rest;
    return out;
}

} // namespace

QString decodeWords(const QByteArray &value) { return decodeValue(value, false); }

MailHeader header(const QByteArray &block, const QString &id, bool unread)
{
    QByteArray unfolded = block;
    unfolded.replace("\r\n\t", " ");
    unfolded.replace("\r\n ", " ");
    QHash<QByteArray, QByteArray> fields;
    for (qsizetype from = 0; from <= unfolded.size();) {
        qsizetype end = unfolded.indexOf("\r\n", from);
        if (end < 0)
            end = unfolded.size();
        const QByteArrayView line = QByteArrayView(unfolded).sliced(from, end - from);
        from = end + 2;
        const qsizetype colon = line.indexOf(':');
        if (colon >= 0)
            fields.insert(line.first(colon).toByteArray().toLower(), line.sliced(colon + 1).toByteArray());
    }
    const auto subject = fields.constFind("subject");
    const QByteArray date = fields.value("date");
    return MailHeader(id, decodeValue(subject != fields.constEnd() ? *subject : QByteArrayLiteral("Sem assunto"), true),
                      decodeValue(fields.value("from"), true),
                      trimmedEnd(trimmedStart(plainText(date, isUtf8(date)))), unread);
}

} // namespace MailParsing
