#include "platform/pdf_helper.h"

#include "platform/pdf_answer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

// OMBREL_HELPER_FROM_PROGRAM: the helper's install folder relative to the
// program's, from the build's install layout.

namespace PdfText {

QString helperFor(const QString &programDir)
{
    const QString name = QString::fromLatin1(helperName);
    const QString installed = programDir + QLatin1Char('/') + QStringLiteral(OMBREL_HELPER_FROM_PROGRAM);
    for (const QString &folder : {programDir, installed}) {
        const QFileInfo helper(QDir(folder).filePath(name));
        if (helper.isFile() && helper.isExecutable())
            return QDir::cleanPath(helper.absoluteFilePath());
    }
    return QString();
}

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
    if (run.end != End::exited || run.exitCode != 0 || !answer.complete()) {
        out.failed = true;
        return out;
    }
    if (progress)
        progress(answer.total(), answer.total());
    return answer.reading();
}

} // namespace PdfText
