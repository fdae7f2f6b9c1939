/*
 * Builds the command centre's briefing, a column of cards worked out from the stored world, the
 * frame's filter and the clock. Changes to the store, the calendars, the filter or the view's own
 * controls end in rebuildSoon(), and the rebuild() that follows makes a new body from the top
 * down. The task counts, priorities, capacity and per-space rows come from figures(), a cache
 * shared by the views; documents and reports are worked out again on each rebuild. Controls don't
 * edit the cards directly: they write to the store or the frame, or change a remembered open
 * state, and the next rebuild shows the result.
 */
#include "dashboard/views/briefing_view.h"

#include "calendar/services/bridge.h"
#include "core/date_text.h"
#include "core/identity.h"
#include "core/text.h"
#include "dashboard/briefing.h"
#include "dashboard/sections.h"
#include "dashboard/views/dashboard_card.h"
#include "dashboard/views/dashboard_view.h"
#include "dashboard/views/upcoming_card.h"
#include "finance/book.h"
#include "finance/money.h"
#include "ui/saving.h"
#include "ui/buttons.h"
#include "ui/controls.h"
#include "ui/eliding_picker.h"
#include "ui/kit.h"
#include "ui/text_size.h"
#include "ui/priority_badge.h"
#include "ui/screen_fit.h"
#include "world/store.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

namespace {

// Hands back the label it was given, so a call can sit inside addWidget() without a variable of
// its own.
QLabel *wrapped(QLabel *label)
{
    label->setWordWrap(true);
    return label;
}

} // namespace

// The signals are joined before the first rebuild, which runs at once so the view has its content
// when construction ends. Later changes go through rebuildSoon() instead. The frame is looked up
// from the parent and may be missing, so each use of m_frame here is guarded.
BriefingView::BriefingView(const Services &services, QWidget *parent)
    : QWidget(parent), m_services(services), m_frame(DashboardView::enclosing(parent)),
      m_column(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("briefing"));
    m_column->setContentsMargins(0, 0, 0, 0);
    connect(&m_services.store, &Store::worldChanged, this, &BriefingView::rebuildSoon);
    // The appointments card lists what the calendars last fetched.
    connect(&m_services.calendar, &CalendarBridge::changed, this, &BriefingView::rebuildSoon);
    // Without a frame there is no filter to follow, and the view still works on the store and the
    // calendars alone.
    if (m_frame)
        connect(m_frame, &DashboardView::briefingFilterChanged, this, &BriefingView::rebuildSoon);
    rebuild();
}

// The frame owns the filter, not this view. With no frame the result is a default QString, the
// same value that the picker's "all spaces" option carries.
QString BriefingView::filter() const { return m_frame ? m_frame->briefingFilter() : QString(); }

// The first three fields are the key the figures were worked out for; the rest are the results. A
// new input to a result needs a place in the key too, or a stale result would be taken as current.
struct BriefingView::Figures {
    quint64 revision = 0;
    QString filter;
    QDate today;
    Dashboard::TaskCounts counts;
    QList<Dashboard::Proposal> priorities;
    QList<Dashboard::AgentLoad> capacity;
    QList<Dashboard::SpaceSummary> perSpace;
};

// Returns a reference to one static shared by all instances, so a call from another view with a
// different filter may overwrite it. Callers therefore copy the part they need before going on.
// The static has no lock and relies on widgets living on the GUI thread.
const BriefingView::Figures &BriefingView::figures() const
{
    // Every store's revision is its own, so the figures of one world are
    // never taken for another's.
    static Figures kept;
    const Store &store = m_services.store;
    // The clock is read once, so the date in the key and the results come from the same instant,
    // even around midnight.
    const Instant now = m_services.clock.now();
    const QString shownFilter = filter();
    const QDate today = Days::localDate(now);
    // One differing part of the key is enough to work everything out again. Opening the settings,
    // for example, rebuilds the view with the same revision, filter and day, and the kept figures
    // serve again. The day is in the key because being due or late depends on it while the store
    // stays unchanged. The first call finds a null date here, so it does not match a real one.
    if (kept.revision != store.revision() || kept.filter != shownFilter || kept.today != today) {
        const QList<BriefingSource> shown = Dashboard::shownSources(store.world(), shownFilter);
        kept.revision = store.revision();
        kept.filter = shownFilter;
        kept.today = today;
        kept.counts = Dashboard::taskCounts(shown, now);
        kept.priorities = Dashboard::priorities(shown, now, Dashboard::shownPriorities);
        // Capacity is taken from the whole world and not from the filtered sources, so choosing a
        // space in the filter leaves it as it was. The counts, priorities and per-space rows do
        // follow the filter.
        kept.capacity = Dashboard::capacity(store.world(), now);
        kept.perSpace = Dashboard::perSpace(shown);
    }
    return kept;
}

// Puts the rebuild off through m_soon rather than running it inside the signal. Several requests
// come from switches and disclosures that sit in the very body rebuild() makes anew, so they
// should finish their own handling first.
void BriefingView::rebuildSoon() { m_soon.request(); }

// Lays out the cards in their fixed order, top to bottom. Which of them appear depends on the
// workspace's switches, on whether the world is personal and on whether there is a frame.
void BriefingView::rebuild()
{
    // Closer on a short window, for the figures under the greeting.
    auto *stack = Kit::freshBody(m_column, m_body, this, Kit::shortWindow(this) ? 12 : 20);
    // Set before any card is made, because each card takes the new body as its parent.
    m_body = stack->parentWidget();

    const World &world = m_services.store.world();
    // Worked out here as well as in figures(), since the cache keeps only results and the
    // appointments card needs the sources themselves.
    const QList<BriefingSource> shown = Dashboard::shownSources(world, filter());
    const Dashboard::TaskCounts counts = figures().counts;
    // The visibility checks below read the same workspace that the switches in settings() write
    // to, which is how a switch flipped there takes effect on the next rebuild.
    const WorkspaceData own = world.workspace();

    stack->addWidget(settings(m_body));
    if (world.isPersonal())
        stack->addWidget(filterControl(m_body));
    stack->addWidget(headerCard(m_body, Dashboard::sentence(counts)));
    if (Dashboard::visible(own, QStringLiteral("Indicadores")))
        stack->addWidget(metrics(m_body, counts.dueToday, counts.overdue, counts.review));
    // The row of two cards, each shown by its own switch.
    auto *row = new QHBoxLayout;
    row->setSpacing(18);
    if (Dashboard::visible(own, QStringLiteral("Prioridades")))
        row->addWidget(prioritiesCard(m_body), 1, Qt::AlignTop);
    if (Dashboard::visible(own, QStringLiteral("Agenda")))
        row->addWidget(UpcomingCard::make(m_services, m_frame, shown, m_body), 1, Qt::AlignTop);
    // addLayout() hands the row to the stack. With both cards switched off it is never added and
    // has no owner, so it must be deleted here or each rebuild would leak one.
    if (row->count() > 0)
        stack->addLayout(row);
    else
        delete row;
    stack->addWidget(operationalSummary(m_body));
    if (Dashboard::visible(own, QStringLiteral("Capacidade")))
        stack->addWidget(capacityCard(m_body));
    // The finance panel comes from the frame, so it needs both the stored switch and a frame. A
    // null panel is simply left out.
    if (FinanceBook::financial(own).showOnDashboard && m_frame)
        if (QWidget *finance = m_frame->panel(Panels::financeSummary, m_body))
            stack->addWidget(finance);
    if (world.isPersonal())
        stack->addWidget(permissionsCard(m_body));
    stack->addWidget(perSpaceCard(m_body));
    m_column->addWidget(m_body);
}

// Makes the disclosure header, and below it one switch per card only while it is open. The open
// state lives in the view, so it outlasts the group, which is made again on each rebuild.
QWidget *BriefingView::settings(QWidget *parent)
{
    auto *group = new QWidget(parent);
    auto *column = new QVBoxLayout(group);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto *header = new Kit::Disclosure(QStringLiteral("Personalizar o Centro de comandos"),
                                       QStringLiteral("briefingSettings"), group);
    Kit::setTextStyle(header, Kit::TextStyle::callout);
    // Must come before the test of m_settingsOpen below, as the header and the view share that
    // flag. A change only asks for a rebuild, which then comes through here again and makes or
    // leaves out the switches.
    header->keepIn(m_settingsOpen);
    column->addWidget(header, 0, Qt::AlignLeft);
    connect(header, &Kit::Disclosure::changed, this, &BriefingView::rebuildSoon);
    if (!m_settingsOpen)
        return group;

    Store &store = m_services.store;
    // Captures this call's variables by reference, so it may be used only inside settings(). The
    // read and write functions passed to it are moved on to the switch and can run much later;
    // they must hold their own copy of whatever is local to the loop, such as the name.
    const auto addSwitch = [&](const QString &label, const QString &objectName, std::function<bool()> read,
                               std::function<bool(bool)> write) {
        auto *box = new Kit::Switch(label, objectName, group);
        Kit::setTextStyle(box, Kit::TextStyle::callout);
        // The rest of the briefing follows the stored settings.
        Kit::bindStored(box, store, std::move(read), std::move(write), [this] { rebuildSoon(); });
        column->addWidget(box, 0, Qt::AlignLeft);
    };
    for (const QString &name : Dashboard::widgetNames())
        addSwitch(
            name, QStringLiteral("widgetSwitch:") + name,
            [&store, name] { return Dashboard::visible(store.world().workspace(), name); },
            [&store, name](bool on) {
                return store.updateWorkspace([&](WorkspaceData &d) { Dashboard::setVisible(d, name, on); });
            });
    // Has its own entry because the flag belongs to the finance data and not to the named widgets.
    // It is the same showOnDashboard that rebuild() checks before asking for the finance panel.
    addSwitch(
        QStringLiteral("Gráficos financeiros"), QStringLiteral("financeChartsSwitch"),
        [&store] { return FinanceBook::financial(store.world().workspace()).showOnDashboard; },
        [&store](bool on) {
            return store.updateWorkspace(
                [&](WorkspaceData &d) { FinanceBook::editFinance(d, [&](FinanceData &f) { f.showOnDashboard = on; }); });
        });
    return group;
}

// Offers all authorised spaces first, then one option for each briefing source. The list is not
// narrowed by the current filter, so the user can go straight from one space to another.
QWidget *BriefingView::filterControl(QWidget *parent)
{
    auto *row = new QWidget(parent);
    row->setMaximumWidth(Kit::textScaled(420));
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    auto *picker = Kit::name(new Kit::ElidingPicker(row), QStringLiteral("briefingFilter"), QStringLiteral("Filtrar resumo"));
    line->addWidget(Kit::fieldLabel(QStringLiteral("Filtrar resumo"), picker, Kit::TextStyle::body, row));
    QList<std::pair<QString, QString>> options{{QStringLiteral("Todos os espaços autorizados"), QString()}};
    for (const BriefingSource &s : m_services.store.world().briefingSources())
        options.append({s.name, Dashboard::filterValue(s.id)});
    Kit::fillPicker(picker, options, filter());
    line->addWidget(picker, 1);
    // QComboBox sends activated only for a choice by the user, so filling the picker above cannot
    // set the filter. The choice goes to the frame alone; the rebuild follows from its
    // briefingFilterChanged signal.
    connect(picker, &QComboBox::activated, this, [this, picker](int index) {
        if (m_frame)
            m_frame->setBriefingFilter(picker->itemData(index).toString());
    });
    return row;
}

// The sentence is passed in, built from the counts rebuild() has already taken, so it agrees with
// the figures in metrics().
QWidget *BriefingView::headerCard(QWidget *parent, const QString &sentence)
{
    // On a short window the greeting and the figures close up around their
    // lines, so that the figures show whole with any font.
    auto *card = Kit::shortWindow(parent) ? new DashboardCard(parent, 4, 12) : new DashboardCard(parent);
    card->setObjectName(QStringLiteral("briefingHeader"));
    const Instant now = m_services.clock.now();
    QLabel *hello = Kit::plainLabel(Dashboard::greeting(m_services.store.world(), now), Kit::TextStyle::boldTitle2, card);
    hello->setObjectName(QStringLiteral("greeting"));
    card->column()->addWidget(wrapped(hello));
    QLabel *date = Kit::secondaryLabel(Dashboard::longDate(now), Kit::TextStyle::body, card);
    date->setObjectName(QStringLiteral("briefingDate"));
    card->column()->addWidget(date);
    QLabel *text = Kit::plainLabel(sentence, Kit::TextStyle::body, card);
    text->setObjectName(QStringLiteral("briefingSentence"));
    card->column()->addWidget(wrapped(text));
    card->column()->addWidget(DashboardKit::symbolText(
        QStringLiteral("externaldrive"),
        QStringLiteral("Dados locais e calendários autorizados · sem consulta automática de e-mail"),
        Kit::TextStyle::caption, Kit::Color::secondary, card));
    return card;
}

// Makes one tile for each entry of the table below, all with the same stretch so that they share
// the width evenly. Object names are built from the visible titles, so rewording a title also
// renames its tile and its value label.
QWidget *BriefingView::metrics(QWidget *parent, int today, int late, int review)
{
    auto *row = new QWidget(parent);
    row->setObjectName(QStringLiteral("metrics"));
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(12);
    const struct {
        QString title, icon;
        int value;
    } tiles[] = {{QStringLiteral("Hoje"), QStringLiteral("calendar"), today},
                 {QStringLiteral("Em atraso"), QStringLiteral("exclamationmark.circle"), late},
                 {QStringLiteral("Aprovações"), QStringLiteral("checkmark.seal"), review}};
    // On a short window each figure stands beside its name, a line of its
    // own, so the figures show whole under the greeting with any font.
    const bool isShort = Kit::shortWindow(parent);
    for (const auto &t : tiles) {
        auto *tile = isShort ? new DashboardCard(row, 2, 10) : new DashboardCard(row, 10);
        tile->setObjectName(QStringLiteral("metric:") + t.title);
        QWidget *name = DashboardKit::symbolText(t.icon, t.title, Kit::TextStyle::body, Kit::Color::secondary, tile);
        QLabel *value = Kit::plainLabel(QString::number(t.value), Kit::TextStyle::title, tile);
        // A figure read at a glance: well over the title's size.
        value->setFont(Kit::font(Kit::TextStyle::boldTitle, isShort ? 1.0 : 32.0 / 18));
        value->setObjectName(QStringLiteral("metricValue:") + t.title);
        if (isShort) {
            auto *beside = new QHBoxLayout;
            beside->addWidget(name, 1, Qt::AlignVCenter);
            beside->addWidget(value, 0, Qt::AlignVCenter);
            tile->column()->addLayout(beside);
        } else {
            tile->column()->addWidget(name);
            tile->column()->addWidget(value);
        }
        line->addWidget(tile, 1);
    }
    return row;
}

// Lists the first proposals in the order figures() holds them, or an empty notice when there are
// none. Each row is a button that leads to its task or to the task's space.
QWidget *BriefingView::prioritiesCard(QWidget *parent)
{
    auto *card = new DashboardCard(parent);
    card->setObjectName(QStringLiteral("prioritiesCard"));
    card->column()->addWidget(Kit::plainLabel(QStringLiteral("Prioridades propostas"), Kit::TextStyle::headline, card));
    card->column()->addWidget(
        wrapped(Kit::secondaryLabel(QStringLiteral("Ordenadas por atraso, prioridade e prazo."), Kit::TextStyle::caption, card)));
    // A copy of the list, which Qt shares until one side changes, so the rows stay valid if the
    // cache is filled again.
    const QList<Dashboard::Proposal> all = figures().priorities;
    if (all.isEmpty())
        card->column()->addWidget(DashboardKit::empty(QStringLiteral("Sem tarefas pendentes"),
                                                      QStringLiteral("Adiciona a primeira tarefa para organizar o teu dia."),
                                                      card));
    // Stops at the shorter of the list and the limit, and does nothing for an empty list. The
    // index names the row by its place, priority:0 being the first proposal.
    for (qsizetype i = 0; i < all.size() && i < Dashboard::shownPriorities; ++i) {
        const Dashboard::Proposal p = all[i];
        auto *row = Kit::RowButton::withFace(QStringLiteral("priority:%1").arg(i), p.task.title, card);
        row->setFill(QColor(255, 255, 255, 9), 8);
        auto *lines = new QVBoxLayout(row);
        lines->setContentsMargins(10, 10, 10, 10);
        lines->setSpacing(5);
        lines->addWidget(DashboardKit::rowText(p.task.title, Kit::TextStyle::boldBody, 0, Kit::Color::text, row));
        auto *meta = new QHBoxLayout;
        QLabel *space = DashboardKit::rowText(p.spaceName, Kit::TextStyle::caption, 2, Kit::Color::secondary, row);
        space->setObjectName(QStringLiteral("prioritySpace"));
        meta->addWidget(space, 1);
        meta->addWidget(new PriorityBadge(p.task.priority, row), 0, Qt::AlignTop);
        lines->addLayout(meta);
        // The card is half the section wide: long titles wrap, and the row
        // grows with them.
        row->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        card->column()->addWidget(row);
        // The proposal is captured by value, since the list is gone by the time of a click.
        // Whether its space is active is asked at the click, as that may have changed since the
        // row was made. In the active space the editor's space is set before the record opens; for
        // another space the click only opens that space, and the task is not opened with it.
        connect(row, &QPushButton::clicked, this, [this, p] {
            if (m_services.store.world().isActive(p.spaceID)) {
                if (!m_frame)
                    return;
                m_frame->setEditorSpaceID(p.spaceID);
                m_frame->openRecord(WorkspaceRecord(p.task));
            } else {
                m_services.store.openSpace(p.spaceID);
            }
        });
    }
    return card;
}

// Shows due documents and today's reports, each part only when it has entries. Both lists come
// from the whole world, so the briefing filter does not narrow them.
QWidget *BriefingView::operationalSummary(QWidget *parent)
{
    auto *card = new DashboardCard(parent, 12, 16, 12, 0.035);
    card->setObjectName(QStringLiteral("operationalSummary"));
    const World &world = m_services.store.world();
    const Instant now = m_services.clock.now();
    const QList<Dashboard::DueDocument> docs = Dashboard::dueDocuments(world, now);
    if (!docs.isEmpty()) {
        card->column()->addWidget(
            Kit::plainLabel(QStringLiteral("Documentos vencidos e a vencer"), Kit::TextStyle::headline, card));
        for (qsizetype i = 0; i < docs.size() && i < Dashboard::shownDocuments; ++i) {
            const Dashboard::DueDocument &d = docs[i];
            auto *row = new QWidget(card);
            row->setObjectName(QStringLiteral("dueDocument:%1").arg(i));
            auto *line = new QHBoxLayout(row);
            line->setContentsMargins(0, 0, 0, 0);
            // The title has stretch 2 and the space name stretch 1, so spare width is shared two
            // to one between them. The direction and the amount have no stretch and keep to their
            // own size.
            line->addWidget(DashboardKit::rowText(d.entry.title, Kit::TextStyle::body, 2, Kit::Color::text, row), 2);
            line->addWidget(Kit::plainLabel(d.direction(), Kit::TextStyle::caption, row));
            line->addWidget(Kit::plainLabel(Money::format(d.entry.cents), Kit::TextStyle::boldBody, row));
            QLabel *space = DashboardKit::rowText(d.spaceName, Kit::TextStyle::caption, 2, Kit::Color::secondary, row);
            space->setObjectName(QStringLiteral("dueDocumentSpace"));
            line->addWidget(space, 1);
            card->column()->addWidget(row);
        }
    }
    const QList<LocalReport> reports = Dashboard::todayReports(world, now);
    if (!reports.isEmpty()) {
        // The title carries the full number of reports even while the list is closed. The blocks
        // themselves are made only when m_reportsOpen is set, and toggling the header asks for a
        // rebuild to add or drop them.
        auto *header = new Kit::Disclosure(Dashboard::reportsTitle(int(reports.size())),
                                           QStringLiteral("todayReports"), card);
        header->keepIn(m_reportsOpen);
        card->column()->addWidget(header, 0, Qt::AlignLeft);
        connect(header, &Kit::Disclosure::changed, this, &BriefingView::rebuildSoon);
        if (m_reportsOpen)
            for (const LocalReport &r : reports) {
                auto *block = new QWidget(card);
                auto *lines = new QVBoxLayout(block);
                lines->setContentsMargins(0, 8, 0, 8);
                lines->setSpacing(6);
                lines->addWidget(Kit::plainLabel(Dashboard::reportAuthor(world, r), Kit::TextStyle::boldBody, block));
                lines->addWidget(wrapped(Kit::plainLabel(r.text, Kit::TextStyle::callout, block)));
                lines->addWidget(Kit::secondaryLabel(Text::shortTime(r.date), Kit::TextStyle::caption, block));
                card->column()->addWidget(block);
            }
    }
    return card;
}

// One line per agent load, in the order figures() gives them, closed by a note on what the counts
// do not cover. The list is copied for the same reason as in prioritiesCard().
QWidget *BriefingView::capacityCard(QWidget *parent)
{
    auto *card = new DashboardCard(parent);
    card->setObjectName(QStringLiteral("capacityCard"));
    card->column()->addWidget(
        Kit::plainLabel(QStringLiteral("Distribuição de trabalho neste espaço"), Kit::TextStyle::headline, card));
    const QList<Dashboard::AgentLoad> rows = figures().capacity;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        auto *line = new QHBoxLayout;
        line->addWidget(DashboardKit::rowText(rows[i].name, Kit::TextStyle::body, 2, Kit::Color::text, card), 1);
        QLabel *counts = Kit::secondaryLabel(rows[i].counts(), Kit::TextStyle::body, card);
        counts->setObjectName(QStringLiteral("capacity:%1").arg(i));
        line->addWidget(counts);
        card->column()->addLayout(line);
    }
    card->column()->addWidget(wrapped(Kit::secondaryLabel(
        QStringLiteral("Contagem de tarefas; ainda não estima horas ou disponibilidade real."), Kit::TextStyle::caption,
        card)));
    return card;
}

// Has one switch for each space that can join the briefing, bound to the workspace's
// briefingSpaces. rebuild() adds this card only in a personal world, as it does the filter.
QWidget *BriefingView::permissionsCard(QWidget *parent)
{
    auto *card = new DashboardCard(parent);
    card->setObjectName(QStringLiteral("briefingPermissions"));
    card->column()->addWidget(
        Kit::plainLabel(QStringLiteral("Espaços incluídos no briefing"), Kit::TextStyle::headline, card));
    card->column()->addWidget(wrapped(Kit::secondaryLabel(
        QStringLiteral("Autoriza apenas a leitura dos dados locais para este resumo. As equipas permanecem "
                       "independentes."),
        Kit::TextStyle::caption, card)));
    for (const CampusSpace *space : Dashboard::includableSpaces(m_services.store.world())) {
        // The id is copied because the switch's functions outlive this loop, while the pointer
        // leads into a world that may have changed by then.
        const QUuid id = space->id;
        auto *box = new Kit::Switch(space->name, QStringLiteral("includeSpace:") + uuidText(id), card);
        Store &store = m_services.store;
        Kit::bindStored(
            box, store, [&store, id] { return store.world().workspace().briefingSpaces.contains(id); },
            [&store, id](bool on) {
                return store.updateWorkspace([&](WorkspaceData &d) { Dashboard::setIncluded(d, id, on); });
            },
            [this] {
                // The briefing covers every included space again, whatever
                // the change's outcome.
                if (m_frame)
                    m_frame->setBriefingFilter(QString());
                // Asked for directly because without a frame no filter signal would bring the
                // rebuild.
                rebuildSoon();
            });
        card->column()->addWidget(box, 0, Qt::AlignLeft);
    }
    return card;
}

// One line per summarised space, with its counts and a button. The rows were worked out from the
// filtered sources, so a filter on one space shortens this card too.
QWidget *BriefingView::perSpaceCard(QWidget *parent)
{
    auto *card = new DashboardCard(parent);
    card->setObjectName(QStringLiteral("perSpaceCard"));
    card->column()->addWidget(Kit::plainLabel(QStringLiteral("Por espaço"), Kit::TextStyle::headline, card));
    const QList<Dashboard::SpaceSummary> rows = figures().perSpace;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QUuid id = rows[i].id;
        auto *line = new QHBoxLayout;
        QLabel *name = DashboardKit::rowText(rows[i].name, Kit::TextStyle::body, 2, Kit::Color::text, card);
        name->setObjectName(QStringLiteral("spaceName:%1").arg(i));
        line->addWidget(name, 1);
        QLabel *counts = Kit::secondaryLabel(rows[i].counts(), Kit::TextStyle::body, card);
        counts->setObjectName(QStringLiteral("spaceCounts:%1").arg(i));
        line->addWidget(counts);
        QPushButton *open = Kit::button(QStringLiteral("Abrir"), QStringLiteral("openSpace:%1").arg(i), card);
        // The buttons all read the same, so the space's name is given as the description to tell
        // them apart for assistive technology.
        open->setAccessibleDescription(rows[i].name);
        // For the active space the button goes to the tasks section, which needs the frame; for
        // another it opens the space through the store, which works without one. The test is made
        // at the click, not when the row is built.
        connect(open, &QPushButton::clicked, this, [this, id] {
            if (m_services.store.world().isActive(id)) {
                if (m_frame)
                    m_frame->setSection(SectionId::tasks);
            } else {
                m_services.store.openSpace(id);
            }
        });
        line->addWidget(open);
        card->column()->addLayout(line);
    }
    return card;
}
