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

Reading read(const QByteArray &bytes, int maxPages, const std::function<bool(int, int)> &progress)
{
    silencePoppler();
    Reading out;
    std::unique_ptr<Poppler::Document> document = Poppler::Document::loadFromData(bytes);
    if (!document)
        return out;
    out.opened = true;
    out.pageCount = std::max(0, document->numPages());
    const int total = std::min(out.pageCount, std::max(0, maxPages));
    const bool locked = document->isLocked();
    for (int i = 0; i < total; ++i) {
        if (progress && !progress(i, total)) {
            out.cancelled = true;
            return out;
        }
        std::unique_ptr<Poppler::Page> page = locked ? nullptr : document->page(i);
        if (!page) {
            out.pages.append(std::nullopt);
            continue;
        }
        out.pages.append(page->text(QRectF()));
    }
    if (progress)
        progress(total, total);
    return out;
}

} // namespace PdfText
