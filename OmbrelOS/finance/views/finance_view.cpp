#include "finance/views/finance_view.h"

#include "core/hashing.h"
#include "core/identity.h"
#include "finance/book.h"
#include "finance/money.h"
#include "finance/screen.h"
#include "finance/views/finance_chart.h"
#include "finance/views/finance_editor.h"
#include "finance/views/finance_grid.h"
#include "ui/saving.h"
#include "ui/controls.h"
#include "ui/kit.h"
#include "ui/text_size.h"
#include "ui/lazy_rows.h"
#include "ui/list_text.h"
#include "ui/panel.h"
#include "ui/services.h"
#include "ui/two_line_row.h"
#include "world/store.h"

#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QFrame>
#include <QSignalBlocker>
#include <utility>

namespace {

QLabel *note(const QString &text, const QString &objectName)
{
    QLabel *label = Kit::secondaryLabel(text, Kit::TextStyle::caption);
    label->setObjectName(objectName);
    label->setWordWrap(true);
    return label;
}

QFrame *card(const QString &objectName, int radius)
{
    auto *frame = new Kit::Panel(nullptr, radius);
    frame->setObjectName(objectName);
    return frame;
}

FinanceData book(const Store &store) { return FinanceBook::financial(store.world().workspace()); }

// The room the full screen leaves beside its content, before and after.
constexpr int leading = 4, trailing = 12;

} // namespace

// Everything an entry's card shows and acts on: a card whose value is
// unchanged is kept. The entry's own fields, as they stand: the texts are
// written from them as the card is made or measured, so that telling a card
// unchanged (a list opened again) writes none.
struct FinanceView::Card {
    QUuid id;
    QString title, entity, category;
    Instant date;
    std::optional<Instant> due;
    qint64 cents = 0;
    FinanceKind kind = FinanceKind::income;
    PaymentState state = PaymentState::pending;
    bool overdue = false;
    bool archived = false;
    bool operator==(const Card &) const = default;
    friend size_t qHash(const Card &c, size_t seed)
    {
        return Hashing::parts(seed, c.id, c.title, c.entity, c.category, c.date.seconds, c.due ? c.due->seconds : -1.0,
                              c.cents, int(c.kind), int(c.state), c.overdue, c.archived);
    }
    // The entry as far as its card shows it, for the texts written of it.
    FinanceEntry entry() const
    {
        FinanceEntry e(title, cents, kind, date);
        e.id = id;
        e.entity = entity;
        e.category = category;
        e.due = due;
        e.state = state;
        return e;
    }
};

namespace {
// An entry card's frame: its margins and the room between its parts.
constexpr int kCardMargin = 14;
constexpr int kCardSpacing = 10;
constexpr int kLineSpacing = 5;

QString archiveSymbol(bool archived)
{
    return archived ? QStringLiteral("arrow.uturn.backward") : QStringLiteral("archivebox");
}
} // namespace

FinanceView::FinanceView(Store &store, bool compact, QWidget *parent)
    : QWidget(parent), m_store(store), m_compact(compact), m_year(FinanceScreen::yearOf(store.now()))
{
    setObjectName(compact ? QStringLiteral("financeCompact") : QStringLiteral("financeView"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);

    // Both forms lie in a scrolling area of their host (the command
    // centre's content, the briefing): one of their own would only be a
    // shorter box inside it.
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("financeContent"));
    auto *stack = new QVBoxLayout(content);
    stack->setContentsMargins(compact ? 0 : leading, 0, compact ? 0 : trailing, compact ? 0 : 12);
    stack->setSpacing(18);
    outer->addWidget(content);

    buildHeader(stack);
    buildFigures(stack);
    if (!compact) {
        buildDashboardSwitch(stack);
        buildFilters(stack);
        buildList(stack);
    }
    stack->addStretch();

    connect(&m_store, &Store::worldChanged, this, &FinanceView::refreshSoon);
    refresh();
}

// The title, the year shown and, on the full screen, a new entry; the year
// and the button go under the title where the section lacks the width for
// the one line (larger text, a narrow window).
void FinanceView::buildHeader(QVBoxLayout *stack)
{
    auto *header = new Kit::TwoLineRow;
    header->setObjectName(QStringLiteral("financeHeader"));
    header->first()->addWidget(Kit::plainLabel(QStringLiteral("Finanças · EUR"), Kit::TextStyle::boldTitle2));
    QHBoxLayout *controls = header->second();
    controls->setSpacing(12);
    controls->addStretch();
    m_yearPicker = Kit::name(new QComboBox, QStringLiteral("financeYear"), QStringLiteral("Ano"));
    controls->addWidget(Kit::fieldLabel(QStringLiteral("Ano"), m_yearPicker));
    m_yearPicker->setFixedWidth(Kit::textScaled(150));
    connect(m_yearPicker, &QComboBox::activated, this, [this](int i) {
        m_year = m_yearPicker->itemData(i).toInt();
        refresh();
    });
    controls->addWidget(m_yearPicker);
    if (!m_compact) {
        QPushButton *add = Kit::button(QStringLiteral("Novo movimento"), QStringLiteral("financeNew"), nullptr,
                                       QStringLiteral("plus"));
        connect(add, &QPushButton::clicked, this,
                [this] { openEditor(FinanceScreen::blankEntry(m_store.now())); });
        controls->addWidget(add);
    }
    stack->addWidget(header);
}

// What was received and paid, the year's chart, and what is still open.
void FinanceView::buildFigures(QVBoxLayout *stack)
{
    const auto row = [stack](const QList<QWidget *> &cards) {
        auto *line = new QHBoxLayout;
        line->setSpacing(12);
        for (QWidget *c : cards)
            line->addWidget(c, 1);
        stack->addLayout(line);
    };
    row({metricCard(QStringLiteral("Recebido"), QStringLiteral("financeReceived"), Kit::color(Kit::Color::green)),
         metricCard(QStringLiteral("Pago"), QStringLiteral("financePaid"), Kit::color(Kit::Color::orange)),
         metricCard(QStringLiteral("Saldo de movimentos"), QStringLiteral("financeBalance"), Kit::color(Kit::Color::text))});
    stack->addWidget(note(QStringLiteral("Movimentos liquidados pela data de pagamento. O saldo não representa o "
                                         "saldo bancário nem o lucro contabilístico."),
                          QStringLiteral("financeSettledNote")));
    m_chart = FinanceChart::take(m_year);
    stack->addWidget(m_chart);
    // The screen, once gone, may stand hidden for some seconds while a
    // reader could still ask about it: the next screen has its chart now.
    Kit::whenDiscarded(this, [this] { FinanceChart::keep(std::exchange(m_chart, nullptr)); });
    row({metricCard(QStringLiteral("A receber"), QStringLiteral("financeReceivable"), Kit::color(Kit::Color::blue)),
         metricCard(QStringLiteral("A pagar"), QStringLiteral("financePayable"), Kit::color(Kit::Color::orange)),
         metricCard(QStringLiteral("Por confirmar"), QStringLiteral("financeUnknown"), Kit::color(Kit::Color::secondary))});
}

// Whether the command centre shows the charts.
void FinanceView::buildDashboardSwitch(QVBoxLayout *stack)
{
    m_dashboard = new Kit::Switch(QStringLiteral("Mostrar gráficos no Centro de comandos"),
                                  QStringLiteral("financeDashboard"));
    Kit::bindStored(m_dashboard, m_store, [this] { return book(m_store).showOnDashboard; }, [this](bool on) {
        return m_store.updateWorkspace([on](WorkspaceData &d) { FinanceScreen::setShowOnDashboard(d, on); });
    });
    stack->addWidget(m_dashboard, 0, Qt::AlignLeft);
}

// Search, grid or list, and the archive.
void FinanceView::buildFilters(QVBoxLayout *stack)
{
    auto *controls = new QHBoxLayout;
    controls->setSpacing(12);
    auto *search = new Kit::TextField(QStringLiteral("Pesquisar movimentos"), QStringLiteral("financeSearch"));
    search->setPlaceholderText(QStringLiteral("Pesquisar movimentos"));
    connect(search, &Kit::TextField::changed, this, [this](const QString &text) {
        m_query = text;
        refresh();
    });
    controls->addWidget(search, 1);
    auto *grid = new Kit::ToggleButton(QStringLiteral("Grelha"), QStringLiteral("financeGridToggle"));
    grid->bind([this] { return m_grid; }, [this](bool on) {
        m_grid = on;
        refresh();
    });
    controls->addWidget(grid);
    auto *archive = new Kit::Switch(QStringLiteral("Arquivo"), QStringLiteral("financeArchive"));
    archive->setFixedWidth(Kit::textScaled(130));
    archive->bind([this] { return m_archived; }, [this](bool on) {
        m_archived = on;
        refresh();
    });
    controls->addWidget(archive);
    stack->addLayout(controls);
}

// The entries, or why there are none.
void FinanceView::buildList(QVBoxLayout *stack)
{
    stack->addWidget(note(QStringLiteral("Pendentes e documentos por confirmar: ano de emissão. Os documentos "
                                         "Moloni não confirmam recebimentos ou pagamentos."),
                          QStringLiteral("financeIssueNote")));
    m_empty = Kit::secondaryLabel(
        QStringLiteral("Sem movimentos nesta vista. Adiciona um registo ou importa faturas em Ligações."));
    m_empty->setObjectName(QStringLiteral("financeEmpty"));
    m_empty->setWordWrap(true);
    m_empty->setContentsMargins(0, 8, 0, 8);
    stack->addWidget(m_empty);

    m_list = new QWidget;
    m_list->setObjectName(QStringLiteral("financeList"));
    auto *listStack = new QVBoxLayout(m_list);
    listStack->setContentsMargins(0, 0, 0, 0);
    listStack->setSpacing(18);
    m_cards = new Kit::LazyRows(
        QStringLiteral("financeCards"), 18, 90, [this](qsizetype i) { return cardOf(m_book.at(m_listed.at(i))); },
        [this](const Card &entry, QWidget *parent) { return entryCard(entry, parent); }, &FinanceView::cardHeight,
        m_list);
    listStack->addWidget(m_cards);
    stack->addWidget(m_list);
}

QWidget *FinanceView::metricCard(const QString &title, const QString &objectName, const QColor &color)
{
    QFrame *frame = card(objectName + QStringLiteral("Card"), 12);
    auto *lines = new QVBoxLayout(frame);
    lines->setContentsMargins(14, 14, 14, 14);
    lines->setSpacing(8);
    lines->addWidget(Kit::secondaryLabel(title, Kit::TextStyle::caption));
    QLabel *amount = Kit::plainLabel(Money::format(0), Kit::TextStyle::boldTitle2);
    amount->setObjectName(objectName);
    Kit::setTextColor(amount, color);
    lines->addWidget(amount);
    return frame;
}

FinanceView::Card FinanceView::cardOf(const FinanceEntry &entry) const
{
    return {entry.id,    entry.title, entry.entity, entry.category, entry.date, entry.due,
            entry.cents, entry.kind,  entry.state,  FinanceScreen::overdueBefore(entry, m_todayStarts), m_archived};
}

QWidget *FinanceView::entryCard(const Card &entry, QWidget *parent)
{
    const FinanceEntry shown = entry.entry();
    const QString key = uuidText(entry.id);
    QFrame *frame = card(QStringLiteral("financeEntry-") + key, 10);
    frame->setParent(parent);
    auto *row = new QHBoxLayout(frame);
    row->setContentsMargins(kCardMargin, kCardMargin, kCardMargin, kCardMargin);
    row->setSpacing(kCardSpacing);

    auto *left = new QVBoxLayout;
    left->setSpacing(kLineSpacing);
    QLabel *title = Kit::listText(entry.title, Kit::TextStyle::headline);
    title->setObjectName(QStringLiteral("financeEntryTitle-") + key);
    // Titles and entities can be long (imported ones too): they wrap, so
    // the amount and the buttons stay in the row.
    title->setWordWrap(true);
    left->addWidget(title);
    QLabel *caption = Kit::listText(FinanceScreen::caption(shown), Kit::TextStyle::caption);
    Kit::setTextColor(caption, Kit::Color::secondary);
    caption->setObjectName(QStringLiteral("financeEntryCaption-") + key);
    caption->setWordWrap(true);
    left->addWidget(caption);
    if (entry.overdue) {
        QLabel *late = Kit::listText(FinanceScreen::overdueText(shown), Kit::TextStyle::caption);
        late->setObjectName(QStringLiteral("financeOverdue-") + key);
        Kit::setTextColor(late, Kit::Color::red);
        late->setWordWrap(true);
        left->addWidget(late);
    }
    row->addLayout(left, 1);

    auto *right = new QVBoxLayout;
    right->setSpacing(kLineSpacing);
    QLabel *amount = Kit::plainLabel(Money::format(entry.cents), Kit::TextStyle::headline);
    amount->setObjectName(QStringLiteral("financeEntryAmount-") + key);
    amount->setAlignment(Qt::AlignRight);
    Kit::setTextColor(amount, entry.kind == FinanceKind::income ? Kit::Color::green : Kit::Color::orange);
    right->addWidget(amount);
    QLabel *state = Kit::plainLabel(PaymentStates::label(entry.state), Kit::TextStyle::caption);
    state->setObjectName(QStringLiteral("financeEntryState-") + key);
    state->setAlignment(Qt::AlignRight);
    right->addWidget(state);
    row->addLayout(right);

    // A card outlives commits that leave its face alone: its buttons act on
    // the entry as the list holds it now, found by id.
    const QUuid id = entry.id;
    // Both buttons act on the entry: a reader hears which with each.
    const QString spoken = FinanceScreen::spokenEntry(shown);
    QPushButton *edit = Kit::button(QStringLiteral("Editar"), QStringLiteral("financeEdit-") + key);
    edit->setAccessibleDescription(spoken);
    connect(edit, &QPushButton::clicked, this, [this, id] {
        if (const FinanceEntry *now = listedWithId(id))
            openEditor(*now);
    });
    row->addWidget(edit);

    const QString symbol = archiveSymbol(entry.archived);
    QPushButton *archive = Kit::button(QString(), QStringLiteral("financeArchiveEntry-") + key, nullptr, symbol);
    archive->setAccessibleName(entry.archived ? QStringLiteral("Restaurar") : QStringLiteral("Arquivar"));
    archive->setToolTip(archive->accessibleName());
    archive->setAccessibleDescription(spoken);
    archive->setProperty("symbol", symbol);
    const bool restoring = entry.archived;
    connect(archive, &QPushButton::clicked, this, [this, id, restoring] { toggleArchived(id, restoring); });
    row->addWidget(archive);
    return frame;
}

int FinanceView::cardHeight(const Card &entry, const Kit::Ruler &ruler)
{
    const FinanceEntry shown = entry.entry();
    const QSize amount = ruler.line(Money::format(entry.cents), Kit::TextStyle::headline);
    const QSize state = ruler.line(PaymentStates::label(entry.state), Kit::TextStyle::caption);
    const QSize edit = ruler.button(QStringLiteral("Editar"));
    const QSize archive = ruler.button(QString(), archiveSymbol(entry.archived));
    const QMargins margins(kCardMargin, kCardMargin, kCardMargin, kCardMargin);
    const int left = ruler.rest(margins, kCardSpacing, {std::max(amount.width(), state.width()), edit.width(), archive.width()});
    int texts = Kit::Ruler::stacked(kLineSpacing, {ruler.wrapped(entry.title, Kit::TextStyle::headline, left),
                                                   ruler.wrapped(FinanceScreen::caption(shown), Kit::TextStyle::caption, left)});
    if (entry.overdue)
        texts += kLineSpacing + ruler.wrapped(FinanceScreen::overdueText(shown), Kit::TextStyle::caption, left);
    const int figures = Kit::Ruler::stacked(kLineSpacing, {amount.height(), state.height()});
    return 2 * kCardMargin + std::max({texts, figures, edit.height(), archive.height()});
}

// The entry leaves the list shown: the keyboard goes to the "Editar" of the
// entry that takes its place (the one before, at the end), not back to the
// top of the window, and what was done is said there. The list is updated
// first and hands the keyboard over itself, as the row goes: handed over
// before, it would land on a row that still says its place among the
// entries before the change, and say it again as the list changes.
void FinanceView::toggleArchived(const QUuid &id, bool restoring)
{
    QString heir;
    const qsizetype at = m_cards->indexOf(uuidText(id));
    const bool hadKeyboard = isAncestorOf(window()->focusWidget());
    if (at >= 0)
        heir = m_cards->keyAt(at + 1 < m_cards->count() ? at + 1 : at - 1);
    if (!m_store.updateWorkspace([id](WorkspaceData &d) { FinanceScreen::toggleArchived(d, id); }))
        return;
    // Once written, the list shows it; a change not written the store says.
    m_store.whenWritten(this, [this, heir, hadKeyboard, restoring](bool written) {
        if (!written)
            return;
        refresh();
        const qsizetype row = m_cards->indexOf(heir);
        QWidget *card = row >= 0 ? m_cards->reveal(row) : nullptr;
        QWidget *next = card ? card->findChild<QPushButton *>(QStringLiteral("financeEdit-") + heir) : nullptr;
        if (!next)
            next = findChild<QWidget *>(QStringLiteral("financeArchive"));
        if (hadKeyboard && next && window()->focusWidget() != next)
            next->setFocus(Qt::OtherFocusReason);
        Kit::announceOutcome(restoring ? QStringLiteral("Movimento restaurado.") : QStringLiteral("Movimento arquivado."));
    });
}

FinanceView::~FinanceView() { FinanceChart::keep(m_chart); }

FinanceEditor *FinanceView::editor() const { return m_editor; }

void FinanceView::refreshSoon() { m_soon.request(); }

void FinanceView::refresh()
{
    const FinanceData data = book(m_store);
    // What the cards call overdue is due before today as the list is shown.
    m_todayStarts = FinanceScreen::startOfToday(m_store.now());
    QList<std::pair<QString, QString>> years;
    for (int y : FinanceScreen::yearChoices(m_year))
        years.append({QString::number(y), QString::number(y)});
    Kit::fillPicker(m_yearPicker, years, QString::number(m_year));

    // The full screen's totals, chart and list come from one walk over the
    // book; the summary on the dashboard needs no list.
    FinanceScreen::YearShown shown;
    if (m_compact) {
        shown.summary = FinanceSummary(data.entries, m_year);
        shown.points = FinanceChartData::points(data.entries, m_year);
    } else {
        shown = FinanceScreen::yearShown(data.entries, m_archived, m_year, m_query);
    }
    const FinanceSummary &summary = shown.summary;
    const std::pair<const char *, qint64> amounts[] = {
        {"financeReceived", summary.received}, {"financePaid", summary.paid},
        {"financeBalance", summary.balance()}, {"financeReceivable", summary.receivable},
        {"financePayable", summary.payable},   {"financeUnknown", summary.unknown},
    };
    for (const auto &[name, cents] : amounts)
        if (auto *label = findChild<QLabel *>(QString::fromLatin1(name)))
            label->setText(Money::format(cents));
    if (m_chart)
        m_chart->setPoints(std::move(shown.points), m_year);

    if (m_compact)
        return;
    m_dashboard->setValue(data.showOnDashboard);
    rebuildList(data.entries, std::move(shown.listed));
}

const FinanceEntry *FinanceView::listedWithId(const QUuid &id) const
{
    for (qsizetype i : m_listed)
        if (m_book.at(i).id == id)
            return &m_book.at(i);
    return nullptr;
}

void FinanceView::rebuildList(const QList<FinanceEntry> &book, QList<qsizetype> listed)
{
    m_book = book;
    m_listed = std::move(listed);
    m_empty->setVisible(m_listed.isEmpty());
    if (m_grid && !m_gridView) {
        m_gridView = new FinanceGridView({}, [this](const FinanceEntry &e) { openEditor(e); });
        m_list->layout()->addWidget(m_gridView);
    }
    // The one not shown keeps no rows up to date.
    m_cards->setVisible(!m_grid);
    if (m_grid)
        m_cards->setRows(QList<QString>());
    else
        m_cards->setRows(m_listed.size(), [book = m_book, listed = m_listed](qsizetype i) {
            return uuidText(book.at(listed.at(i)).id);
        });
    if (m_gridView) {
        m_gridView->setVisible(m_grid);
        m_gridView->setEntries(m_grid ? FinanceScreen::listedEntries(m_book, m_listed) : QList<FinanceEntry>());
    }
}

void FinanceView::openEditor(const FinanceEntry &entry)
{
    if (m_editor || m_compact)
        return;
    m_editor = FinanceEditor::present(m_store, entry, m_store.world().activeSpaceID, this,
                                      [this] { m_editor = nullptr; });
}

QWidget *FinanceViews::full(const Services &services, QWidget *parent)
{
    return new FinanceView(services.store, false, parent);
}

QWidget *FinanceViews::compact(const Services &services, QWidget *parent)
{
    return new FinanceView(services.store, true, parent);
}

void FinanceViews::prepare(const Services &services, int width)
{
    // The year the screen opens at, with the book as it stands, as wide as
    // the screen would show it: the screen finds it drawn.
    FinanceChart::prepare(book(services.store).entries, FinanceScreen::yearOf(services.store.now()),
                          width - leading - trailing);
}
