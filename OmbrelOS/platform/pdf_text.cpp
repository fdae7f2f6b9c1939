#include "platform/pdf_text.h"

#include <poppler-qt6.h>

#include <mutex>

namespace {
// Poppler reports damaged files on standard error; the program writes no log.
void quiet(const QString &, const QVariant &) {}

void silencePoppler()
{
    static std::once_flag once;
    std::call_once(once, [] { Poppler::setDebugErrorFunction(quiet, QVariant()); });
}
// A page's words as Poppler's reader orders them for reading (pdftotext's
// default order): column after column, block after block, line after line,
// each line ended by a line feed and its words parted by one space where
// the page leaves one. No layout padding: laying the page out as it looks
// interleaves the lines of neighbouring columns and fills the page's cap
// with spaces. A hyphen that ends a line before another joins the word
// over the break, as pdftotext does.
// The words of the whole page as it is shown, whatever its turn: Poppler
// turns the page by its /Rotate before reading, and leaves out text that
// lies off the page.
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
        } else if (i + 1 < words.size() && out.endsWith(u'-')) {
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
