#include "platform/calendar_folders.h"
#include "platform/preferences.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <dirent.h>

CalendarFolders::CalendarFolders(QString root, Preferences &preferences, Prompt prompt, QObject *parent)
    : QObject(parent), m_root(std::move(root)), m_preferences(preferences), m_prompt(std::move(prompt))
{
    // Each change of a burst starts the wait again: one announcement, and
    // so one load, when the burst is over.
    m_settle.setSingleShot(true);
    m_settle.setInterval(settleMs);
    connect(&m_settle, &QTimer::timeout, this, &CalendarFolders::changed);
    auto settle = [this] { m_settle.start(); };
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, settle);
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, settle);
}

QString CalendarFolders::configuredRoot(const Preferences &preferences)
{
    const QString root = preferences.get(Setting::calendarRoot);
    return root.isEmpty() ? QDir::homePath() + QStringLiteral("/.calendars") : root;
}

bool CalendarFolders::authorized() const
{
    return m_preferences.get(Setting::calendarAccess) == Consent::granted;
}

void CalendarFolders::requestAccess(std::function<void(CalendarAnswer)> done)
{
    QPointer<CalendarFolders> self(this);
    auto finish = [self, done](CalendarAnswer answer) {
        if (!self)
            return;
        if (answer != CalendarAnswer::failed)
            self->m_preferences.set(Setting::calendarAccess,
                                    answer == CalendarAnswer::granted ? Consent::granted : Consent::refused);
        if (done)
            done(answer);
    };
    // Never answered from inside this call, so the caller's state is set first.
    QTimer::singleShot(0, this, [this, finish] {
        const QFileInfo root(m_root);
        if (!root.isDir() || !root.isReadable()) {
            finish(CalendarAnswer::failed);
            return;
        }
        // Granted once is granted: the user is not asked again. A refusal
        // is asked again, as there is no other place to change it.
        if (authorized()) {
            finish(CalendarAnswer::granted);
            return;
        }
        if (!m_prompt) {
            finish(CalendarAnswer::failed);
            return;
        }
        m_prompt(m_root, [finish](bool granted) { finish(granted ? CalendarAnswer::granted : CalendarAnswer::refused); });
    });
}

QList<CalendarFolders::Folder> CalendarFolders::scan()
{
    QList<Folder> out;
    const QFileInfoList dirs = QDir(m_root).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &dir : dirs) {
        Folder f;
        f.path = dir.absoluteFilePath();
        f.info.id = dir.fileName();
        f.info.title = f.info.id;
        // The calendar's name, as vdirsyncer keeps it beside the events.
        QFile name(f.path + QStringLiteral("/displayname"));
        if (name.open(QIODevice::ReadOnly)) {
            const QString text = QString::fromUtf8(name.read(1024)).section(QLatin1Char('\n'), 0, 0).trimmed();
            if (!text.isEmpty())
                f.info.title = text;
        }
        // A folder without any write permission is read-only, even for an
        // account (root) that the system would let write anyway.
        f.info.writable = dir.isWritable()
            && (dir.permissions() & (QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther));
        out.append(f);
    }

    QStringList wanted{m_root};
    for (const Folder &f : out)
        wanted.append(f.path);
    const QStringList watched = m_watcher.directories();
    for (const QString &w : watched)
        if (!wanted.contains(w))
            m_watcher.removePath(w);
    for (const QString &w : wanted)
        if (!watched.contains(w) && QFileInfo(w).isDir())
            m_watcher.addPath(w);
    return out;
}

QStringList CalendarFolders::eventFiles(const QString &folder)
{
    // Read straight from the directory: a calendar of thousands of events
    // is listed in a few milliseconds. What is no file (a folder, a link to
    // nothing) is found out when the file is looked at.
    QStringList names;
    if (DIR *dir = ::opendir(QFile::encodeName(folder).constData())) {
        while (const dirent *entry = ::readdir(dir)) {
            if (entry->d_name[0] == '.' || entry->d_type == DT_DIR)
                continue;
            const qsizetype length = qsizetype(qstrlen(entry->d_name));
            if (length > 4 && qstrnicmp(entry->d_name + length - 4, ".ics", 4) == 0)
                names.append(QFile::decodeName(QByteArray(entry->d_name, length)));
        }
        ::closedir(dir);
    }
    std::sort(names.begin(), names.end());
    const QString prefix = folder + QLatin1Char('/');
    for (QString &name : names)
        name.prepend(prefix);
    return names;
}
