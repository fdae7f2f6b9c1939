/*
 * Runs the helper on the PDF's bytes, feeds its output to an answer reader as it arrives, and
 * turns the outcome into a cancelled, failed or complete reading.
 */
#include "platform/pdf_helper.h"

#include "platform/confined_process.h"
#include "platform/pdf_answer.h"

#include <QCoreApplication>

namespace PdfText {

QString helperFor(const QString &programDir) { return ConfinedProcess::locate(QString::fromLatin1(helperName), programDir); }

Reading readApart(const QByteArray &bytes, int maxPages, const Progress &progress, const Limits &limits)
{
    Reading out;
    const QString program = limits.program.isEmpty() ? helperFor(QCoreApplication::applicationDirPath()) : limits.program;
    if (program.isEmpty()) {
        out.failed = true;
        return out;
    }
    Answer::Reader answer(maxPages);
    using End = ConfinedProcess::Outcome::End;
    const ConfinedProcess::Outcome run = ConfinedProcess::run(
        program, {QString::number(std::max(0, maxPages))}, bytes, limits,
        [&answer](const QByteArray &output) { return answer.feed(output); },
        [&] { return !progress || progress(answer.done(), answer.total()); });
    if (run.end == End::cancelled) {
        out.cancelled = true;
        return out;
    }
    // A clean exit is not enough: without the end frame the answer may have been cut short, so its
    // pages are dropped.
    if (run.end != End::exited || run.exitCode != 0 || !answer.complete()) {
        out.failed = true;
        return out;
    }
    // The reading is already whole, so a false from this last call is ignored.
    if (progress)
        progress(answer.total(), answer.total());
    return answer.reading();
}

} // namespace PdfText
