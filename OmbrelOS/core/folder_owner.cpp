/*
 * Compares the owner of the data folder, or of its nearest existing parent, with the effective
 * user. The mount is looked up only when that owner does not fit, and account names only once a
 * refusal is certain, for its text.
 */
#include "core/folder_owner.h"

#include "core/product.h"
#include "core/shared_mount.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace FolderOwner {

QString accountName(uid_t uid)
{
    passwd entry {};
    passwd *found = nullptr;
    char buffer[4096];
    // getpwuid_r can succeed with no entry, leaving found null; that, an empty name or an entry
    // too long for the buffer all end in the number.
    if (::getpwuid_r(uid, &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_name && *found->pw_name)
        return QString::fromLocal8Bit(found->pw_name);
    return QString::number(uid);
}

QString refusal(const QString &folder)
{
    const uid_t self = ::geteuid();
    // The folder, or the nearest folder above it where it would be made.
    QString at = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    struct stat st {};
    // The stop at "/" keeps the climb finite, as the root is its own parent.
    while (::stat(QFile::encodeName(at).constData(), &st) != 0) {
        // What cannot be reached is for the opening to report.
        if ((errno != ENOENT && errno != ENOTDIR) || at == QLatin1String("/"))
            return {};
        at = QFileInfo(at).absolutePath();
    }
    const bool made = at == QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    // For uid 1000, a missing /srv/x under root's /srv passes here, while an existing /srv/x of
    // root's goes on to the mount check.
    if (st.st_uid == self || (!made && st.st_uid == 0))
        return {};
    const SharedMount::Mount mount = SharedMount::of(at);
    if (mount.ownersMapped || (mount.locks != SharedMount::Locks::local && self != 0))
        return {};
    const QString owner = accountName(st.st_uid);
    const QString name = Product::name();
    if (self == 0)
        return QStringLiteral("Os dados do %1 ficam em «%2», numa pasta da conta «%3», e o %1 está a correr como "
                              "administrador (root): o que gravasse ali ficaria do administrador, e a conta «%3» deixaria "
                              "de o poder abrir ou alterar. Por isso o %1 não abre: abre-o na conta «%3», sem sudo.")
            .arg(name, folder, owner);
    const QString own = accountName(self);
    // One arg() call fills every place in a single pass, so a "%1" inside a folder name stays as
    // it is.
    return QStringLiteral("Os dados do %1 ficam em «%2», numa pasta da conta «%3», não da conta «%4» em que o %1 está "
                          "a correr, por isso o %1 não os abre. Se a pasta é tua (por exemplo, se foi criada ao abrir o %1 "
                          "com sudo), devolve-a à tua conta com «sudo chown -R %4: \"%5\"» e abre-o de novo.")
        .arg(name, folder, owner, own, at);
}

} // namespace FolderOwner
