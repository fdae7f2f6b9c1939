/*
 * Checks the finance screen's list functions and the editor's working copy without opening a
 * window. The list tests build entries in memory, pass them to FinanceScreen and compare titles or
 * positions. The FinanceStore tests commit through the fixture's store and read the book back from
 * the studio's data, so they compare what was stored and not what the editor holds. The editor
 * tests follow one path: fill the model's text fields, call save, then look at either the error
 * and its field or the stored entry.
 */
#include "campus_fixture.h"

#include "finance/book.h"
#include "finance/services/entry_editor.h"
#include "finance/money.h"
#include "finance/screen.h"
#include "writes.h"

namespace {

// Leaves the state and the category as the constructor sets them, pending and "Geral". Tests that
// need another state set it afterwards, and the caption test counts on the category being there.
FinanceEntry made(const QString &title, const QString &entity, Instant date, qint64 cents = 100)
{
    FinanceEntry e(title, cents, FinanceKind::income, date);
    e.entity = entity;
    return e;
}

// Titles stand for the entries in comparisons, in list order, so a wrong order fails as surely as
// a missing entry and the failure is readable.
QStringList titles(const QList<FinanceEntry> &entries) { return pluck(entries, &FinanceEntry::title); }

struct FinanceStore : CampusFixture {
    // Returns a copy taken at the moment of the call. After a commit a test has to call it again
    // to see the change.
    FinanceData book() const { return FinanceBook::financial(studioData()); }
    // Replaces the whole list instead of adding to it. A failed assertion leaves only this helper,
    // and the calling test runs on.
    void put(const QList<FinanceEntry> &entries)
    {
        ASSERT_TRUE(updated(*store, [&](WorkspaceData &d) {
            FinanceBook::editFinance(d, [&](FinanceData &b) { b.entries = entries; });
        }));
    }
};

} // namespace

TEST(FinanceScreenList, FiltersByArchiveYearAndSearchAndSortsByIssueDate)
{
    const Instant jan = Days::local(2025, 1, 10), mar = Days::local(2025, 3, 1), dec24 = Days::local(2024, 12, 20);
    FinanceEntry late = made(QStringLiteral("Transferência"), QString(), dec24);
    late.state = PaymentState::settled;
    late.paidDate = Days::local(2025, 1, 10); // listed in 2025, placed by its 2024 issue date
    FinanceEntry gone = made(QStringLiteral("Antiga"), QString(), mar);
    gone.archived = true;
    // The dates are out of order on purpose, January before December 2024 before March, so that
    // the result below can only come from sorting.
    const QList<FinanceEntry> entries{made(QStringLiteral("Renda"), QStringLiteral("Bela"), jan), late,
                                      made(QStringLiteral("Primeira"), QString(), mar),
                                      made(QStringLiteral("Segunda"), QString(), mar), gone};

    // Newest issue date first: the two of 1 March, then 10 January, then 20 December 2024. The two
    // that share a date keep the order they had in the input.
    EXPECT_EQ(titles(FinanceScreen::visible(entries, false, 2025, QString())),
              (QStringList{"Primeira", "Segunda", "Renda", "Transferência"}));
    // The settled entry was issued in 2024 but paid in 2025, so it belongs to 2025 alone and 2024
    // is left with nothing.
    EXPECT_EQ(titles(FinanceScreen::visible(entries, false, 2024, QString())), QStringList());
    // The archive flag swaps one set for the other: true lists archived entries only, not archived
    // ones besides the rest.
    EXPECT_EQ(titles(FinanceScreen::visible(entries, true, 2025, QString())), QStringList{"Antiga"});

    // No title or entity here has a space in it, so " " finds nothing. Trimmed, it would be an
    // empty query and find all four.
    const struct {
        QString query;
        QStringList found;
    } searches[] = {
        {QStringLiteral("ab"), {"Renda"}},      // title and entity run together: "RendaBela"
        {QStringLiteral("renda"), {"Renda"}},   // any case
        {QStringLiteral(" "), {}},              // not trimmed
        {QStringLiteral("TRANSFERÊNCIA"), {"Transferência"}},
    };
    for (const auto &s : searches)
        EXPECT_EQ(titles(FinanceScreen::visible(entries, false, 2025, s.query)), s.found) << s.query.toStdString();
}

TEST(FinanceScreenList, TheYearShownInOneWalkIsTheTotalsTheChartAndTheListOfEach)
{
    // Settled, pending and unconfirmed, income and expense, archived, in the
    // year by issue or by payment, and in the year before.
    const Instant feb = Days::local(2025, 2, 3), jun = Days::local(2025, 6, 30), dec24 = Days::local(2024, 12, 31);
    QList<FinanceEntry> entries;
    int n = 0;
    // Three dates, three states, two kinds and two archive flags give 36 entries, numbered by n.
    // Each has its own title and amount, so taking one entry for another changes a title or a
    // total.
    for (const Instant at : {feb, jun, dec24})
        for (const PaymentState state : {PaymentState::settled, PaymentState::pending, PaymentState::unknown})
            for (const FinanceKind kind : {FinanceKind::income, FinanceKind::expense})
                for (const bool archived : {false, true}) {
                    ++n;
                    FinanceEntry e = made(QStringLiteral("Mov %1").arg(n), n % 3 ? QStringLiteral("Bela") : QString(), at,
                                          100 * n);
                    e.kind = kind;
                    e.state = state;
                    e.archived = archived;
                    // An odd n is an unarchived entry, since the innermost loop starts with false.
                    // This moves 25 and 27, an income and an expense issued on 31 December 2024,
                    // into 2025, while the archived 26 and 28 stay in 2024.
                    if (state == PaymentState::settled && at == dec24 && n % 2)
                        e.paidDate = feb; // counted in 2025 by its payment
                    entries.append(e);
                }
    for (const int year : {2024, 2025})
        for (const bool archived : {false, true})
            for (const QString &query : {QString(), QStringLiteral("bela")}) {
                const FinanceScreen::YearShown shown = FinanceScreen::yearShown(entries, archived, year, query);
                // The totals and bars expected here take neither the archive flag nor the query,
                // so those two may change the list and nothing else.
                EXPECT_EQ(shown.summary, FinanceSummary(entries, year)) << year;
                EXPECT_EQ(shown.points, FinanceChartData::points(entries, year)) << year;
                QList<FinanceEntry> listed;
                // The walk gives positions in entries, in the order to be shown, so they hold only
                // for the list it was given.
                for (const qsizetype i : shown.listed)
                    listed.append(entries.at(i));
                EXPECT_EQ(titles(listed), titles(FinanceScreen::visible(entries, archived, year, query)))
                    << year << archived << query.toStdString();
                // Two empty lists would also compare equal, so each combination must list
                // something for the comparison above to count.
                EXPECT_FALSE(shown.listed.isEmpty());
            }
}

TEST(FinanceScreenList, OnlyAPendingEntryDueBeforeTodayIsOverdue)
{
    // The limit is the start of today, not this moment: midnight on the 13th is ten hours before
    // now and still not overdue, while 23:59 on the 12th is.
    const Instant now = Days::local(2026, 12, 13, 10);
    const struct {
        PaymentState state;
        std::optional<Instant> due;
        bool overdue;
    } cases[] = {
        {PaymentState::pending, Days::local(2026, 12, 12, 23, 59), true},
        {PaymentState::pending, Days::local(2026, 12, 13, 0, 0), false}, // due today
        {PaymentState::pending, std::nullopt, false},
        {PaymentState::settled, Days::local(2026, 1, 1), false},
        {PaymentState::unknown, Days::local(2026, 1, 1), false},
    };
    for (const auto &c : cases) {
        FinanceEntry e = made(QStringLiteral("X"), QString(), now);
        e.state = c.state;
        e.due = c.due;
        EXPECT_EQ(FinanceScreen::overdue(e, now), c.overdue) << PaymentStates::label(c.state).toStdString();
    }
    // Five years before the given one and one after it.
    EXPECT_EQ(FinanceScreen::yearChoices(2025), (QList<int>{2020, 2021, 2022, 2023, 2024, 2025, 2026}));
    FinanceEntry e = made(QStringLiteral("X"), QStringLiteral("Bela"), Days::local(2026, 3, 4));
    EXPECT_EQ(FinanceScreen::caption(e), QStringLiteral("Bela · Geral · 4 de mar. de 2026"));
    // An empty part takes its separator with it, so the caption does not begin with a stray dot.
    e.entity.clear();
    e.category.clear();
    EXPECT_EQ(FinanceScreen::caption(e), QStringLiteral("4 de mar. de 2026"));
}

TEST_F(FinanceStore, ArchivingTogglesTheFlagAndTheDashboardSwitchMakesABook)
{
    // A space starts without a finance book. Turning on the dashboard switch is enough to make
    // one, with no entries in it.
    EXPECT_FALSE(studioData().finance);
    EXPECT_TRUE(updated(*store, [](WorkspaceData &d) { FinanceScreen::setShowOnDashboard(d, true); }));
    ASSERT_TRUE(studioData().finance);
    EXPECT_TRUE(book().showOnDashboard);
    EXPECT_TRUE(book().entries.isEmpty());

    const FinanceEntry a = made(QStringLiteral("A"), QString(), clock.now());
    const FinanceEntry b = made(QStringLiteral("B"), QString(), clock.now());
    put({a, b});
    EXPECT_TRUE(updated(*store, [&](WorkspaceData &d) { FinanceScreen::toggleArchived(d, b.id); }));
    EXPECT_EQ(pluck(book().entries, &FinanceEntry::archived), (QList<bool>{false, true}));
    EXPECT_TRUE(updated(*store, [&](WorkspaceData &d) { FinanceScreen::toggleArchived(d, b.id); }));
    EXPECT_EQ(pluck(book().entries, &FinanceEntry::archived), (QList<bool>{false, false}));
    // An id that no entry has is not an error: the update succeeds and both entries stay.
    EXPECT_TRUE(updated(*store, [](WorkspaceData &d) { FinanceScreen::toggleArchived(d, newId()); })); // nobody: unchanged
    EXPECT_EQ(book().entries.size(), 2);
}

TEST(FinanceEditorAmount, TheOpeningTextReadsBackToTheSameCents)
{
    // Trailing zeros go, and the decimal point with them when nothing follows: 1250 is "12.5" and
    // 1200 is "12". Zero gives an empty text, so a new entry opens with a blank amount.
    const struct {
        qint64 cents;
        const char *text;
    } cases[] = {{0, ""}, {1250, "12.5"}, {1200, "12"}, {5, "0.05"}, {123456, "1234.56"}, {-1250, "-12.5"},
                 {100000000099, "1000000000.99"}};
    for (const auto &c : cases)
        EXPECT_EQ(FinanceEditorModel::amountText(c.cents), QString::fromLatin1(c.text)) << c.cents;
    // The least qint64 has no positive counterpart, so making the digits from a plain negation
    // would overflow.
    EXPECT_EQ(FinanceEditorModel::amountText(std::numeric_limits<qint64>::min()),
              QStringLiteral("-92233720368547758.08"));
    for (qint64 cents : {qint64(1), qint64(10), qint64(99), qint64(101), qint64(123456), qint64(100000000099)})
        EXPECT_EQ(Money::parse(FinanceEditorModel::amountText(cents)), cents) << cents;
}

TEST_F(FinanceStore, EditorSaveChecksAndStoresTheWorkingCopy)
{
    const QString refused = FinanceEditorModel::validationText();
    FinanceEditorModel blank(*store, FinanceScreen::blankEntry(clock.now()), studio);
    EXPECT_TRUE(blank.amount.isEmpty());
    EXPECT_FALSE(blank.hasDue);
    // Empty, zero, negative and three-decimal amounts are refused, and so is a title of spaces
    // only, all with the same text.
    for (const auto &[title, amount] : {std::pair{"Venda", ""}, std::pair{"Venda", "0"}, std::pair{"   ", "12"},
                                        std::pair{"Venda", "-5"}, std::pair{"Venda", "12,345"}}) {
        blank.value.title = QString::fromUtf8(title);
        blank.amount = QString::fromUtf8(amount);
        EXPECT_FALSE(blank.save()) << title << amount;
        EXPECT_EQ(blank.error, refused);
        // The first field at fault, for the sheet to show it there.
        EXPECT_EQ(blank.errorField, blank.value.title.trimmed().isEmpty() ? FinanceEditorModel::Field::title
                                                                          : FinanceEditorModel::Field::amount)
            << title << amount;
    }
    // None of the refused saves may have made a book.
    EXPECT_FALSE(studioData().finance);

    // The check trims the title, but the stored one keeps its spaces. An empty category is
    // accepted as well.
    blank.value.title = QStringLiteral("  Venda  ");
    blank.value.category.clear();
    // The dot groups thousands and the comma marks decimals, so this is 1234.50, or 123450 cents.
    blank.amount = QStringLiteral("1.234,5");
    blank.project = uuidText(site.id); // its client, Ana, wins over the chosen one
    blank.client = uuidText(velha.id);
    // No due date is picked, so the one stored is the date the model opened with, the clock's now.
    blank.hasDue = true;
    ASSERT_TRUE(::stored(*store, blank.save())) << blank.error.toStdString();
    // This local hides the helper of the same name from here on, which is why the later saves call
    // it as ::stored.
    FinanceEntry stored = book().entries.value(0);
    EXPECT_EQ(stored.title, QStringLiteral("  Venda  "));
    EXPECT_EQ(stored.cents, 123450);
    EXPECT_TRUE(stored.category.isEmpty());
    EXPECT_EQ(stored.projectID, site.id);
    EXPECT_EQ(stored.clientID, ana.id);
    EXPECT_EQ(stored.due, clock.now());
    EXPECT_FALSE(stored.paidDate);

    // Edited: settled takes the payment date, the due date goes, position kept.
    put({stored, made(QStringLiteral("Outro"), QString(), clock.now())});
    FinanceEditorModel edit(*store, stored, studio);
    EXPECT_EQ(edit.amount, QStringLiteral("1234.5"));
    edit.value.state = PaymentState::settled;
    edit.hasDue = false;
    edit.project = uuidText(livre.id); // no client of its own: the chosen one stays
    edit.client = uuidText(velha.id);
    ASSERT_TRUE(::stored(*store, edit.save()));
    stored = book().entries.value(0);
    EXPECT_EQ(book().entries.size(), 2);
    EXPECT_EQ(stored.state, PaymentState::settled);
    EXPECT_EQ(stored.paidDate, clock.now());
    EXPECT_FALSE(stored.due);
    EXPECT_EQ(stored.clientID, velha.id);
    EXPECT_EQ(stored.cents, 123450);

    // Back to pending: the payment date goes too; "Sem associação" clears both links.
    FinanceEditorModel again(*store, stored, studio);
    again.value.state = PaymentState::unknown;
    again.project.clear();
    again.client.clear();
    ASSERT_TRUE(::stored(*store, again.save()));
    EXPECT_FALSE(book().entries.value(0).paidDate);
    EXPECT_FALSE(book().entries.value(0).projectID);
    EXPECT_FALSE(book().entries.value(0).clientID);
}

TEST_F(FinanceStore, EditorSaveFailsWithoutASpaceOrWhenTheSpaceIsGone)
{
    FinanceEntry e = made(QStringLiteral("Venda"), QString(), clock.now());
    // Title and amount are both good here, so the refusal points at no field.
    FinanceEditorModel noSpace(*store, e, std::nullopt);
    noSpace.amount = QStringLiteral("10");
    EXPECT_FALSE(noSpace.save());
    EXPECT_EQ(noSpace.error, FinanceEditorModel::validationText());
    EXPECT_EQ(noSpace.errorField, FinanceEditorModel::Field::none);

    // A space id that no longer resolves gets its own message, and again no book is made.
    FinanceEditorModel gone(*store, e, newId());
    gone.amount = QStringLiteral("10");
    EXPECT_FALSE(gone.save());
    EXPECT_EQ(gone.error, QStringLiteral("O espaço de destino já não existe."));
    EXPECT_FALSE(studioData().finance);

    // A link to a project or client no longer listed is kept when untouched.
    e.projectID = newId();
    e.clientID = newId();
    e.cents = 500;
    FinanceEditorModel kept(*store, e, studio);
    EXPECT_EQ(kept.amount, QStringLiteral("5"));
    ASSERT_TRUE(::stored(*store, kept.save()));
    EXPECT_EQ(book().entries.value(0).projectID, e.projectID);
    EXPECT_EQ(book().entries.value(0).clientID, e.clientID);
}
