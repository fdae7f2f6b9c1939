#include "ui/lines_label.h"

#include "core/hashing.h"
#include "ui/record_text.h"

#include <QPainter>
#include <QTextLayout>

#include <hyphen.h>

#include <algorithm>
#include <cstdlib>

namespace Kit {

namespace {

void chopBlanks(QString &line)
{
    qsizetype end = line.size();
    while (end > 0 && line.at(end - 1).isSpace())
        --end;
    line.truncate(end);
}

// LibreOffice's Portuguese hyphenation patterns, as Debian installs them
// (hyphen-pt-pt), read once; none when the package is missing, and then no
// word is hyphenated (a word wider than its line is cut with "…").
HyphenDict *portuguesePatterns()
{
    static HyphenDict *const patterns = hnj_hyphen_load("/usr/share/hyphen/hyph_pt_PT.dic");
    return patterns;
}

// The patterns are written in ISO 8859-1, in lower case.
bool inPatterns(QChar c) { return c.isLetter() && c.toLower().unicode() < 0x100; }

// A vowel, with or without its accent ("ã", "é", "ü").
bool isVowel(QChar c)
{
    if (c.decompositionTag() == QChar::Canonical)
        c = c.decomposition().at(0);
    return QStringView(u"aeiouyAEIOUY").contains(c);
}

bool hasVowel(QStringView text) { return std::any_of(text.begin(), text.end(), isVowel); }

} // namespace

QList<qsizetype> syllableBreaks(const QString &word)
{
    QList<qsizetype> out;
    HyphenDict *patterns = portuguesePatterns();
    if (!patterns)
        return out;
    // Each run of letters the patterns know is hyphenated on its own, at
    // least two letters from either end of it: a digit, a sign or a letter
    // of another alphabet is never beside a break.
    const qsizetype n = word.size();
    for (qsizetype from = 0; from < n;) {
        if (!inPatterns(word.at(from))) {
            ++from;
            continue;
        }
        qsizetype to = from;
        QByteArray run;
        while (to < n && inPatterns(word.at(to)))
            run.append(char(word.at(to++).toLower().unicode()));
        if (run.size() >= 4) {
            QByteArray hyphens(run.size() + 5, '\0');
            char **replacements = nullptr;
            int *positions = nullptr;
            int *cuts = nullptr;
            if (hnj_hyphen_hyphenate3(patterns, run.constData(), int(run.size()), hyphens.data(), nullptr,
                                      &replacements, &positions, &cuts, 2, 2, 2, 2) == 0) {
                // A piece without a vowel is no syllable (the patterns would
                // split "qw" off a code of consonants).
                qsizetype piece = from;
                for (qsizetype i = 1; i + 2 < run.size(); ++i) {
                    const qsizetype at = from + i + 1;
                    if ((hyphens.at(i) & 1) && hasVowel(QStringView(word).mid(piece, at - piece))
                        && hasVowel(QStringView(word).mid(at, to - at))) {
                        out << at;
                        piece = at;
                    }
                }
            }
            // The Portuguese patterns replace no letters; freed all the same.
            if (replacements) {
                for (qsizetype i = 0; i < run.size(); ++i)
                    std::free(replacements[i]);
                std::free(replacements);
            }
            std::free(positions);
            std::free(cuts);
        }
        from = to;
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

namespace {

// The lines a text wraps to, paragraph by paragraph, as wrapLines lays
// them out: at most one line past the last allowed, which says whether the
// text goes on.
class Wrapping {
public:
    Wrapping(const QFont &font, int width, int maxLines) : m_font(font), m_fm(font), m_width(width), m_maxLines(maxLines)
    {
        // Between words only: a word wider than the line overflows its own
        // line, and is broken below as words are.
        m_option.setWrapMode(QTextOption::WordWrap);
    }

    bool full() const { return m_maxLines > 0 && m_out.size() > m_maxLines; }

    void paragraph(const QString &paragraph);

    // The lines, the last allowed cut short with "…" when the text goes on
    // past it or was `cut` before it was laid out.
    QStringList finish(bool cut);

private:
    // One paragraph on its way: where the text after `carry` goes on, and
    // the last piece of a broken word, which goes on with it.
    struct Walk {
        const QString &paragraph;
        qsizetype window = 0;
        qsizetype at = 0;
        QString carry;
        bool any = false; // a line was added
    };

    void add(const QString &line, bool piece)
    {
        m_out << line;
        m_broken << piece;
    }
    QString breakUp(const QString &word);
    void layWindow(Walk &w);

    const QFont &m_font;
    const QFontMetrics m_fm;
    const int m_width;
    const int m_maxLines;
    QTextOption m_option;
    QStringList m_out;
    // Which lines end in a hyphen of the breaking, not of the text.
    QList<bool> m_broken;
};

// The pieces of a word too wide for the line, all but the last added; the
// last is what goes on with the text after it.
QString Wrapping::breakUp(const QString &word)
{
    const QStringList pieces = breakWord(word, m_font, m_width);
    for (qsizetype i = 0; i + 1 < pieces.size() && !full(); ++i)
        add(pieces.at(i), true);
    QString last = pieces.last();
    if (m_fm.horizontalAdvance(last) > m_width) { // not even "…" fits
        add(last, false);
        last.clear();
    }
    return last;
}

void Wrapping::paragraph(const QString &paragraph)
{
    // A paragraph that fits on one line is that line, with no layout: most
    // labels and cells are one, whatever number of lines they allow.
    if (m_fm.horizontalAdvance(paragraph) <= m_width) {
        QString shown = paragraph;
        chopBlanks(shown);
        add(shown, false);
        return;
    }
    // Laid out a few lines at a time, and again from the last piece of
    // each word that had to be broken, which goes on with the words
    // after it: a long text of long words costs no more than its lines.
    // A window of the text holds a few lines; the last of them may stop
    // short at the window's end, and is laid out again with what
    // follows it.
    Walk w{paragraph, 4 * (m_width / std::max(1, m_fm.averageCharWidth()) + 8), 0, QString(), false};
    while ((w.at < paragraph.size() || !w.carry.isEmpty()) && !full())
        layWindow(w);
    if (!w.any && !full()) // an empty paragraph still takes its line
        add(QString(), false);
}

void Wrapping::layWindow(Walk &w)
{
    const QString &paragraph = w.paragraph;
    qsizetype take = std::min(paragraph.size() - w.at, w.window);
    if (take > 0 && w.at + take < paragraph.size() && paragraph.at(w.at + take - 1).isHighSurrogate())
        --take;
    const bool more = w.at + take < paragraph.size();
    const QString part = w.carry + paragraph.mid(w.at, take);
    const qsizetype lead = w.carry.size();
    QTextLayout layout(part, m_font);
    layout.setTextOption(m_option);
    layout.beginLayout();
    qsizetype resume = part.size(); // where the next window starts in `part`
    QString next;                   // and what comes before it
    bool whole = false;             // the next window starts past a word longer than this one
    for (QTextLine line = layout.createLine(); line.isValid() && !full(); line = layout.createLine()) {
        line.setLineWidth(m_width);
        const qsizetype end = line.textStart() + line.textLength();
        if (more && end >= part.size()) {
            resume = line.textStart();
            if (resume > 0)
                break;
            // A word longer than the window: up to its next blank,
            // broken as any word too wide for the line is.
            qsizetype wordEnd = w.at + take;
            while (wordEnd < paragraph.size() && !paragraph.at(wordEnd).isSpace())
                ++wordEnd;
            w.any = true;
            next = breakUp(w.carry + paragraph.mid(w.at, wordEnd - w.at));
            w.at = wordEnd;
            whole = true;
            break;
        }
        const QString text = part.mid(line.textStart(), line.textLength());
        QString shown = text;
        chopBlanks(shown);
        w.any = true;
        resume = end;
        // A line a fraction of a pixel over, whose word the
        // metrics still fit, stays as it is.
        if (line.naturalTextWidth() <= m_width || m_fm.horizontalAdvance(shown) <= m_width) {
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
        w.carry = next;
        // The blanks after the word go with its last piece.
        for (; w.at < paragraph.size() && paragraph.at(w.at).isSpace(); ++w.at)
            if (!w.carry.isEmpty())
                w.carry += paragraph.at(w.at);
    } else if (resume < lead) {
        w.carry = w.carry.mid(resume);
    } else {
        w.at += resume - lead;
        w.carry = next;
    }
}

QStringList Wrapping::finish(bool cut)
{
    if (m_maxLines > 0 && (full() || cut)) {
        m_out.resize(std::min<qsizetype>(m_out.size(), m_maxLines));
        QString last = m_out.last();
        if (m_broken.at(m_out.size() - 1))
            last.chop(1);
        m_out.last() = m_fm.elidedText(last + QChar(0x2026), Qt::ElideRight, m_width);
    }
    return m_out;
}

} // namespace

namespace {
// Texts wrapped lately, by what decides their lines: the layouts around a
// text ask for its height at a few widths, and again as they settle, and
// its painting for its lines, each as the last time. Let go of all at once
// when there are many; the main thread's, as every widget is.
struct Wrapped {
    QString text;
    QString font;
    int width;
    int maxLines;
    LineBreaks breaks;
    bool operator==(const Wrapped &) const = default;
};
size_t qHash(const Wrapped &w, size_t seed)
{
    return Hashing::parts(seed, w.text, w.font, w.width, w.maxLines, int(w.breaks));
}
// A text's width in a font, by the font's name.
struct Measured {
    QString font;
    QString text;
    bool operator==(const Measured &) const = default;
};
size_t qHash(const Measured &m, size_t seed) { return Hashing::parts(seed, m.font, m.text); }
constexpr qsizetype kWrappedKept = 8192;

QStringList wrapOnce(const QString &text, const QFont &font, int width, int maxLines, LineBreaks breaks);
} // namespace

static thread_local quint64 laidOut = 0;

quint64 textsLaidOut() { return laidOut; }

QStringList wrapLines(const QString &text, const QFont &font, int width, int maxLines, LineBreaks breaks)
{
    if (width <= 0 || text.isEmpty())
        return {};
    thread_local QHash<Wrapped, QStringList> wrapped;
    // Naming a font takes longer than comparing two: a view's texts come in
    // a few fonts, asked for one after another.
    thread_local QFont lastFont;
    thread_local QString lastKey;
    if (lastKey.isEmpty() || !(font == lastFont)) {
        lastFont = font;
        lastKey = font.key();
    }
    Wrapped key{text, lastKey, width, maxLines, breaks};
    if (const auto known = wrapped.constFind(key); known != wrapped.cend())
        return *known;
    if (wrapped.size() >= kWrappedKept)
        wrapped.clear();
    QStringList lines;
    // A text of one paragraph that fits on one line is that line at every
    // width from its own up: its width, measured once, answers the layouts
    // that ask for it at one width after another as they settle.
    const bool oneParagraph = std::none_of(text.cbegin(), text.cend(), [](QChar c) {
        return c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
    });
    const bool uncut = maxLines <= 0 || text.size() <= qsizetype(maxLines) * (width + 1);
    if (oneParagraph && uncut) {
        thread_local QHash<Measured, int> widths;
        if (widths.size() >= kWrappedKept)
            widths.clear();
        const Measured measured{lastKey, text};
        auto known = widths.constFind(measured);
        if (known == widths.cend())
            known = widths.insert(measured, QFontMetrics(font).horizontalAdvance(text));
        if (*known <= width) {
            QString shown = text;
            chopBlanks(shown);
            lines << shown;
        }
    }
    if (lines.isEmpty()) {
        lines = wrapOnce(text, font, width, maxLines, breaks);
        ++laidOut;
    }
    wrapped.insert(std::move(key), lines);
    return lines;
}

namespace {
QStringList wrapOnce(const QString &text, const QFont &font, int width, int maxLines, LineBreaks breaks)
{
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
    Wrapping wrapping(font, width, maxLines);
    for (const QString &paragraph : std::as_const(paragraphs)) {
        if (wrapping.full())
            break;
        wrapping.paragraph(paragraph);
    }
    return wrapping.finish(cut);
}
} // namespace

int linesHeight(const QFont &font, qsizetype count)
{
    const QFontMetrics fm(font);
    return count > 0 ? int(count - 1) * fm.lineSpacing() + fm.height() : 0;
}

void drawLines(QPainter &p, const QPoint &topLeft, int width, const QStringList &lines)
{
    const QFontMetrics fm(p.font());
    // Each line fits already; all in the direction of the text they were
    // cut from, the one of its first strong letter.
    const Qt::LayoutDirection direction = textDirection(lines.join(u' '));
    const Qt::LayoutDirection was = p.layoutDirection();
    p.setLayoutDirection(direction);
    int y = topLeft.y();
    for (const QString &line : lines) {
        p.drawText(QRect(topLeft.x(), y, width, fm.height()), int(rowEdge() | Qt::AlignVCenter) | Qt::TextSingleLine,
                   line);
        y += fm.lineSpacing();
    }
    p.setLayoutDirection(was);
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
