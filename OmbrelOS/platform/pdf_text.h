#pragma once
// The text layer of a PDF, page by page. `read` runs Poppler in this
// process: the helper program and the fuzzer call it. The program itself
// reads PDFs only through the helper (platform/pdf_helper.h), because a
// crafted file can crash or exhaust whatever process reads it.
// Runs on any thread: each call opens its own document and touches nothing
// shared.
#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace PdfText {

struct Reading {
    bool opened = false;    // the bytes are a PDF Poppler can read
    bool cancelled = false; // `progress` asked to stop before the last page
    // The reading stopped short without an answer: the helper crashed, hit
    // a limit or its time-out, or answered out of form. Nothing it sent
    // before counts.
    bool failed = false;
    // One entry per page read, in page order: the page's text, or none for
    // a page that gives no text. A document locked by a password gives no
    // pages at all.
    QList<std::optional<QString>> pages;
    int pageCount = 0; // pages of the whole document (0 while locked)
};

// Called before each page with the pages done so far and the pages to
// read, and once more with both equal at the end; returns false to stop.
using Progress = std::function<bool(int done, int total)>;

// Reads at most the first `maxPages` pages in this process.
Reading read(const QByteArray &bytes, int maxPages, const Progress &progress = {});

} // namespace PdfText
