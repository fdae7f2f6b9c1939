/*
 * Checks the typed publication count and reads the logo file, reporting each refusal as a thrown
 * WorkspaceError whose text is ready to show. The two functions share no state and may be called
 * in any order.
 */
#include "clients/client_form.h"

#include "core/error.h"
#include "core/system_reason.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>

namespace ClientForm {

std::optional<qint64> frequency(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    // Leading zeros stay outside the second group: "007" captures "7", and "000" still leaves one
    // "0". The \z anchor also refuses a trailing newline.
    static const QRegularExpression whole(QStringLiteral("\\A([+-]?)0*([0-9]+)\\z"));
    const QRegularExpressionMatch m = whole.match(text);
    // At most three significant digits fit the range; longer texts cannot.
    if (m.hasMatch() && m.captured(2).size() <= 3) {
        const qint64 n = m.captured(2).toLongLong();
        const qint64 value = m.captured(1) == QLatin1String("-") ? -n : n;
        // The sign is applied before the range check, so "-0" gives 0 while "-5" and "101" fall
        // through to the throw.
        if (value >= 0 && value <= 100)
            return value;
    }
    throw WorkspaceError(QStringLiteral("Indica um número entre 0 e 100."));
}

QByteArray readLogo(const QString &path)
{
    QFile file(path);
    const auto unreadable = [&] {
        // Copied first, since the calls that build the message may change errno.
        const int why = errno;
        return WorkspaceError(QStringLiteral("Não foi possível ler a imagem «%1»: %2.")
                                  .arg(QFileInfo(path).fileName(), SystemReason::of(file, why)));
    };
    // Cleared so that an earlier, unrelated error is not reported as the reason.
    errno = 0;
    if (!file.open(QIODevice::ReadOnly))
        throw unreadable();
    const QByteArray bytes = file.read(maxLogoBytes + 1);
    if (bytes.size() > maxLogoBytes)
        throw WorkspaceError(QStringLiteral("Escolhe uma imagem PNG ou JPEG até 1 MB."));
    if (file.error() != QFileDevice::NoError)
        throw unreadable();
    return bytes;
}

} // namespace ClientForm
