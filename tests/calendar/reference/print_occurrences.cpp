// print_occurrences FROM TO FILE...: the occurrences the program reads in
// each calendar file between two local dates (yyyy-MM-dd, FROM inclusive,
// TO exclusive), one JSON object a line:
//   {"file": "x.ics", "uid": "...", "start": ..., "end": ..., "title": ..., "allDay": bool}
// ("title" left out for an event without one).
// An all-day occurrence's start and end are local dates (yyyy-MM-dd), a
// timed one's are UTC instants (yyyy-MM-ddTHH:mm:ssZ). The files are read
// as the program reads a calendar folder: through the calendar folder
// store and its reading helper, each file in a folder of its own. Settings
// and the folders go to a temporary folder of the driver's own.
#include "calendar/services/folder_calendar_store.h"
#include "core/json_writer.h"
#include "platform/memory_preferences.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>

namespace {
QString when(Instant at, bool allDay)
{
    if (allDay)
        return Days::localDate(at).toString(Qt::ISODate);
    return at.toUtc().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss'Z'"));
}
} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir own;
    if (!own.isValid())
        return 2;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(own.path() + QStringLiteral("/config")));
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Teravin"));
    QCoreApplication::setApplicationName(QStringLiteral("Teravin Beta reference"));
    const QStringList args = app.arguments();
    if (args.size() < 4) {
        std::fprintf(stderr, "usage: print_occurrences FROM TO FILE...\n");
        return 2;
    }
    const QDate fromDay = QDate::fromString(args[1], Qt::ISODate), toDay = QDate::fromString(args[2], Qt::ISODate);
    if (!fromDay.isValid() || !toDay.isValid())
        return 2;
    MemoryPreferences preferences;
    preferences.set(Setting::calendarAccess, Consent::granted);

    // Each file in a calendar folder of its own, under its own name.
    const QString root = own.path() + QStringLiteral("/calendars");
    QList<QString> ids;
    QHash<QString, QString> names; // calendar id -> file name
    for (qsizetype i = 3; i < args.size(); ++i) {
        const QString id = QStringLiteral("c%1").arg(i);
        const QString folder = root + QLatin1Char('/') + id;
        const QFileInfo source(args[i]);
        if (!QDir().mkpath(folder) || !QFile::copy(source.absoluteFilePath(), folder + QLatin1Char('/') + source.fileName())) {
            std::fprintf(stderr, "cannot copy %s\n", qPrintable(args[i]));
            return 2;
        }
        ids.append(id);
        names.insert(id, source.fileName());
    }
    FolderCalendarStore store(root, preferences);
    store.calendars();
    for (const CalendarEvent &e : store.events(ids, Days::startOfDay(fromDay), Days::startOfDay(toDay))) {
        json::Writer out;
        out.beginObject();
        out.key("file");
        out.string(names.value(e.calendarID));
        out.key("uid");
        out.string(e.itemID);
        out.key("start");
        out.string(when(e.start, e.allDay));
        out.key("end");
        out.string(when(e.end, e.allDay));
        if (e.title) {
            out.key("title");
            out.string(*e.title);
        }
        out.key("allDay");
        out.boolean(e.allDay);
        out.endObject();
        std::printf("%s\n", out.take().constData());
    }
    return 0;
}
