#pragma once
// The command centre: the main work area of the active space. A sidebar of
// the fourteen sections, a header (section, space, search field, new-record
// button) and the selected section's screen, taken from the screen registry.
// It owns the view state its panels share and presents the two editor
// sheets; it changes the world only through the sheets and panels.
#include "calendar/calendar_item.h"
#include "dashboard/sections.h"
#include "records/reference.h"
#include "ui/coalesced.h"
#include "ui/screens.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>


class QLabel;
class QPushButton;
class QScrollArea;
class QSpacerItem;
class QVBoxLayout;
namespace Kit {
class RowButton;
class TextField;
} // namespace Kit

class DashboardView : public QWidget, public SectionHost {
    Q_OBJECT
public:
    // Opens the event editor for a desktop calendar item of a space (set by
    // the window that holds the command centre).
    using EventEditorFactory =
        std::function<QDialog *(const Services &, const CalendarItem &, const QUuid &spaceID, QWidget *parent)>;

    DashboardView(const Services &services, const SectionSource &screens, std::function<void()> openChat,
                  SectionId initialSection = SectionId::today, QWidget *parent = nullptr);
    // The same without its section's screen yet, for a window that makes a
    // command centre over several turns: makeSection() adds it.
    struct SectionLater {};
    DashboardView(const Services &services, const SectionSource &screens, std::function<void()> openChat,
                  SectionId initialSection, SectionLater, QWidget *parent);
    // Makes the section's screen of one made with SectionLater (nothing when
    // it has one).
    void makeSection();
    bool hasSection() const;

    // The command centre a panel sits in, or null outside one.
    static DashboardView *enclosing(QWidget *widget);

    const Services &services() const { return m_services; }
    const std::function<void()> &openChat() const { return m_openChat; }
    void openChatSheet() override;

    // ---- Shared view state ---------------------------------------------
    SectionId section() const { return m_section; }
    // Any change of section: the editor space returns to the active space
    // and the briefing, projects and clients refresh the calendars.
    void setSection(SectionId section);
    // A tap on a sidebar row: also clears the search and the agenda's
    // settings request, even when the row is already selected.
    void tapSection(SectionId section);
    // The agenda with its calendar settings open.
    void openCalendarSettings() override;
    bool calendarSetup() const override { return m_calendarSetup; }
    QWidget *panel(const QString &id, QWidget *parent) override;
    QWidget *setupPanel(const QString &id, const QUuid &spaceID, QWidget *parent) override;

    const QString &query() const { return m_query; }
    void setQuery(const QString &text);
    bool matches(const QString &text) const;

    const QString &briefingFilter() const { return m_briefingFilter; }
    void setBriefingFilter(const QString &value);

    // The task and project areas' switches, kept for the frame's lifetime.
    bool board = true;
    bool archived = false;
    QString assigneeFilter = QStringLiteral("All");
    bool grid = false;

    // True unless the active space hides the briefing card `widget`.
    bool visible(const QString &widget) const;

    // ---- Editors -------------------------------------------------------
    const std::optional<QUuid> &editorSpaceID() const { return m_editorSpaceID; }
    void setEditorSpaceID(const std::optional<QUuid> &id) { m_editorSpaceID = id; }
    const std::optional<WorkspaceRecord> &editor() const { return m_editor; }
    // Opens the record editor on `record` for editorSpaceID (or the active
    // space). Nothing is stored until the editor saves.
    void openRecord(const WorkspaceRecord &record);
    const std::optional<CalendarItem> &externalEditor() const { return m_externalEditor; }
    void openExternal(const CalendarItem &item);
    void setEventEditorFactory(EventEditorFactory factory) { m_eventEditor = std::move(factory); }

    // The header's new-record button: its text for this section, if any,
    // and its action.
    std::optional<QString> newLabel() const;
    void createRecord();

    // Refreshes the calendars every briefing source asks for.
    void refreshCalendar();

Q_SIGNALS:
    void sectionChanged();
    void queryChanged();
    void briefingFilterChanged();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // On a short window (a laptop's screen at a large scale) the section's
    // large title and the space's name under it take less of the height,
    // which goes to the section itself.
    void fitTitles();
    // The sidebar's width: as drawn where the window has the room, its share
    // of a narrower window's, and its sections' symbols alone where the
    // window is too narrow for them and a section.
    void fitSidebar();
    QWidget *buildSidebar();
    void refreshSidebar();
    // Draws the sidebar's rows closer where its height lacks the room the
    // rows were drawn with, before the list scrolls.
    void fitRows();
    // Scrolls the sidebar to the chosen section's row.
    void revealChosenRow();
    void refreshHeader();
    void showContent();
    void worldPublished();

    Services m_services;
    const SectionSource &m_screens;
    std::function<void()> m_openChat;

    SectionId m_section;
    bool m_calendarSetup = false;
    bool m_prepared = false; // the sections made ahead what they could
    QString m_query;
    QString m_briefingFilter;
    std::optional<WorkspaceRecord> m_editor;
    std::optional<QUuid> m_editorSpaceID;
    std::optional<CalendarItem> m_externalEditor;
    EventEditorFactory m_eventEditor;
    QPointer<QDialog> m_editorSheet, m_externalSheet;

    QWidget *m_sidebar = nullptr;
    QWidget *m_stored = nullptr;
    // The sidebar's texts beside its symbols: hidden where it shows the
    // symbols alone.
    QList<QWidget *> m_sidebarWords;
    bool m_symbolsOnly = false;
    int m_sidebarLeast = 0;
    QList<Kit::RowButton *> m_rows;
    QVBoxLayout *m_rowsColumn = nullptr;
    QScrollArea *m_sectionList = nullptr;
    // The room after the last row, grown where the list must scroll past
    // its end to start at a row's edge.
    QSpacerItem *m_rowsEnd = nullptr;
    Kit::Coalesced m_reveal{this, [this] { revealChosenRow(); }};
    QLabel *m_inboxCount = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_room = nullptr;
    Kit::TextField *m_search = nullptr;
    QPushButton *m_new = nullptr;
    QVBoxLayout *m_main = nullptr;
    QVBoxLayout *m_titles = nullptr;
    std::optional<bool> m_short; // whether the titles are made small for a short window
    QPointer<QScrollArea> m_content;
};
