#include "platform/pdf_text.h"

#include <poppler-qt6.h>

#include <QRectF>
#include <cmath>
#include <memory>
#include <mutex>
#include <unicode/ubidi.h>
#include <unicode/uchar.h>
#include <unicode/utf16.h>

namespace {
// Poppler reports damaged files on standard error; the program writes no log.
void quiet(const QString &, const QVariant &) {}

void silencePoppler()
{
    static std::once_flag once;
    std::call_once(once, [] { Poppler::setDebugErrorFunction(quiet, QVariant()); });
}

// Whether the line whose last word is `cut` goes on in the line that
// starts with `next`: a word cut by a hyphen after a letter, the rest in
// small letters at the start of the line right below. pdftotext joins any
// line ending in a hyphen to the next within the run of blocks it reads as
// one; Poppler's word list does not say where that run ends, so the place
// of the next line decides, and only a word's cut is undone. A dash, a
// form's "-0-", a name such as "Lisboa-Porto" broken before a capital, or a
// column or caption that starts elsewhere keeps its hyphen and line break.
bool goesOn(const Poppler::TextBox &cut, const Poppler::TextBox &next)
{
    const QString a = cut.text(), b = next.text();
    if (a.size() < 2 || !a.endsWith(u'-') || !a.at(a.size() - 2).isLetter() || b.isEmpty() || !b.at(0).isLower())
        return false;
    const QRectF c = cut.boundingBox(), n = next.boundingBox();
    return n.top() > c.top() && n.top() - c.bottom() < c.height() && n.left() < c.right();
}

bool readsRightToLeft(UChar32 c)
{
    const UCharDirection d = u_charDirection(c);
    return d == U_RIGHT_TO_LEFT || d == U_RIGHT_TO_LEFT_ARABIC;
}

bool isMark(QChar c)
{
    const QChar::Category k = c.category();
    return k == QChar::Mark_NonSpacing || k == QChar::Mark_Enclosing;
}

// The strong characters of `text` that read left to right, less those that
// read right to left.
int leftToRightLead(const QString &text)
{
    int lead = 0;
    const auto *units = reinterpret_cast<const UChar *>(text.utf16());
    for (int32_t i = 0, n = int32_t(text.size()); i < n;) {
        UChar32 c;
        U16_NEXT(units, i, n, c);
        if (u_charDirection(c) == U_LEFT_TO_RIGHT)
            ++lead;
        else if (readsRightToLeft(c))
            --lead;
    }
    return lead;
}

bool hasRightToLeft(const QString &text)
{
    const auto *units = reinterpret_cast<const UChar *>(text.utf16());
    for (int32_t i = 0, n = int32_t(text.size()); i < n;) {
        UChar32 c;
        U16_NEXT(units, i, n, c);
        if (readsRightToLeft(c))
            return true;
    }
    return false;
}

// One line as the page shows it, left to right, with the box of each code
// unit's character (none for the spaces put between words).
struct ShownLine {
    QString text;
    QList<QRectF> boxes;

    void append(QChar c, const QRectF &box)
    {
        text += c;
        boxes.append(box);
    }
    void chop()
    {
        text.chop(1);
        boxes.removeLast();
    }
    void clear()
    {
        text.clear();
        boxes.clear();
    }
};

// Whether the marks from `first` sit on the character shown before them:
// their box lies over that character's, or both are parts of one glyph
// (a glyph whose text is a letter and its mark, as fonts draw a pointed
// Hebrew letter, gets its width shared out evenly between them).
bool sitsOnTheOneBefore(const ShownLine &line, qsizetype first)
{
    if (first == 0)
        return false;
    const QRectF base = line.boxes.at(first - 1), mark = line.boxes.at(first);
    if (base.isNull() || mark.isNull() || isMark(line.text.at(first - 1)))
        return false;
    const double middle = mark.center().x(), slack = 0.01;
    if (middle > base.left() + slack && middle < base.right() - slack)
        return true;
    return mark.width() > slack && std::abs(mark.width() - base.width()) < slack &&
           std::abs(mark.left() - base.right()) < slack;
}

// The line with every mark after the letter it sits on. A writer that sets
// right-to-left text with a shaper (LibreOffice, GTK and cairo, Word) draws
// each letter's marks before the letter, in the order shown, and their
// order turned round: so the marks that do not sit on the character shown
// before them go after the right-to-left letter that follows, in their
// reading order. Other writers draw a mark after its letter, where it
// stays.
QString marksAfterTheirLetters(const ShownLine &line)
{
    QString out;
    out.reserve(line.text.size());
    const qsizetype n = line.text.size();
    for (qsizetype i = 0; i < n;) {
        if (!isMark(line.text.at(i))) {
            out += line.text.at(i++);
            continue;
        }
        qsizetype end = i;
        while (end < n && isMark(line.text.at(end)))
            ++end;
        const bool before = end < n && !line.text.at(end).isSurrogate() && readsRightToLeft(line.text.at(end).unicode()) &&
                            !sitsOnTheOneBefore(line, i);
        if (before) {
            out += line.text.at(end);
            for (qsizetype m = end - 1; m >= i; --m)
                out += line.text.at(m);
            i = end + 1;
        } else {
            out += QStringView(line.text).mid(i, end - i);
            i = end;
        }
    }
    return out;
}

// The brackets of `text` each closed by its pair, in order.
bool balanced(QStringView text)
{
    QString open;
    for (const QChar c : text) {
        const UChar32 u = c.unicode();
        const UBidiPairedBracketType type = UBidiPairedBracketType(u_getIntPropertyValue(u, UCHAR_BIDI_PAIRED_BRACKET_TYPE));
        if (type == U_BPT_OPEN || c == u'«' || c == u'‹') {
            open += c;
        } else if (type == U_BPT_CLOSE || c == u'»' || c == u'›') {
            if (open.isEmpty() || QChar(char16_t(u_charMirror(open.back().unicode()))) != c)
                return false;
            open.chop(1);
        }
    }
    return open.isEmpty();
}

// Puts the lines of one page from the order they are shown in, left to
// right, into the order they are read in. Poppler gives each line's words
// and each word's letters from left to right, so Arabic and Hebrew come out
// backwards ("ةيبرعلا" for "العربية"), and no search finds them. ICU's bidi
// algorithm run backwards (from shown to read order) turns them round, and
// with them the spaces and punctuation between them; numbers keep their
// own order, as they are shown.
// Brackets: most writers map a bracket drawn in right-to-left text to the
// character typed ("(" for the one that opens, drawn facing the other way),
// so turned round with its words it reads right; Apple's writer maps it to
// the shape drawn, which must be mirrored. A run of right-to-left text
// whose brackets come out unbalanced, and balanced once mirrored, is
// mirrored; any other keeps the characters the file gives.
// The page's direction is that of most of its strong letters, as pdftotext
// decides it; a line with no letter written right to left stays as it is.
// Marks go after the letter they sit on (marksAfterTheirLetters), where a
// reader types them, and stay there. Nothing of ICU's data is read from a
// file, so this runs under the helper's filter.
class LogicalOrder {
public:
    explicit LogicalOrder(bool rightToLeftPage) : m_level(rightToLeftPage ? 1 : 0)
    {
        if (m_bidi)
            ubidi_setReorderingMode(m_bidi.get(), UBIDI_REORDER_INVERSE_NUMBERS_AS_L);
    }

    QString operator()(const ShownLine &line) const
    {
        if (!m_bidi || !hasRightToLeft(line.text))
            return line.text;
        const QString shown = marksAfterTheirLetters(line);
        UErrorCode status = U_ZERO_ERROR;
        ubidi_setPara(m_bidi.get(), reinterpret_cast<const UChar *>(shown.utf16()), int32_t(shown.size()), m_level,
                      nullptr, &status);
        const QString read = reordered(shown, UBIDI_KEEP_BASE_COMBINING, status);
        const QString mirrored = reordered(shown, UBIDI_KEEP_BASE_COMBINING | UBIDI_DO_MIRRORING, status);
        const int32_t runs = ubidi_countRuns(m_bidi.get(), &status);
        if (U_FAILURE(status) || read.size() != shown.size() || mirrored.size() != shown.size())
            return line.text;
        // The runs in reading order; a stretch of them above the line's
        // base level (all of a right-to-left line) is one run of
        // right-to-left text with the numbers and Latin words inside it.
        QString out = read;
        int32_t at = 0, start = 0;
        const auto settle = [&](int32_t end) {
            const QStringView mine = QStringView(read).mid(start, end - start);
            const QStringView other = QStringView(mirrored).mid(start, end - start);
            if (mine != other && !balanced(mine) && balanced(other))
                out.replace(start, end - start, other.toString());
        };
        for (int32_t r = 0; r < runs; ++r) {
            int32_t logicalStart = 0, length = 0;
            ubidi_getVisualRun(m_bidi.get(), r, &logicalStart, &length);
            if (ubidi_getLevelAt(m_bidi.get(), logicalStart) == 0) {
                settle(at);
                start = at + length;
            }
            at += length;
        }
        settle(at);
        return out;
    }

private:
    QString reordered(const QString &shown, uint16_t options, UErrorCode &status) const
    {
        // The same characters, moved: as long as the line.
        QString read(shown.size(), Qt::Uninitialized);
        const int32_t length = ubidi_writeReordered(m_bidi.get(), reinterpret_cast<UChar *>(read.data()),
                                                    int32_t(read.size()), options, &status);
        if (U_FAILURE(status) || length != shown.size())
            return QString();
        return read;
    }

    std::unique_ptr<UBiDi, decltype(&ubidi_close)> m_bidi{ubidi_open(), ubidi_close};
    UBiDiLevel m_level;
};

// What a word's characters read as. Poppler hands a word's text over as a
// C string, so a character whose text is U+0000 (a font's map may give it,
// for a glyph that stands for nothing) ends it there, and the rest of the
// word is lost; its boxes still count every character. Each character past
// such a one is read again from its own place on the page, a small area
// at its middle, and the one that stands for nothing is left out. A page
// reads at most `budget` characters so, as each costs a reading of the
// whole page.
void appendWord(ShownLine &line, const Poppler::Page &page, const Poppler::TextBox &word, int &budget)
{
    const QString text = word.text();
    qsizetype at = 0;
    for (qsizetype i = 0; i < text.size(); ++at) {
        const QRectF box = word.charBoundingBox(int(at));
        line.append(text.at(i), box);
        if (text.at(i).isHighSurrogate() && i + 1 < text.size())
            line.append(text.at(++i), box);
        ++i;
    }
    // The lost characters' boxes, if any: the first is the one cut at.
    for (++at; budget > 0; ++at) {
        const QRectF box = word.charBoundingBox(int(at));
        if (box.isNull())
            return;
        --budget;
        const QPointF middle = box.center();
        const double w = box.width() / 4, h = box.height() / 4;
        // Without the marks of direction Poppler's reading puts round a
        // right-to-left run, and without line ends.
        for (const QChar c : page.text(QRectF(middle.x() - w, middle.y() - h, 2 * w, 2 * h)))
            if (!c.isSpace() && (c.unicode() < 0x202A || c.unicode() > 0x202E))
                line.append(c, box);
    }
}

// A page's words as Poppler's reader orders them for reading (pdftotext's
// default order): column after column, block after block, line after line,
// each line ended by a line feed and its words parted by one space where
// the page leaves one, and each line in the order it is read in (right to
// left where its script is). No layout padding: laying the page out as it
// looks interleaves the lines of neighbouring columns and fills the page's
// cap with spaces. A word hyphenated at the end of a line reads whole.
// The words of the whole page as it is shown, whatever its turn: Poppler
// turns the page by its /Rotate before reading, and leaves out text that
// lies off the page (its crop box).
QString readingOrder(const Poppler::Page &page)
{
    const std::vector<std::unique_ptr<Poppler::TextBox>> words = page.textList();
    int lead = 0;
    for (const auto &word : words)
        lead += leftToRightLead(word->text());
    const LogicalOrder logical(lead < 0);
    int budget = 64;
    QString out;
    ShownLine line;
    for (size_t i = 0; i < words.size(); ++i) {
        const Poppler::TextBox &word = *words[i];
        appendWord(line, page, word, budget);
        if (word.nextWord()) {
            if (word.hasSpaceAfter())
                line.append(u' ', QRectF());
        } else if (i + 1 < words.size() && goesOn(word, *words[i + 1])) {
            line.chop();
        } else {
            out += logical(line);
            out += u'\n';
            line.clear();
        }
    }
    return out + logical(line);
}

} // namespace

namespace PdfText {

Reading read(const QByteArray &bytes, int maxPages, const Progress &progress)
{
    silencePoppler();
    Reading out;
    std::unique_ptr<Poppler::Document> document = Poppler::Document::loadFromData(bytes);
    if (!document)
        return out;
    out.opened = true;
    // A document that needs a password has no catalogue to ask: asking it
    // for its page count or a page dereferences nothing. It opens, and
    // gives no text.
    if (document->isLocked()) {
        if (progress)
            progress(0, 0);
        return out;
    }
    out.pageCount = std::max(0, document->numPages());
    const int total = std::min(out.pageCount, std::max(0, maxPages));
    for (int i = 0; i < total; ++i) {
        if (progress && !progress(i, total)) {
            out.cancelled = true;
            return out;
        }
        std::unique_ptr<Poppler::Page> page = document->page(i);
        if (!page) {
            out.pages.append(std::nullopt);
            continue;
        }
        out.pages.append(readingOrder(*page));
    }
    if (progress)
        progress(total, total);
    return out;
}

} // namespace PdfText
