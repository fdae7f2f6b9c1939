#include "dashboard/views/dashboard_view.h"

#include "calendar/services/bridge.h"
#include "dashboard/briefing.h"
#include "dashboard/sections.h"
#include "dashboard/views/dashboard_card.h"
#include "shared/views/workspace_editor.h"
#include "ui/coalesced.h"
#include "ui/buttons.h"
#include "ui/controls.h"
#include "ui/drag_scroll.h"
#include "ui/focus.h"
#include "ui/kit.h"
#include "ui/text_size.h"
#include "ui/lines_label.h"
#include "ui/margin_scroll.h"
#include "ui/screen_fit.h"
#include "world/store.h"

#include <QBoxLayout>
#include <algorithm>
#include <QDialog>
#include <QFrame>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QResizeEvent>
#include <QShowEvent>
#include <QTimer>

namespace {

// A section whose screen is not part of the program yet.
QWidget *placeholder(const QString &section, QWidget *parent)
{
    auto *block = new QWidget(parent);
    block->setObjectName(QStringLiteral("sectionPlaceholder"));
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(Kit::plainLabel(section, Kit::TextStyle::headline, block));
    column->addWidget(Kit::secondaryLabel(QStringLiteral("Em preparação."), Kit::TextStyle::body, block));
    return block;
}

} // namespace

DashboardView::DashboardView(const Services &services, const SectionSource &screens, std::function<void()> openChat,
                             SectionId initialSection, QWidget *parent)
    : DashboardView(services, screens, std::move(openChat), initialSection, SectionLater{}, parent)
{
    showContent();
}

bool DashboardView::hasSection() const { return !m_content.isNull(); }

void DashboardView::makeSection()
{
    if (!m_content)
        showContent();
}

DashboardView::DashboardView(const Services &services, const SectionSource &screens, std::function<void()> openChat,
                             SectionId initialSection, SectionLater, QWidget *parent)
    : QWidget(parent), m_services(services), m_screens(screens), m_openChat(std::move(openChat)),
      m_section(initialSection)
{
    setObjectName(QStringLiteral("commandCentre"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(buildSidebar());
    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::VLine);
    divider->setFixedWidth(1);
    divider->setStyleSheet(QStringLiteral("color: %1;").arg(Kit::color(Kit::Color::separator).name()));
    row->addWidget(divider);

    auto *column = new QWidget(this);
    m_main = new QVBoxLayout(column);
    m_main->setContentsMargins(24, 24, 24, 24);
    m_main->setSpacing(18);
    auto *header = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    m_titles = titles;
    // On a narrow window a long section name ("Caixa de entrada") wraps
    // between its words rather than pushing the search field and the
    // new-record button past the window's side.
    m_title = new Kit::LinesLabel(QString(), Kit::font(Kit::TextStyle::title), 2, column);
    m_title->setObjectName(QStringLiteral("commandCentreSection"));
    // The space's name takes the room the search field and the new-record
    // button leave, and ends in "…" when a long legal name needs more.
    m_room = new Kit::LinesLabel(QString(), Kit::font(Kit::TextStyle::body), 1, column);
    Kit::setTextColor(m_room, Kit::Color::secondary);
    m_room->setObjectName(QStringLiteral("commandCentreSpace"));
    titles->addWidget(m_title);
    titles->addWidget(m_room);
    header->addLayout(titles, 1);
    m_search = new Kit::TextField(QStringLiteral("Pesquisar"), QStringLiteral("commandCentreSearch"), column);
    m_search->setPlaceholderText(QStringLiteral("Pesquisar"));
    m_search->setFixedWidth(Kit::textScaled(200));
    header->addWidget(m_search);
    m_new = Kit::button(QString(), QStringLiteral("newRecordButton"), column, QStringLiteral("plus"));
    Kit::setProminent(m_new);
    header->addWidget(m_new);
    m_main->addLayout(header);
    row->addWidget(column, 1);

    connect(m_search, &Kit::TextField::changed, this, &DashboardView::setQuery);
    connect(m_new, &QPushButton::clicked, this, &DashboardView::createRecord);
    connect(&m_services.store, &Store::worldChanged, this, &DashboardView::worldPublished, Qt::QueuedConnection);
    connect(&m_services.calendar, &CalendarBridge::storeChanged, this, [this] {
        if (m_section == SectionId::today)
            refreshCalendar();
    });

    refreshSidebar();
    refreshHeader();
    fitTitles();
}

void DashboardView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitSidebar();
    fitTitles();
}

void DashboardView::fitSidebar()
{
    if (!m_sidebar)
        return;
    // 205 pixels of a window 1050 wide, at the desktop's text size; in a
    // narrower window its share of the width, never narrower than its
    // heading.
    const int drawn = Kit::textScaled(205);
    const int share = width() > 0 ? width() * 205 / 1050 : drawn;
    const int full = std::max(std::min(drawn, share), m_sidebarLeast);
    // Where that would leave the section less than 600 pixels as drawn (a
    // laptop's screen with larger text), the sidebar shows its sections'
    // symbols alone, each saying its name on its tooltip and to assistive
    // tools, and the section takes the rest.
    const bool symbols = width() > 0 && width() - full < Kit::textScaled(600);
    if (symbols != m_symbolsOnly) {
        m_symbolsOnly = symbols;
        for (QWidget *words : std::as_const(m_sidebarWords))
            words->setVisible(!symbols);
        for (Kit::RowButton *row : std::as_const(m_rows)) {
            Kit::setPlainToolTip(row, symbols ? row->accessibleName() : QString());
            row->layout()->invalidate();
        }
        if (m_stored)
            Kit::setPlainToolTip(m_stored, symbols ? QStringLiteral("Guardado neste computador") : QString());
    }
    int wanted = full;
    if (symbols) {
        // The widest row's symbol and count, in the list's margins.
        const QMargins list = m_rowsColumn ? m_rowsColumn->contentsMargins() : QMargins();
        int widest = 0;
        for (Kit::RowButton *row : std::as_const(m_rows))
            widest = std::max(widest, row->layout()->sizeHint().width());
        wanted = m_sidebar->layout()->contentsMargins().left() + widest + std::max(list.right(), 18);
    }
    if (m_sidebar->width() != wanted)
        m_sidebar->setFixedWidth(wanted);
}

void DashboardView::fitTitles()
{
    // On a short window the large title would leave the section a few
    // lines; a smaller title and tighter margins leave it most of the
    // height. Known from the window, so a section built for a short window
    // is laid out short from its first frame.
    const bool isShort = Kit::shortWindow(this);
    if (m_short == isShort)
        return;
    m_short = isShort;
    // The large title is 30 to the title style's 18, and grows with the
    // desktop's text like every style.
    QFont big = isShort ? Kit::font(Kit::TextStyle::title2) : Kit::font(Kit::TextStyle::title, 30.0 / 18);
    big.setBold(true);
    m_title->setFont(big);
    // The space's name beside the title rather than under it.
    m_titles->setDirection(isShort ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    m_titles->setStretchFactor(m_room, isShort ? 1 : 0);
    m_titles->setAlignment(m_room, isShort ? Qt::AlignVCenter : Qt::Alignment());
    m_titles->setSpacing(isShort ? 12 : 5);
    m_main->setContentsMargins(isShort ? QMargins(20, 8, 20, 8) : QMargins(24, 24, 24, 24));
    m_main->setSpacing(isShort ? 8 : 18);
}

DashboardView *DashboardView::enclosing(QWidget *widget)
{
    for (QWidget *w = widget; w; w = w->parentWidget())
        if (auto *frame = qobject_cast<DashboardView *>(w))
            return frame;
    return nullptr;
}

void DashboardView::openChatSheet()
{
    if (m_openChat)
        m_openChat();
}

QWidget *DashboardView::buildSidebar()
{
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("commandCentreSidebar"));
    bar->setAutoFillBackground(true);
    QPalette tint = bar->palette();
    const QColor window = Kit::color(Kit::Color::window);
    // White at 2.5 % over the window.
    tint.setColor(QPalette::Window, QColor::fromRgbF(window.redF() * 0.975f + 0.025f, window.greenF() * 0.975f + 0.025f,
                                                     window.blueF() * 0.975f + 0.025f));
    bar->setPalette(tint);
    // The right margin is the list's own, so its scroll bar can stand in it.
    constexpr int margin = 18;
    auto *stack = new QVBoxLayout(bar);
    stack->setContentsMargins(margin, margin, 0, margin);
    stack->setSpacing(8);

    QLabel *heading = Kit::secondaryLabel(QStringLiteral("CENTRO DE COMANDOS"), Kit::TextStyle::boldCaption, bar);
    heading->setContentsMargins(0, 0, margin, 0);
    stack->addWidget(heading);
    m_sidebar = bar;
    m_sidebarLeast = margin + heading->sizeHint().width();
    m_sidebarWords.append(heading);
    stack->addSpacing(16);

    // At the window's smallest height the rows do not all fit: the list
    // scrolls, its bar in the margin, so every row keeps its whole name.
    auto *list = new QWidget;
    auto *scroll = new MarginScroll(list, QMargins(0, 0, margin, 0), bar);
    scroll->setObjectName(QStringLiteral("sectionList"));
    Kit::nameRegion(scroll, QStringLiteral("Centro de comandos"));
    m_sectionList = scroll;
    // The chosen row stays in view as the list gets its size.
    scroll->viewport()->installEventFilter(this);
    QVBoxLayout *rows = scroll->column();
    m_rowsColumn = rows;
    rows->setSpacing(8);
    for (SectionId s : Sections::all()) {
        const QString title = Sections::title(s);
        if (s == SectionId::agents) {
            rows->addSpacing(12);
            auto *line = new QFrame(list);
            line->setFrameShape(QFrame::HLine);
            rows->addWidget(line);
            QLabel *group = Kit::secondaryLabel(QStringLiteral("COM IA"), Kit::TextStyle::caption, list);
            rows->addWidget(group);
            m_sidebarWords.append(group);
        }
        auto *row = Kit::RowButton::withFace(QStringLiteral("section:") + title, title, list);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(9, 11, 9, 11);
        line->setSpacing(7);
        QLabel *icon = Kit::symbolLabel(Sections::symbol(s), 16, row);
        line->addWidget(icon, 0, Qt::AlignTop);
        // A name the row has no room for beside its count (a hundred
        // requests and more) wraps between its words rather than being cut.
        auto *name = new Kit::LinesLabel(title, Kit::font(Kit::TextStyle::callout), 2, row);
        line->addWidget(name, 1);
        m_sidebarWords.append(name);
        if (s == SectionId::inbox) {
            m_inboxCount = Kit::plainLabel(QString(), Kit::TextStyle::caption, row);
            m_inboxCount->setObjectName(QStringLiteral("inboxCount"));
            line->addWidget(m_inboxCount, 0, Qt::AlignRight | Qt::AlignVCenter);
        }
        row->setMinimumHeight(line->sizeHint().height());
        // As tall as its lines at the sidebar's width.
        QSizePolicy tall(QSizePolicy::Minimum, QSizePolicy::Preferred);
        tall.setHeightForWidth(true);
        row->setSizePolicy(tall);
        connect(row, &QPushButton::clicked, this, [this, s, row] {
            // Chosen from the keyboard, the section takes the keyboard too:
            // the user goes on in it, not three to eight Tabs away in the
            // sidebar.
            const bool byKey = Kit::pressedByKeyboard(row);
            tapSection(s);
            if (byKey)
                if (QWidget *first = Kit::firstTabStop(m_content))
                    first->setFocus(Qt::TabFocusReason);
        });
        rows->addWidget(row);
        m_rows.append(row);
    }
    m_rowsEnd = new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::MinimumExpanding);
    rows->addSpacerItem(m_rowsEnd);
    stack->addWidget(scroll, 1);
    stack->addSpacing(4);
    QWidget *stored = DashboardKit::symbolText(QStringLiteral("externaldrive"), QStringLiteral("Guardado neste computador"),
                                               Kit::TextStyle::caption, Kit::Color::secondary, bar);
    // The sidebar is narrow: the words wrap rather than being cut.
    for (QLabel *label : stored->findChildren<QLabel *>()) {
        label->setWordWrap(!label->text().isEmpty());
        if (!label->text().isEmpty())
            m_sidebarWords.append(label);
    }
    stored->layout()->setContentsMargins(0, 0, margin, 0);
    stack->addWidget(stored);
    m_stored = stored;
    fitSidebar();
    return bar;
}

void DashboardView::refreshSidebar()
{
    const QList<SectionId> &all = Sections::all();
    // The lime at 16 % behind the selected row.
    QColor lime = Kit::color(Kit::Color::accent);
    lime.setAlpha(41);
    for (qsizetype i = 0; i < m_rows.size() && i < all.size(); ++i)
        m_rows[i]->setFill(all[i] == m_section ? lime : QColor(), 9);
    if (m_inboxCount)
        m_inboxCount->setText(
            QString::number(Dashboard::unprocessedRequests(m_services.store.world().workspace())));
}

void DashboardView::fitRows()
{
    if (!m_sectionList || !m_rowsColumn || m_rows.isEmpty())
        return;
    // The rows were drawn 11 pixels inside and 8 apart. Where the sidebar
    // is too short for all of them so (a window of 720 pixels), they draw
    // closer, step by step, so every section stays in view; only where even
    // the closest steps lack the room does the list scroll.
    struct Step {
        int inside, apart;
    };
    static constexpr Step steps[] = {{11, 8}, {9, 7}, {8, 6}, {7, 5}, {6, 4}, {5, 3}, {4, 2}, {3, 2}};
    const int room = m_sectionList->viewport()->height();
    if (room <= 0)
        return;
    // Measured without the room the list may keep after its last row.
    m_rowsEnd->changeSize(0, 0, QSizePolicy::Minimum, QSizePolicy::MinimumExpanding);
    const auto set = [this](const Step &step) {
        m_rowsColumn->setSpacing(step.apart);
        const int inside = step.inside;
        for (Kit::RowButton *row : std::as_const(m_rows)) {
            QLayout *line = row->layout();
            const QMargins m = line->contentsMargins();
            if (m.top() != inside || m.bottom() != inside) {
                line->setContentsMargins(m.left(), inside, m.right(), inside);
                row->setMinimumHeight(line->sizeHint().height());
            }
        }
        m_rowsColumn->invalidate();
    };
    // At the width the list takes in the area (its rows' names wrap there),
    // which it may not have been given yet.
    const int width = m_sectionList->viewport()->width();
    const auto needs = [this, width] {
        return m_rowsColumn->hasHeightForWidth() ? m_rowsColumn->totalHeightForWidth(width)
                                                  : m_rowsColumn->totalSizeHint().height();
    };
    for (const Step &step : steps) {
        set(step);
        if (needs() <= room)
            return;
    }
}

void DashboardView::revealChosenRow()
{
    const QList<SectionId> &all = Sections::all();
    Kit::RowButton *chosen = nullptr;
    for (qsizetype i = 0; i < m_rows.size() && i < all.size(); ++i)
        if (all[i] == m_section)
            chosen = m_rows[i];
    if (!chosen || !m_sectionList)
        return;
    QLayout *rows = m_sectionList->widget()->layout();
    const auto endWith = [this, rows](int room) {
        if (m_rowsEnd->sizeHint().height() == room)
            return;
        m_rowsEnd->changeSize(0, room, QSizePolicy::Minimum, QSizePolicy::MinimumExpanding);
        rows->invalidate();
        // The area takes the list's new height, and its bar the new range,
        // now rather than at the next turn of the event loop.
        QEvent relayout(QEvent::LayoutRequest);
        QCoreApplication::sendEvent(m_sectionList, &relayout);
    };
    endWith(0);
    Kit::revealInScrollAreas(chosen, 8);
    // The list then starts at a row's edge, never with a row cut in half
    // at its top: up to the cut row while the chosen one stays in view, or
    // else down to the row after it.
    QScrollBar *bar = m_sectionList->verticalScrollBar();
    const int top = bar->value(), height = m_sectionList->viewport()->height();
    const auto at = [this](QWidget *row) { return row->mapTo(m_sectionList->widget(), QPoint(0, 0)).y(); };
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        const int y = at(m_rows[i]);
        if (y + m_rows[i]->height() <= top)
            continue;
        if (y < top) {
            // A little room above the row, never reaching into the one
            // before it (the rows may stand only 2 pixels apart).
            const int above = std::min(4, rows->spacing() / 2);
            const int up = std::max(0, y - above);
            const bool fits = at(chosen) + chosen->height() <= up + height;
            const int wanted = fits || i + 1 >= m_rows.size() ? up : at(m_rows[i + 1]) - above;
            // Near the end of the list, room after the last row lets it
            // scroll that far.
            if (wanted > bar->maximum())
                endWith(wanted - bar->maximum());
            bar->setValue(wanted);
        }
        break;
    }
}

bool DashboardView::eventFilter(QObject *watched, QEvent *event)
{
    if (m_sectionList && watched == m_sectionList->viewport() && event->type() == QEvent::Resize) {
        fitRows();
        m_reveal.request();
    }
    return QWidget::eventFilter(watched, event);
}

void DashboardView::refreshHeader()
{
    m_title->setText(Sections::title(m_section));
    m_room->setText(m_services.store.world().spaceName);
    m_search->setVisible(Dashboard::hasSearch(m_section));
    m_search->setValue(m_query);
    const std::optional<QString> label = newLabel();
    m_new->setVisible(label.has_value());
    if (label) {
        m_new->setText(Kit::buttonText(*label));
        m_new->setAccessibleName(*label);
    }
}

void DashboardView::showContent()
{
    // A fresh scrolling area per section: it starts at the top, with its
    // screen in its initial state. The old one may be mid-signal (a panel's
    // button changed the section), so it goes later.
    QRect place;
    if (m_content) {
        place = m_content->geometry();
        m_main->removeWidget(m_content);
        Kit::discard(m_content);
    }
    m_content = new QScrollArea(this);
    // In the old one's place from the start: the screen is laid out once at
    // the width it shows at, not first at a default size and then again.
    if (place.isValid())
        m_content->setGeometry(place);
    m_content->setObjectName(QStringLiteral("sectionContent"));
    m_content->setFrameShape(QFrame::NoFrame);
    m_content->setWidgetResizable(true);
    // A section fits the area from the window's opening size up; in a
    // narrower window it scrolls sideways too, so nothing is out of reach.
    auto *inner = new QWidget(m_content);
    inner->setObjectName(QStringLiteral("sectionStack"));
    auto *stack = new QVBoxLayout(inner);
    stack->setContentsMargins(0, 0, 0, 24);
    stack->setSpacing(20);

    const QString title = Sections::title(m_section);
    Kit::nameRegion(m_content, title);
    const SectionEntry *entry = m_screens.section(m_section);
    QWidget *screen = entry && entry->make ? entry->make(m_services, inner) : placeholder(title, inner);
    stack->addWidget(screen);
    stack->addStretch();
    m_content->setWidget(inner);
    Kit::tabThrough(m_content);
    // A task dragged to a day out of sight (the agenda) takes the section along.
    Kit::scrollWhileDragging(m_content);
    m_main->addWidget(m_content, 1);
    // The first frame shown is the finished one: the area gets its place
    // and the screen its layout now, and the area shows at once with both,
    // rather than at the next turn, in whatever state the layouts are then.
    if (isVisible())
        Kit::showLaidOut(m_content, m_main);
}

QWidget *DashboardView::panel(const QString &id, QWidget *parent)
{
    const PanelEntry *entry = m_screens.panel(id);
    return entry ? entry->make(m_services, parent) : nullptr;
}

QWidget *DashboardView::setupPanel(const QString &id, const QUuid &spaceID, QWidget *parent)
{
    const SetupEntry *entry = m_screens.setup(id);
    return entry ? entry->make(m_services, spaceID, parent) : nullptr;
}

void DashboardView::worldPublished()
{
    // Being replaced: its successor shows the new world.
    if (Kit::retired(this))
        return;
    refreshSidebar();
    refreshHeader();
}

void DashboardView::setSection(SectionId section)
{
    const bool changed = section != m_section;
    m_section = section;
    if (changed) {
        m_editorSpaceID = m_services.store.world().activeSpaceID;
        if (Dashboard::refreshesCalendar(section))
            refreshCalendar();
    }
    refreshSidebar();
    refreshHeader();
    if (changed) {
        showContent();
        // Chosen by the keyboard or from another screen, the row shows.
        m_reveal.request();
        Q_EMIT sectionChanged();
    }
}

void DashboardView::tapSection(SectionId section)
{
    const bool rebuild = section == m_section && m_calendarSetup;
    // A search typed before is dropped; the section's lists are made again
    // only when there was one (a section just opened is made without it).
    const bool hadQuery = !m_query.isEmpty();
    m_query.clear();
    m_calendarSetup = false;
    setSection(section);
    if (hadQuery)
        Q_EMIT queryChanged();
    // The agenda closes its settings again when tapped while they are open.
    if (rebuild)
        showContent();
}

void DashboardView::openCalendarSettings()
{
    const bool rebuild = m_section == SectionId::agenda;
    m_calendarSetup = true;
    setSection(SectionId::agenda);
    if (rebuild)
        showContent();
}

void DashboardView::setQuery(const QString &text)
{
    if (text == m_query)
        return;
    m_query = text;
    m_search->setValue(text);
    Q_EMIT queryChanged();
}

bool DashboardView::matches(const QString &text) const { return Dashboard::matches(text, m_query); }

void DashboardView::setBriefingFilter(const QString &value)
{
    if (value == m_briefingFilter)
        return;
    m_briefingFilter = value;
    Q_EMIT briefingFilterChanged();
}

bool DashboardView::visible(const QString &widget) const
{
    return Dashboard::visible(m_services.store.world().workspace(), widget);
}

void DashboardView::openRecord(const WorkspaceRecord &record)
{
    if (m_editorSheet)
        return; // one editor at a time: the open one is modal
    m_editor = record;
    const std::optional<QUuid> space = m_editorSpaceID ? m_editorSpaceID : m_services.store.world().activeSpaceID;
    m_editorSheet = WorkspaceEditor::present(m_services.store, record, space, this, [self = QPointer(this)] {
        if (self)
            self->m_editor.reset();
    });
}

void DashboardView::openExternal(const CalendarItem &item)
{
    if (m_externalSheet)
        return;
    const std::optional<QUuid> space = m_editorSpaceID ? m_editorSpaceID : m_services.store.world().activeSpaceID;
    // Without a space, or without an editor, there is nothing to show: an
    // empty modal sheet could not be closed, so the request is dropped.
    if (!space || !m_eventEditor)
        return;
    QDialog *sheet = m_eventEditor(m_services, item, *space, this);
    if (!sheet)
        return;
    m_externalEditor = item;
    m_externalSheet = sheet;
    Kit::openSheet(sheet, [self = QPointer(this)] {
        if (!self)
            return;
        self->m_externalEditor.reset();
        if (self->m_section == SectionId::today)
            self->refreshCalendar();
    });
}

std::optional<QString> DashboardView::newLabel() const { return Dashboard::newLabel(m_section); }

void DashboardView::createRecord()
{
    m_editorSpaceID = m_services.store.world().activeSpaceID;
    if (std::optional<WorkspaceRecord> record = Dashboard::newRecord(m_section, m_services.clock.now()))
        openRecord(*record);
}

void DashboardView::refreshCalendar()
{
    m_services.calendar.refresh(Dashboard::calendarIDs(m_services.store.world()), m_services.clock.now());
}

void DashboardView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Each time it comes on screen (not when the window is merely restored).
    if (!event->spontaneous())
        refreshCalendar();
    // At the first idle moment on screen, the sections make ahead what
    // their first opening would otherwise wait for.
    if (!m_prepared) {
        m_prepared = true;
        QTimer::singleShot(0, this, [this] {
            // The width a screen has beside the area's bar: most screens
            // are taller than the area, whether or not today's is.
            const int width = m_content ? m_content->maximumViewportSize().width() -
                                              m_content->verticalScrollBar()->sizeHint().width()
                                        : 0;
            for (SectionId id : Sections::all())
                if (const SectionEntry *entry = m_screens.section(id); entry && entry->prepare)
                    entry->prepare(m_services, width);
        });
    }
}
