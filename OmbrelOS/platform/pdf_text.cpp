#include "platform/pdf_text.h"

#include <poppler-qt6.h>

#include <QRectF>
#include <mutex>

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

// A page's words as Poppler's reader orders them for reading (pdftotext's
// default order): column after column, block after block, line after line,
// each line ended by a line feed and its words parted by one space where
// the page leaves one. No layout padding: laying the page out as it looks
// interleaves the lines of neighbouring columns and fills the page's cap
// with spaces. A word hyphenated at the end of a line reads whole.
// The words of the whole page as it is shown, whatever its turn: Poppler
// turns the page by its /Rotate before reading, and leaves out text that
// lies off the page (its crop box).
QString readingOrder(const Poppler::Page &page)
{
    const std::vector<std::unique_ptr<Poppler::TextBox>> words = page.textList();
    QString out;
    for (size_t i = 0; i < words.size(); ++i) {
        const Poppler::TextBox &word = *words[i];
        out += word.text();
        if (word.nextWord()) {
            if (word.hasSpaceAfter())
                out += u' ';
        } else if (i + 1 < words.size() && goesOn(word, *words[i + 1])) {
            out.chop(1);
        } else {
            out += u'\n';
        }
    }
    return out;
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
