// The finance section heard through Orca: its long list, a row's place at a
// user's pace, and an entry archived under the keyboard.
#include "heard.h"

#include "finance/book.h"
#include "finance/finance.h"
#include "finance/views/finance_chart.h"
#include "finance/views/finance_view.h"
#include "writes.h"

#include <QElapsedTimer>
#include <QPointer>

namespace {

struct FinanceHeard : Heard {
    void seedEntries(int count)
    {
        seed([count](World &w) {
            WorkspaceData d = w.workspace();
            FinanceData book;
            for (int i = 0; i < count; ++i)
                book.entries.append(FinanceEntry(QStringLiteral("Sessao domicilio %1").arg(i, 3, 10, QLatin1Char('0')),
                                                 4500 + i, FinanceKind::income, Days::local(2026, 12, 1 + i % 28, 9)));
            d.finance = book;
            w.work = d;
        });
    }
    // The finance section opened from the sidebar by Return: what Orca says.
    QString openFinance() { return openSection(QStringLiteral("Financeiro")); }
    // The section opened, then the keyboard put on the switch before the
    // list: Orca has caught up with the opening once it says the switch.
    bool openFinanceAndCatchUp()
    {
        openFinance();
        const qsizetype from = reader->mark();
        find<QWidget>(QStringLiteral("financeArchive"))->setFocus(Qt::OtherFocusReason);
        const bool caught = reader->waitFor(QStringLiteral("Arquivo check box"), from, 180000);
        EXPECT_TRUE(caught) << reader->heard(from).toStdString();
        reader->settle();
        return caught;
    }
    // The first row's "Editar", reached by Tab from the switch before the list.
    QString intoTheList()
    {
        focus(find<QWidget>(QStringLiteral("financeArchive")));
        return press(QStringLiteral("Tab"));
    }
};

} // namespace

// Opened from the keyboard, the section takes the keyboard and is said by its
// name, not as one block of every text in it; the list says how many rows it
// has; Tab from row to row says each row's words and place.
TEST_F(FinanceHeard, TheSectionAndItsListAreSaidByNameCountAndPlace)
{
    if (!orca::heard())
        return;
    seedEntries(5);
    ASSERT_TRUE(open());
    // The sidebar's row, by its name alone.
    EXPECT_EQ(focus(find<QWidget>(QStringLiteral("section:Tarefas"))),
              QStringLiteral("Centro de comandos form | Tarefas push button."));
    const QString opened = openFinance();
    EXPECT_TRUE(opened.contains(QStringLiteral("Financeiro form"))) << opened.toStdString();
    EXPECT_TRUE(opened.contains(QStringLiteral("Ano combo box"))) << opened.toStdString();
    EXPECT_FALSE(opened.contains(QStringLiteral("Sessao domicilio"))) << opened.toStdString();
    EXPECT_FALSE(opened.contains(QStringLiteral("Finanças · EUR"))) << opened.toStdString();

    const QString entered = intoTheList();
    EXPECT_TRUE(entered.contains(QStringLiteral("5 itens. | list."))) << entered.toStdString();
    EXPECT_TRUE(entered.contains(QStringLiteral("Editar push button. | Sessao domicilio 004 · 45,04 € · Entrada · "
                                                "Pendente · 5 de dez. de 2026 · 1 de 5.")))
        << entered.toStdString();
    press(QStringLiteral("Tab"));
    const QString second = press(QStringLiteral("Tab"));
    EXPECT_EQ(second, QStringLiteral("Editar push button. | Sessao domicilio 003 · 45,03 € · Entrada · Pendente · "
                                     "4 de dez. de 2026 · 2 de 5."));
}

// "Arquivar" on a row: the keyboard goes to the next row's "Editar" before
// the row goes, Orca says where it is, then the outcome, once; asked where
// it is, Orca says the row's own words.
TEST_F(FinanceHeard, ArchivingARowSaysWhereTheKeyboardWentThenTheOutcomeOnce)
{
    if (!orca::heard())
        return;
    seedEntries(5);
    ASSERT_TRUE(open());
    openFinance();
    intoTheList();
    const QString onArchive = press(QStringLiteral("Tab"));
    ASSERT_TRUE(onArchive.startsWith(QStringLiteral("Arquivar push button."))) << onArchive.toStdString();

    const QString archived = pressUntil(QStringLiteral("Return"), QStringLiteral("notification Movimento arquivado."));
    EXPECT_EQ(archived, QStringLiteral("Editar push button. | Sessao domicilio 003 · 45,03 € · Entrada · Pendente · "
                                       "4 de dez. de 2026 · 1 de 4. | notification Movimento arquivado."));
    EXPECT_EQ(reader->times(QStringLiteral("Movimento arquivado."), 0), 1);

    // Where am I: the row, never the outcome in its place.
    const QString where = press(QStringLiteral("KP_Enter"));
    EXPECT_TRUE(where.contains(QStringLiteral("Sessao domicilio 003"))) << where.toStdString();
    EXPECT_FALSE(where.contains(QStringLiteral("arquivado"))) << where.toStdString();
}

// PageDown at a user's pace, a key every 1.2 s: each row reached is said
// with its place, which Orca, a moment behind, reads on the control.
TEST_F(FinanceHeard, EachRowsPlaceIsHeardAtAUsersPace)
{
    if (!orca::heard())
        return;
    seedEntries(60);
    ASSERT_TRUE(open());
    ASSERT_TRUE(openFinanceAndCatchUp());
    const QString entered = press(QStringLiteral("Tab"));
    EXPECT_TRUE(entered.contains(QStringLiteral("60 itens. | list."))) << entered.toStdString();

    const qsizetype from = reader->mark();
    for (int i = 0; i < 3; ++i) {
        reader->key(QStringLiteral("Page_Down"));
        drive::runFor(1200);
    }
    reader->settle();
    const QStringList paged = reader->words(from);
    EXPECT_EQ(paged.filter(QStringLiteral(" de 60.")).size(), 3) << paged.join(u'|').toStdString();
}

// A list of 650 entries opened from the keyboard: the next key, a second
// later, is answered within a second, while the list measures its rows out
// of sight (rows made only to be measured would send Orca their events, and
// Orca would answer the key many seconds late).
TEST_F(FinanceHeard, ALongListLeavesOrcaAnsweringWithinASecond)
{
    if (!orca::heard())
        return;
    seedEntries(650);
    ASSERT_TRUE(open());
    focus(find<QWidget>(QStringLiteral("section:Financeiro")));
    reader->key(QStringLiteral("Return"));
    drive::runFor(1000);
    const qsizetype from = reader->mark();
    QElapsedTimer answered;
    answered.start();
    reader->key(QStringLiteral("Tab"));
    EXPECT_TRUE(reader->waitFor([](const QList<orca::Said> &s) { return !s.isEmpty(); }, from, 60000));
    EXPECT_LE(answered.elapsed(), 1000) << reader->heard(from).toStdString();
}

// A list of 650 entries: Orca says its whole count, each row's place as
// PageDown goes at a user's pace, and End and Home at once.
TEST_F(FinanceHeard, ALongListIsHeardWholeAndAtAUsersPace)
{
    if (!orca::heard())
        return;
    seedEntries(650);
    ASSERT_TRUE(open());
    ASSERT_TRUE(openFinanceAndCatchUp());
    qsizetype from = reader->mark();
    reader->key(QStringLiteral("Tab"));
    EXPECT_TRUE(reader->waitFor(QStringLiteral(" de 650."), from, 60000));
    reader->settle();
    const QString entered = reader->heard(from);
    EXPECT_TRUE(entered.contains(QStringLiteral("650 itens. | list."))) << entered.toStdString();
    EXPECT_TRUE(entered.contains(QStringLiteral(" · 1 de 650."))) << entered.toStdString();

    // PageDown at a user's pace: a key every 1.2 s, each row's place said.
    from = reader->mark();
    for (int i = 0; i < 3; ++i) {
        reader->key(QStringLiteral("Page_Down"));
        drive::runFor(1200);
    }
    reader->settle();
    const QStringList paged = reader->words(from);
    EXPECT_GE(paged.filter(QStringLiteral(" de 650.")).size(), 3) << paged.join(u'|').toStdString();

    // End and Home: said at once, as soon as a step to the row above is
    // (timed just before, so that a busy machine, which slows Orca and the
    // keys' round trip through the accessibility bus, weighs on both).
    from = reader->mark();
    QElapsedTimer stepped;
    stepped.start();
    reader->key(QStringLiteral("Up"));
    EXPECT_TRUE(reader->waitFor(QStringLiteral(" de 650."), from, 30000));
    const qint64 step = stepped.elapsed();
    reader->settle();
    for (const auto &[key, place] : {std::pair{"End", "650 de 650."}, std::pair{"Home", "1 de 650."}}) {
        from = reader->mark();
        QElapsedTimer took;
        took.start();
        reader->key(QString::fromLatin1(key));
        EXPECT_TRUE(reader->waitFor(QString::fromLatin1(place), from, 30000)) << key;
        EXPECT_LE(took.elapsed(), step + 2000) << key << " (a step up took " << step << " ms): " << reader->heard(from).toStdString();
        reader->settle();
    }
}

// The chart is a stop of the keyboard that says the year's money. Opened
// again once the book changed, the section shows it on the chart the last
// screen left, and Orca says the book as it stands, not as it was.
TEST_F(FinanceHeard, TheChartOfTheSectionOpenedAgainSaysTheBookAsItIsNow)
{
    if (!orca::heard())
        return;
    const auto sale = [](qint64 cents, int month) {
        FinanceEntry e(QStringLiteral("Venda"), cents, FinanceKind::income, Days::local(2026, month, 10, 12));
        e.state = PaymentState::settled;
        return e;
    };
    seed([&](World &w) {
        WorkspaceData d = w.workspace();
        FinanceData book;
        book.entries = {sale(4200, 3)};
        d.finance = book;
        w.work = d;
    });
    ASSERT_TRUE(open());
    openFinance();
    QPointer<FinanceView> first = find<FinanceView>(QStringLiteral("financeView"));
    QPointer<FinanceChart> chart = find<FinanceChart>(QStringLiteral("financeChart"));
    const QString before = focus(find<QWidget>(QStringLiteral("financeChartView")));
    EXPECT_TRUE(before.contains(QStringLiteral("Movimentos liquidados por mês · 2026"))) << before.toStdString();
    EXPECT_TRUE(before.contains(QStringLiteral("Março: Entrada 42,00"))) << before.toStdString();

    openSection(QStringLiteral("Tarefas"));
    // The screen goes once a reader is done asking about it.
    drive::until([&] { return !first; }, 30000, "the finance screen to go");
    ASSERT_TRUE(updated(*store, [&](WorkspaceData &d) {
        FinanceBook::editFinance(d, [&](FinanceData &b) { b.entries = {sale(9900, 5)}; });
    }));
    openFinance();
    EXPECT_EQ(find<FinanceChart>(QStringLiteral("financeChart")), chart.data()) << "the chart left is taken over";
    const QString after = focus(find<QWidget>(QStringLiteral("financeChartView")));
    EXPECT_TRUE(after.contains(QStringLiteral("Maio: Entrada 99,00"))) << after.toStdString();
    EXPECT_FALSE(after.contains(QStringLiteral("Março"))) << after.toStdString();
}
