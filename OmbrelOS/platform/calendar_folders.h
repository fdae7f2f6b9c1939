#pragma once
// The user's calendars as desktop calendar tools keep them: one folder per
// calendar under a root folder, one .ics file per event (the layout that
// vdirsyncer and khal share). This is where the folders are found, watched
// and looked into, and where the user's leave to read them is asked for
// and remembered (in Setting::calendarAccess); what the files hold is read
// by CalendarFiles.
#include "platform/calendar_store.h"

#include <QFileSystemWatcher>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <functional>

class Preferences;

class CalendarFolders final : public QObject {
    Q_OBJECT
public:
    // Asks the user whether the program may read the calendars kept under
    // `root`, and calls `answer` with the choice, later, on the main thread.
    using Prompt = std::function<void(const QString &root, std::function<void(bool granted)> answer)>;

    // The user's answer to the access request is kept in `preferences`.
    CalendarFolders(QString root, Preferences &preferences, Prompt prompt = {}, QObject *parent = nullptr);

    // The root folder the settings name, or ~/.calendars when they name none.
    static QString configuredRoot(const Preferences &preferences);

    const QString &root() const { return m_root; }
    // Whether the user has granted the program access to the calendars.
    bool authorized() const;
    // Asks the user for access. `done` runs later on the main thread, never
    // from inside this call; a grant or a refusal is remembered.
    void requestAccess(std::function<void(CalendarAnswer)> done);

    struct Folder {
        CalendarInfo info; // its id is the folder's name, never a path
        QString path;
    };
    // The calendar folders under the root, by name, with their names and
    // whether they take changes; from then on they are watched. Main thread.
    QList<Folder> scan();
    // The event files of one folder, by name, as full paths. Any thread.
    static QStringList eventFiles(const QString &folder);

    // How long the folders must stay still before a change is announced.
    static constexpr int settleMs = 400;

Q_SIGNALS:
    // A calendar folder, or the root, changed outside the program: once per
    // burst of changes (a sync tool rewriting a thousand files), when the
    // folders have stayed still for `settleMs`.
    void changed();

private:
    QString m_root;
    Preferences &m_preferences;
    Prompt m_prompt;
    QFileSystemWatcher m_watcher;
    QTimer m_settle;
};
