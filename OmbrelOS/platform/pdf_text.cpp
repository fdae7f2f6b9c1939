#include "platform/pdf_text.h"

#include <poppler-qt6.h>

#include <QHash>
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

bool marksAlone(const QString &text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), isMark);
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

// A holam is set at the left end of its letter, over the gap before the
// letter that follows it in reading.
bool isHolam(QChar c) { return c == u'\u05B9' || c == u'\u05BA'; }

// Where a font sets the place a mark of no width is drawn from: some
// (DejaVu) at the start of its letter, moved a little either way, the ink
// reaching out to its place; others (Noto) right over that place, inside
// the letter, well clear of the letter's end. The page does not say which
// (its text has no ink boxes); what the marks make of the words does.
enum class MarkPlace { atLetterStart, insideLetter };

// Whether the mark at `at` sits on the letter at `base`, shown before it,
// rather than on the letter at `next`, shown after it (-1 for none): its
// box lies over that letter's, or both are parts of one glyph (a glyph
// whose text is a letter and its mark, as fonts draw a pointed Hebrew
// letter, gets its width shared out evenly between them). A mark of no
// width of its own, its box a sliver (up to where the next glyph starts),
// belongs to whichever of the two letters starts nearer it, unless its
// font sets marks inside their letters and it lies well inside this one;
// a holam, at the left end of its letter, always goes by the starts.
bool sitsOn(const ShownLine &line, qsizetype base, qsizetype at, qsizetype next, MarkPlace place)
{
    if (base < 0)
        return false;
    const QRectF letter = line.boxes.at(base), mark = line.boxes.at(at);
    if (letter.isNull() || mark.isNull() || isMark(line.text.at(base)))
        return false;
    const double middle = mark.center().x(), slack = 0.01;
    const bool sliver = mark.width() < letter.width() / 4;
    if (sliver && next >= 0 && !line.boxes.at(next).isNull() && middle > letter.left() - slack &&
        middle < letter.right() + slack) {
        if (place == MarkPlace::insideLetter && !isHolam(line.text.at(at)) &&
            letter.right() - middle > letter.height() / 10)
            return true;
        return middle - letter.left() < std::abs(line.boxes.at(next).left() - middle);
    }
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
QString marksAfterTheirLetters(const ShownLine &line, MarkPlace place)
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
            if (sitsOn(line, i - 1, m, end, place))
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

// The marks of `text` (each after its letter) that no letter carries so:
// a second vowel point or haraka on one letter, a second dagesh or
// shadda, a shin or sin dot on a letter other than shin, a mark with no
// letter before it.
int misplacedMarks(QStringView text)
{
    int wrong = 0, vowels = 0, dots = 0, shinDots = 0;
    QChar letter;
    for (const QChar c : text) {
        if (!isMark(c)) {
            letter = c.isLetter() ? c : QChar();
            vowels = dots = shinDots = 0;
            continue;
        }
        const char16_t u = c.unicode();
        if (letter.isNull())
            ++wrong;
        else if ((u >= 0x05B0 && u <= 0x05BB) || u == 0x05C7 || (u >= 0x064B && u <= 0x0650) || u == 0x0652)
            wrong += vowels++ > 0;
        else if (u == 0x05BC || u == 0x0651)
            wrong += dots++ > 0;
        else if (u == 0x05C1 || u == 0x05C2)
            wrong += letter != u'\u05E9' || shinDots++ > 0;
    }
    return wrong;
}

// The line with every mark after the letter it sits on, as its font sets
// marks: inside their letters where that leaves fewer marks misplaced,
// else at their letters' starts.
QString marksInPlace(const ShownLine &line)
{
    const QString atStart = marksAfterTheirLetters(line, MarkPlace::atLetterStart);
    const QString inside = marksAfterTheirLetters(line, MarkPlace::insideLetter);
    return misplacedMarks(inside) < misplacedMarks(atStart) ? inside : atStart;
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
        if (m_numbersAsLetters)
            ubidi_setReorderingMode(m_numbersAsLetters.get(), UBIDI_REORDER_INVERSE_NUMBERS_AS_L);
        if (m_likeTyped)
            ubidi_setReorderingMode(m_likeTyped.get(), UBIDI_REORDER_INVERSE_LIKE_DIRECT);
    }

    QString operator()(const ShownLine &line) const
    {
        if (!m_numbersAsLetters || !m_likeTyped || !m_typed || !hasRightToLeft(line.text))
            return line.text;
        const QString shown = marksInPlace(line);
        // Two ways back from the order shown. Taking numbers as letters
        // keeps a number with the Latin words around it; but the bidi
        // algorithm sets the digit groups of a number typed in a line read
        // right to left ("+351 912 345 678", "2024-117" after Arabic
        // letters) one after the other from the right, since the spaces and
        // hyphens between them go with the line's direction (rules N1, W2
        // and W4), and taken as letters they come out turned round. Running
        // the algorithm itself on the shown line undoes that. Each reading
        // is held to the line shown: the one the algorithm would show as
        // the page does is kept, the first where neither is.
        UErrorCode status = U_ZERO_ERROR;
        UBiDi *bidi = nullptr;
        QString read;
        for (UBiDi *way : {m_numbersAsLetters.get(), m_likeTyped.get()}) {
            UErrorCode tried = U_ZERO_ERROR;
            ubidi_setPara(way, reinterpret_cast<const UChar *>(shown.utf16()), int32_t(shown.size()), m_level, nullptr,
                          &tried);
            const QString reading = reordered(way, shown, UBIDI_KEEP_BASE_COMBINING, tried);
            if (U_FAILURE(tried))
                continue;
            if (!bidi) {
                bidi = way;
                read = reading;
            }
            if (showsAs(reading, shown)) {
                bidi = way;
                read = reading;
                break;
            }
        }
        if (!bidi)
            return line.text;
        const QString mirrored = reordered(bidi, shown, UBIDI_KEEP_BASE_COMBINING | UBIDI_DO_MIRRORING, status);
        const int32_t runs = ubidi_countRuns(bidi, &status);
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
            ubidi_getVisualRun(bidi, r, &logicalStart, &length);
            if (ubidi_getLevelAt(bidi, logicalStart) == 0) {
                settle(at);
                start = at + length;
            }
            at += length;
        }
        settle(at);
        return canonicalMarks(out);
    }

private:
    static QString reordered(UBiDi *bidi, const QString &shown, uint16_t options, UErrorCode &status)
    {
        // The same characters, moved: as long as the line.
        QString read(shown.size(), Qt::Uninitialized);
        const int32_t length = ubidi_writeReordered(bidi, reinterpret_cast<UChar *>(read.data()), int32_t(read.size()),
                                                    options, &status);
        if (U_FAILURE(status) || length != shown.size())
            return QString();
        return read;
    }

    // Whether the bidi algorithm shows `read` as `shown`.
    bool showsAs(const QString &read, const QString &shown) const
    {
        UErrorCode status = U_ZERO_ERROR;
        ubidi_setPara(m_typed.get(), reinterpret_cast<const UChar *>(read.utf16()), int32_t(read.size()), m_level, nullptr,
                      &status);
        const QString again = reordered(m_typed.get(), read, UBIDI_KEEP_BASE_COMBINING, status);
        return U_SUCCESS(status) && again == shown;
    }

    using Bidi = std::unique_ptr<UBiDi, decltype(&ubidi_close)>;
    Bidi m_numbersAsLetters{ubidi_open(), ubidi_close};
    Bidi m_likeTyped{ubidi_open(), ubidi_close};
    Bidi m_typed{ubidi_open(), ubidi_close}; // from reading to shown order
    UBiDiLevel m_level;
};

// The boxes Poppler gives a word's characters, one per code unit: it
// counts a character outside the Basic Multilingual Plane once, and both
// its units take its box.
QList<QRectF> popplerBoxes(const Poppler::TextBox &word, const QString &text)
{
    QList<QRectF> boxes;
    boxes.reserve(text.size());
    for (qsizetype i = 0, at = 0; i < text.size(); ++i, ++at) {
        boxes.append(word.charBoundingBox(int(at)));
        if (text.at(i).isHighSurrogate() && i + 1 < text.size()) {
            boxes.append(boxes.back());
            ++i;
        }
    }
    return boxes;
}

// The width each letter is set in on a page, at each size, where Poppler
// measures it whole (no mark after it in its word): Poppler cuts a
// letter's box short where a mark over it is drawn, and a letter's width
// is the same wherever its font sets it.
class LetterWidths {
public:
    explicit LetterWidths(const std::vector<std::unique_ptr<Poppler::TextBox>> &words)
    {
        // Only letters with marks over them are asked for.
        if (std::none_of(words.begin(), words.end(), [](const auto &word) {
                const QString text = word->text();
                return std::any_of(text.begin(), text.end(), isMark);
            }))
            return;
        QHash<quint64, QList<double>> seen;
        for (const auto &word : words) {
            const QString text = word->text();
            const QList<QRectF> boxes = popplerBoxes(*word, text);
            for (qsizetype c = 0, n = text.size(); c < n; ++c)
                if (!isMark(text.at(c)) && (c + 1 == n || !isMark(text.at(c + 1))) && boxes.at(c).width() > 0)
                    seen[key(text.at(c), boxes.at(c).height())].append(boxes.at(c).width());
        }
        for (auto it = seen.begin(); it != seen.end(); ++it) {
            QList<double> &widths = it.value();
            std::nth_element(widths.begin(), widths.begin() + widths.size() / 2, widths.end());
            m_width.insert(it.key(), widths.at(widths.size() / 2));
        }
    }

    // The box of a letter reaching as far as its width on this page does.
    QRectF whole(QChar letter, QRectF box) const
    {
        box.setRight(std::max(box.right(), box.left() + m_width.value(key(letter, box.height()))));
        return box;
    }

private:
    static quint64 key(QChar c, double height) { return quint64(c.unicode()) << 32 | quint32(qRound(height * 8)); }
    QHash<quint64, double> m_width;
};

// What one page's reading shares: the page, its letters' widths and the
// characters it may still read again (see appendWord).
struct PageReading {
    const Poppler::Page &page;
    LetterWidths widths;
    int budget = 64;
};

// The boxes of a word's characters, where they are drawn. Poppler joins a
// mark of no width drawn over a letter to the word and cuts the letter's
// box short where the mark is drawn, and shares the place of the marks it
// makes a word of out between them. Such marks (their boxes slivers, or
// ending short of their word's end) are put back where they are drawn,
// with no width, and their letter is given back its whole width: up to the
// next letter of the word, or the word's end, and at least its width
// elsewhere on the page. A mark with a width of its own keeps its box, and
// so do a letter and marks whose shares are even: one glyph.
QList<QRectF> charBoxes(const Poppler::TextBox &word, const QString &text, const LetterWidths &widths)
{
    QList<QRectF> boxes = popplerBoxes(word, text);
    if (marksAlone(text)) {
        for (QRectF &box : boxes)
            box.setWidth(0);
        return boxes;
    }
    for (qsizetype i = 1, n = text.size(); i < n;) {
        if (!isMark(text.at(i)) || isMark(text.at(i - 1))) {
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < n && isMark(text.at(end)))
            ++end;
        QRectF &letter = boxes[i - 1];
        bool even = true, slivers = true;
        for (qsizetype m = i; m < end; ++m) {
            even = even && std::abs(boxes.at(m).width() - letter.width()) < 0.01;
            slivers = slivers && boxes.at(m).width() < letter.width() / 4;
        }
        // Marks that end the word short of its end were drawn inside it.
        const bool cut = end == n && boxes.at(end - 1).right() < word.boundingBox().right() - 0.01;
        if ((slivers || cut) && !even && !letter.isNull()) {
            for (qsizetype m = i; m < end; ++m)
                boxes[m].setWidth(0);
            letter.setRight(std::max(letter.right(), end < n ? boxes.at(end).left() : word.boundingBox().right()));
            letter = widths.whole(text.at(i - 1), letter);
        }
        i = end;
    }
    return boxes;
}

bool arabicPresentationForm(QChar c)
{
    return (c.unicode() >= 0xFB50 && c.unicode() <= 0xFDFF) || (c.unicode() >= 0xFE70 && c.unicode() <= 0xFEFF);
}

// The line with Arabic presentation forms as the letters typed. The maps
// of some writers (XeLaTeX, LuaLaTeX) give the shaped form of each glyph
// (initial, medial, final, a ligature of lam and alef), which no one types
// or searches for; their compatibility decomposition (NFKC) is the letters.
// It runs on the line in reading order, so the letters of a ligature come
// in the order typed. The form of a vowel mark standing alone decomposes
// to a space and the mark: the mark alone goes in, as the space would
// part the word it is drawn in.
QString typedArabic(const QString &line)
{
    if (std::none_of(line.begin(), line.end(), arabicPresentationForm))
        return line;
    QString out;
    out.reserve(line.size());
    for (const QChar c : line) {
        if (!arabicPresentationForm(c)) {
            out += c;
            continue;
        }
        QString letters = QString(c).normalized(QString::NormalizationForm_KC);
        if (letters.size() > 1 && letters.front() == u' ')
            letters.remove(0, 1);
        out += letters;
    }
    return out;
}

// What a word's characters read as. Poppler hands a word's text over as a
// C string, so a character whose text is U+0000 (a font's map may give it,
// for a glyph that stands for nothing) ends it there, and the rest of the
// word is lost; its boxes still count every character. Each character past
// such a one is read again from its own place on the page, a small area
// at its middle, and the one that stands for nothing is left out. A page
// reads at most `budget` characters so, as each costs a reading of the
// whole page.
void appendWord(ShownLine &line, PageReading &reading, const Poppler::TextBox &word)
{
    const QString text = word.text();
    const QList<QRectF> boxes = charBoxes(word, text, reading.widths);
    for (qsizetype i = 0; i < text.size(); ++i)
        line.append(text.at(i), boxes.at(i));
    // The lost characters' boxes, if any: the first is the one cut at.
    int at = 0;
    for (qsizetype i = 0; i < text.size(); ++i, ++at)
        i += text.at(i).isHighSurrogate() && i + 1 < text.size();
    for (++at; reading.budget > 0; ++at) {
        const QRectF box = word.charBoundingBox(at);
        if (box.isNull())
            return;
        --reading.budget;
        const QPointF middle = box.center();
        const double w = box.width() / 4, h = box.height() / 4;
        // Without the marks of direction Poppler's reading puts round a
        // right-to-left run, and without line ends.
        for (const QChar c : reading.page.text(QRectF(middle.x() - w, middle.y() - h, 2 * w, 2 * h)))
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

// Whether a line of right-to-left text has a mark Poppler made a word of
// its own, or one that starts a word: it puts a space on each side of such
// a word, inside the word the mark belongs to, and measures a word from
// its first character, a mark drawn past the letter it comes before.
bool markedRightToLeft(const std::vector<const Poppler::TextBox *> &words)
{
    bool rightToLeft = false, mark = false;
    for (const Poppler::TextBox *word : words) {
        const QString text = word->text();
        rightToLeft = rightToLeft || hasRightToLeft(text);
        mark = mark || (!text.isEmpty() && isMark(text.front()));
    }
    return rightToLeft && mark;
}

// The pieces of one line put together as the page shows them: the words
// with letters from left to right, a space where they stand apart, and
// each mark Poppler put on a line of its own among the letters, after the
// last one that starts left of it.
void joinPieces(ShownLine &line, PageReading &reading, const std::vector<const Poppler::TextBox *> &pieces)
{
    // Each word with letters, and where it lies: a word's own box leaves
    // out a mark drawn back over its letter, and ends where Poppler cut its
    // last letter short.
    std::vector<std::pair<QRectF, const Poppler::TextBox *>> letters;
    std::vector<const Poppler::TextBox *> marks;
    for (const Poppler::TextBox *word : pieces) {
        const QString text = word->text();
        if (marksAlone(text)) {
            marks.push_back(word);
            continue;
        }
        QRectF box = word->boundingBox();
        for (const QRectF &one : charBoxes(*word, text, reading.widths)) {
            box.setLeft(std::min({box.left(), one.left(), one.right()}));
            box.setRight(std::max({box.right(), one.left(), one.right()}));
        }
        letters.emplace_back(box, word);
    }
    std::stable_sort(letters.begin(), letters.end(),
                     [](const auto &a, const auto &b) { return a.first.left() < b.first.left(); });
    // Some fonts (Noto Serif Hebrew, as HarfBuzz sets it) give a holam a
    // width of its own: the letter after it starts that much further on,
    // and the gap the holam takes up is no space between words. A gap is
    // measured up to the first holam drawn in it.
    std::vector<double> holams;
    for (const Poppler::TextBox *word : pieces) {
        const QString text = word->text();
        if (std::none_of(text.begin(), text.end(), isHolam))
            continue;
        const QList<QRectF> boxes = popplerBoxes(*word, text);
        for (qsizetype c = 0; c < text.size(); ++c)
            if (isHolam(text.at(c)))
                holams.push_back(boxes.at(c).left());
    }
    std::sort(holams.begin(), holams.end());
    // A gap of a tenth of the line's height is a space; so is one of a
    // twentieth where Poppler, which knows the font's size, puts a space
    // between the two words (a font of tall lines, as Noto Naskh Arabic,
    // sets its spaces narrower than that tenth). Smaller gaps are a
    // writer's rounding of where it draws glyphs.
    std::optional<double> end;
    const Poppler::TextBox *before = nullptr;
    for (const auto &[box, word] : letters) {
        double gap = end ? box.left() - *end : 0;
        if (end) {
            const auto holam = std::lower_bound(holams.begin(), holams.end(), *end - 0.01);
            if (holam != holams.end() && *holam < box.left())
                gap = *holam - *end;
        }
        const bool spaced = before && before->nextWord() == word && before->hasSpaceAfter();
        if (gap > box.height() / 10 || (spaced && gap > box.height() / 20))
            line.append(u' ', QRectF());
        before = word;
        appendWord(line, reading, *word);
        end = std::max(end.value_or(box.right()), box.right());
    }
    // Each mark looks through the whole line; a page made of little else
    // than marks puts the rest at the end.
    qsizetype looks = 4'000'000;
    for (const Poppler::TextBox *word : marks) {
        ShownLine own;
        appendWord(own, reading, *word);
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
    PageReading reading{page, LetterWidths(words)};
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
            joinPieces(line, reading, pieces);
        } else {
            for (const Poppler::TextBox *word : pieces) {
                appendWord(line, reading, *word);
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
        out += typedArabic(logical(line));
        out += u'\n';
        line.clear();
    }
    return out + typedArabic(logical(line));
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
