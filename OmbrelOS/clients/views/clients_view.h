#pragma once
// The client dossiers of the active space as cards: the active ones or,
// with "Arquivo", the archived ones. One card at a time opens into the
// client's dossier (projects, tasks, the next 30 days, the year's figures)
// and its monthly content routine. Everything shown is read from the store
// and the calendar bridge at each rebuild; only view state lives here. Only
// the cards in view are made (Kit::LazyRows): a rebuild remakes the cards
// whose client changed, and the open one, whose dossier reads the world.
#include "calendar/calendar_item.h"
#include "clients/dossier.h"
#include "clients/views/client_badge.h"
#include "records/reference.h"
#include "ui/coalesced.h"

#include <QDialog>
#include <QPointer>
#include <QSet>
#include <QWidget>
#include <functional>

class CalendarBridge;
class Clock;
class ClientEditor;

class QLabel;
class QVBoxLayout;
class Store;
class WorkspaceEditor;
namespace Kit {
class LazyRows;
class Ruler;
}

class ClientsView final : public QWidget {
    Q_OBJECT
public:
    // Opens the editor of a calendar occurrence of a space; without one the
    // screen shows the occurrence in brief.
    using EventEditorFactory =
        std::function<QDialog *(Store &, CalendarBridge &, const CalendarItem &, const QUuid &spaceID, QWidget *parent)>;

    ClientsView(Store &store, CalendarBridge &calendar, const Clock &clock, QWidget *parent = nullptr);

    void setEventEditorFactory(EventEditorFactory factory) { m_eventEditor = std::move(factory); }

    // ---- View state ----------------------------------------------------
    const std::optional<QUuid> &selected() const { return m_selected; }
    bool archived() const { return m_archived; }
    void setArchived(bool on);
    Instant month() const { return m_month; }
    void setMonth(Instant month) { m_month = month; }
    const QString &agent() const { return m_agent; }
    void setAgent(const QString &agent) { m_agent = agent; }
    const std::optional<WorkClient> &editing() const { return m_editor; }
    const std::optional<WorkspaceRecord> &record() const { return m_record; }
    const std::optional<CalendarItem> &externalEvent() const { return m_externalEvent; }

    // The sheets open right now, or null.
    ClientEditor *clientEditor() const;
    WorkspaceEditor *recordEditor() const;
    QDialog *eventSheet() const;

    // ---- Actions -------------------------------------------------------
    void toggle(const QUuid &clientID);        // the badge-and-name button
    void newClient();                          // "Novo cliente / entidade"
    void edit(const WorkClient &client);       // "Editar"
    void archive(const WorkClient &client);    // "Arquivar" / "Repor"
    void openRecord(const WorkspaceRecord &record);
    void openExternal(const CalendarItem &item);
    // "Criar planeamento deste mês" (keep false) and "Ativar rotina mensal".
    void generate(const WorkClient &client, bool keep);
    // The calendars of the space around now: the one fetch of this screen.
    void refreshCalendar();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void scheduleRebuild();
    void rebuild();
    struct Card;
    Card cardOf(const WorkClient &client);
    QWidget *card(const Card &client, QWidget *parent);
    // The height of a client's card, from what it shows.
    static int cardHeight(const Card &client, const Kit::Ruler &ruler);
    QWidget *details(const WorkClient &client, QWidget *parent);
    // The blocks of an open dossier, top to bottom.
    void dossierContact(QVBoxLayout *column, QWidget *box, const ClientDossier::Dossier &d);
    void dossierProjects(QVBoxLayout *column, QWidget *box, const ClientDossier::Dossier &d);
    void dossierTasks(QVBoxLayout *column, QWidget *box, const WorkClient &client, const ClientDossier::Dossier &d);
    void dossierAgenda(QVBoxLayout *column, QWidget *box, const WorkClient &client, const ClientDossier::Dossier &d);
    void dossierFinance(QVBoxLayout *column, QWidget *box, const ClientDossier::Dossier &d);
    void dossierRoutine(QVBoxLayout *column, QWidget *box, const WorkClient &client, const ClientDossier::Dossier &d);
    QWidget *disclosure(const QString &objectName, const QString &title, QSet<QUuid> &open, const QUuid &client,
                        const QList<QWidget *> &rows, QWidget *parent);

    Store &m_store;
    CalendarBridge &m_calendar;
    const Clock &m_clock;
    EventEditorFactory m_eventEditor;

    std::optional<WorkspaceRecord> m_record;
    std::optional<CalendarItem> m_externalEvent;
    std::optional<WorkClient> m_editor;
    std::optional<QUuid> m_selected;
    Instant m_month;
    QString m_agent;
    bool m_archived = false;
    // Open disclosure groups, by client, kept across rebuilds.
    QSet<QUuid> m_tasksOpen, m_agendaOpen;

    ClientLogos m_logos;
    QPointer<ClientEditor> m_editorSheet;
    QPointer<WorkspaceEditor> m_recordSheet;
    QPointer<QDialog> m_eventSheet;
    QList<WorkClient> m_clients; // listed, in order
    // Counts rebuilds: the open card, whose dossier reads the whole world,
    // is made again at each.
    quint64 m_generation = 0;
    QLabel *m_hint = nullptr;
    Kit::LazyRows *m_cards = nullptr;
    Kit::Coalesced m_soon{this, [this] { rebuild(); }};
};
