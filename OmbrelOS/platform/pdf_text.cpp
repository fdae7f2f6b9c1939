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
        // The whole page as it is shown, whatever its turn: an empty
        // rectangle would clip to the crop box as stored, unturned and from
        // its own origin, and drop the text of a turned page or of a box
        // that does not start at 0,0. Poppler already leaves out text that
        // lies off the page.
        out.pages.append(page->text(QRectF(QPointF(0, 0), page->pageSizeF())));
    }
    if (progress)
        progress(total, total);
    return out;
}

} // namespace PdfText
