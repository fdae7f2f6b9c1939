#include "ui/lines_label.h"

#include <QPainter>
#include <QTextLayout>

#include <algorithm>

namespace Kit {

namespace {

void chopBlanks(QString &line)
{
    qsizetype end = line.size();
    while (end > 0 && line.at(end - 1).isSpace())
        --end;
    line.truncate(end);
}

// A vowel, with or without its accent ("ã", "é", "ü").
bool isVowel(QChar c)
{
    if (c.decompositionTag() == QChar::Canonical)
        c = c.decomposition().at(0);
    return QStringView(u"aeiouyAEIOUY").contains(c);
}

bool isConsonant(QChar c) { return c.isLetter() && !isVowel(c); }

// Two consonants that begin a syllable together ("pra-to", "ma-lha",
// "ni-nho", "bi-cho", "a-blu-ção").
bool startsTogether(QChar a, QChar b)
{
    a = a.toLower();
    b = b.toLower();
    if (b == u'h')
        return a == u'l' || a == u'n' || a == u'c';
    if (b == u'r')
        return QStringView(u"pbtdcgfv").contains(a);
    if (b == u'l')
        return QStringView(u"pbcgf").contains(a);
    return false;
}

// "rr" and "ss" stay whole.
bool keptWhole(QChar a, QChar b)
{
    a = a.toLower();
    return a == b.toLower() && (a == u'r' || a == u's');
}

bool hasVowel(QStringView text) { return std::any_of(text.begin(), text.end(), isVowel); }

} // namespace

QList<qsizetype> syllableBreaks(const QString &word)
{
    QList<qsizetype> out;
    const qsizetype n = word.size();
    for (qsizetype i = 1; i + 1 < n; ++i) {
        // A consonant before a vowel begins a syllable ("u" after "q" or "g"
        // counts as the vowel, so "qu" and "gu" begin theirs together).
        if (!isConsonant(word.at(i)) || !isVowel(word.at(i + 1)) || !word.at(i - 1).isLetter())
            continue;
        qsizetype at = i;
        if (isConsonant(word.at(i - 1))) {
            if (keptWhole(word.at(i - 1), word.at(i)))
                continue;
            if (startsTogether(word.at(i - 1), word.at(i)))
                at = i - 1;
        }
        if (at < 2 || n - at < 2 || !word.at(at - 1).isLetter() || !hasVowel(QStringView(word).left(at)))
            continue;
        if (out.isEmpty() || out.last() != at)
            out << at;
    }
    return out;
}

QStringList breakWord(const QString &word, const QFont &font, int width)
{
    const QFontMetrics fm(font);
    QStringList pieces;
    // No character is narrower than a pixel: a piece is looked for among
    // the first characters of the rest only, however long the word.
    for (qsizetype from = 0;;) {
        const QString head = word.mid(from, width + 2);
        if (from + head.size() == word.size() && fm.horizontalAdvance(head) <= width) {
            pieces << head;
            return pieces;
        }
        qsizetype cut = 0;
        for (const qsizetype at : syllableBreaks(head)) {
            if (fm.horizontalAdvance(head.left(at) + u'-') > width)
                break;
            cut = at;
        }
        if (cut == 0) {
            // No syllable that fits: the rest is cut short, never broken
            // between two letters that belong together.
            const QString cutShort = fm.elidedText(head + QChar(0x2026), Qt::ElideRight, width);
            pieces << (cutShort.isEmpty() ? QString(QChar(0x2026)) : cutShort);
            return pieces;
        }
        pieces << head.left(cut) + u'-';
        from += cut;
    }
}

QStringList wrapLines(const QString &text, const QFont &font, int width, int maxLines, LineBreaks breaks)
{
    QStringList out;
    if (width <= 0 || text.isEmpty())
        return out;
    // No character is narrower than a pixel, so a few lines show no more
    // characters than they have pixels: the rest need not be laid out.
    QString all = text;
    bool cut = false;
    if (const qsizetype most = qsizetype(maxLines) * (width + 1); maxLines > 0 && all.size() > most) {
        all.truncate(all.at(most - 1).isHighSurrogate() ? most - 1 : most);
        cut = true;
    }
    QStringList paragraphs;
    if (breaks == LineBreaks::kept) {
        paragraphs = all.split(QLatin1Char('\n'));
    } else {
        for (QChar &c : all)
            if (c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
                c = u' ';
        paragraphs << all;
    }
    const QFontMetrics fm(font);
    QTextOption option;
    // Between words only: a word wider than the line overflows its own
    // line, and is broken below as words are.
    option.setWrapMode(QTextOption::WordWrap);
    // Which lines end in a hyphen of the breaking, not of the text.
    QList<bool> broken;
    const auto add = [&](const QString &line, bool piece) {
        out << line;
        broken << piece;
    };
    // One line past the last allowed says whether the text goes on.
    const auto full = [&] { return maxLines > 0 && out.size() > maxLines; };
    for (const QString &paragraph : std::as_const(paragraphs)) {
        if (full())
            break;
        // A single line that fits is the paragraph itself, with no layout:
        // most labels and cells are one.
        if (maxLines == 1 && fm.horizontalAdvance(paragraph) <= width) {
            QString shown = paragraph;
            chopBlanks(shown);
            add(shown, false);
            continue;
        }
        bool any = false;
        // Laid out a few lines at a time, and again from the last piece of
        // each word that had to be broken, which goes on with the words
        // after it: a long text of long words costs no more than its lines.
        // A window of the text holds a few lines; the last of them may stop
        // short at the window's end, and is laid out again with what
        // follows it.
        const qsizetype window = 4 * (width / std::max(1, fm.averageCharWidth()) + 8);
        qsizetype at = 0; // where the text after `carry` goes on
        QString carry;    // the last piece of a broken word
        // The pieces of a word too wide for the line, all but the last
        // added; the last is what goes on with the text after it.
        const auto breakUp = [&](const QString &word) {
            const QStringList pieces = breakWord(word, font, width);
            for (qsizetype i = 0; i + 1 < pieces.size() && !full(); ++i)
                add(pieces.at(i), true);
            QString last = pieces.last();
            if (fm.horizontalAdvance(last) > width) { // not even "…" fits
                add(last, false);
                last.clear();
            }
            return last;
        };
        while ((at < paragraph.size() || !carry.isEmpty()) && !full()) {
            qsizetype take = std::min(paragraph.size() - at, window);
            if (take > 0 && at + take < paragraph.size() && paragraph.at(at + take - 1).isHighSurrogate())
                --take;
            const bool more = at + take < paragraph.size();
            const QString part = carry + paragraph.mid(at, take);
            const qsizetype lead = carry.size();
            QTextLayout layout(part, font);
            layout.setTextOption(option);
            layout.beginLayout();
            qsizetype resume = part.size(); // where the next window starts in `part`
            QString next;                   // and what comes before it
            bool whole = false;             // the next window starts past a word longer than this one
            for (QTextLine line = layout.createLine(); line.isValid() && !full(); line = layout.createLine()) {
                line.setLineWidth(width);
                const qsizetype end = line.textStart() + line.textLength();
                if (more && end >= part.size()) {
                    resume = line.textStart();
                    if (resume > 0)
                        break;
                    // A word longer than the window: up to its next blank,
                    // broken as any word too wide for the line is.
                    qsizetype wordEnd = at + take;
                    while (wordEnd < paragraph.size() && !paragraph.at(wordEnd).isSpace())
                        ++wordEnd;
                    any = true;
                    next = breakUp(carry + paragraph.mid(at, wordEnd - at));
                    at = wordEnd;
                    whole = true;
                    break;
                }
                const QString text = part.mid(line.textStart(), line.textLength());
                QString shown = text;
                chopBlanks(shown);
                any = true;
                resume = end;
                // A line a fraction of a pixel over, whose word the
                // metrics still fit, stays as it is.
                if (line.naturalTextWidth() <= width || fm.horizontalAdvance(shown) <= width) {
                    add(shown, false);
                    continue;
                }
                next = breakUp(shown);
                if (!next.isEmpty() && (more || end < part.size()))
                    next += text.mid(shown.size()); // the blanks between
                break;
            }
            layout.endLayout();
            if (whole) {
                carry = next;
                // The blanks after the word go with its last piece.
                for (; at < paragraph.size() && paragraph.at(at).isSpace(); ++at)
                    if (!carry.isEmpty())
                        carry += paragraph.at(at);
            } else if (resume < lead) {
                carry = carry.mid(resume);
            } else {
                at += resume - lead;
                carry = next;
            }
        }
        if (!any && !full()) // an empty paragraph still takes its line
            add(QString(), false);
    }
    if (maxLines > 0 && (full() || cut)) {
        out.resize(std::min<qsizetype>(out.size(), maxLines));
        QString last = out.last();
        if (broken.at(out.size() - 1))
            last.chop(1);
        out.last() = fm.elidedText(last + QChar(0x2026), Qt::ElideRight, width);
    }
    return out;
}

int linesHeight(const QFont &font, qsizetype count)
{
    const QFontMetrics fm(font);
    return count > 0 ? int(count - 1) * fm.lineSpacing() + fm.height() : 0;
}

void drawLines(QPainter &p, const QPoint &topLeft, int width, const QStringList &lines)
{
    const QFontMetrics fm(p.font());
    int y = topLeft.y();
    for (const QString &line : lines) {
        p.drawText(QRect(topLeft.x(), y, width, fm.height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   line);
        y += fm.lineSpacing();
    }
}

LinesLabel::LinesLabel(const QString &text, const QFont &font, int maxLines, QWidget *parent)
    : QLabel(parent), m_maxLines(maxLines)
{
    setTextFormat(Qt::PlainText);
    // It wraps, as it says; its own sizes and painting below decide how.
    setWordWrap(true);
    setText(text);
    setFont(font);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

QSize LinesLabel::sizeHint() const
{
    const QFontMetrics fm(font());
    const QMargins m = contentsMargins();
    // No character is narrower than a pixel: the text past the widest line
    // asked for need not be measured.
    const int widest = 60 * fm.averageCharWidth();
    const int w = std::min(fm.horizontalAdvance(text().left(widest + 1)) + 1, widest) + m.left() + m.right();
    return {w, heightForWidth(w)};
}

QSize LinesLabel::minimumSizeHint() const
{
    const QMargins m = contentsMargins();
    return {m.left() + m.right(), QFontMetrics(font()).height() + m.top() + m.bottom()};
}

int LinesLabel::heightForWidth(int width) const
{
    const QMargins m = contentsMargins();
    const qsizetype n = std::max<qsizetype>(1, lines(width - m.left() - m.right()).size());
    return linesHeight(font(), n) + m.top() + m.bottom();
}

QStringList LinesLabel::lines(int width) const { return wrapLines(text(), font(), width, m_maxLines); }

void LinesLabel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setFont(font());
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    const QRect area = contentsRect();
    const QStringList shown = lines(area.width());
    // Centred across any height beyond the text's.
    const int used = linesHeight(font(), shown.size());
    drawLines(p, QPoint(area.left(), area.top() + std::max(0, (area.height() - used) / 2)), area.width(), shown);
}

} // namespace Kit
