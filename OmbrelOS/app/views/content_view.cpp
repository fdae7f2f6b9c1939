#include "app/views/content_view.h"

#include "agents/views/run_outcomes.h"
#include "app/services/due_check.h"
#include "app/shell.h"
#include "ui/saving.h"
#include "ui/brand.h"
#include "ui/coalesced.h"
#include "app/views/screen_table.h"
#include "architect/views/architect_screens.h"
#include "ui/buttons.h"
#include "ui/kit.h"
#include "ui/lines_label.h"
#include "ui/panel.h"
#include "ui/screen_fit.h"
#include "app/views/welcome_view.h"
#include "shared/views/event_editor.h"
#include "core/identity.h"
#include "dashboard/sections.h"
#include "dashboard/views/dashboard_view.h"
#include "office/office_layout.h"
#include "shared/views/animation_clock.h"
#include "office/views/living_office.h"
#include "world/store.h"

#include <QApplication>
#include <QBoxLayout>
#include <QDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <algorithm>
#include <utility>

namespace {

QString alertTitle() { return QStringLiteral("Não foi possível concluir"); }
QString restoredText() { return QStringLiteral("Cópia do campus reposta."); }

// The living office's floor: a sage-green panel with rounded corners that
// holds the scene.
QWidget *officeArea(LivingOffice *scene, QWidget *parent)
{
    auto *area = new Kit::Panel(parent, 20);
    area->setObjectName(QStringLiteral("livingOffice"));
    area->setFill(Kit::rgb({0.72, 0.77, 0.68}));
    area->setClipped(true);
    auto *fill = new QVBoxLayout(area);
    fill->setContentsMargins(0, 0, 0, 0);
    scene->setParent(area);
    fill->addWidget(scene);
    return area;
}

} // namespace

ContentView::ContentView(const Services &services, const ScreenRegistry &screens, QWidget *parent)
    : QWidget(parent), m_services(services), m_screens(screens), m_store(services.store),
      m_dashboardStart(SectionId::today), m_dashboardNavigation(newId()),
      m_life(services.clock), m_activeSpace(m_store.world().activeSpaceID),
      m_saySoon(this, [this] { Kit::announceOutcome(m_toSay); })
{
    setObjectName(QStringLiteral("contentView"));
    QPalette background = palette();
    background.setColor(QPalette::Window, Kit::rgb({0.065, 0.08, 0.105}));
    setPalette(background);
    setAutoFillBackground(true);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    buildHeader(column);

    // The main area.
    m_mainArea = new QVBoxLayout;
    m_mainArea->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_mainArea, 1);

    buildStatusBar(column);
    listenToTheStore();
    AgentsViews::announceRunOutcomes(services.runner, m_store, this);

    m_minute.setInterval(60 * 1000);
    connect(&m_minute, &QTimer::timeout, this, [this] { DueCheck::tick(m_store); });
    m_minute.start();
    // A timer rather than a posted call: it fires once the window has
    // handled what came meanwhile (input, the timers due before it), so the
    // window answers between making the screen and showing it.
    m_placeSoon.setSingleShot(true);
    m_placeSoon.setInterval(0);
    connect(&m_placeSoon, &QTimer::timeout, this, [this] {
        auto *centre = qobject_cast<DashboardView *>(m_coming.data());
        if (centre && !centre->hasSection()) {
            centre->makeSection();
            m_placeSoon.start();
            return;
        }
        placeComing();
        refreshHeader();
    });

    refresh();
}

// The wordmark, the space's button and the header's actions.
void ContentView::buildHeader(QVBoxLayout *column)
{
    auto *header = new QHBoxLayout;
    header->setContentsMargins(20, 20, 20, 20);
    header->setSpacing(12);
    m_wordmark = new TeravinWordmark(this);
    header->addWidget(m_wordmark);
    // The space's name is shown whole where the header has the room, and
    // cut where it lacks it, so the buttons after it always stay in the window.
    m_spaceButton = new Kit::ElidingButton(QStringLiteral("spaceButton"), this);
    Kit::setSymbol(m_spaceButton, QStringLiteral("building.2.crop.circle"));
    // Its name is the space's; what it is for is said apart.
    m_spaceButton->setAccessibleDescription(QStringLiteral("Espaço ativo · abre o campus"));
    header->addWidget(m_spaceButton);
    header->addStretch();
    m_modeToggle = Kit::button(QString(), QStringLiteral("modeToggle"), this);
    header->addWidget(m_modeToggle);
    QPushButton *build = Kit::button(QStringLiteral("Construir"), QStringLiteral("buildButton"), this, QStringLiteral("hammer"));
    QPushButton *team = Kit::button(QStringLiteral("Equipa e postos"), QStringLiteral("teamButton"), this, QStringLiteral("person.2"));
    QPushButton *chat = Kit::button(QStringLiteral("Conversar"), QStringLiteral("chatButton"), this,
                                    QStringLiteral("bubble.left.and.bubble.right"));
    QPushButton *find = Kit::button(QStringLiteral("Pesquisa"), QStringLiteral("searchButton"), this, QStringLiteral("magnifyingglass"));
    // Told apart from the command centre's section of the same name.
    find->setAccessibleDescription(QStringLiteral("Abre a pesquisa do Centro de comandos"));
    m_spaceButton->setFocusPolicy(Qt::TabFocus);
    m_headerButtons = {m_modeToggle, build, team, chat, find};
    for (QPushButton *b : std::as_const(m_headerButtons))
        b->setFocusPolicy(Qt::TabFocus);
    m_header = header;
    header->addWidget(build);
    header->addWidget(team);
    header->addWidget(chat);
    header->addWidget(find);
    column->addLayout(header);

    connect(m_spaceButton, &QPushButton::clicked, this, [this] { present(ScreenTable::campus); });
    connect(m_modeToggle, &QPushButton::clicked, this, [this] { setManagement(!m_management); });
    connect(build, &QPushButton::clicked, this, [this] { present(ArchitectViews::editorSheet); });
    connect(team, &QPushButton::clicked, this, [this] { present(ScreenTable::team); });
    connect(chat, &QPushButton::clicked, this, [this] { present(ArchitectViews::chatSheet); });
    connect(find, &QPushButton::clicked, this, &ContentView::search);

}

// The last message and the program's standing.
void ContentView::buildStatusBar(QVBoxLayout *column)
{
    auto *statusBar = new QHBoxLayout;
    m_statusBar = statusBar;
    statusBar->setContentsMargins(16, 16, 16, 16);
    m_status = new Kit::LinesLabel(QString(), Kit::font(Kit::TextStyle::caption), 2, this);
    m_status->setObjectName(QStringLiteral("statusText"));
    statusBar->addWidget(m_status, 1);
    QLabel *standing =
        Kit::secondaryLabel(QStringLiteral("Rotinas locais · IA opcional"), Kit::TextStyle::caption, this);
    standing->setObjectName(QStringLiteral("statusStanding"));
    statusBar->addWidget(standing);
    column->addLayout(statusBar);

}

// What the store publishes (the world, its messages, a restore's progress
// and its errors) and the office's notices.
void ContentView::listenToTheStore()
{
    connect(&m_store, &Store::worldChanged, this, &ContentView::worldPublished, Qt::QueuedConnection);
    // Each message the status line takes is also said to whoever hears the
    // screen, once, when it comes: a rebuild that shows it again says
    // nothing, and the same message given again by a second action is
    // said again.
    connect(&m_store, &Store::messageChanged, this, [this] {
        refreshStatus();
        if (m_store.message())
            say(*m_store.message());
    }, Qt::QueuedConnection);
    // A restore under way says how far it is, and that it ended; a refused
    // one says why in the error alert.
    connect(&m_store, &Store::progressChanged, this, [this] {
        refreshStatus();
        if (m_store.progress())
            say(*m_store.progress());
    }, Qt::QueuedConnection);
    connect(&m_store, &Store::restoreFinished, this, [this] {
        if (!m_store.error())
            say(restoredText());
    }, Qt::QueuedConnection);
    connect(&m_store, &Store::errorChanged, this, &ContentView::syncAlert, Qt::QueuedConnection);
    // Changes waiting for their write show there too once they have waited a
    // frame, said by the control where they were made.
    m_savingGrace.setSingleShot(true);
    connect(&m_savingGrace, &QTimer::timeout, this, [this] {
        m_savingShown = m_store.saving();
        if (m_savingShown)
            refreshStatus();
    });
    connect(&m_store, &Store::savingChanged, this, [this] {
        if (m_store.saving()) {
            if (!m_savingShown && !m_savingGrace.isActive())
                m_savingGrace.start(Kit::savingGrace());
            return;
        }
        m_savingGrace.stop();
        if (std::exchange(m_savingShown, false))
            refreshStatus();
    });
    connect(&m_life, &OfficeLife::noticeChanged, this, [this] {
        refreshStatus();
        if (!m_management)
            say(m_life.notice());
    });
}

ContentView::~ContentView()
{
    // Sheets and alerts go with the view without running their closing
    // actions; the alert must not ask for a view that is gone.
    if (m_alert)
        m_alert->disconnect(this);
}

void ContentView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_appeared)
        return;
    m_appeared = true;
    // Sheets open over a window that is already on screen.
    QTimer::singleShot(0, this, &ContentView::appear);
}

void ContentView::appear()
{
    if (Shell::needsOfficeLayout(m_store.world())) {
        // A world from before the campus gets the standard office once.
        // Without a database the commit fails, and its error is what the
        // alert shows.
        m_store.commit([](World &w) { OfficeLayout::install(w); });
    }
    setManagement(true);
    resetLife();
    syncWelcome();
    syncAlert();
}

void ContentView::worldPublished()
{
    const std::optional<QUuid> active = m_store.world().activeSpaceID;
    if (active != m_activeSpace) {
        // Another space opens in its command centre, at today.
        m_activeSpace = active;
        m_dashboardStart = SectionId::today;
        m_management = true;
        resetLife();
    }
    if (m_office)
        m_office->setWorld(m_store.world());
    // Another screen for the world (another space, a restored copy) is made
    // now and shows on the next turn, with the header that names its space;
    // until then both stay as they were.
    refreshMainArea(When::nextTurn);
    if (!m_coming)
        refreshHeader();
    refreshStatus();
    syncWelcome();
}

void ContentView::setManagement(bool on)
{
    if (m_management != on) {
        m_management = on;
        if (!on)
            resetLife();
    }
    refresh();
}

void ContentView::search()
{
    m_dashboardStart = SectionId::search;
    m_dashboardNavigation = newId();
    setManagement(true);
}

void ContentView::refresh()
{
    refreshHeader();
    refreshMainArea();
    refreshStatus();
}

void ContentView::refreshHeader()
{
    m_spaceButton->setLine(m_store.world().spaceName);

    const QString text = m_management ? QStringLiteral("Visão geral") : QStringLiteral("Centro de comandos");
    const QString symbol = m_management ? QStringLiteral("building.2") : QStringLiteral("square.grid.2x2");
    m_modeToggle->setAccessibleName(text);
    Kit::setSymbol(m_modeToggle, symbol);
    fitHeader();
}

void ContentView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // On a short window (a laptop's screen at a large scale) the header and
    // the status line keep less room around them, for the section between.
    const bool isShort = Kit::shortWindow(this);
    m_wordmark->setCompact(isShort);
    fitHeader();
    m_header->setContentsMargins(isShort ? QMargins(20, 6, 20, 6) : QMargins(20, 20, 20, 20));
    m_statusBar->setContentsMargins(isShort ? QMargins(16, 4, 16, 4) : QMargins(16, 16, 16, 16));
}

QSize ContentView::minimumSizeHint() const
{
    // The header's buttons give up their words before the window scrolls.
    QSize least = QWidget::minimumSizeHint();
    int header = m_header->minimumSize().width();
    for (QPushButton *b : m_headerButtons)
        if (!b->text().isEmpty())
            header -= Kit::buttonWidth(b, b->accessibleName()) - Kit::buttonWidth(b, QString());
    least.setWidth(std::max({header, m_mainArea->minimumSize().width(), m_statusBar->minimumSize().width()}));
    return least;
}

void ContentView::fitHeader()
{
    // The buttons keep their words while the header has the room for them
    // beside the wordmark and a few letters of the space's name. Where it
    // lacks the room (a narrower window, larger text) they give them up one
    // at a time, the longest first, until the rest fit: on the narrowest
    // window they show their symbols alone.
    const QMargins margins = m_header->contentsMargins();
    int needed = margins.left() + margins.right() + m_wordmark->sizeHint().width() +
                 m_spaceButton->minimumSizeHint().width() + int(m_headerButtons.size() + 1) * m_header->spacing();
    QList<std::pair<int, QPushButton *>> words; // what each button's words take
    for (QPushButton *b : std::as_const(m_headerButtons)) {
        const int bare = Kit::buttonWidth(b, QString());
        needed += bare;
        words.append({Kit::buttonWidth(b, b->accessibleName()) - bare, b});
    }
    std::stable_sort(words.begin(), words.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    int room = width() - needed;
    for (const auto &[take, b] : std::as_const(words)) {
        const bool fits = take <= room;
        if (fits)
            room -= take;
        Kit::showSymbolOnly(b, b->accessibleName(), !fits);
    }
}

void ContentView::refreshMainArea(When when)
{
    const QString identity = m_management ? Shell::dashboardIdentity(m_store.world().activeSpaceID, m_dashboardStart,
                                                                     m_dashboardNavigation)
                                          : QString();
    // One on its way for what is no longer asked for goes unseen.
    if (m_coming && m_comingIdentity != identity) {
        Kit::retire(m_coming);
        m_coming = nullptr;
    }
    if (!m_coming) {
        if (m_mainWidget && !m_mainStale && identity == m_shownIdentity)
            return;
        m_coming = makeMainWidget(when);
        m_comingIdentity = identity;
        m_comingManagement = m_management;
    }
    if (when == When::nextTurn && m_mainWidget && isVisible()) {
        // Made over this turn and the next and laid out and shown on the one
        // after, so that the window answers between them: meanwhile the
        // screen shown stays as it is and rebuilds nothing for a world it no
        // longer shows.
        Kit::retireInPlace(m_mainWidget);
        m_mainStale = true;
        m_placeSoon.start();
        return;
    }
    placeComing();
}

QWidget *ContentView::makeMainWidget(When when)
{
    // Hidden, outside the layout, until it takes its place.
    if (m_management) {
        // Over turns of its own: the command centre, then its section.
        auto *view = new DashboardView(m_services, m_screens, [this] { present(ArchitectViews::chatSheet); },
                                       m_dashboardStart, DashboardView::SectionLater{}, this);
        if (when == When::now)
            view->makeSection();
        view->setEventEditorFactory(&EventEditor::make);
        return view;
    }
    m_office = new LivingOffice(m_life, [this](const QString &name) { interact(name); });
    AnimationClock::followDesktop(m_office, m_services.preferences);
    m_office->setWorld(m_store.world());
    return officeArea(m_office, this);
}

void ContentView::placeComing()
{
    if (!m_coming)
        return;
    if (m_mainWidget) {
        m_mainArea->removeWidget(m_mainWidget);
        // It goes later, and rebuilds nothing for the world that replaces it
        // meanwhile: after a restore that would be a whole board's work.
        Kit::retire(m_mainWidget);
    }
    m_mainWidget = std::exchange(m_coming, nullptr);
    m_shownIdentity = m_comingIdentity;
    m_mainStale = false;
    m_mainArea->setContentsMargins(m_comingManagement ? QMargins(0, 0, 0, 0) : QMargins(16, 0, 16, 0));
    m_mainArea->addWidget(m_mainWidget);
    // Its first frame is its finished one.
    if (isVisible())
        Kit::showLaidOut(m_mainWidget, m_mainArea);
}

void ContentView::refreshStatus()
{
    m_status->setText(
        Shell::statusText(m_management, m_life.notice(), m_store.message(), m_store.progress(),
                          m_savingShown ? Kit::savingText() : QString()));
}

void ContentView::say(const QString &text)
{
    // Several messages of one turn (a restore's last step and its end) are
    // said as the last of them.
    m_toSay = text;
    m_saySoon.request();
}

void ContentView::resetLife() { m_life.reset(m_store.world()); }

void ContentView::syncWelcome()
{
    const bool wanted = Shell::showsWelcome(m_store.world());
    if (wanted && !m_welcome && m_appeared) {
        m_welcome = new WelcomeView(m_store, this);
        Kit::openSheet(m_welcome);
    } else if (!wanted && m_welcome) {
        m_welcome->release();
    }
}

QWidget *ContentView::alertParent()
{
    // Over the sheet in front, so the sheet that failed stays usable after.
    for (QWidget *w = QApplication::activeModalWidget(); w; w = w->parentWidget())
        if (w == window())
            return QApplication::activeModalWidget();
    return this;
}

void ContentView::syncAlert()
{
    if (m_alert && !m_alert->isVisible())
        m_alert = nullptr;
    const std::optional<QString> &error = m_store.error();
    if (!error) {
        if (m_alert)
            m_alert->close();
        return;
    }
    if (m_alert) {
        Kit::setAlertText(m_alert, *error);
        return;
    }
    if (!m_appeared)
        return;
    m_alert = Kit::alert(alertParent(), alertTitle(), *error,
                         {Kit::AlertButton{QStringLiteral("OK"), Kit::AlertRole::cancel, QStringLiteral("errorAlertOK")}},
                         [store = &m_store](int) { store->clearError(); });
    m_alert->setObjectName(QStringLiteral("errorAlert"));
    // An alert that goes away with the sheet under it comes back over the
    // window while the error stands.
    connect(m_alert, &QObject::destroyed, this, [this] { QTimer::singleShot(0, this, &ContentView::syncAlert); });
}

void ContentView::interact(const QString &name)
{
    m_selected = name;
    present(ScreenTable::person);
}

void ContentView::presentLater(const QString &sheet)
{
    QTimer::singleShot(300, this, [this, sheet] { present(sheet); });
}

void ContentView::openSection(SectionId section)
{
    m_dashboardStart = section;
    setManagement(true);
}

void ContentView::present(const QString &sheet)
{
    const SheetEntry *entry = m_screens.sheet(sheet);
    QPointer<QDialog> &slot = m_sheets[sheet];
    if (!entry || slot)
        return;
    slot = entry->make(m_services, {this, m_selected.value_or(QString())});
    Kit::openSheet(slot, [this, entry] { closed(*entry); });
}

void ContentView::closed(const SheetEntry &entry)
{
    m_sheets.remove(entry.id);
    switch (entry.after) {
    case AfterSheet::backToToday:
        m_dashboardStart = SectionId::today;
        setManagement(true);
        resetLife();
        break;
    case AfterSheet::resetOffice:
        resetLife();
        break;
    case AfterSheet::clearSelection:
        m_selected.reset();
        break;
    case AfterSheet::nothing:
        break;
    }
}
