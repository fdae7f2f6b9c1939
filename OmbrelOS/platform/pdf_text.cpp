#include "platform/pdf_text.h"

#include <poppler-qt6.h>

#include <QRectF>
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

// Puts the lines of one page from the order they are shown in, left to
// right, into the order they are read in. Poppler gives each line's words
// and each word's letters from left to right, so Arabic and Hebrew come out
// backwards ("ةيبرعلا" for "العربية"), and no search finds them. ICU's bidi
// algorithm run backwards (from shown to read order) turns them round, and
// with them the spaces and punctuation between them, and mirrors the
// brackets inside them; numbers keep their own order, as they are shown.
// The page's direction is that of most of its strong letters, as pdftotext
// decides it; a line with no letter written right to left stays as it is.
// A mark Poppler puts after the letter it sits on stays after it, where a
// reader types it. Nothing of ICU's data is read from a file, so this runs
// under the helper's filter.
class LogicalOrder {
public:
    explicit LogicalOrder(bool rightToLeftPage) : m_level(rightToLeftPage ? 1 : 0)
    {
        if (m_bidi)
            ubidi_setReorderingMode(m_bidi.get(), UBIDI_REORDER_INVERSE_NUMBERS_AS_L);
    }

    QString operator()(const QString &shown) const
    {
        if (!m_bidi || !hasRightToLeft(shown))
            return shown;
        UErrorCode status = U_ZERO_ERROR;
        ubidi_setPara(m_bidi.get(), reinterpret_cast<const UChar *>(shown.utf16()), int32_t(shown.size()), m_level,
                      nullptr, &status);
        // The same characters, moved: as long as the line.
        QString read(shown.size(), Qt::Uninitialized);
        const int32_t length = ubidi_writeReordered(m_bidi.get(), reinterpret_cast<UChar *>(read.data()),
                                                    int32_t(read.size()), UBIDI_KEEP_BASE_COMBINING | UBIDI_DO_MIRRORING,
                                                    &status);
        if (U_FAILURE(status) || length != shown.size())
            return shown;
        return read;
    }

private:
    std::unique_ptr<UBiDi, decltype(&ubidi_close)> m_bidi{ubidi_open(), ubidi_close};
    UBiDiLevel m_level;
};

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
    QString out, line;
    for (size_t i = 0; i < words.size(); ++i) {
        const Poppler::TextBox &word = *words[i];
        line += word.text();
        if (word.nextWord()) {
            if (word.hasSpaceAfter())
                line += u' ';
        } else if (i + 1 < words.size() && goesOn(word, *words[i + 1])) {
            line.chop(1);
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
