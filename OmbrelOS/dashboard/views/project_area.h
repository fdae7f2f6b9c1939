#pragma once
// The command centre's section "Projetos": the template panel, the archive
// switch and one card per project of the active space that the switch and
// the search show, gathering its client, tasks and progress, appointments
// of the coming 30 days, attachments and finance entries. A card opens its
// project, tasks and appointments in the frame's editors, archives or
// restores the project, saves it as a template and starts a task in it.
// The cards are made as they come into view; after a commit only the cards
// whose project changed are made again.
#include "dashboard/projects.h"
#include "ui/coalesced.h"
#include "ui/services.h"

#include <QDate>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QUuid>
#include <QWidget>
#include <optional>

class DashboardView;
class QVBoxLayout;
namespace Kit {
class LazyRows;
class Ruler;
}
class TemplateView;
struct WorkProject;

class ProjectArea final : public QWidget {
    Q_OBJECT
public:
    // Inside a command centre (found among `parent`'s ancestors); outside
    // one the archive switch starts off and the opening actions do nothing.
    ProjectArea(const Services &services, QWidget *parent = nullptr);

    TemplateView *templates() const { return m_templates; }

private:
    void rebuildSoon();
    void rebuild();
    struct TaskLine;
    struct AppointmentLine;
    struct Card;
    Card cardOf(const WorkProject &project, int index);
    QWidget *card(const Card &c, QWidget *parent);
    // The height of a project's card, from what it shows.
    static int cardHeight(const Card &c, const Kit::Ruler &ruler);
    // The blocks of a project's card, top to bottom.
    void cardHeader(QVBoxLayout *column, QWidget *card, const Card &c);
    void cardCaptions(QVBoxLayout *column, QWidget *card, const Card &c);
    void cardProgress(QVBoxLayout *column, QWidget *card, const Card &c);
    void cardTasks(QVBoxLayout *column, QWidget *card, const Card &c);
    void cardAppointments(QVBoxLayout *column, QWidget *card, const Card &c);
    void cardFooter(QVBoxLayout *column, QWidget *card, const Card &c);
    void openAppointment(const QUuid &projectID, const QString &occurrence);
    // What a project's card sums up, worked out once for the card's value
    // and kept only for this turn.
    Dashboard::ProjectSummary summary(const WorkProject &project, bool tasks = true);
    bool archived() const;
    void setArchived(bool on);
    QString query() const;

    Services m_services;
    QPointer<DashboardView> m_frame;
    TemplateView *m_templates;
    QVBoxLayout *m_column;
    QPointer<QWidget> m_empty;
    QList<WorkProject> m_shown; // the projects listed, in order
    std::shared_ptr<const Dashboard::ProjectSummaries> m_summaries;
    QList<WorkTask> m_spaceTasks; // what m_summaries was summed up from
    QDate m_summariesDay;
    Kit::LazyRows *m_cards = nullptr; // made as they come into view
    Kit::Coalesced m_soon{this, [this] { rebuild(); }};
    bool m_archived = false; // outside a command centre
    // Groups the user opened; the view's own, never stored.
    QSet<QUuid> m_tasksOpen, m_appointmentsOpen;
};
