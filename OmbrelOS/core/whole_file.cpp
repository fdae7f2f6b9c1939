#include "core/whole_file.h"

#include "core/error.h"
#include "core/product.h"
#include "core/system_reason.h"

#include <QSaveFile>

#include <cerrno>
#include <unistd.h>

namespace WholeFile {

namespace {
WorkspaceError failure(const QString &path, const QString &reason)
{
    return WorkspaceError(QStringLiteral("Não foi possível escrever o ficheiro «%1»: %2").arg(path, reason));
}

// Why `path` could not be written, by the system's reason: a full disk (or
// a used-up quota) as the world's save says it, anything else in the
// system's words.
WorkspaceError failure(const QString &path, int error)
{
    if (error == ENOSPC || error == EDQUOT)
        return WorkspaceError(
            QStringLiteral("O disco está cheio: não foi possível escrever o ficheiro «%1». Liberta espaço e tenta de novo.")
                .arg(path));
    return failure(path, SystemReason::of(error));
}
} // namespace

// The bytes go straight to the new file, each write checked with the
// system's reason at hand: Qt's writer keeps no reason for a write the disk
// took only in part, nor for one that failed as the file was committed, and
// a full disk would then be told as an unknown error. What the disk takes
// late (a network share, a file system that finds room only as it flushes)
// fails at the flush, before the new file replaces the old one.
void write(const QString &path, const QByteArray &bytes, Access access)
{
    QSaveFile file(path);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        // The system's reason, read before anything else can change it.
        const int why = errno;
        throw why != 0 ? failure(path, why) : failure(path, SystemReason::of(file, 0));
    }
    if (access == Access::ownerOnly)
        file.setPermissions(Product::ownerFile);
    const int fd = file.handle();
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const int why = n < 0 ? errno : ENOSPC;
            file.cancelWriting();
            throw failure(path, why);
        }
        done += n;
    }
    if (::fsync(fd) != 0 && errno != EINVAL) {
        const int why = errno;
        file.cancelWriting();
        throw failure(path, why);
    }
    errno = 0;
    if (!file.commit()) {
        const int why = errno;
        throw why != 0 ? failure(path, why) : failure(path, SystemReason::of(file, 0));
    }
}

} // namespace WholeFile
