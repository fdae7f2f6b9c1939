#include "platform/pdf_text.h"

#include <poppler-qt6.h>

#include <QRectF>
#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <optional>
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

// Whether the mark at `at` sits on the letter at `base`, shown before it,
// rather than on the letter at `next`, shown after it (-1 for none): its
// box lies over that letter's, or both are parts of one glyph (a glyph
// whose text is a letter and its mark, as fonts draw a pointed Hebrew
// letter, gets its width shared out evenly between them). A shaper sets a
// mark of no width of its own at the start of its letter, moved a little
// either way, so such a mark over a wide letter, its box a sliver (up to
// where the next glyph starts), belongs to whichever of the two letters
// starts nearer it.
bool sitsOn(const ShownLine &line, qsizetype base, qsizetype at, qsizetype next)
{
    if (base < 0)
        return false;
    const QRectF letter = line.boxes.at(base), mark = line.boxes.at(at);
    if (letter.isNull() || mark.isNull() || isMark(line.text.at(base)))
        return false;
    const double middle = mark.center().x(), slack = 0.01;
    const bool sliver = mark.width() < letter.width() / 4;
    if (sliver && next >= 0 && !line.boxes.at(next).isNull() && middle > letter.left() - slack &&
        middle < letter.right() + slack)
        return middle - letter.left() < std::abs(line.boxes.at(next).left() - middle);
    if (middle > letter.left() + slack && middle < letter.right() - slack)
        return true;
    // A glyph of no width has its text's characters all at one place.
    return std::abs(mark.width() - letter.width()) < slack && std::abs(mark.left() - letter.right()) < slack &&
           (mark.width() > slack || std::abs(mark.left() - letter.left()) < slack);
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
        const bool letterAfter =
            end < n && !line.text.at(end).isSurrogate() && readsRightToLeft(line.text.at(end).unicode());
        if (!letterAfter) {
            out += QStringView(line.text).mid(i, end - i);
            i = end;
            continue;
        }
        QString after;
        for (qsizetype m = i; m < end; ++m) {
            if (sitsOn(line, i - 1, m, end))
                out += line.text.at(m);
            else
                after.prepend(line.text.at(m));
        }
        out += line.text.at(end);
        out += after;
        i = end + 1;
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

// The text with each letter's marks in their canonical order (by
// combining class, as Unicode orders them): the same text whatever order
// the writer drew the marks in, so "שָׁ" is found however it was typed.
QString canonicalMarks(QString text)
{
    const auto cls = [](QChar c) { return c.isSurrogate() ? 0 : int(u_getCombiningClass(c.unicode())); };
    for (qsizetype i = 0; i < text.size();) {
        qsizetype end = i;
        while (end < text.size() && cls(text.at(end)) != 0)
            ++end;
        if (end - i > 1)
            std::stable_sort(text.begin() + i, text.begin() + end, [&](QChar a, QChar b) { return cls(a) < cls(b); });
        i = end + 1;
    }
    return text;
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
        return canonicalMarks(out);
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

// What Poppler's lines hold, for deciding which of them are one line.
struct LineKind {
    QRectF box;
    bool rightToLeft = false; // holds a letter written right to left
};

LineKind kindOf(const std::vector<std::unique_ptr<Poppler::TextBox>> &words, const QList<int> &line)
{
    LineKind kind;
    for (const int w : line) {
        kind.box = kind.box.isNull() ? words[w]->boundingBox() : kind.box.united(words[w]->boundingBox());
        const QString text = words[w]->text();
        const auto *units = reinterpret_cast<const UChar *>(text.utf16());
        for (int32_t i = 0, n = int32_t(text.size()); i < n;) {
            UChar32 c;
            U16_NEXT(units, i, n, c);
            kind.rightToLeft |= readsRightToLeft(c);
        }
    }
    return kind;
}

// Whether two of Poppler's lines are pieces of one line of right-to-left
// text. A shaper raises or lowers a letter's marks (a damma, a sukun, a
// Hebrew point), and with them sometimes the letter drawn as one piece
// with its mark; Poppler starts a line of their own at each such change of
// height, and reads "عَلَيْكُمْ" in four lines. Pieces of one line stand
// side by side, over most of the lower one's height; lines of two columns
// or of a paragraph never do. Lines without a letter written right to left
// are left as Poppler found them.
bool oneLine(const LineKind &a, const LineKind &b)
{
    if (!(a.rightToLeft || b.rightToLeft))
        return false;
    const double height = std::min(a.box.height(), b.box.height());
    const double overlap = std::min(a.box.bottom(), b.box.bottom()) - std::max(a.box.top(), b.box.top());
    const double gap = std::max(a.box.left(), b.box.left()) - std::min(a.box.right(), b.box.right());
    return height > 0 && overlap >= height / 2 && gap < height / 2;
}

// For each of Poppler's lines, the first line (in Poppler's order) of the
// one it is a piece of; itself where it is whole. Each line is held only
// against those that start above its end.
QList<int> piecesOfOneLine(const std::vector<std::unique_ptr<Poppler::TextBox>> &words, const QList<QList<int>> &lines)
{
    QList<int> first(lines.size());
    QList<LineKind> kinds;
    QList<int> byTop;
    for (int l = 0; l < lines.size(); ++l) {
        first[l] = l;
        kinds.append(kindOf(words, lines[l]));
        byTop.append(l);
    }
    const auto root = [&](int l) {
        while (first[l] != l)
            l = first[l] = first[first[l]];
        return l;
    };
    std::sort(byTop.begin(), byTop.end(), [&](int a, int b) { return kinds[a].box.top() < kinds[b].box.top(); });
    for (int i = 0; i < byTop.size(); ++i)
        for (int j = i + 1; j < byTop.size() && kinds[byTop[j]].box.top() < kinds[byTop[i]].box.bottom(); ++j)
            if (oneLine(kinds[byTop[i]], kinds[byTop[j]])) {
                const int a = root(byTop[i]), b = root(byTop[j]);
                first[std::max(a, b)] = std::min(a, b);
            }
    for (int l = 0; l < lines.size(); ++l)
        first[l] = root(l);
    return first;
}

bool marksAlone(const QString &text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), isMark);
}

// Whether a line of right-to-left text has a mark Poppler made a word of
// its own: it puts a space on each side of such a word, inside the word
// the mark belongs to.
bool markedRightToLeft(const std::vector<const Poppler::TextBox *> &words)
{
    bool rightToLeft = false, mark = false;
    for (const Poppler::TextBox *word : words) {
        const QString text = word->text();
        rightToLeft = rightToLeft || hasRightToLeft(text);
        mark = mark || marksAlone(text);
    }
    return rightToLeft && mark;
}

// The pieces of one line put together as the page shows them: the words
// with letters from left to right, a space where they stand apart, and
// each mark Poppler put on a line of its own among the letters, after the
// last one that starts left of it.
void joinPieces(ShownLine &line, const Poppler::Page &page, const std::vector<const Poppler::TextBox *> &pieces,
                int &budget)
{
    std::vector<const Poppler::TextBox *> letters, marks;
    for (const Poppler::TextBox *word : pieces) {
        (marksAlone(word->text()) ? marks : letters).push_back(word);
    }
    // A word's own box leaves out a mark drawn back over its letter.
    const auto extent = [](const Poppler::TextBox *word) {
        QRectF box = word->boundingBox();
        for (int c = 0, n = int(word->text().size()); c < n; ++c) {
            const QRectF one = word->charBoundingBox(c);
            box.setLeft(std::min({box.left(), one.left(), one.right()}));
            box.setRight(std::max({box.right(), one.left(), one.right()}));
        }
        return box;
    };
    std::stable_sort(letters.begin(), letters.end(), [&](const Poppler::TextBox *a, const Poppler::TextBox *b) {
        return extent(a).left() < extent(b).left();
    });
    std::optional<double> end;
    for (const Poppler::TextBox *word : letters) {
        const QRectF box = extent(word);
        if (end && box.left() - *end > box.height() / 10)
            line.append(u' ', QRectF());
        appendWord(line, page, *word, budget);
        end = std::max(end.value_or(box.right()), box.right());
    }
    // Each mark looks through the whole line; a page made of little else
    // than marks puts the rest at the end.
    qsizetype looks = 4'000'000;
    for (const Poppler::TextBox *word : marks) {
        ShownLine own;
        appendWord(own, page, *word, budget);
        for (qsizetype m = 0; m < own.text.size(); ++m) {
            // Beside the character nearest it: before it when it lies
            // left of that one, else after it.
            const double x = own.boxes.at(m).left();
            qsizetype nearest = -1;
            double distance = 0;
            looks -= line.text.size();
            for (qsizetype c = 0; looks > 0 && c < line.text.size(); ++c) {
                const QRectF box = line.boxes.at(c);
                if (box.isNull())
                    continue;
                const double d = std::max({0.0, box.left() - x, x - box.right()});
                if (nearest < 0 || d < distance || (d == distance && box.left() <= x)) {
                    nearest = c;
                    distance = d;
                }
            }
            const qsizetype at = nearest < 0 ? line.text.size() : line.boxes.at(nearest).left() > x ? nearest : nearest + 1;
            line.text.insert(at, own.text.at(m));
            line.boxes.insert(at, own.boxes.at(m));
        }
    }
}

// A page's words as Poppler's reader orders them for reading (pdftotext's
// default order): column after column, block after block, line after line,
// each line ended by a line feed and its words parted by one space where
// the page leaves one, and each line in the order it is read in (right to
// left where its script is). No layout padding: laying the page out as it
// looks interleaves the lines of neighbouring columns and fills the page's
// cap with spaces. A word hyphenated at the end of a line reads whole, and
// the pieces Poppler makes of a line of right-to-left text with its marks
// read as one line, where its first piece stands.
// The words of the whole page as it is shown, whatever its turn: Poppler
// turns the page by its /Rotate before reading, and leaves out text that
// lies off the page (its crop box).
QString readingOrder(const Poppler::Page &page)
{
    const std::vector<std::unique_ptr<Poppler::TextBox>> words = page.textList();
    int lead = 0;
    QList<QList<int>> lines(1);
    for (size_t i = 0; i < words.size(); ++i) {
        lead += leftToRightLead(words[i]->text());
        lines.back().append(int(i));
        if (!words[i]->nextWord())
            lines.append(QList<int>());
    }
    if (lines.back().isEmpty())
        lines.removeLast();
    const QList<int> first = piecesOfOneLine(words, lines);
    const LogicalOrder logical(lead < 0);
    int budget = 64;
    QString out;
    ShownLine line;
    for (int l = 0; l < lines.size(); ++l) {
        if (first[l] != l)
            continue;
        std::vector<const Poppler::TextBox *> pieces;
        for (int other = l; other < lines.size(); ++other)
            if (first[other] == l)
                for (const int w : lines[other])
                    pieces.push_back(words[size_t(w)].get());
        const bool placed = pieces.size() > size_t(lines[l].size()) || markedRightToLeft(pieces);
        if (placed) {
            joinPieces(line, page, pieces, budget);
        } else {
            for (const Poppler::TextBox *word : pieces) {
                appendWord(line, page, *word, budget);
                if (word->nextWord() && word->hasSpaceAfter())
                    line.append(u' ', QRectF());
            }
        }
        // The next line that starts where it stands.
        int next = l + 1;
        while (next < lines.size() && first[next] != next)
            ++next;
        if (next < lines.size() && !placed &&
            goesOn(*pieces.back(), *words[size_t(lines[next].front())])) {
            line.chop();
            continue;
        }
        out += logical(line);
        out += u'\n';
        line.clear();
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
