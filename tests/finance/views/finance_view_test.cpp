/*
 * Drives the real finance widgets as a user would, by clicks, typing and keys, and checks what is
 * shown, what a screen reader hears and what the store holds. FinanceScreenTest builds the screen
 * over the campus fixture's store; its helpers find widgets by object name, act on them and read
 * the book back. A test first commits entries if it needs any, then calls open(), and settles
 * after a change before it reads the screen. The last tests build the grid and the chart alone,
 * without a store, to check layout and scrolling.
 */
#include "campus_fixture.h"
#include "chart_afresh.h"
#include "drive.h"
#include "focus_trail.h"
#include "section_area.h"

#include "agents/services/runner.h"
#include "app/views/screen_table.h"
#include "calendar/services/bridge.h"
#include "finance/book.h"
#include "finance/money.h"
#include "finance/screen.h"
#include "finance/views/finance_chart.h"
#include "finance/views/finance_editor.h"
#include "finance/views/finance_grid.h"
#include "finance/views/finance_view.h"
#include "ui/date_field.h"
#include "ui/kit.h"
#include "ui/lazy_rows.h"
#include "ui/text_size.h"
#include "ui/services.h"
#include "writes.h"

#include <QAccessible>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QGraphicsTextItem>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

using drive::choose;
using drive::click;
using drive::type;

// The finance screen opened as the shell opens it: the factory, given the
// services bundle and a parent, inside a window of the program's size.
struct FinanceScreenTest : CampusFixture, Lookups<> {
    // Made in SetUp and handed to the screen through Services, so both must exist before open()
    // and outlast the window.
    std::unique_ptr<AgentRunner> runner;
    std::unique_ptr<CalendarBridge> calendar;
    std::unique_ptr<QWidget> window;
    // Owned by window, its parent, and so gone as soon as window is reset or replaced.
    QWidget *view = nullptr;

    // The base fixture comes first, because open() takes the store and its clock from it.
    void SetUp() override
    {
        CampusFixture::SetUp();
        runner = std::make_unique<AgentRunner>();
        calendar = std::make_unique<CalendarBridge>();
    }
    // The window goes first, while the store, runner and calendar it was built on still exist.
    // What it leaves pending is settled before the base fixture is taken down.
    void TearDown() override
    {
        window.reset();
        drive::settle();
        CampusFixture::TearDown();
    }

    // The full screen comes from the shell's table of screens, as the
    // command centre builds it; the compact one from its own factory.
    void open(bool compact = false)
    {
        // Assigning the new window destroys the one from an earlier open(), so a test may open
        // twice, but widget pointers from the first screen are then dead unless a QPointer guards
        // them.
        window = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(window.get());
        const Services services{*store, store->clock(), *runner, *calendar};
        ScreenRegistry screens;
        ScreenTable::registerAll(screens);
        const SectionEntry *section = screens.section(SectionId::finance);
        // A failure here leaves only open(), before any view is made, and the test goes on to fail
        // at its first lookup.
        ASSERT_TRUE(section && section->make);
        EXPECT_EQ(Sections::symbol(section->id), QStringLiteral("chart.bar"));
        view = compact ? FinanceViews::compact(services, window.get()) : section->make(services, window.get());
        layout->addWidget(view);
        window->resize(1050, compact ? 560 : 1100);
        window->show();
        drive::settle();
    }

    // The window of the latest open() is where the inherited lookups search, so a test need not
    // name a root.
    const QObject *lookIn() const override { return window.get(); }
    // Whether a widget `name` is there and shown: a state the screen is in.
    bool shown(const QString &name) const
    {
        // Only the first widget of that name counts. Visibility is asked relative to the window,
        // and a missing widget counts as not shown, so a false answer does not tell absent from
        // hidden.
        const QList<QWidget *> found = every(window.get(), name);
        return !found.isEmpty() && found.first()->isVisibleTo(window.get());
    }
    QString text(const QString &name, Here at = {}) const { return find<QLabel>(name, at)->text(); }
    // The editor sheet, open, or the end of the test.
    FinanceEditor *sheet(Here at = {}) const { return findShown<FinanceEditor>(QStringLiteral("financeEditor"), at); }
    // Asks without failing the test, unlike sheet(), so it can also be used to expect that the
    // editor has closed.
    bool sheetOpen() const { return shownNow<FinanceEditor>(QStringLiteral("financeEditor")); }
    template <class W = QWidget>
    W *inSheet(const QString &name, Here at = {}) const
    {
        // Searches below the open sheet only, so a widget of the page behind it cannot be taken
        // for one of the editor's.
        return need<W>(sheet(at), name, at);
    }
    FinanceData book() const { return FinanceBook::financial(studioData()); }
    const FinanceEntry *stored(const QString &title) const
    {
        // book() returns a temporary, so a pointer into it would dangle. The match is copied here
        // instead, and each later match overwrites it: copy an id or field out before the next
        // call. Of several entries with one title the first is returned, and null when there is
        // none.
        static FinanceEntry found;
        for (const FinanceEntry &e : book().entries)
            if (e.title == title)
                return &(found = e);
        return nullptr;
    }
    // What a failure comparing the listed titles names.
    static constexpr const char *listed = "the titles listed (financeEntryTitle-)";
    // Reads only the cards inside the list, so it is empty while the grid is shown, even though
    // the grid shows the same entries.
    QStringList listedTitles() const
    {
        QStringList out;
        QWidget *list = find(QStringLiteral("financeList"));
        for (QLabel *l : every<QLabel>(list))
            if (l->objectName().startsWith(QStringLiteral("financeEntryTitle-")) && l->isVisibleTo(window.get()))
                out << l->text();
        return out;
    }

    // Fills the editor's description and amount and optionally a kind and
    // state, then presses "Guardar".
    void enter(const QString &title, const QString &amount, const QString &kind = {}, const QString &state = {},
               const QString &entity = {})
    {
        // Leaves only this helper when no sheet is open. An empty kind, state or entity means
        // "leave the field as it is", so this cannot be used to clear one.
        ASSERT_TRUE(sheet());
        type(inSheet<QLineEdit>(QStringLiteral("financeEditorTitle")), title);
        type(inSheet<QLineEdit>(QStringLiteral("financeEditorAmount")), amount);
        if (!entity.isEmpty())
            type(inSheet<QLineEdit>(QStringLiteral("financeEditorEntity")), entity);
        if (!kind.isEmpty())
            choose(inSheet<QComboBox>(QStringLiteral("financeEditorKind")), kind);
        if (!state.isEmpty())
            choose(inSheet<QComboBox>(QStringLiteral("financeEditorState")), state);
        click(inSheet<QPushButton>(QStringLiteral("financeEditorSave")));
    }

    // Saves pictures of the window (and an open sheet) when OMBREL_SHOT_DIR names a folder.
    void shoot(const QString &file) const
    {
        const QString dir = qEnvironmentVariable("OMBREL_SHOT_DIR");
        if (dir.isEmpty())
            return;
        // Whether the picture could be saved is not checked, so pictures never decide the outcome
        // of a test.
        window->grab().save(dir + QLatin1Char('/') + file);
        if (sheetOpen())
            sheet()->grab().save(dir + QStringLiteral("/sheet-") + file);
    }
};

// Expected amounts go through the program's own formatter, so these tests are about the amount
// shown and not about how euros are written.
QString euros(qint64 cents) { return Money::format(cents); }

// A click on a check box's box, where a user aims.
void tick(QCheckBox *box, Here at = {})
{
    drive::given(box, "pressAt", at);
    // The box sits at the left edge. The middle of a check box that its layout has stretched can
    // lie past its label, where a click does nothing.
    drive::pressAt(box, QPointF(8, box->height() / 2.0), at);
    drive::settle();
}

} // namespace

TEST_F(FinanceScreenTest, AUserRecordsMarksPaidArchivesRestoresAndBrowsesTheYear)
{
    open();
    // The space has no finance book yet, and the screen must still open with all six totals at
    // zero.
    for (const char *card : {"financeReceived", "financePaid", "financeBalance", "financeReceivable",
                             "financePayable", "financeUnknown"})
        EXPECT_EQ(text(QString::fromLatin1(card)), euros(0)) << card;
    EXPECT_TRUE(shown(QStringLiteral("financeEmpty")));
    EXPECT_EQ(find<QComboBox>(QStringLiteral("financeYear"))->currentText(), QStringLiteral("2026"));
    shoot(QStringLiteral("finance-empty.png"));

    // An income, left pending.
    click(find<QPushButton>(QStringLiteral("financeNew")));
    ASSERT_TRUE(sheet());
    // The sheet blocks the window it belongs to, not every window of the program.
    EXPECT_EQ(sheet()->windowModality(), Qt::WindowModal);
    enter(QStringLiteral("Site institucional"), QStringLiteral("1.234,50"), {}, {}, QStringLiteral("Bela"));
    EXPECT_FALSE(sheetOpen());
    ASSERT_TRUE(stored(QStringLiteral("Site institucional")));
    // The id is copied out now, because the next call to stored() may overwrite the entry it
    // points to.
    const QUuid site = stored(QStringLiteral("Site institucional"))->id;
    EXPECT_EQ(stored(QStringLiteral("Site institucional"))->cents, 123450);
    drive::settle();
    EXPECT_EQ(text(QStringLiteral("financeReceivable")), euros(123450));
    EXPECT_FALSE(shown(QStringLiteral("financeEmpty")));

    // An expense, paid at once.
    click(find<QPushButton>(QStringLiteral("financeNew")));
    // Typed as a positive amount: the kind, not a sign, makes it an expense.
    enter(QStringLiteral("Renda"), QStringLiteral("500"), QStringLiteral("Saída"), QStringLiteral("Liquidado"));
    EXPECT_FALSE(sheetOpen());
    drive::settle();
    ASSERT_TRUE(stored(QStringLiteral("Renda")));
    const QUuid rent = stored(QStringLiteral("Renda"))->id;
    EXPECT_EQ(stored(QStringLiteral("Renda"))->kind, FinanceKind::expense);
    EXPECT_EQ(text(QStringLiteral("financePaid")), euros(50000));
    // The balance is money received less money paid, 0 - 50000. The income of 123450 is still
    // pending and does not enter it.
    EXPECT_EQ(text(QStringLiteral("financeBalance")), euros(-50000));
    // The card shows the expense without a minus sign, while the balance above does carry one.
    EXPECT_EQ(text(QStringLiteral("financeEntryAmount-") + uuidText(rent)), euros(50000));

    // The income is received: edit it and mark it settled.
    click(find<QPushButton>(QStringLiteral("financeEdit-") + uuidText(site)));
    ASSERT_TRUE(sheet());
    // The amount comes back in the editor's plain form, without grouping or a trailing zero:
    // 123450 cents reads "1234.5".
    EXPECT_EQ(inSheet<QLineEdit>(QStringLiteral("financeEditorAmount"))->text(), QStringLiteral("1234.5"));
    // The payment date is shown only for a settled entry and appears as soon as the state is
    // chosen, before anything is saved.
    EXPECT_FALSE(inSheet(QStringLiteral("financeEditorPaidDate"))->isVisibleTo(sheet()));
    choose(inSheet<QComboBox>(QStringLiteral("financeEditorState")), QStringLiteral("Liquidado"));
    EXPECT_TRUE(inSheet(QStringLiteral("financeEditorPaidDate"))->isVisibleTo(sheet()));
    shoot(QStringLiteral("finance-editing.png"));
    click(inSheet<QPushButton>(QStringLiteral("financeEditorSave")));
    EXPECT_FALSE(sheetOpen());
    drive::settle();
    EXPECT_EQ(stored(QStringLiteral("Site institucional"))->state, PaymentState::settled);
    EXPECT_EQ(text(QStringLiteral("financeReceived")), euros(123450));
    EXPECT_EQ(text(QStringLiteral("financeReceivable")), euros(0));
    // 123450 received less 50000 paid. The count below shows that editing replaced the entry
    // instead of adding one.
    EXPECT_EQ(text(QStringLiteral("financeBalance")), euros(73450));
    EXPECT_EQ(book().entries.size(), 2);

    // The chart holds December's two bars.
    auto *chart = find<FinanceChart>(QStringLiteral("financeChart"));
    ASSERT_TRUE(chart);
    EXPECT_EQ(chart->height(), 190);
    // Each month has two points, income then expense, so month m starts at (m - 1) * 2: December's
    // are 22 and 23.
    EXPECT_EQ(chart->points().at(22).cents, 123450); // (12, Entrada)
    EXPECT_EQ(chart->points().at(23).cents, 50000);  // (12, Saída)
    // and says them to a reader, who cannot see the bars.
    QAccessibleInterface *bars = QAccessible::queryAccessibleInterface(find(QStringLiteral("financeChartView")));
    ASSERT_TRUE(bars);
    EXPECT_EQ(bars->role(), QAccessible::Chart);
    EXPECT_EQ(bars->text(QAccessible::Description),
              QStringLiteral("Dezembro: Entrada ") + euros(123450) + QStringLiteral(" · Saída ") + euros(50000));
    shoot(QStringLiteral("finance-cards.png"));

    // Archive the rent: it leaves the list and the totals; restore it.
    click(find<QPushButton>(QStringLiteral("financeArchiveEntry-") + uuidText(rent)));
    drive::settle();
    EXPECT_TRUE(stored(QStringLiteral("Renda"))->archived);
    EXPECT_EQ(listedTitles(), QStringList{QStringLiteral("Site institucional")}) << listed;
    EXPECT_EQ(text(QStringLiteral("financePaid")), euros(0));
    // The switch shows the archived entries instead of the others, so the rent appears and the
    // site does not.
    tick(find<QCheckBox>(QStringLiteral("financeArchive")));
    EXPECT_EQ(listedTitles(), QStringList{QStringLiteral("Renda")}) << listed;
    // The same button, under the same name, archives or restores; in the archive only its symbol
    // tells which.
    auto *restore = find<QPushButton>(QStringLiteral("financeArchiveEntry-") + uuidText(rent));
    EXPECT_EQ(restore->property("symbol").toString(), QStringLiteral("arrow.uturn.backward"));
    EXPECT_EQ(text(QStringLiteral("financePaid")), euros(0)); // the cards never count archived entries
    shoot(QStringLiteral("finance-archive.png"));
    click(restore);
    drive::settle();
    EXPECT_FALSE(stored(QStringLiteral("Renda"))->archived);
    // The switch is still on, so the restored entry leaves the archive's list and nothing remains
    // there.
    EXPECT_EQ(listedTitles(), QStringList()) << listed;
    EXPECT_TRUE(shown(QStringLiteral("financeEmpty")));
    tick(find<QCheckBox>(QStringLiteral("financeArchive")));
    EXPECT_EQ(text(QStringLiteral("financePaid")), euros(50000));
    EXPECT_EQ(listedTitles().size(), 2) << listed;

    // Another year shows nothing; its choices follow the year chosen.
    auto *year = find<QComboBox>(QStringLiteral("financeYear"));
    // The choices run from five years before the chosen year to one after it: 2021 comes first for
    // 2026, and choosing 2022 makes them 2017 to 2023.
    EXPECT_EQ(drive::entries(year).first(), QStringLiteral("2021"));
    choose(year, QStringLiteral("2022"));
    EXPECT_EQ(drive::entries(year),
              (QStringList{"2017", "2018", "2019", "2020", "2021", "2022", "2023"}));
    EXPECT_EQ(listedTitles(), QStringList()) << listed;
    EXPECT_EQ(text(QStringLiteral("financeReceived")), euros(0));
    EXPECT_EQ(chart->points().at(22).cents, 0);
    // The way back goes one year at a time, because each choice offers only one later year: from
    // 2022 the list ends at 2023.
    for (const char *y : {"2023", "2024", "2025", "2026"})
        choose(year, QString::fromLatin1(y));
    EXPECT_EQ(listedTitles().size(), 2) << listed;

    // Search by title and entity, any case.
    auto *search = find<QLineEdit>(QStringLiteral("financeSearch"));
    // Only the entity "Bela" matches; the word is in neither title.
    type(search, QStringLiteral("bela"));
    EXPECT_EQ(listedTitles(), QStringList{QStringLiteral("Site institucional")}) << listed;
    EXPECT_EQ(search->text(), QStringLiteral("bela")); // the field survives the redraw
    search->clear();
    drive::settle();
    EXPECT_EQ(listedTitles().size(), 2) << listed;

    // The grid shows the same entries; a title opens the editor.
    click(find<QPushButton>(QStringLiteral("financeGridToggle")));
    ASSERT_TRUE(find<FinanceGridView>(QStringLiteral("financeGrid")));
    EXPECT_EQ(listedTitles(), QStringList()) << listed;
    // Columns count from 1, the title, so 4 is the amount and 6 the due date. The rent has no due
    // date, and its cell shows a dash.
    EXPECT_EQ(text(QStringLiteral("financeGridCell4-") + uuidText(rent)), euros(50000));
    EXPECT_EQ(text(QStringLiteral("financeGridCell6-") + uuidText(rent)), QStringLiteral("\u2014"));
    shoot(QStringLiteral("finance-grid.png"));
    // In the grid the title itself is the button that opens the editor. Cancelling must leave both
    // entries in place.
    click(find<QPushButton>(QStringLiteral("financeGridTitle-") + uuidText(rent)));
    ASSERT_TRUE(sheet());
    EXPECT_EQ(inSheet<QLineEdit>(QStringLiteral("financeEditorTitle"))->text(), QStringLiteral("Renda"));
    click(inSheet<QPushButton>(QStringLiteral("financeEditorCancel")));
    EXPECT_FALSE(sheetOpen());
    EXPECT_EQ(book().entries.size(), 2);
}

TEST_F(FinanceScreenTest, TheEditorChecksBeforeSavingAndCancelStoresNothing)
{
    open();
    click(find<QPushButton>(QStringLiteral("financeNew")));
    ASSERT_TRUE(sheet());
    EXPECT_EQ(sheet()->width(), 540);
    EXPECT_EQ(inSheet<QLineEdit>(QStringLiteral("financeEditorAmount"))->text(), QString());
    // A new entry starts as a pending income in "Geral", dated today by the fixture's clock, with
    // no links and no due date.
    EXPECT_EQ(inSheet<QComboBox>(QStringLiteral("financeEditorKind"))->currentText(), QStringLiteral("Entrada"));
    EXPECT_EQ(inSheet<QComboBox>(QStringLiteral("financeEditorState"))->currentText(), QStringLiteral("Pendente"));
    EXPECT_EQ(inSheet<QLineEdit>(QStringLiteral("financeEditorCategory"))->text(), QStringLiteral("Geral"));
    EXPECT_EQ(inSheet<Kit::DateField>(QStringLiteral("financeEditorDate"))->date(), QDate(2026, 12, 13));
    EXPECT_EQ(inSheet<QComboBox>(QStringLiteral("financeEditorProject"))->currentText(), QStringLiteral("Sem associação"));
    // The choice of no client comes first, before the clients by name.
    EXPECT_EQ(drive::entries(inSheet<QComboBox>(QStringLiteral("financeEditorClient"))),
              (QStringList{"Sem associação", "Ana", "Velha"}));
    EXPECT_FALSE(inSheet<QCheckBox>(QStringLiteral("financeEditorHasDue"))->isChecked());
    EXPECT_FALSE(inSheet(QStringLiteral("financeEditorDue"))->isVisibleTo(sheet()));
    EXPECT_FALSE(inSheet(QStringLiteral("financeEditorPaidDate"))->isVisibleTo(sheet()));
    EXPECT_FALSE(inSheet(QStringLiteral("financeEditorImportNote"))->isVisibleTo(sheet()));
    EXPECT_FALSE(inSheet(QStringLiteral("financeEditorError"))->isVisibleTo(sheet()));
    EXPECT_EQ(inSheet<QLabel>(QStringLiteral("financeEditorSpace"))->text(), QStringLiteral("Estúdio"));

    // Both fields are wrong, the title blank and the amount with three decimals, to see that only
    // the first is reported.
    type(inSheet<QLineEdit>(QStringLiteral("financeEditorTitle")), QStringLiteral("   "));
    type(inSheet<QLineEdit>(QStringLiteral("financeEditorAmount")), QStringLiteral("12,345"));
    click(inSheet<QPushButton>(QStringLiteral("financeEditorSave")));
    ASSERT_TRUE(sheet());
    // Beside the first field at fault, which takes the keyboard and says why.
    const QString refusal = QStringLiteral("Preenche a descrição e um valor positivo com até duas casas decimais.");
    EXPECT_TRUE(inSheet(QStringLiteral("financeEditorTitleRefused"))->isVisibleTo(sheet()));
    EXPECT_EQ(inSheet<QLabel>(QStringLiteral("financeEditorTitleRefused"))->text(), refusal);
    EXPECT_FALSE(inSheet(QStringLiteral("financeEditorError"))->isVisibleTo(sheet()));
    EXPECT_EQ(sheet()->focusWidget(), inSheet(QStringLiteral("financeEditorTitle")));
    EXPECT_EQ(drive::heard(), refusal);
    // With the title mended and the amount untouched, the same refusal has to move on to the
    // amount, and the title's must go.
    type(inSheet<QLineEdit>(QStringLiteral("financeEditorTitle")), QStringLiteral("Papel"));
    click(inSheet<QPushButton>(QStringLiteral("financeEditorSave")));
    EXPECT_FALSE(inSheet(QStringLiteral("financeEditorTitleRefused"))->isVisibleTo(sheet()));
    EXPECT_EQ(inSheet<QLabel>(QStringLiteral("financeEditorAmountRefused"))->text(), refusal);
    EXPECT_EQ(sheet()->focusWidget(), inSheet(QStringLiteral("financeEditorAmount")));
    tick(inSheet<QCheckBox>(QStringLiteral("financeEditorHasDue")));
    EXPECT_TRUE(inSheet(QStringLiteral("financeEditorDue"))->isVisibleTo(sheet()));
    shoot(QStringLiteral("finance-editor-refused.png"));
    click(inSheet<QPushButton>(QStringLiteral("financeEditorCancel")));
    EXPECT_FALSE(sheetOpen());
    // Two refused saves and a cancel leave the space without even an empty book.
    EXPECT_FALSE(studioData().finance);
}

TEST_F(FinanceScreenTest, AnImportedEntryKeepsItsKindAndShowsWhereItCameFrom)
{
    FinanceEntry imported(QStringLiteral("FT 2026/7"), 9900, FinanceKind::income, clock.now());
    // The external id marks the entry as imported. The editor answers to it by locking the kind
    // and showing the note, and saving has to keep it.
    imported.externalID = QStringLiteral("moloni:7");
    imported.state = PaymentState::unknown;
    imported.due = Days::local(2026, 12, 1); // past, but not pending: not overdue
    FinanceEntry late(QStringLiteral("Atrasada"), 100, FinanceKind::income, clock.now());
    // Due on the 12th, the day before the fixture's today, and still pending, so this one is
    // overdue.
    late.due = Days::local(2026, 12, 12);
    ASSERT_TRUE(updated(*store, [&](WorkspaceData &d) {
        FinanceBook::editFinance(d, [&](FinanceData &b) { b.entries = {imported, late}; });
    }));
    open();
    EXPECT_FALSE(shown(QStringLiteral("financeOverdue-") + uuidText(imported.id)));
    EXPECT_EQ(text(QStringLiteral("financeOverdue-") + uuidText(late.id)), QStringLiteral("Vencido · 12 de dez. de 2026"));
    EXPECT_EQ(text(QStringLiteral("financeUnknown")), euros(9900));

    click(find<QPushButton>(QStringLiteral("financeEdit-") + uuidText(imported.id)));
    ASSERT_TRUE(sheet());
    EXPECT_FALSE(inSheet(QStringLiteral("financeEditorKind"))->isEnabled());
    EXPECT_TRUE(inSheet(QStringLiteral("financeEditorImportNote"))->isVisibleTo(sheet()));
    EXPECT_TRUE(inSheet<QCheckBox>(QStringLiteral("financeEditorHasDue"))->isChecked());
    // The state of an imported entry can still be changed, though its kind cannot.
    choose(inSheet<QComboBox>(QStringLiteral("financeEditorState")), QStringLiteral("Liquidado"));
    shoot(QStringLiteral("finance-imported.png"));
    click(inSheet<QPushButton>(QStringLiteral("financeEditorSave")));
    EXPECT_FALSE(sheetOpen());
    EXPECT_EQ(book().entries.value(0).externalID, imported.externalID);
    EXPECT_EQ(book().entries.value(0).state, PaymentState::settled);
}

// Two entries of one title are told apart by what a reader hears with
// their buttons: amount, kind, payment state and date, after the title.
TEST_F(FinanceScreenTest, ACardsButtonsSayWhichEntryTheyActOn)
{
    // All three share a title. The first two also share amount and kind, so only state and date
    // separate them; the third differs from the second in amount, kind and state.
    FinanceEntry rent(QStringLiteral("Renda"), 65000, FinanceKind::expense, Days::local(2026, 3, 1, 9));
    rent.state = PaymentState::settled;
    FinanceEntry again(QStringLiteral("Renda"), 65000, FinanceKind::expense, Days::local(2026, 4, 1, 9));
    FinanceEntry sale(QStringLiteral("Renda"), 1250, FinanceKind::income, Days::local(2026, 4, 1, 9));
    sale.state = PaymentState::unknown;
    ASSERT_TRUE(updated(*store, [&](WorkspaceData &d) {
        FinanceBook::editFinance(d, [&](FinanceData &b) { b.entries = {rent, again, sale}; });
    }));
    open();
    const struct {
        const FinanceEntry &entry;
        QString heard;
    } cases[] = {
        {rent, QStringLiteral("Renda · %1 · Saída · Liquidado · 1 de mar. de 2026").arg(euros(65000))},
        {again, QStringLiteral("Renda · %1 · Saída · Pendente · 1 de abr. de 2026").arg(euros(65000))},
        {sale, QStringLiteral("Renda · %1 · Entrada · Por confirmar · 1 de abr. de 2026").arg(euros(1250))},
    };
    // Both buttons of a card carry the same description. Their own names, like "Arquivar" below,
    // are the same on each unarchived card, so the description is what tells the cards apart.
    for (const auto &c : cases)
        for (const QString &button : {QStringLiteral("financeEdit-"), QStringLiteral("financeArchiveEntry-")}) {
            QAccessibleInterface *heard =
                QAccessible::queryAccessibleInterface(find<QPushButton>(button + uuidText(c.entry.id)));
            EXPECT_EQ(heard->text(QAccessible::Description), c.heard) << button.toStdString();
        }
    EXPECT_EQ(QAccessible::queryAccessibleInterface(find<QPushButton>(QStringLiteral("financeArchiveEntry-") +
                                                                      uuidText(rent.id)))
                  ->text(QAccessible::Name),
              QStringLiteral("Arquivar"));
}

// "Arquivar" from the keyboard: the keyboard goes to the next entry's
// "Editar" (the one before, at the end of the list), never by the top of the
// screen or a control on its way out, and what was done is said there. The
// list is updated before the keyboard lands, so that a reader hears the
// entry's place among those left on arrival, not the place it had before.
TEST_F(FinanceScreenTest, ArchivingAnEntryLeavesTheKeyboardOnTheNextEntryAndSaysSo)
{
    QList<FinanceEntry> entries;
    // One date for all three, so the test reads the order from the screen below instead of
    // assuming it.
    for (const char *title : {"Luz", "Água", "Gás"})
        entries.append(FinanceEntry(QString::fromUtf8(title), 1000, FinanceKind::expense, Days::local(2026, 3, 1, 9)));
    ASSERT_TRUE(updated(*store, [&](WorkspaceData &d) {
        FinanceBook::editFinance(d, [&](FinanceData &b) { b.entries = entries; });
    }));
    open();
    // Qt gives the keyboard focus only to a widget of the active window; without this
    // focusWidget() could stay null.
    drive::activate(window.get());
    const QStringList order = listedTitles();
    ASSERT_EQ(order.size(), 3);
    const auto idOf = [&](const QString &title) { return uuidText(stored(title)->id); };
    const auto focusName = [] { return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(); };

    const struct {
        // Places count in the list as it is when the case begins. Of three entries the middle is
        // archived and the focus goes to place 2; of the two left the last is archived, nothing
        // follows it, and the focus goes back to place 0.
        int archived, heir; // places in the list as it stands
    } cases[] = {{1, 2}, {1, 0}}; // the middle one, then the last one left
    QStringList left = order;
    for (const auto &c : cases) {
        const QString gone = left.at(c.archived), heir = left.at(c.heir);
        SCOPED_TRACE(gone.toStdString());
        auto *archive = find<QPushButton>(QStringLiteral("financeArchiveEntry-") + idOf(gone));
        archive->setFocus(Qt::TabFocusReason);
        // Started after the focus is on the button, so the trail begins with what the key press
        // causes.
        FocusTrail trail(window.get());
        QStringList heardOnArrival;
        // Reads the description at the very moment the focus lands. Read later, it would also pass
        // if the list had been updated only after the keyboard arrived.
        const auto arrivals = QObject::connect(qApp, &QApplication::focusChanged, [&](QWidget *, QWidget *now) {
            if (now)
                heardOnArrival << QAccessible::queryAccessibleInterface(now)->text(QAccessible::Description);
        });
        drive::key(archive, Qt::Key_Space);
        drive::settle();
        // The handler writes to a list local to this pass of the loop, so it must be disconnected
        // before that list goes.
        QObject::disconnect(arrivals);
        left.removeAt(c.archived);
        // The place is the one after removal: in the first case the heir moves from index 2 to
        // index 1 of 2, in the second it is index 0 of 1. One arrival is expected, so a stop on
        // the way fails too.
        EXPECT_EQ(heardOnArrival, QStringList{FinanceScreen::spokenEntry(*stored(heir)) + QStringLiteral(" · ") +
                                              Kit::LazyRows::placeText(left.indexOf(heir), left.size())});
        EXPECT_TRUE(stored(gone)->archived);
        EXPECT_EQ(focusName(), QStringLiteral("financeEdit-") + idOf(heir)) << trail.names().join(u' ').toStdString();
        // Said once the keyboard is there, which keeps its row's own words.
        EXPECT_EQ(drive::heard(), QStringLiteral("Movimento arquivado."));
        // The message is spoken apart from the focused button, whose description must still be the
        // entry's own.
        EXPECT_EQ(QAccessible::queryAccessibleInterface(QApplication::focusWidget())->text(QAccessible::Description),
                  heardOnArrival.value(0));
        // No widget that had the focus on the way may have been on its way out.
        EXPECT_EQ(trail.gone(), QStringList()) << trail.names().join(u' ').toStdString();
        for (const QString &landed : trail.names())
            EXPECT_TRUE(landed.startsWith(QStringLiteral("financeEdit-")) ||
                        landed.startsWith(QStringLiteral("financeArchiveEntry-")))
                << landed.toStdString();
    }
}

TEST_F(FinanceScreenTest, TheCompactFormShowsTheYearWithoutTheListAndTheSwitchShowsTheFlag)
{
    FinanceEntry e(QStringLiteral("Venda"), 4200, FinanceKind::income, clock.now());
    e.state = PaymentState::settled;
    ASSERT_TRUE(updated(*store, [&](WorkspaceData &d) {
        FinanceBook::editFinance(d, [&](FinanceData &b) { b.entries = {e}; });
    }));
    open(true);
    EXPECT_EQ(text(QStringLiteral("financeReceived")), euros(4200));
    EXPECT_TRUE(shown(QStringLiteral("financeChart")));
    EXPECT_TRUE(shown(QStringLiteral("financeSettledNote")));
    // What only the full screen has.
    const char *const full[] = {"financeNew", "financeDashboard", "financeSearch", "financeGridToggle",
                                "financeArchive", "financeList", "financeEmpty", "financeIssueNote"};
    for (const char *name : full)
        EXPECT_TRUE(lacks(QString::fromLatin1(name)));
    shoot(QStringLiteral("finance-compact.png"));

    // Replaces the compact window with the full screen over the same store.
    open(false);
    for (const char *name : full)
        EXPECT_TRUE(find(QString::fromLatin1(name)));
    auto *dashboard = find<QCheckBox>(QStringLiteral("financeDashboard"));
    EXPECT_FALSE(dashboard->isChecked());
    tick(dashboard);
    EXPECT_TRUE(book().showOnDashboard);
    // The commit redraws the screen, and the box found before it must still be the one in use,
    // with the new state.
    EXPECT_TRUE(dashboard->isChecked());
    tick(dashboard);
    EXPECT_FALSE(book().showOnDashboard);
}

TEST_F(FinanceScreenTest, AThousandEntriesShowWhatFitsAndACommitRemakesOnlyTheEntryItChanged)
{
    QList<FinanceEntry> entries;
    // The dates go back at most 299 days from 13 December 2026, to 17 February, so all thousand
    // fall in 2026. Three or four entries share each date.
    for (int i = 0; i < 1000; ++i)
        entries << FinanceEntry(QStringLiteral("Fatura %1").arg(i), 100 + i, FinanceKind::income,
                                Days::addDays(clock.now(), -(i % 300)));
    ASSERT_TRUE(updated(*store, [&](WorkspaceData &d) {
        FinanceBook::editFinance(d, [&](FinanceData &b) { b.entries = entries; });
    }));
    const Services services{*store, store->clock(), *runner, *calendar};
    SectionArea section(services, SectionId::finance);
    const auto cards = [&] { return section.all(QStringLiteral("financeEntry-"), true); };
    // A thousand entries, yet fewer than 40 cards: only those near the visible part are built.
    EXPECT_LT(cards().size(), 40);
    const QString first = uuidText(entries[0].id), second = uuidText(entries[1].id);
    // The widgets themselves are kept, to see after the commit which of them is still in use.
    QWidget *firstCard = need(section.screen, QStringLiteral("financeEntry-") + first);
    QWidget *secondCard = need(section.screen, QStringLiteral("financeEntry-") + second);

    ASSERT_TRUE(updated(*store, [](WorkspaceData &d) {
        FinanceBook::editFinance(d, [](FinanceData &b) { b.entries[1].title = QStringLiteral("Fatura revista"); });
    }));
    drive::settle();
    // The unchanged entry keeps its very widget and the edited one gets a new one. The old pointer
    // to the second card is only compared, not followed, since that card may be gone.
    EXPECT_EQ(need(section.screen, QStringLiteral("financeEntry-") + first), firstCard);
    EXPECT_NE(need(section.screen, QStringLiteral("financeEntry-") + second), secondCard);
    EXPECT_EQ(need<QLabel>(section.screen, QStringLiteral("financeEntryTitle-") + second)->text(),
              QStringLiteral("Fatura revista"));

    // The grid too shows what fits, down to the oldest entry at its end.
    click(need<QPushButton>(section.screen, QStringLiteral("financeGridToggle")));
    EXPECT_TRUE(cards().isEmpty());
    EXPECT_LT(section.all(QStringLiteral("financeGridTitle-"), true).size(), 60);
    section.scrollToEnd();
    // The expected order comes from the same function the list tests check, so the last entry here
    // is the one the grid must end with.
    const QList<FinanceEntry> shown = FinanceScreen::visible(book().entries, false, 2026, QString());
    ASSERT_EQ(shown.size(), 1000);
    // The row exists only because of the scroll to the end; before it, the grid had built fewer
    // than 60 titles.
    auto *oldest = need<QPushButton>(section.screen, QStringLiteral("financeGridTitle-") + uuidText(shown.last().id));
    EXPECT_TRUE(section.inView(oldest));
    click(oldest);
    need<FinanceEditor>(section.area.get(), QStringLiteral("financeEditor"));
    EXPECT_EQ(need<QLineEdit>(section.area.get(), QStringLiteral("financeEditorTitle"))->text(), shown.last().title);
}

// The chart a screen leaves behind is taken over by the next screen that
// opens, which draws the book as it stands then: its bars and what a reader
// hears of them, whatever the chart showed before. A chart made at another
// text size is not taken: it would keep its old height and fonts.
TEST_F(FinanceScreenTest, TheChartTakenOverFromTheLastScreenShowsTheBookAsItIsNow)
{
    const int year = FinanceScreen::yearOf(clock.now());
    // Noon on the 10th is far from both ends of the month, so the time zone cannot move the entry
    // to another bar.
    const auto settled = [&](qint64 cents, int month) {
        FinanceEntry e(QStringLiteral("Venda"), cents, FinanceKind::income, Days::local(year, month, 10, 12));
        e.state = PaymentState::settled;
        return e;
    };
    // The height of the bar of a month's income, in euros.
    const auto bar = [](FinanceChart *chart, int month) {
        auto *series = qobject_cast<QBarSeries *>(chart->chart()->series().value(0));
        return series ? series->barSets().value(0)->at(month - 1) : -1.0;
    };
    struct Case {
        const char *what;
        QList<FinanceEntry> entries;
        qint64 march, may; // cents
    };
    // The order matters, since each book is drawn on the chart the one before left: the money
    // moves from March to May, then nothing changes, then all bars must go.
    const Case cases[] = {
        {"the first book", {settled(4200, 3)}, 4200, 0},
        {"another book", {settled(9900, 5)}, 0, 9900},
        {"the same book again", {settled(9900, 5)}, 0, 9900},
        {"an emptied book", {}, 0, 0},
    };
    // Turns null by itself if the chart is deleted, which is how the end of each pass can tell
    // that the chart outlived its window.
    QPointer<FinanceChart> left;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(updated(*store, [&](WorkspaceData &d) {
            FinanceBook::editFinance(d, [&](FinanceData &b) { b.entries = c.entries; });
        }));
        open();
        auto *chart = find<FinanceChart>(QStringLiteral("financeChart"));
        if (left) {
            EXPECT_EQ(chart, left.data()) << "the chart left behind is taken over";
        }
        EXPECT_TRUE(chart->isVisibleTo(window.get()));
        EXPECT_EQ(chart->height(), 190);
        // Points go two to a month, income first, so March's income is at (3 - 1) * 2 = 4 and
        // May's at 8.
        EXPECT_EQ(chart->points().at(4).cents, c.march); // (3, Entrada)
        EXPECT_EQ(chart->points().at(8).cents, c.may);   // (5, Entrada)
        // The points hold cents and the bars euros: 4200 cents is a bar of 42.
        EXPECT_DOUBLE_EQ(bar(chart, 3), c.march / 100.0);
        EXPECT_DOUBLE_EQ(bar(chart, 5), c.may / 100.0);
        EXPECT_EQ(find(QStringLiteral("financeChartView"))->accessibleDescription(),
                  FinanceChartData::figures(FinanceChartData::points(c.entries, year)));
        // Drawn as a chart made afresh for the book draws it.
        const QImage afresh = chartDrawnAfresh(*chart, FinanceChartData::points(c.entries, year), year);
        // Compares the whole picture, so anything left over from the book drawn before, such as a
        // bar or an axis range, fails even when the figures above are right.
        EXPECT_EQ(chart->grab().toImage(), afresh);
        left = chart;
        // Closing the screen hands the chart back for the next one, so the window has to go before
        // the next pass opens.
        window.reset();
        ASSERT_TRUE(left) << "the chart of the screen that went is kept";
    }

    // Twice the text: a new chart, as high as the larger text asks.
    const QFont before = QApplication::font();
    QFont larger = before;
    larger.setPointSizeF(before.pointSizeF() * 2);
    QApplication::setFont(larger);
    // The theme is applied again after each change of font, before a screen is built at the new
    // size.
    Kit::applyTheme(*qApp);
    open();
    auto *chart = find<FinanceChart>(QStringLiteral("financeChart"));
    EXPECT_NE(chart, left.data());
    // The usual height is 190; the larger text scales it, and the check against 300 makes sure it
    // really grew.
    EXPECT_EQ(chart->height(), Kit::textScaled(190));
    EXPECT_GT(chart->height(), 300);
    window.reset();
    QApplication::setFont(before);
    Kit::applyTheme(*qApp);
}

TEST(FinanceGrid, AnEmptyGridHasItsHeaderAndOnlyTheTitleReacts)
{
    FinanceGridView empty({}, {});
    EXPECT_EQ(every<QPushButton>(&empty).size(), 0);
    QStringList headers;
    for (QLabel *l : needAll<QLabel>(&empty, {}))
        headers << l->text();
    // Six headers even without a row, in column order. The cell numbers in the object names below
    // count along them from 1.
    EXPECT_EQ(headers, (QStringList{"Documento", "Entidade", "Tipo", "Valor", "Pagamento", "Vencimento"}));

    // No entity is given, so its cell is empty text, not the dash that stands for a missing due
    // date.
    FinanceEntry e(QStringLiteral("Fatura"), 1205, FinanceKind::expense, Instant{0});
    e.due = Days::local(2026, 3, 4);
    QList<FinanceEntry> edited;
    FinanceGridView grid({e}, [&](const FinanceEntry &x) { edited << x; });
    grid.resize(400, 200); // narrower than the table: it scrolls sideways
    grid.show();
    drive::settle();
    const QString key = uuidText(e.id);
    EXPECT_EQ(need<QLabel>(&grid, QStringLiteral("financeGridCell2-") + key)->text(), QString());
    EXPECT_EQ(need<QLabel>(&grid, QStringLiteral("financeGridCell3-") + key)->text(), QStringLiteral("Saída"));
    EXPECT_EQ(need<QLabel>(&grid, QStringLiteral("financeGridCell6-") + key)->text(), QStringLiteral("4 de mar. de 2026"));
    EXPECT_EQ(need<QLabel>(&grid, QStringLiteral("financeGridCell2-") + key)->width(), 150);
    // The columns keep their widths in a narrow grid, 150 for the entity, and the rest is reached
    // by scrolling.
    EXPECT_GT(grid.horizontalScrollBar()->maximum(), 0);
    // Columns 2 to 6 are plain labels: clicking them must not call the edit function. Only the
    // title's button does, once, with the entry of its row.
    for (int c = 2; c <= 6; ++c)
        click(need<QLabel>(&grid, QStringLiteral("financeGridCell%1-").arg(c) + key));
    EXPECT_TRUE(edited.isEmpty());
    click(need<QPushButton>(&grid, QStringLiteral("financeGridTitle-") + key));
    ASSERT_EQ(edited.size(), 1);
    EXPECT_EQ(edited.first().id, e.id);
}

// The entry's dates are stored as typed, each keeping its time of day; a
// date that does not exist keeps the sheet open, its field saying why,
// and nothing is stored until it is mended.
TEST_F(FinanceScreenTest, TheEntryDatesAreStoredAsTypedOrRefusedAtTheirField)
{
    open();
    click(find<QPushButton>(QStringLiteral("financeNew")));
    ASSERT_TRUE(sheet());
    type(inSheet<QLineEdit>(QStringLiteral("financeEditorTitle")), QStringLiteral("Design"));
    type(inSheet<QLineEdit>(QStringLiteral("financeEditorAmount")), QStringLiteral("120"));
    // Read as day, month and two-digit year: 5 January 2027.
    drive::retype(inSheet<QLineEdit>(QStringLiteral("financeEditorDate")), QStringLiteral("5/1/27"));
    tick(inSheet<QCheckBox>(QStringLiteral("financeEditorHasDue")));
    // 2027 is not a leap year, so this day does not exist. The issue date beside it is good and
    // must show no refusal.
    drive::retype(inSheet<QLineEdit>(QStringLiteral("financeEditorDue")), QStringLiteral("29/02/2027"));
    click(inSheet<QPushButton>(QStringLiteral("financeEditorSave")));
    ASSERT_TRUE(sheet()) << "a refused due date closed the sheet";
    // The refused due date holds back the whole entry; it is not stored without one.
    EXPECT_FALSE(stored(QStringLiteral("Design")));
    EXPECT_TRUE(inSheet(QStringLiteral("financeEditorDueRefusal"))->isVisibleTo(sheet()));
    EXPECT_EQ(inSheet<QLabel>(QStringLiteral("financeEditorDueRefusal"))->text(),
              QStringLiteral("O dia 29 não existe em fevereiro de 2027, que tem 28 dias."));
    EXPECT_FALSE(inSheet(QStringLiteral("financeEditorDateRefusal"))->isVisibleTo(sheet()));
    shoot(QStringLiteral("finance-editor-date-refused.png"));

    drive::retype(inSheet<QLineEdit>(QStringLiteral("financeEditorDue")), QStringLiteral("28 fev 2027"));
    // The refusal goes as soon as a real date is typed, before "Guardar" is pressed again. The
    // month may be a short name.
    EXPECT_FALSE(inSheet(QStringLiteral("financeEditorDueRefusal"))->isVisibleTo(sheet()));
    click(inSheet<QPushButton>(QStringLiteral("financeEditorSave")));
    EXPECT_FALSE(sheetOpen());
    ASSERT_TRUE(stored(QStringLiteral("Design")));
    // Nothing typed held an hour: the 10 comes from the dates the editor opened with, and only the
    // day is replaced.
    EXPECT_EQ(stored(QStringLiteral("Design"))->date, Days::local(2027, 1, 5, 10));
    EXPECT_EQ(stored(QStringLiteral("Design"))->due, Days::local(2027, 2, 28, 10));
}

TEST(FinanceChartRing, NoLabelLiesUnderTheFocusRing)
{
    // The ring is drawn inside the chart's edge while it has the keyboard:
    // the axes' and the legend's texts keep clear of it.
    FinanceEntry sale(QStringLiteral("Fatura"), 1234500, FinanceKind::income, Days::local(2026, 3, 4));
    FinanceChart chart({sale}, 2026);
    chart.resize(700, chart.height());
    chart.show();
    drive::settle();
    auto *view = need<QChartView>(&chart, QStringLiteral("financeChartView"));
    // The chart's area less the ring's width on each side; a text must lie wholly inside it.
    const QRectF clear = QRectF(view->rect()).adjusted(Kit::focusRingWidth, Kit::focusRingWidth, -Kit::focusRingWidth,
                                                       -Kit::focusRingWidth);
    int texts = 0;
    for (QGraphicsItem *item : view->scene()->items()) {
        // The scene also holds bars, lines and other items. Only visible texts that say something
        // can be hidden by the ring.
        auto *text = dynamic_cast<QGraphicsTextItem *>(item);
        if (!text || !text->isVisible() || text->toPlainText().isEmpty())
            continue;
        ++texts;
        const QRectF at = view->mapFromScene(text->sceneBoundingRect()).boundingRect();
        EXPECT_TRUE(clear.contains(at)) << text->toPlainText().toStdString() << " at " << at.top() << ".." << at.bottom();
    }
    // Without this count the loop would pass on a scene where no text was found.
    EXPECT_GT(texts, 12); // the months, the amounts and the legend
}

// The chart is a stop of the keyboard: arriving there from above or from
// below, the page around it scrolls to show the whole chart, not only its
// top left corner.
TEST(FinanceChartRing, TheChartIsScrolledIntoViewWholeWhenItTakesTheKeyboard)
{
    QWidget window;
    auto *frame = new QVBoxLayout(&window);
    auto &page = *new QScrollArea(&window);
    frame->addWidget(&page);
    page.setWidgetResizable(true);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    QPushButton *above = new QPushButton(QStringLiteral("Antes"), content);
    column->addWidget(above);
    // The gaps of 700 above and below, in a window 320 high, put the chart out of sight from
    // either end of the page.
    column->addSpacing(700);
    auto *chart = new FinanceChart({}, 2026, content);
    column->addWidget(chart);
    column->addSpacing(700);
    page.setWidget(content);
    window.resize(700, 320);
    window.show();
    drive::activate(&window);
    drive::settle();
    auto *view = need<QChartView>(chart, QStringLiteral("financeChartView"));
    for (const bool fromBelow : {false, true}) {
        // The focus leaves the chart first, so that the second pass is a real arrival, and only
        // then is the page scrolled to its end, because taking the focus may itself scroll it.
        above->setFocus(Qt::OtherFocusReason);
        page.verticalScrollBar()->setValue(fromBelow ? page.verticalScrollBar()->maximum() : 0);
        drive::settle();
        // The reason tells the direction: Tab when coming from above, Backtab when coming from
        // below.
        view->setFocus(fromBelow ? Qt::BacktabFocusReason : Qt::TabFocusReason);
        drive::settle();
        ASSERT_TRUE(view->hasFocus());
        // The chart's rectangle in the coordinates of the visible part of the page, so being
        // contained means being seen whole.
        const QRect at(view->mapTo(page.viewport(), QPoint(0, 0)), view->size());
        EXPECT_TRUE(page.viewport()->rect().contains(at))
            << (fromBelow ? "from below" : "from above") << ": at y = " << at.top() << " in a view "
            << page.viewport()->height() << " high";
    }
}
