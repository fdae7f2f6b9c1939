#include "library/attachments.h"

#include "core/date_text.h"
#include "core/error.h"
#include "core/identity.h"
#include "core/system_reason.h"
#include "core/text.h"
#include "core/whole_file.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Attachments {

QString fileTooLarge() { return QStringLiteral("Nesta beta, cada anexo pode ter no máximo 1 MB."); }
QString spaceFull() { return QStringLiteral("Este espaço atingiu o limite de 20 MB de anexos."); }

QList<WorkAttachment> all(const WorkspaceData &space) { return space.attachments.value_or(QList<WorkAttachment>()); }

QList<WorkAttachment> listed(const WorkspaceData &space, bool archive, const QString &project, const QString &query)
{
    QList<WorkAttachment> out;
    for (const QList<WorkAttachment> walked = all(space); const WorkAttachment &a : walked) {
        if (a.archived != archive)
            continue;
        if (!project.isEmpty() && uuidText(a.projectID) != project)
            continue;
        if (!query.isEmpty() && !Text::containsFolded(a.name, query))
            continue;
        out.append(a);
    }
    return out;
}

qint64 spaceBytes(const WorkspaceData &space)
{
    qint64 total = 0;
    for (const QList<WorkAttachment> walked = all(space); const WorkAttachment &a : walked)
        total += a.data.size();
    return total;
}

namespace {
QString unreadable(const QString &path, int error)
{
    return QStringLiteral("Não foi possível ler o ficheiro «%1»: %2").arg(QFileInfo(path).fileName(), SystemReason::of(error));
}


// Closes the descriptor on every way out.
struct Descriptor {
    int fd;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};
} // namespace

WorkAttachment readFile(const QString &path, const WorkspaceData &space, const QString &project, Instant now)
{
    // Opened without blocking, so a pipe or a device chosen by mistake
    // cannot hold the window; then refused unless it is a regular file.
    Descriptor file{::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
    if (file.fd < 0)
        throw WorkspaceError(unreadable(path, errno));
    struct stat info {};
    if (::fstat(file.fd, &info) != 0)
        throw WorkspaceError(unreadable(path, errno));
    if (!S_ISREG(info.st_mode))
        throw WorkspaceError(QStringLiteral("«%1» não é um ficheiro comum e não pode ser anexado.").arg(QFileInfo(path).fileName()));

    // The limits hold for what is actually read, whatever size the file
    // system reports: one byte past the limit is enough to refuse.
    QByteArray bytes(maxFileBytes + 1, Qt::Uninitialized);
    qsizetype got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(file.fd, bytes.data() + got, size_t(bytes.size() - got));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw WorkspaceError(unreadable(path, errno));
        }
        if (n == 0)
            break;
        got += n;
    }
    if (got > maxFileBytes)
        throw WorkspaceError(fileTooLarge());
    if (spaceBytes(space) + got > maxSpaceBytes)
        throw WorkspaceError(spaceFull());
    bytes.truncate(got);
    bytes.squeeze();
    return WorkAttachment(QFileInfo(path).fileName(), Bytes(bytes), parseUuid(project), std::nullopt, now);
}

void append(WorkspaceData &space, const WorkAttachment &attachment)
{
    if (!space.attachments)
        space.attachments.emplace();
    space.attachments->append(attachment);
}

void toggleArchived(WorkspaceData &space, const QUuid &id)
{
    if (!space.attachments)
        return;
    for (WorkAttachment &a : *space.attachments) {
        if (a.id == id) {
            a.archived = !a.archived;
            return;
        }
    }
}

void exportTo(const WorkAttachment &attachment, const QString &path)
{
    // A copy the user places where they choose: the rights the system
    // gives new files there, not the data folder's.
    WholeFile::write(path, attachment.data.data(), WholeFile::Access::systemDefault);
}

QString proposedName(const QString &storedName)
{
    // A name from a restored document may be a path; only its last part
    // may reach the panel, and no control character with it.
    QString last = storedName.mid(storedName.lastIndexOf(QLatin1Char('/')) + 1);
    QString clean;
    clean.reserve(last.size());
    for (const QChar c : last)
        if (c.category() != QChar::Other_Control)
            clean.append(c);
    if (clean == QLatin1String(".") || clean == QLatin1String(".."))
        return QString();
    return clean;
}

QString sizeText(qint64 bytes)
{
    const QLocale pt = Text::locale();
    if (bytes < 1000)
        return bytes == 1 ? QStringLiteral("1 byte") : QStringLiteral("%1 bytes").arg(bytes);
    // Kilobytes whole, megabytes with one decimal, gigabytes with two, as
    // the desktop's file sizes read; 1 KB is 1000 bytes.
    const struct { double unit; const char *name; int decimals; } steps[] = {
        {1e3, "KB", 0}, {1e6, "MB", 1}, {1e9, "GB", 2}};
    int i = 0;
    while (i < 2 && std::llround(double(bytes) / steps[i].unit * std::pow(10, steps[i].decimals)) >=
                        1000 * std::pow(10, steps[i].decimals))
        ++i;
    QString number = pt.toString(double(bytes) / steps[i].unit, 'f', steps[i].decimals);
    const QString comma = pt.decimalPoint();
    if (steps[i].decimals > 0) {
        while (number.endsWith(QLatin1Char('0')))
            number.chop(1);
        if (number.endsWith(comma))
            number.chop(comma.size());
    }
    return number + QLatin1Char(' ') + QLatin1String(steps[i].name);
}

QString sizeAndDate(const WorkAttachment &attachment)
{
    return sizeText(attachment.data.size()) + QStringLiteral(" · ") + Text::abbreviatedDate(attachment.date);
}

} // namespace Attachments
