// Arbitrary bytes as an event file of a calendar folder: reading and
// expanding it over a window must end, never crash or hang, and give only
// occurrences inside the window.
#include "calendar/services/folder_calendar_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <cstdlib>

namespace {
struct Folder {
    QTemporaryDir dir;
    Folder()
    {
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.path() + QStringLiteral("/config")));
        QCoreApplication::setOrganizationName(QStringLiteral("Teravin"));
        QCoreApplication::setApplicationName(QStringLiteral("Teravin Beta fuzz"));
        QSettings().setValue(CalendarFolders::accessPreference(), QStringLiteral("granted"));
        QDir().mkpath(dir.path() + QStringLiteral("/root/c"));
    }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static Folder folder;
    {
        QFile file(folder.dir.path() + QStringLiteral("/root/c/e.ics"));
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    FolderCalendarStore store(folder.dir.path() + QStringLiteral("/root"));
    const Instant from = Days::local(2026, 1, 1);
    const Instant to = Days::local(2026, 2, 1);
    for (const CalendarEvent &e : store.events({QStringLiteral("c")}, from, to))
        if (!(e.start < to) || e.end < e.start || (e.end < from))
            std::abort();
    return 0;
}
