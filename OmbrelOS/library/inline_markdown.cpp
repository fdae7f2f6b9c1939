/*
 * Turns a text into a rich-text fragment in one left-to-right pass over index ranges, building no
 * tree. toHtml starts a Parser on the whole text; render escapes plain characters and hands
 * brackets and delimiter runs to link and emphasis, which write a span and call render again on
 * the range inside it. Both return the position after their span, or the position they were given
 * when nothing matched, and render then shows the delimiters as typed. A link's address has to
 * pass allowedLink to become an anchor.
 */
#include "library/inline_markdown.h"

#include <QSet>
#include <QUrl>

namespace InlineMarkdown {

bool allowedLink(const QString &url)
{
    const QUrl u(url, QUrl::StrictMode);
    if (!u.isValid())
        return false;
    const QString scheme = u.scheme().toLower();
    // A mailto address has no host, so its path is tested instead; the scheme with nothing after
    // it is refused.
    if (scheme == QLatin1String("mailto"))
        return !u.path().isEmpty();
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !u.host().isEmpty();
}

namespace {

// Typed text reaches the output through here, while the parser appends its own tags directly, so a
// typed angle bracket cannot start a tag. A carriage return is dropped: a CR LF pair gives one
// line break.
void escape(QString &out, QChar c)
{
    switch (c.unicode()) {
    case '&': out += QLatin1String("&amp;"); break;
    case '<': out += QLatin1String("&lt;"); break;
    case '>': out += QLatin1String("&gt;"); break;
    case '"': out += QLatin1String("&quot;"); break;
    case '\n': out += QLatin1String("<br>"); break;
    case '\r': break;
    default: out += c;
    }
}

void escape(QString &out, QStringView s)
{
    for (QChar c : s)
        escape(out, c);
}

bool asciiPunctuation(QChar c)
{
    // Both classes are needed: Unicode counts the backtick, tilde, plus sign and angle brackets as
    // symbols, not punctuation, and they must be escapable too.
    return c.unicode() < 0x80 && (c.isPunct() || c.isSymbol());
}

bool wordChar(QChar c) { return c.isLetterOrNumber(); }

class Parser {
public:
    // Keeps a reference, not a copy: the string must outlive the parser.
    explicit Parser(const QString &s) : s(s) {}

    void render(QString &out, qsizetype from, qsizetype to, bool inLink, int depth)
    {
        // Delimiters with no closer from some point on have none from any
        // later point either: remembering that keeps long texts linear.
        QSet<QString> unclosed;
        // The set of missing closers belongs to this call. A nested call stops at a nearer end, so
        // a closer missing there may still exist out here.
        qsizetype i = from;
        while (i < to) {
            const QChar c = s.at(i);
            if (c == QLatin1Char('\\') && i + 1 < to && asciiPunctuation(s.at(i + 1))) {
                escape(out, s.at(i + 1));
                i += 2;
                continue;
            }
            if (c == QLatin1Char('`')) {
                const qsizetype n = run(i, to);
                // With two backticks around a`b, n is 2: the single backtick at 3 is passed over,
                // the run at 5 closes, and the three characters from 2 become the code. They are
                // escaped, not rendered, so delimiters inside stay literal.
                const qsizetype close = findCodeClose(i + n, to, n);
                if (close < 0) {
                    // The whole run is written at once; otherwise its shorter tail would be tried
                    // as an opener of its own.
                    escape(out, QStringView(s).mid(i, n));
                    i += n;
                    continue;
                }
                out += QLatin1String("<code>");
                escape(out, QStringView(s).mid(i + n, close - i - n));
                out += QLatin1String("</code>");
                i = close + n;
                continue;
            }
            if (c == QLatin1Char('[') && !inLink && depth < maxDepth) {
                const qsizetype end = link(out, i, to, depth);
                if (end > i) {
                    i = end;
                    continue;
                }
                // Just the bracket is written, so emphasis or code after it is still recognised.
                escape(out, c);
                ++i;
                continue;
            }
            if ((c == QLatin1Char('*') || c == QLatin1Char('_') || c == QLatin1Char('~')) && depth < maxDepth) {
                const qsizetype n = run(i, to);
                const qsizetype end = emphasis(out, i, n, to, inLink, depth, unclosed);
                if (end > i) {
                    i = end;
                    continue;
                }
                escape(out, QStringView(s).mid(i, n));
                i += n;
                continue;
            }
            escape(out, c);
            ++i;
        }
    }

private:
    // Bounds the recursion between render, link and emphasis; from this depth on their delimiters
    // are shown as typed.
    static constexpr int maxDepth = 16;

    qsizetype run(qsizetype i, qsizetype to) const
    {
        qsizetype j = i;
        while (j < to && s.at(j) == s.at(i))
            ++j;
        return j - i;
    }

    // The start of the next run of exactly n backticks, or -1.
    qsizetype findCodeClose(qsizetype from, qsizetype to, qsizetype n) const
    {
        qsizetype j = from;
        while (j < to) {
            if (s.at(j) == QLatin1Char('`')) {
                const qsizetype m = run(j, to);
                if (m == n)
                    return j;
                j += m;
            } else {
                ++j;
            }
        }
        return -1;
    }

    // [text](address): writes the span and returns where it ends, or i
    // when the brackets do not make a link.
    qsizetype link(QString &out, qsizetype i, qsizetype to, int depth)
    {
        qsizetype close = -1;
        // An escaped bracket is skipped, but a plain opening one gives up, so the outer bracket is
        // shown and the inner one gets its own try.
        for (qsizetype j = i + 1; j < to; ++j) {
            if (s.at(j) == QLatin1Char('\\')) {
                ++j;
                continue;
            }
            if (s.at(j) == QLatin1Char('['))
                return i;
            if (s.at(j) == QLatin1Char(']')) {
                close = j;
                break;
            }
        }
        if (close < 0 || close + 1 >= to || s.at(close + 1) != QLatin1Char('('))
            return i;
        qsizetype end = -1;
        for (qsizetype j = close + 2; j < to; ++j) {
            const QChar c = s.at(j);
            if (c == QLatin1Char(')')) {
                end = j;
                break;
            }
            if (c.isSpace() || c == QLatin1Char('('))
                return i;
        }
        if (end < 0)
            return i;
        const QString address = s.mid(close + 2, end - close - 2);
        // With a refused address the label is still rendered, without an anchor, and the address
        // is not shown.
        const bool open = allowedLink(address);
        if (open) {
            out += QLatin1String("<a href=\"");
            // Escaping after encoding keeps an ampersand in the query valid inside the quoted
            // attribute.
            escape(out, QUrl(address, QUrl::StrictMode).toString(QUrl::FullyEncoded));
            out += QLatin1String("\">");
        }
        render(out, i + 1, close, true, depth + 1);
        if (open)
            out += QLatin1String("</a>");
        return end + 1;
    }

    // A run of n delimiter characters at i: strong (two), emphasis (one
    // '*' or '_') or strike-through (two '~'), when a closer follows.
    qsizetype emphasis(QString &out, qsizetype i, qsizetype n, qsizetype to, bool inLink, int depth, QSet<QString> &unclosed)
    {
        const QChar c = s.at(i);
        // Strong is tried before emphasis, so three asterisks around a word open strong first and
        // leave the third to the nested render, giving emphasis inside strong.
        const qsizetype widths[] = {2, 1};
        for (qsizetype width : widths) {
            if (width > n || (c == QLatin1Char('~') && width != 2))
                continue;
            const qsizetype inner = i + width;
            if (inner >= to || s.at(inner).isSpace())
                continue;
            // An underscore right after a letter or digit does not open, so names such as
            // snake_case stay whole.
            if (c == QLatin1Char('_') && i > 0 && wordChar(s.at(i - 1)))
                continue;
            const QString key = QString(c) + QString::number(width);
            if (unclosed.contains(key))
                continue;
            // Starting one past the inner character keeps the span from being empty and lets
            // findClose look at the character before a closer.
            const qsizetype close = findClose(c, width, inner + 1, to);
            if (close < 0) {
                unclosed.insert(key);
                continue;
            }
            const char *tag = c == QLatin1Char('~') ? "s" : width == 2 ? "b" : "i";
            out += QLatin1Char('<') + QLatin1String(tag) + QLatin1Char('>');
            render(out, inner, close, inLink, depth + 1);
            out += QLatin1String("</") + QLatin1String(tag) + QLatin1Char('>');
            return close + width;
        }
        return i;
    }

    qsizetype findClose(QChar c, qsizetype width, qsizetype from, qsizetype to) const
    {
        for (qsizetype j = from; j + width <= to; ++j) {
            if (s.at(j) == QLatin1Char('\\')) {
                ++j;
                continue;
            }
            if (s.at(j) != c)
                continue;
            const qsizetype n = run(j, to);
            // A single delimiter skips a run of exactly two, which belongs to strong: in *a **b**
            // c* the emphasis ends at the last asterisk. A longer run closes with its last
            // characters, leaving the earlier ones inside the span: in ***a*** the run at 4 has
            // length 3, so strong closes at 4 + 3 - 2 = 5.
            const bool fits = width == 2 ? n >= 2 : n == 1 || n >= 3;
            if (fits && !s.at(j - 1).isSpace() &&
                !(c == QLatin1Char('_') && j + n < to && wordChar(s.at(j + n))))
                return width == 2 ? j + n - 2 : j + n - 1;
            j += n - 1;
        }
        return -1;
    }

    const QString &s;
};

} // namespace

QString toHtml(const QString &text)
{
    QString out;
    // An estimate to save reallocations: 800 characters reserve 900, and the string still grows
    // past that when needed.
    out.reserve(text.size() + text.size() / 8);
    Parser(text).render(out, 0, text.size(), false, 0);
    return out;
}

} // namespace InlineMarkdown
