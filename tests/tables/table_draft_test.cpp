/*
 * Edits table drafts in memory and saves them through TableDrafts::save into a real Store kept in
 * a temporary folder. A test changes a TableDraft, saves it, waits with stored() until the change
 * is written and published, and then reads the store's world back. Refused saves return false at
 * once, so they are checked without waiting. The other tests stay inside the draft and cover its
 * undo history, its limits, its filter and totals, and the entries its pickers offer.
 */
#include "testing.h"

#include "agents/bot.h"
#include "core/identity.h"
#include "core/json_impl.h"
#include "records/client.h"
#include "tables/cells.h"
#include "tables/services/table_draft.h"
#include "world/store.h"
#include "world/world_codec.h"
#include "writes.h"

#include <QTemporaryDir>

namespace {

// Member order matters: the store is built from the folder's path and the clock's address, so both
// come first. Destruction runs in reverse, so the store goes before either of them.
struct Draft : ::testing::Test {
    QTemporaryDir dir;
    FixedClock clock{Days::local(2026, 4, 20, 9)};
    Store store{Store::Options{dir.path(), &clock}};
    drive::Following following{store};
    // The optional is read unchecked: the tests rely on a fresh store already having an active
    // space.
    QUuid space() const { return *store.world().activeSpaceID; }
    // Returned by value, so a list read before a save does not change with it. An absent list
    // reads as an empty one.
    QList<WorkTable> tables() const { return store.world().workspace().tables.value_or(QList<WorkTable>()); }
};

// pluck keeps the tables' order, so comparing titles also checks each table's position.
QStringList titles(const QList<WorkTable> &tables) { return pluck(tables, &WorkTable::title); }

} // namespace

TEST_F(Draft, SavingAppendsANewTableAndReplacesAStoredOneInPlace)
{
    // A fresh space has no list at all, not an empty one, so the first save also has to create it.
    ASSERT_FALSE(store.world().workspace().tables.has_value());
    TableDraft first(WorkTable(QStringLiteral("Inventário")), space());
    // Without the wait, tables() could still show the world from before the save, since publishing
    // follows the write.
    ASSERT_TRUE(stored(store, TableDrafts::save(first, store)));
    EXPECT_EQ(titles(tables()), QStringList{QStringLiteral("Inventário")});
    EXPECT_EQ(store.message(), QStringLiteral("Tabela guardada."));

    TableDraft second(WorkTable(QStringLiteral("Orçamento")), space());
    ASSERT_TRUE(stored(store, TableDrafts::save(second, store)));

    // Built from the stored table, so the save finds that table again and replaces it. The order
    // Stock, Orçamento below shows that it kept its place.
    TableDraft again(tables()[0], space());
    again.setTitle(QStringLiteral("Stock"));
    // The query matches neither the default empty row nor the one added next. If only the shown
    // rows were saved, none would remain instead of two.
    again.setQuery(QStringLiteral("nada"));
    again.addRow();
    ASSERT_TRUE(stored(store, TableDrafts::save(again, store)));
    EXPECT_EQ(titles(tables()), (QStringList{QStringLiteral("Stock"), QStringLiteral("Orçamento")}));
    // Stored whole: the filter hides nothing from the save.
    EXPECT_EQ(tables()[0].rows.size(), 2);
}

TEST_F(Draft, AFaultyDraftStaysOpenWithItsMessageUntilMended)
{
    // The empty title is the only fault. The added row is there to leave an undo step, which must
    // outlive the refused save.
    TableDraft draft(WorkTable(QString()), space());
    draft.addRow();
    EXPECT_FALSE(TableDrafts::save(draft, store));
    EXPECT_EQ(draft.error(), QStringLiteral("Define um título. Cada tabela suporta até 12 colunas e 200 linhas."));
    EXPECT_TRUE(tables().isEmpty());
    EXPECT_TRUE(draft.canUndo());

    // The same draft object is mended and saved again, so a refusal must leave it fully usable.
    draft.setTitle(QStringLiteral("Compras"));
    EXPECT_TRUE(stored(store, TableDrafts::save(draft, store)));
    EXPECT_EQ(titles(tables()), QStringList{QStringLiteral("Compras")});

    // No target: nothing stored, nothing said.
    TableDraft nowhere(WorkTable(QStringLiteral("Solta")));
    EXPECT_FALSE(TableDrafts::save(nowhere, store));
    EXPECT_EQ(nowhere.error(), QString());
    EXPECT_EQ(tables().size(), 1);

    // A target space that is gone: the store reports it, the world stays.
    const QByteArray before = WorldCodec::encode(store.world());
    // The id is new, so no space in the store has it. The table itself is sound, which is why the
    // message lands on the store and the draft's own error stays empty.
    TableDraft gone(WorkTable(QStringLiteral("Perdida")), newId());
    EXPECT_FALSE(TableDrafts::save(gone, store));
    EXPECT_EQ(store.error(), QStringLiteral("O espaço de destino já não existe."));
    EXPECT_EQ(gone.error(), QString());
    // Comparing the encoded world catches a change anywhere in it, not just in the tables.
    EXPECT_EQ(WorldCodec::encode(store.world()), before);
}

TEST_F(Draft, UndoKeepsTheLastTwentyStructuralEdits)
{
    TableDraft draft(WorkTable(QStringLiteral("T")), space());
    // Title, column and cell edits are no structure.
    draft.setTitle(QStringLiteral("U"));
    draft.setColumnTitle(draft.value().columns[0].id, QStringLiteral("Produto"));
    draft.setCell(draft.value().rows[0].id, draft.value().columns[0].id, QStringLiteral("x"));
    draft.setOperation(draft.value().columns[2].id, QStringLiteral("Multiplicar"));
    EXPECT_FALSE(draft.canUndo());

    // From 1 row, 21 additions give 22. Only 20 snapshots are kept, so the one taken before this
    // first addition is dropped, and 20 undos stop at 2 rows, the state saved in afterFirst.
    draft.addRow(); // the first of 21 edits
    const WorkTable afterFirst = draft.value();
    for (int i = 0; i < 20; ++i)
        draft.addRow();
    EXPECT_EQ(draft.snapshotCount(), 20);
    for (int i = 0; i < 20; ++i)
        draft.undo();
    EXPECT_FALSE(draft.canUndo());
    // The encoded form includes ids, titles and cells, so the undone table must be the same one
    // and not merely have as many rows.
    EXPECT_EQ(json::encode(draft.value()), json::encode(afterFirst));
}

// Dropping a draft that differs from the table as handed in loses work;
// the filter, and an edit taken back, lose none.
TEST_F(Draft, AChangedDraftIsOneThatDiffersFromTheTable)
{
    TableDraft draft(WorkTable(QStringLiteral("T")), space());
    const QUuid row = draft.value().rows[0].id, name = draft.value().columns[0].id;
    EXPECT_FALSE(draft.changed());
    draft.setQuery(QStringLiteral("x"));
    EXPECT_FALSE(draft.changed());
    draft.setTitle(QStringLiteral("U"));
    EXPECT_TRUE(draft.changed());
    // With the opening title back, the draft no longer counts as changed: changed() depends on the
    // content, not on whether an edit took place.
    draft.setTitle(QStringLiteral("T"));
    EXPECT_FALSE(draft.changed());
    draft.addRow();
    EXPECT_TRUE(draft.changed());
    draft.undo();
    EXPECT_FALSE(draft.changed());
    draft.setCell(row, name, QStringLiteral("a"));
    EXPECT_TRUE(draft.changed());
}

TEST_F(Draft, UndoingARowTakesBackEveryTextTypedSince)
{
    TableDraft draft(WorkTable(QStringLiteral("T")), space());
    const QUuid name = draft.value().columns[0].id;
    const QUuid firstRow = draft.value().rows[0].id;
    // The snapshot taken here holds the whole table. The undo below therefore also reverts the
    // title and the text in firstRow, although those edits added no step of their own.
    draft.addRow();
    const QUuid added = draft.value().rows[1].id;
    draft.setCell(added, name, QStringLiteral("novo"));
    draft.setCell(firstRow, name, QStringLiteral("antigo"));
    draft.setTitle(QStringLiteral("Renomeada"));
    draft.undo();
    EXPECT_EQ(draft.value().rows.size(), 1);
    EXPECT_EQ(draft.cell(firstRow, name), QString());
    // cell() gives an empty text both for a missing key and for an emptied cell, so the key itself
    // is checked.
    EXPECT_FALSE(draft.value().rows[0].values.contains(uuidText(name)));
    EXPECT_EQ(draft.value().title, QStringLiteral("T"));

    // A row that is gone reads empty and takes no writes.
    draft.setCell(added, name, QStringLiteral("fantasma"));
    EXPECT_EQ(draft.cell(added, name), QString());
    // Emptying a cell keeps its key.
    draft.setCell(firstRow, name, QStringLiteral("a"));
    // An emptied cell differs from one that was never written: its key stays with an empty text.
    draft.setCell(firstRow, name, QString());
    EXPECT_TRUE(draft.value().rows[0].values.contains(uuidText(name)));

    // Removing a row is structural too, and it may leave the table with none. One undo brings the
    // row back.
    draft.removeRow(firstRow);
    EXPECT_TRUE(draft.value().rows.isEmpty());
    draft.undo();
    EXPECT_EQ(draft.value().rows.size(), 1);
}

TEST_F(Draft, ColumnsAreAddedUpToTwelveAndRowsUpToTwoHundred)
{
    WorkTable t(QStringLiteral("T"));
    t.columns.append(WorkColumn(QStringLiteral("Coluna 4")));
    TableDraft draft(t, space());
    draft.addColumn();
    // The number in the title comes from the count: the table had the three default columns plus
    // Coluna 4, so the next is 5.
    EXPECT_EQ(draft.value().columns.last().title, QStringLiteral("Coluna 5"));
    EXPECT_EQ(draft.value().columns.last().kind, ColumnKind::text);
    // Stops one short of the limit, so that the checks on either side of the next addition pin it
    // at exactly 12.
    while (draft.value().columns.size() < 11)
        draft.addColumn();
    EXPECT_TRUE(draft.canAddColumn());
    draft.addColumn();
    EXPECT_FALSE(draft.canAddColumn());
    EXPECT_EQ(draft.value().columns.last().title, QStringLiteral("Coluna 12"));

    while (draft.value().rows.size() < 199)
        draft.addRow();
    EXPECT_TRUE(draft.canAddRow());
    draft.addRow();
    EXPECT_FALSE(draft.canAddRow());
    // The 199 row additions alone far exceed the history's cap, so the count rests at 20.
    EXPECT_EQ(draft.snapshotCount(), 20);
}

TEST_F(Draft, KindChangesKeepTheFormulaAndTheCells)
{
    TableDraft draft(WorkTable(QStringLiteral("T")), space());
    // A copy, so the column's id stays at hand while the draft's own columns are changed.
    const WorkColumn valor = draft.value().columns[2];
    const QUuid row = draft.value().rows[0].id;
    draft.setCell(row, valor.id, QStringLiteral("4"));
    draft.addColumn();
    const QUuid f = draft.value().columns[3].id;
    draft.setKind(f, ColumnKind::formula);
    EXPECT_FALSE(draft.value().columns[3].operation.has_value());
    // Entries pair a label with the stored value. Nome, the status column and the formula itself
    // are left out, so only Valor follows the placeholder.
    EXPECT_EQ(TableCells::operandEntries(draft.value().columns),
              (QList<TableCells::Entry>{{QStringLiteral("Escolher coluna"), QString()}, {QStringLiteral("Valor"), uuidText(valor.id)}}));
    // The flag picks the side: true sets the left operand, false the right one. With Valor on both
    // sides, the single row gives 4 × 4 = 16.
    draft.setOperand(f, true, uuidText(valor.id));
    draft.setOperand(f, false, uuidText(valor.id));
    draft.setOperation(f, QStringLiteral("Multiplicar"));
    EXPECT_EQ(draft.total(draft.value().columns[3]), QStringLiteral("16"));

    // A detour through text must not clear the operation or the operands, so that a mistaken
    // change of kind costs nothing.
    draft.setKind(f, ColumnKind::text);
    draft.setKind(f, ColumnKind::formula);
    EXPECT_EQ(draft.value().columns[3].operation, QStringLiteral("Multiplicar"));
    EXPECT_EQ(draft.value().columns[3].left, valor.id);

    // The operand turns to text: kept by id, offered no more, refused at save.
    draft.setKind(valor.id, ColumnKind::text);
    EXPECT_EQ(draft.cell(row, valor.id), QStringLiteral("4"));
    EXPECT_EQ(TableCells::operandEntries(draft.value().columns).size(), 1);
    EXPECT_EQ(draft.value().columns[3].left, valor.id);
    EXPECT_FALSE(TableDrafts::save(draft, store));
    EXPECT_EQ(draft.error(), QStringLiteral("Escolhe duas colunas numéricas para o cálculo."));

    // The empty text is the placeholder's value in operandEntries, so passing it clears the
    // operand.
    draft.setOperand(f, true, QString());
    EXPECT_FALSE(draft.value().columns[3].left.has_value());

    // A rename after a kind change is undone with it.
    draft.setColumnTitle(f, QStringLiteral("Quadrado"));
    // A rename takes no snapshot, so this undo returns to one taken before it, when the column was
    // still called Coluna 4.
    draft.undo();
    EXPECT_EQ(draft.columnTitle(f), QStringLiteral("Coluna 4"));
}

TEST_F(Draft, TheFilterHidesRowsButTotalsCountThemAll)
{
    WorkTable t(QStringLiteral("Clientes"));
    t.columns = {WorkColumn(QStringLiteral("Nome")), WorkColumn(QStringLiteral("Valor"), ColumnKind::number),
                 WorkColumn(QStringLiteral("Dia"), ColumnKind::date)};
    const QUuid name = t.columns[0].id, value = t.columns[1].id;
    t.rows = {WorkRow::newRow(), WorkRow::newRow(), WorkRow::newRow()};
    t.rows[0].setCell(name, QStringLiteral("Ana Silva"));
    t.rows[0].setCell(value, QStringLiteral("1,5"));
    t.rows[1].setCell(name, QStringLiteral("João"));
    t.rows[1].setCell(value, QStringLiteral("2"));
    t.rows[2].setCell(name, QStringLiteral("Rui"));
    t.rows[2].setCell(value, QStringLiteral("abc"));
    TableDraft draft(t, space());

    // shownRows() gives indices into the table's rows, not copies of them, so a filtered row can
    // still be traced to its place.
    EXPECT_EQ(draft.shownRows(), (QList<int>{0, 1, 2}));
    draft.setQuery(QStringLiteral("ana"));
    EXPECT_EQ(draft.shownRows(), QList<int>{0});
    // Case is ignored but accents count: "joao" misses João, while "JOÃO" below finds it.
    draft.setQuery(QStringLiteral("joao"));
    EXPECT_TRUE(draft.shownRows().isEmpty());
    draft.setQuery(QStringLiteral("JOÃO"));
    EXPECT_EQ(draft.shownRows(), QList<int>{1});
    // The query is not trimmed: a single space matches only "Ana Silva", the one row with a space
    // in a cell.
    draft.setQuery(QStringLiteral(" "));
    EXPECT_EQ(draft.shownRows(), QList<int>{0});
    // The stored texts match, whatever column they sit under.
    draft.setQuery(QStringLiteral("abc"));
    EXPECT_EQ(draft.shownRows(), QList<int>{2});

    // The query "abc" still shows only the third row, yet the total is 1.5 + 2 = 3.5. The cell
    // "abc" is no number and is skipped. Text and date columns have no total and give a dash.
    EXPECT_EQ(draft.total(draft.value().columns[1]), QStringLiteral("3.5"));
    EXPECT_EQ(draft.total(draft.value().columns[0]), QStringLiteral("—"));
    EXPECT_EQ(draft.total(draft.value().columns[2]), QStringLiteral("—"));
}

TEST_F(Draft, PickersOfferTheTargetSpacesRecords)
{
    ASSERT_TRUE(committed(store, [](World &w) {
        w.bots.append(Bot(QStringLiteral("Lia"), QStringLiteral("Apoio"), QStringLiteral("Direção"), QStringLiteral("Azul"),
                          QStringLiteral("Rever")));
        w.bots.last().suspended = true;
        // The space's data is copied, changed and assigned back to w.work at the end. Without that
        // assignment the client and the project would be lost with the copy.
        WorkspaceData d = w.workspace();
        WorkClient c(QStringLiteral("Padaria"));
        c.archived = true;
        d.clients = QList<WorkClient>{c};
        WorkProject p(QStringLiteral("Loja"));
        p.archived = true;
        d.projects.append(p);
        w.work = d;
    }));
    // Taken after the commit was published. The bot is suspended and both records are archived,
    // yet the pickers below still offer them.
    const World &w = store.world();
    TableDraft draft(WorkTable(QStringLiteral("T")), space());
    EXPECT_EQ(pluck(TableCells::agentEntries(draft.agents(w)), [](const auto &e) { return e.first; }).last(),
              QStringLiteral("Lia"));
    // Even without agents there are fixed entries. This one shows "Eu" but stores "Tu", so label
    // and value must not be swapped.
    EXPECT_EQ(TableCells::agentEntries({})[1], (TableCells::Entry{QStringLiteral("Eu"), QStringLiteral("Tu")}));
    // One client yields two entries, because the picker adds one of its own.
    EXPECT_EQ(TableCells::clientEntries(draft.data(w)).size(), 2);
    EXPECT_EQ(TableCells::projectEntries(draft.data(w)).last().first, QStringLiteral("Loja"));

    // Without a target: no agents, but the active space's clients.
    TableDraft loose(WorkTable(QStringLiteral("T")));
    EXPECT_TRUE(loose.agents(w).isEmpty());
    EXPECT_EQ(TableCells::clientEntries(loose.data(w)).size(), 2);
    EXPECT_EQ(TableCells::statusEntries().first(), (TableCells::Entry{QStringLiteral("—"), QString()}));
}
