#pragma once
// The agenda of the active space: day, week and month views over its own
// appointments and the desktop calendars it consults, the panel that
// connects and chooses those calendars, and the open tasks that can be
// dropped on a day to reserve an hour. Everything shown is read from the
// store and the bridge at each rebuild; only the view state lives here.
#include "calendar/calendar_screen.h"
#include "ui/coalesced.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>

class CalendarBridge;
class Clock;

class QLabel;
class QPushButton;
class QVBoxLayout;
class Store;
class WorkspaceEditor;
class WorkspaceRecord;
struct WorkTask;
namespace Kit {
class Ruler;
} // namespace Kit

class CalendarView final : public QWidget {
    Q_OBJECT
public:
    CalendarView(Store &store, CalendarBridge &calendar, const Clock &clock, bool configure = false,
                 QWidget *parent = nullptr);

    const CalendarScreen::State &state() const { return m_state; }
    bool settingsShown() const { return m_settings; }
    // The sheets open right now, or null.
    WorkspaceEditor *editor() const;
    QDialog *externalEditor() const;

    // The one fetch of desktop events: around the anchor, for the space's choice.
    void refresh();
    void shift(int value);
    void setMode(const QString &mode);
    void select(Instant day);
    // A dropped text on `day`: opens the editor on a new work block when it
    // names a task of the active space; anything else is ignored.
    void dropText(Instant day, const QString &text);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void scheduleRebuild();
    void rebuild();
    QWidget *buildHeaderRow();
    QWidget *buildConnection();
    QWidget *buildCell(const CalendarScreen::DayCell &cell);
    QWidget *buildDetails(const QList<CalendarItem> &items);
    QWidget *detailRow(const CalendarScreen::DetailRow &row, QWidget *parent);
    // The heights of a day's rows, from what they show.
    static int detailRowHeight(const CalendarScreen::DetailRow &row, const Kit::Ruler &ruler);
    static int deadlineRowHeight(const WorkTask &task, const Kit::Ruler &ruler);
    QWidget *buildTasks();
    void openRecord(const WorkspaceRecord &record);
    void openExternal(const CalendarItem &item);
    QList<QString> ids() const;

    Store &m_store;
    CalendarBridge &m_calendar;
    const Clock &m_clock;
    bool m_configure;
    CalendarScreen::State m_state;
    bool m_settings = false;
    bool m_tasksOpen = false;
    bool m_shownOnce = false;
    QVBoxLayout *m_column = nullptr;
    QWidget *m_body = nullptr;
    QPointer<WorkspaceEditor> m_editor;
    QPointer<QDialog> m_external;
    Kit::Coalesced m_soon{this, [this] { rebuild(); }};
};
