#pragma once
// A PDF's text read in a short-lived helper process, so that a file crafted
// to crash Poppler, or to make it run or grow without end, takes down only
// the helper. The helper gets the bytes on its standard input and answers
// on its standard output (platform/pdf_answer.h); it runs confined as
// platform/confined_process.h says: limits, a time-out, nothing of ours,
// and nothing it starts outlives it. Blocking: run it off the main thread.
#include "platform/confined_process.h"
#include "platform/pdf_text.h"

#include <QString>

namespace PdfText {

// A 30-page text PDF takes the helper well under a second and under 100 MB
// of address space (most of it the libraries it maps); a few kilobytes of
// crafted PDF can make Poppler want gigabytes and minutes.
struct Limits : ConfinedProcess::Limits {
    QString program; // the helper; empty: the one installed with the program
};

inline constexpr auto helperName = "ombrel-pdf-text";

// The helper for a program in `programDir`: beside it (the build folder),
// else where `cmake --install` puts it. Empty when neither exists.
QString helperFor(const QString &programDir);

// Reads at most the first `maxPages` pages in the helper. `progress` gets
// the pages done and the pages to read (0 until the helper has said) as the
// helper reports them, and is asked again at least every 50 ms so that a
// false from it stops the helper at once. A helper that cannot start,
// crashes, hits a limit or the time-out, or answers out of form gives a
// `failed` reading.
Reading readApart(const QByteArray &bytes, int maxPages, const Progress &progress = {}, const Limits &limits = {});

} // namespace PdfText
