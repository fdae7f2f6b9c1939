#pragma once
// The text layer of a PDF, page by page, read with Poppler. Runs on any
// thread: each call opens its own document and touches nothing shared.
#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace PdfText {

struct Reading {
    bool opened = false;    // the bytes are a PDF Poppler can read
    bool cancelled = false; // `progress` asked to stop before the last page
    // One entry per page read, in page order: the page's text, or none for
    // a page that gives no text (a locked document, a page that fails).
    QList<std::optional<QString>> pages;
    int pageCount = 0;      // pages of the whole document
};

// Reads at most the first `maxPages` pages. `progress`, when given, is
// called before each page with the pages done so far and the pages to read;
// it returns false to stop there.
Reading read(const QByteArray &bytes, int maxPages, const std::function<bool(int done, int total)> &progress = {});

} // namespace PdfText
