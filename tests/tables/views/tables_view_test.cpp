#include "testing.h"
#include "drive.h"
#include "focus_trail.h"
#include "section_area.h"

#include "agents/services/runner.h"
#include "app/views/screen_table.h"
#include "calendar/services/bridge.h"
#include "core/typed_date.h"
#include "core/identity.h"
#include "tables/cells.h"
#include "shared/views/table_editor.h"
#include "shared/views/table_grid.h"
#include "ui/date_field.h"
#include "ui/screens.h"
#include "world/store.h"
#include "writes.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <memory>

namespace {

// The tables section opened as the command centre opens it: through the
// screen table, with the services bundle and a parent.
struct Tables : ::testing::Test, Lookups<> {
    QTemporaryDir dir;
    FixedClock clock{Days::local(2026, 4, 20, 9, 15)};
    Store store{Store::Options{dir.path(), &clock}};
    drive::Following following{store};
    AgentRunner runner;
    CalendarBridge calendar;
    Services services{store, store.clock(), runner, calendar};
    std::unique_ptr<QWidget> window;
    QWidget *view = nullptr;

    void SetUp() override
    {
        ScreenRegistry registry;
        ScreenTable::registerAll(registry);
        const SectionEntry *section = registry.section(SectionId::tables);
        ASSERT_TRUE(section && section->make);
        window = std::make_unique<QWidget>();
        window->resize(1100, 760);
        view = section->make(services, window.get());
        view->resize(window->size());
        window->show();
        drive::settle();
    }
    void TearDown() override
    {
        window.reset();
        drive::settle();
    }

    const QObject *lookIn() const override { return view; }
    template <class W = QPushButton>
    QList<W *> all(const QString &name) const
    {
        return every<W>(view, name);
    }
    // The table editor in front, or the end of the test.
    TableEditor *editor(Here at = {}) const { return needShown<TableEditor>(view, QStringLiteral("tableEditorSheet"), at); }
    bool editorShown() const { return isShown<TableEditor>(view, QStringLiteral("tableEditorSheet")); }
    QList<WorkTable> tables() const { return store.world().workspace().tables.value_or(QList<WorkTable>()); }

    // Writes the PNG when a folder for screenshots is given.
    static void shoot(QWidget *w, const QString &name)
    {
        const QByteArray folder = qgetenv("OMBREL_SHOTS");
        if (folder.isEmpty())
            return;
        QDir().mkpath(QString::fromLocal8Bit(folder));
        w->grab().save(QString::fromLocal8Bit(folder) + u'/' + name + QStringLiteral(".png"));
    }
};

// Puts the cell of `line` and `column` (0 is the number column) in edit.
QWidget *editCell(TableEditor *e, int line, int column)
{
    QTableView *grid = e->grid();
    const QModelIndex index = grid->model()->index(line, column);
    grid->setCurrentIndex(index);
    drive::settle();
    if (!grid->indexWidget(index) && every<QWidget>(grid->viewport()).isEmpty())
        grid->edit(index);
    drive::settle();
    return grid->viewport()->focusWidget() ? grid->viewport()->focusWidget() : nullptr;
}

QString shown(TableEditor *e, int line, int column)
{
    return e->grid()->model()->index(line, column).data().toString();
}

// The object name of the control that has the keyboard.
QString focused()
{
    QWidget *w = QApplication::focusWidget();
    return w ? w->objectName() : QStringLiteral("(nothing)");
}

// What assistive tools were last told where `w` is (Kit::announce).
QString heard(QWidget *w) { return w ? Kit::lastAnnounced(w->window()) : QString(); }

// A key pressed with `modifiers` where the keyboard is.
void keyWith(int key, Qt::KeyboardModifiers modifiers, Here at = {})
{
    QWidget *w = required(QApplication::focusWidget(), QStringLiteral("a control with the keyboard"), at);
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(w, &release);
    drive::settle();
}

// Whether the keyboard is in the grid: on it, or in a cell's editor.
bool inGrid(TableEditor *e)
{
    QWidget *w = QApplication::focusWidget();
    return w && (w == e->grid() || e->grid()->isAncestorOf(w));
}

void typeInto(TableEditor *e, int line, int column, const QString &text, Here at = {})
{
    editCell(e, line, column);
    auto *field = need<QLineEdit>(e->grid(), QStringLiteral("cellField"), at);
    field->selectAll();
    drive::key(field, Qt::Key_Backspace);
    drive::type(field, text);
}

} // namespace

TEST_F(Tables, HundredsOfTablesShowWhatFitsAndTheLastOpensAtTheEnd)
{
    QList<WorkTable> many;
    for (int i = 0; i < 300; ++i)
        many << WorkTable(QStringLiteral("Tabela %1").arg(i));
    ASSERT_TRUE(updated(store, [&](WorkspaceData &d) { d.tables = many; }));
    SectionArea section(services, SectionId::tables);
    const auto rows = [&section] { return needAll(section.screen, QStringLiteral("tableRow")); };
    EXPECT_LT(rows().size(), 40);
    section.scrollToEnd();
    QPushButton *last = nullptr;
    for (QWidget *row : rows())
        if (auto *open = need<QPushButton>(row, QStringLiteral("openTableButton"));
            open->accessibleName() == QStringLiteral("Tabela 299"))
            last = open;
    ASSERT_TRUE(last) << "no tableRow whose openTableButton reads \"Tabela 299\" is made at the end of the list";
    EXPECT_TRUE(section.inView(last));
    EXPECT_LT(rows().size(), 40);
    drive::click(last);
    auto *sheet = need<TableEditor>(section.area.get(), {});
    EXPECT_EQ(need<QLineEdit>(sheet, QStringLiteral("tableTitleField"))->text(), QStringLiteral("Tabela 299"));
    sheet->reject();
}

TEST_F(Tables, AnEmptySpaceShowsTheHintWhicheverListIsShown)
{
    EXPECT_TRUE(find<QLabel>(QStringLiteral("firstTableHint"))->isVisible());
    drive::click(find<QCheckBox>(QStringLiteral("archiveToggle")));
    EXPECT_TRUE(find<QLabel>(QStringLiteral("firstTableHint"))->isVisible());
    shoot(window.get(), QStringLiteral("tables-empty"));
}

TEST_F(Tables, ANewTableIsBuiltFilledSavedAndReopened)
{
    drive::click(find<QPushButton>(QStringLiteral("newTableButton")));
    TableEditor *e = editor();
    // Cancelling a new table leaves no trace.
    drive::click(need<QPushButton>(e, QStringLiteral("cancelButton")));
    EXPECT_TRUE(tables().isEmpty());

    drive::click(find<QPushButton>(QStringLiteral("newTableButton")));
    e = editor();
    drive::type(need<QLineEdit>(e, QStringLiteral("tableTitleField")), QStringLiteral("Encomendas"));
    // Nome (text), Estado, Valor (money), then number, date, flag, agent and a formula.
    for (int i = 0; i < 5; ++i)
        drive::click(need<QPushButton>(e, QStringLiteral("addColumnButton")));
    const QList<std::pair<int, QString>> kinds{
        {3, QStringLiteral("Número")}, {4, QStringLiteral("Data")}, {5, QStringLiteral("Caixa")},
        {6, QStringLiteral("Funcionário")}, {7, QStringLiteral("Cálculo")}};
    for (const auto &[column, kind] : kinds) {
        QList<QComboBox *> pickers = needAll<QComboBox>(e, QStringLiteral("columnKindPicker"));
        ASSERT_EQ(pickers.size(), 8);
        drive::choose(pickers[column], kind);
    }
    QLineEdit *qty =
        nth(needAll<QLineEdit>(e, QStringLiteral("columnTitleField")), 3, QStringLiteral("columnTitleField"));
    qty->selectAll();
    drive::key(qty, Qt::Key_Backspace);
    drive::type(qty, QStringLiteral("Quantidade"));

    // A new calculated column: "Somar", no operands yet.
    auto *operation = need<QComboBox>(e, QStringLiteral("operationPicker"));
    auto *left = need<QComboBox>(e, QStringLiteral("leftOperandPicker"));
    auto *right = need<QComboBox>(e, QStringLiteral("rightOperandPicker"));
    EXPECT_EQ(operation->currentText(), QStringLiteral("Somar"));
    EXPECT_EQ(left->currentText(), QStringLiteral("Escolher coluna"));
    EXPECT_EQ(drive::entries(left), (QStringList{QStringLiteral("Escolher coluna"), QStringLiteral("Valor"),
                                                 QStringLiteral("Quantidade")}));
    drive::choose(operation, QStringLiteral("Multiplicar"));
    drive::choose(left, QStringLiteral("Valor"));
    drive::choose(right, QStringLiteral("Quantidade"));

    drive::click(need<QPushButton>(e, QStringLiteral("addRowButton")));
    typeInto(e, 0, 1, QStringLiteral("Ana Silva"));
    typeInto(e, 0, 3, QStringLiteral("12,50"));
    typeInto(e, 0, 4, QStringLiteral("2"));
    typeInto(e, 1, 1, QStringLiteral("Rui"));
    typeInto(e, 1, 3, QStringLiteral("1.5"));
    typeInto(e, 1, 4, QStringLiteral("3"));
    EXPECT_EQ(shown(e, 0, 8), QStringLiteral("25"));
    EXPECT_EQ(shown(e, 2, 3), QStringLiteral("14"));   // totals line
    EXPECT_EQ(shown(e, 2, 8), QStringLiteral("29.5"));
    EXPECT_EQ(shown(e, 2, 1), QStringLiteral("—"));

    // Heard along the totals line, each total says whose it is; every cell
    // stands under its column's title and beside its line's number.
    QAccessibleInterface *grid = QAccessible::queryAccessibleInterface(e->grid());
    ASSERT_TRUE(grid && grid->tableInterface());
    const auto cell = [grid](int line, int column) {
        return required(grid->tableInterface()->cellAt(line, column), QStringLiteral("an accessible cell"));
    };
    EXPECT_EQ(cell(2, 0)->text(QAccessible::Name), QStringLiteral("Total geral"));
    EXPECT_EQ(cell(2, 1)->text(QAccessible::Name), QStringLiteral("Total de Nome: —"));
    EXPECT_EQ(cell(2, 3)->text(QAccessible::Name), QStringLiteral("Total de Valor: 14"));
    EXPECT_EQ(cell(2, 4)->text(QAccessible::Name), QStringLiteral("Total de Quantidade: 5"));
    QAccessibleTableCellInterface *price = cell(1, 4)->tableCellInterface();
    ASSERT_TRUE(price && price->columnHeaderCells().size() == 1 && price->rowHeaderCells().size() == 1);
    EXPECT_EQ(price->columnHeaderCells()[0]->text(QAccessible::Name), QStringLiteral("Quantidade"));
    EXPECT_EQ(price->rowHeaderCells()[0]->text(QAccessible::Name), QStringLiteral("Linha 2"));

    // Status and agent pickers store values, not labels.
    editCell(e, 0, 2);
    auto *status = need<QComboBox>(e->grid(), QStringLiteral("cellPicker"));
    EXPECT_EQ(drive::entries(status).value(0), QStringLiteral("—"));
    drive::choose(status, QStringLiteral("Em curso"));
    editCell(e, 0, 7);
    const QList<QComboBox *> cellPickers = needAll<QComboBox>(e->grid(), QStringLiteral("cellPicker"));
    auto *agent = nth(cellPickers, cellPickers.size() - 1, QStringLiteral("cellPicker"));
    drive::choose(agent, QStringLiteral("Eu"));
    // The date is set to now, with its time of day, in UTC.
    editCell(e, 0, 5);
    auto *setDate = need<QPushButton>(e->grid(), QStringLiteral("setDateButton"));
    drive::click(setDate);
    e->grid()->model()->setData(e->grid()->model()->index(0, 6), Qt::Checked, Qt::CheckStateRole);
    drive::settle();

    // The filter hides rows, not totals.
    drive::type(need<QLineEdit>(e, QStringLiteral("filterField")), QStringLiteral("ana"));
    EXPECT_EQ(e->grid()->model()->rowCount(), 2);
    EXPECT_EQ(shown(e, 1, 8), QStringLiteral("29.5"));
    shoot(e, QStringLiteral("table-editor"));

    drive::click(need<QPushButton>(e, QStringLiteral("saveButton")));
    EXPECT_FALSE(editorShown());
    ASSERT_EQ(tables().size(), 1);
    EXPECT_EQ(store.message(), QStringLiteral("Tabela guardada."));
    const WorkTable saved = tables()[0];
    EXPECT_EQ(saved.title, QStringLiteral("Encomendas"));
    ASSERT_EQ(saved.rows.size(), 2);
    const WorkRow &ana = saved.rows[0];
    EXPECT_EQ(ana.cell(saved.columns[2].id), QStringLiteral("12,50"));
    EXPECT_EQ(ana.cell(saved.columns[1].id), QStringLiteral("Em curso"));
    EXPECT_EQ(ana.cell(saved.columns[6].id), QStringLiteral("Tu"));
    EXPECT_EQ(ana.cell(saved.columns[5].id), QStringLiteral("true"));
    EXPECT_EQ(ana.cell(saved.columns[4].id), TableCells::dateText(clock.now()));
    EXPECT_EQ(saved.columns[7].operation, QStringLiteral("Multiplicar"));

    drive::settle();
    EXPECT_EQ(find<QLabel>(QStringLiteral("tableCounts"))->text(), QStringLiteral("2 linhas · 8 colunas"));
    EXPECT_FALSE(find<QLabel>(QStringLiteral("firstTableHint"))->isVisible());
    shoot(window.get(), QStringLiteral("tables-list"));

    // Reopened, the table shows what was stored.
    drive::click(find<QPushButton>(QStringLiteral("openTableButton")));
    e = editor();
    EXPECT_EQ(need<QLineEdit>(e, QStringLiteral("tableTitleField"))->text(), QStringLiteral("Encomendas"));
    EXPECT_EQ(shown(e, 0, 1), QStringLiteral("Ana Silva"));
    EXPECT_EQ(shown(e, 0, 2), QStringLiteral("Em curso"));
    EXPECT_EQ(shown(e, 0, 7), QStringLiteral("Eu"));
    EXPECT_EQ(shown(e, 1, 8), QStringLiteral("4.5"));
    EXPECT_EQ(e->grid()->model()->index(0, 6).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    EXPECT_FALSE(need<QPushButton>(e, QStringLiteral("undoButton"))->isEnabled());
    shoot(e, QStringLiteral("table-reopened"));
    e->grid()->horizontalScrollBar()->setValue(e->grid()->horizontalScrollBar()->maximum());
    drive::settle();
    shoot(e, QStringLiteral("table-reopened-right"));
}

// A draft that cannot be stored says why beside what is at fault, which
// takes the keyboard, and a reader hears it there; nothing is stored.
TEST_F(Tables, AnInvalidDraftIsRefusedBesideItsFaultAndStoresNothing)
{
    drive::click(find<QPushButton>(QStringLiteral("newTableButton")));
    TableEditor *e = editor();
    drive::activate(e);
    auto *save = need<QPushButton>(e, QStringLiteral("saveButton"));
    auto *title = need<QLineEdit>(e, QStringLiteral("tableTitleField"));
    const auto refused = [&](const QString &line, const QString &text, QWidget *field, Here at = {}) {
        drive::click(save);
        EXPECT_EQ(editor(at), e) << "still in front (line " << at.line << ")";
        auto *shown = need<QLabel>(e, line, at);
        EXPECT_TRUE(shown->isVisible()) << line.toStdString();
        EXPECT_EQ(shown->text(), text);
        EXPECT_EQ(QApplication::focusWidget(), field) << focused().toStdString() << " (line " << at.line << ")";
        EXPECT_EQ(heard(QApplication::focusWidget()), text) << "line " << at.line;
        EXPECT_TRUE(tables().isEmpty());
    };

    const QString limits = QStringLiteral("Define um título. Cada tabela suporta até 12 colunas e 200 linhas.");
    refused(QStringLiteral("tableTitleFieldRefused"), limits, title);
    drive::type(title, QStringLiteral("Stock"));

    // A column without a name: its title field.
    QLineEdit *price = nth(needAll<QLineEdit>(e, QStringLiteral("columnTitleField")), 2, QStringLiteral("columnTitleField"));
    price->selectAll();
    drive::key(price, Qt::Key_Backspace);
    refused(QStringLiteral("columnHeadersRefused"), QStringLiteral("Todas as colunas precisam de um nome."), price);
    drive::type(price, QStringLiteral("Valor"));
    EXPECT_FALSE(need<QLabel>(e, QStringLiteral("tableTitleFieldRefused"))->isVisible()) << "said once, where it was";

    // A calculated column without its operands: the first to choose.
    drive::click(need<QPushButton>(e, QStringLiteral("addColumnButton")));
    drive::choose(nth(needAll<QComboBox>(e, QStringLiteral("columnKindPicker")), 3, QStringLiteral("columnKindPicker")),
                  QStringLiteral("Cálculo"));
    refused(QStringLiteral("columnHeadersRefused"), QStringLiteral("Escolhe duas colunas numéricas para o cálculo."),
            need<QComboBox>(e, QStringLiteral("leftOperandPicker")));
    drive::choose(need<QComboBox>(e, QStringLiteral("leftOperandPicker")), QStringLiteral("Valor"));
    refused(QStringLiteral("columnHeadersRefused"), QStringLiteral("Escolhe duas colunas numéricas para o cálculo."),
            need<QComboBox>(e, QStringLiteral("rightOperandPicker")));
    drive::choose(need<QComboBox>(e, QStringLiteral("rightOperandPicker")), QStringLiteral("Valor"));

    // A number that does not read: its cell, in edit, even under a filter
    // that hides its line.
    typeInto(e, 0, 3, QStringLiteral("1.234,5"));
    drive::type(need<QLineEdit>(e, QStringLiteral("filterField")), QStringLiteral("nada"));
    ASSERT_EQ(e->grid()->model()->rowCount(), 1);
    const QString number = QStringLiteral("Número inválido na coluna Valor. Usa vírgula ou ponto para as casas decimais, "
                                          "sem separador de milhares.");
    drive::click(save);
    EXPECT_EQ(need<QLineEdit>(e, QStringLiteral("filterField"))->text(), QString());
    EXPECT_EQ(e->grid()->currentIndex(), e->grid()->model()->index(0, 3));
    auto *cell = need<QLineEdit>(e->grid(), QStringLiteral("cellField"));
    EXPECT_TRUE(cell->hasFocus());
    EXPECT_EQ(cell->text(), QStringLiteral("1.234,5"));
    EXPECT_EQ(heard(cell), number);
    EXPECT_EQ(need<QLabel>(e, QStringLiteral("tableGridRefused"))->text(), number);
    EXPECT_FALSE(need<QLabel>(e, QStringLiteral("columnHeadersRefused"))->isVisible());
    shoot(e, QStringLiteral("table-invalid"));

    typeInto(e, 0, 3, QStringLiteral("1234,5"));
    drive::click(save);
    EXPECT_FALSE(editorShown());
    EXPECT_EQ(tables().size(), 1);
}

TEST_F(Tables, DeletingArchivesAndRestoringBringsBack)
{
    ASSERT_TRUE(updated(store, [](WorkspaceData &d) {
        d.tables = QList<WorkTable>{WorkTable(QStringLiteral("A")), WorkTable(QStringLiteral("A"))};
    }));
    drive::settle();
    EXPECT_EQ(all(QStringLiteral("openTableButton")).size(), 2);

    drive::click(nth(all(QStringLiteral("deleteTableButton")), 0, QStringLiteral("deleteTableButton")));
    auto *cancel = need<QPushButton>(view, QStringLiteral("cancelRemovalButton"));
    drive::click(cancel);
    EXPECT_FALSE(tables()[0].archived);

    drive::click(nth(all(QStringLiteral("deleteTableButton")), 0, QStringLiteral("deleteTableButton")));
    drive::click(need<QPushButton>(view, QStringLiteral("confirmRemovalButton")));
    EXPECT_TRUE(tables()[0].archived);
    EXPECT_EQ(tables().size(), 2);
    EXPECT_EQ(all(QStringLiteral("openTableButton")).size(), 1);

    drive::click(find<QCheckBox>(QStringLiteral("archiveToggle")));
    EXPECT_EQ(all(QStringLiteral("openTableButton")).size(), 1);
    EXPECT_TRUE(all(QStringLiteral("deleteTableButton")).isEmpty());
    drive::click(nth(all(QStringLiteral("restoreTableButton")), 0, QStringLiteral("restoreTableButton")));
    EXPECT_FALSE(tables()[0].archived);
    EXPECT_TRUE(all(QStringLiteral("openTableButton")).isEmpty());
    EXPECT_FALSE(find<QLabel>(QStringLiteral("firstTableHint"))->isVisible());
}

TEST_F(Tables, AFullTableIsOneGridNotThousandsOfWidgets)
{
    WorkTable big(QStringLiteral("Grande"));
    while (big.columns.size() < 12)
        big.columns.append(WorkColumn(QStringLiteral("N"), ColumnKind::number));
    while (big.rows.size() < 200)
        big.rows.append(WorkRow::newRow());
    for (WorkRow &r : big.rows)
        for (const WorkColumn &c : big.columns)
            r.setCell(c.id, QStringLiteral("1"));
    ASSERT_TRUE(updated(store, [&](WorkspaceData &d) { d.tables = QList<WorkTable>{big}; }));
    drive::settle();
    drive::click(find<QPushButton>(QStringLiteral("openTableButton")));
    TableEditor *e = editor();
    EXPECT_EQ(e->grid()->model()->rowCount(), 201);
    EXPECT_EQ(shown(e, 200, 4), QStringLiteral("200"));
    EXPECT_LT(every<QWidget>(e).size(), 300);
    EXPECT_FALSE(need<QPushButton>(e, QStringLiteral("addRowButton"))->isEnabled());
    EXPECT_FALSE(need<QPushButton>(e, QStringLiteral("addColumnButton"))->isEnabled());
    shoot(e, QStringLiteral("table-full"));
}

TEST_F(Tables, CellEditorsKeepTheStoredTextForm)
{
    WorkTable t(QStringLiteral("Tipos"));
    t.columns.append(WorkColumn(QStringLiteral("Dia"), ColumnKind::date));
    t.columns.append(WorkColumn(QStringLiteral("Feito"), ColumnKind::flag));
    const QUuid status = t.columns[1].id, day = t.columns[3].id, done = t.columns[4].id;
    t.rows[0].setCell(status, QStringLiteral("Em curso"));
    t.rows[0].setCell(day, QStringLiteral("2025-12-31"));
    t.rows[0].setCell(done, QStringLiteral("TRUE"));
    ASSERT_TRUE(updated(store, [&](WorkspaceData &d) { d.tables = QList<WorkTable>{t}; }));
    drive::settle();
    drive::click(find<QPushButton>(QStringLiteral("openTableButton")));
    TableEditor *e = editor();
    QAbstractItemModel *m = e->grid()->model();

    // A date without a time is no date: the picker shows today, the text stays.
    EXPECT_EQ(m->index(0, 4).data(Qt::CheckStateRole), QVariant());
    editCell(e, 0, 4);
    auto *picker = need<Kit::DateField>(e->grid(), QStringLiteral("cellDate"));
    EXPECT_EQ(picker->date(), QDate(2026, 4, 20));
    editCell(e, 0, 1);
    EXPECT_EQ(e->draft().cell(t.rows[0].id, day), QStringLiteral("2025-12-31"));

    // Any capitalisation but "true" shows unchecked; checking writes "true".
    EXPECT_EQ(m->index(0, 5).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    m->setData(m->index(0, 5), Qt::Checked, Qt::CheckStateRole);
    EXPECT_EQ(e->draft().cell(t.rows[0].id, done), QStringLiteral("true"));
    m->setData(m->index(0, 5), Qt::Unchecked, Qt::CheckStateRole);
    EXPECT_EQ(e->draft().cell(t.rows[0].id, done), QStringLiteral("false"));

    // "—" stores the empty text.
    editCell(e, 0, 2);
    auto *state = need<QComboBox>(e->grid(), QStringLiteral("cellPicker"));
    EXPECT_EQ(state->currentText(), QStringLiteral("Em curso"));
    drive::choose(state, QStringLiteral("—"));
    EXPECT_TRUE(e->draft().value().rows[0].values.contains(uuidText(status)));
    EXPECT_EQ(e->draft().cell(t.rows[0].id, status), QString());

    // Money shows its placeholder while empty; passing through stores nothing.
    editCell(e, 0, 3);
    auto *money = need<QLineEdit>(e->grid(), QStringLiteral("cellField"));
    EXPECT_EQ(money->placeholderText(), QStringLiteral("EUR"));
    editCell(e, 0, 1);
    EXPECT_FALSE(e->draft().value().rows[0].values.contains(uuidText(t.columns[2].id)));

    drive::click(need<QPushButton>(e, QStringLiteral("cancelButton")));
    EXPECT_EQ(tables()[0].rows[0].cell(done), QStringLiteral("TRUE"));
}

// A text cell's editor shows the cell without writing it back, and stores
// what a screen reader sets in it as it stores what is typed: at once, so
// the totals follow, and without an undo step of the structure.
TEST_F(Tables, ACellSetByAScreenReaderIsStoredAndOpeningOneChangesNothing)
{
    WorkTable t(QStringLiteral("Stock"));
    const QUuid name = t.columns[0].id, price = t.columns[2].id, row = t.rows[0].id;
    t.rows[0].setCell(name, QStringLiteral("Caneca"));
    ASSERT_TRUE(updated(store, [&](WorkspaceData &d) { d.tables = QList<WorkTable>{t}; }));
    drive::settle();
    drive::click(find<QPushButton>(QStringLiteral("openTableButton")));
    TableEditor *e = editor();

    // Opening the written cell and the never written one: nothing changes.
    for (int column : {1, 3, 1}) {
        ASSERT_TRUE(editCell(e, 0, column));
        EXPECT_EQ(e->draft().value().rows[0].values, t.rows[0].values) << "column " << column;
        EXPECT_FALSE(e->draft().canUndo());
    }
    auto *field = need<QLineEdit>(e->grid(), QStringLiteral("cellField"));
    EXPECT_EQ(field->text(), QStringLiteral("Caneca"));

    // AT-SPI's SetTextContents replaces the whole text through the field's
    // editable-text interface.
    QAccessibleInterface *access = QAccessible::queryAccessibleInterface(field);
    ASSERT_TRUE(access && access->editableTextInterface() && access->textInterface());
    access->editableTextInterface()->replaceText(0, access->textInterface()->characterCount(), QStringLiteral("Copo"));
    drive::settle();
    EXPECT_EQ(e->draft().cell(row, name), QStringLiteral("Copo"));

    editCell(e, 0, 3);
    auto *money = need<QLineEdit>(e->grid(), QStringLiteral("cellField"));
    QAccessible::queryAccessibleInterface(money)->setText(QAccessible::Value, QStringLiteral("12,50"));
    drive::settle();
    EXPECT_EQ(e->draft().cell(row, price), QStringLiteral("12,50"));
    EXPECT_EQ(shown(e, 1, 3), QStringLiteral("12.5")); // totals line
    EXPECT_FALSE(e->draft().canUndo());

    drive::click(need<QPushButton>(e, QStringLiteral("saveButton")));
    ASSERT_EQ(tables().size(), 1);
    EXPECT_EQ(tables()[0].rows[0].cell(name), QStringLiteral("Copo"));
    EXPECT_EQ(tables()[0].rows[0].cell(price), QStringLiteral("12,50"));
}

TEST_F(Tables, OnlyTheMinusButtonRemovesARowAndUndoBringsItBack)
{
    drive::click(find<QPushButton>(QStringLiteral("newTableButton")));
    TableEditor *e = editor();
    auto *undo = need<QPushButton>(e, QStringLiteral("undoButton"));
    EXPECT_FALSE(undo->isEnabled());
    drive::click(need<QPushButton>(e, QStringLiteral("addRowButton")));
    typeInto(e, 1, 1, QStringLiteral("segunda"));
    EXPECT_EQ(e->grid()->model()->rowCount(), 3);
    shoot(e, QStringLiteral("table-rows"));

    QTableView *grid = e->grid();
    // The mouse goes down at `down` and up at `up`, in the grid's viewport.
    const auto drag = [grid](const QPoint &down, const QPoint &up) {
        QMouseEvent press(QEvent::MouseButtonPress, down, grid->viewport()->mapToGlobal(down), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(grid->viewport(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, up, grid->viewport()->mapToGlobal(up), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(grid->viewport(), &release);
        drive::settle();
    };
    const auto clickAt = [&drag](const QPoint &at) { drag(at, at); };
    // Every line, also the one that took the totals line's place, holds its
    // number and its whole button.
    for (int line = 0; line < 2; ++line) {
        const QRect cell = grid->visualRect(grid->model()->index(line, TableGridModel::numberColumn));
        EXPECT_TRUE(cell.contains(TableNumberDelegate::buttonRect(cell))) << line;
    }
    const QRect first = grid->visualRect(grid->model()->index(0, TableGridModel::numberColumn));
    const QRect number = TableNumberDelegate::numberRect(first), button = TableNumberDelegate::buttonRect(first);
    ASSERT_TRUE(first.contains(number) && first.contains(button));
    ASSERT_FALSE(number.intersects(button));

    // A click on the number, or on the cell beside the button, keeps the
    // line and takes no snapshot.
    const int snapshots = e->draft().snapshotCount();
    for (const QPoint &at : {number.center(), QPoint(first.left() + 2, button.center().y())}) {
        clickAt(at);
        EXPECT_EQ(e->draft().value().rows.size(), 2) << at.x() << ", " << at.y();
        EXPECT_EQ(e->draft().snapshotCount(), snapshots);
    }
    // A press on the button released away from it keeps the line too.
    drag(button.center(), number.center());
    EXPECT_EQ(e->draft().value().rows.size(), 2);

    // The first line's button removes that line, and only it.
    clickAt(button.center());
    ASSERT_EQ(e->draft().value().rows.size(), 1);
    EXPECT_EQ(shown(e, 0, 0), QStringLiteral("1"));
    EXPECT_EQ(shown(e, 0, 1), QStringLiteral("segunda"));

    drive::click(undo);
    EXPECT_EQ(e->draft().value().rows.size(), 2);
    drive::click(undo);
    EXPECT_EQ(e->draft().value().rows.size(), 1);
    EXPECT_EQ(shown(e, 0, 1), QString());
    EXPECT_FALSE(undo->isEnabled());
}

TEST_F(Tables, DeleteOnALinesNumberCellRemovesItAndNowhereElse)
{
    drive::click(find<QPushButton>(QStringLiteral("newTableButton")));
    TableEditor *e = editor();
    drive::click(need<QPushButton>(e, QStringLiteral("addRowButton")));
    drive::click(need<QPushButton>(e, QStringLiteral("addRowButton")));
    typeInto(e, 1, 1, QStringLiteral("segunda"));
    typeInto(e, 2, 1, QStringLiteral("terceira"));
    QTableView *grid = e->grid();
    QAbstractItemModel *model = grid->model();
    const int snapshots = e->draft().snapshotCount();

    // The keyboard reaches the number cell from a line's first cell, and
    // assistive tools learn there what Delete does.
    grid->setFocus();
    grid->setCurrentIndex(model->index(1, 1));
    drive::settle();
    if (QWidget *editing = grid->viewport()->focusWidget())
        drive::key(editing, Qt::Key_Escape);
    drive::key(grid, Qt::Key_Left);
    ASSERT_EQ(grid->currentIndex(), model->index(1, TableGridModel::numberColumn));
    QAccessibleInterface *table = QAccessible::queryAccessibleInterface(grid);
    ASSERT_TRUE(table && table->tableInterface());
    QAccessibleInterface *cell = table->tableInterface()->cellAt(1, TableGridModel::numberColumn);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->text(QAccessible::Name), QStringLiteral("Linha 2"));
    EXPECT_EQ(cell->text(QAccessible::Description), QStringLiteral("Tecla Delete: remover esta linha."));

    // Delete on a cell of text removes nothing; on the number, that line.
    grid->setCurrentIndex(model->index(2, 1));
    drive::settle();
    if (QWidget *editing = grid->viewport()->focusWidget())
        drive::key(editing, Qt::Key_Escape);
    drive::key(grid, Qt::Key_Delete);
    EXPECT_EQ(e->draft().value().rows.size(), 3);
    grid->setCurrentIndex(model->index(1, TableGridModel::numberColumn));
    drive::key(grid, Qt::Key_Delete);
    ASSERT_EQ(e->draft().value().rows.size(), 2);
    EXPECT_EQ(shown(e, 1, 1), QStringLiteral("terceira"));
    EXPECT_EQ(e->draft().snapshotCount(), snapshots + 1) << "as the button does, it can be undone";
    EXPECT_EQ(grid->currentIndex(), model->index(1, TableGridModel::numberColumn))
        << "the keyboard stays on the line that took its place";
    // The totals line has no line to remove.
    grid->setCurrentIndex(model->index(model->rowCount() - 1, TableGridModel::numberColumn));
    drive::key(grid, Qt::Key_Delete);
    EXPECT_EQ(e->draft().value().rows.size(), 2);
}

// A date cell takes the day typed, keeping its time of day, and shows it
// dd/MM/yyyy like every other date; a text that is no day keeps the cell's
// editor, and the keyboard, with a line saying why: a click on another
// cell and "Guardar" change nothing until it is mended, and Escape leaves
// the cell as it was.
TEST_F(Tables, ADateCellTakesTheDayTypedOrKeepsItsEditorSayingWhy)
{
    WorkTable t(QStringLiteral("Prazos"));
    t.columns.append(WorkColumn(QStringLiteral("Dia"), ColumnKind::date));
    const QUuid day = t.columns.last().id, row = t.rows[0].id;
    const int column = int(t.columns.size()); // the grid's first column holds the line numbers
    t.rows[0].setCell(day, TableCells::dateText(Days::local(2026, 4, 20, 9, 15)));
    ASSERT_TRUE(updated(store, [&](WorkspaceData &d) { d.tables = QList<WorkTable>{t}; }));
    drive::settle();
    drive::click(find<QPushButton>(QStringLiteral("openTableButton")));
    TableEditor *e = editor();
    EXPECT_EQ(shown(e, 0, column), QStringLiteral("20/04/2026"));

    const struct {
        const char *typed;
        QDate day;
    } rows[] = {
        {"05/01/2027", QDate(2027, 1, 5)},
        {"31/12/2026", QDate(2026, 12, 31)},
        {"5/1/27", QDate(2027, 1, 5)},
        {"30 out. 2027", QDate(2027, 10, 30)},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.typed);
        editCell(e, 0, column);
        drive::retype(need<Kit::DateField>(e->grid(), QStringLiteral("cellDate")), QString::fromUtf8(r.typed));
        EXPECT_EQ(e->draft().cell(row, day),
                  TableCells::dateText(Days::local(r.day.year(), r.day.month(), r.day.day(), 9, 15)));
        EXPECT_EQ(shown(e, 0, column), Text::fieldDate(r.day));
    }
    const QString kept = e->draft().cell(row, day);

    // 31/02/2027 is refused, not moved to 28/02 or 03/03.
    editCell(e, 0, column);
    auto *field = need<Kit::DateField>(e->grid(), QStringLiteral("cellDate"));
    drive::retype(field, QStringLiteral("31/02/2027"));
    EXPECT_TRUE(field->isVisible());
    EXPECT_TRUE(field->hasFocus());
    auto *line = need<QLabel>(e->grid(), QStringLiteral("cellDateRefusal"));
    EXPECT_TRUE(line->isVisible());
    EXPECT_EQ(line->text(), QStringLiteral("O dia 31 não existe em fevereiro de 2027, que tem 28 dias."));
    EXPECT_EQ(field->accessibleDescription(), line->text());
    shoot(e, QStringLiteral("table-date-refused"));
    const QRect other = e->grid()->visualRect(e->grid()->model()->index(0, 1));
    drive::pressAt(e->grid()->viewport(), other.center());
    drive::settle();
    EXPECT_TRUE(field->isVisible());
    EXPECT_EQ(field->text(), QStringLiteral("31/02/2027"));
    drive::click(need<QPushButton>(e, QStringLiteral("saveButton")));
    EXPECT_EQ(editor(), e); // still in front
    EXPECT_EQ(tables()[0].rows[0].cell(day), t.rows[0].cell(day));
    EXPECT_EQ(e->draft().cell(row, day), kept);
    EXPECT_EQ(heard(field), line->text());

    // Nothing draws the grid anew over the text, which would drop it: a new
    // line or a filter waits, the cell saying why again, the keyboard in it.
    drive::click(need<QPushButton>(e, QStringLiteral("addRowButton")));
    EXPECT_EQ(e->draft().value().rows.size(), 1);
    auto *filter = need<QLineEdit>(e, QStringLiteral("filterField"));
    drive::type(filter, QStringLiteral("x"));
    EXPECT_EQ(filter->text(), QString());
    EXPECT_EQ(e->draft().query(), QString());
    ASSERT_TRUE(field->isVisible());
    EXPECT_EQ(field->text(), QStringLiteral("31/02/2027"));
    EXPECT_TRUE(field->hasFocus());
    EXPECT_EQ(heard(field), line->text());

    drive::key(field, Qt::Key_Escape);
    EXPECT_TRUE(absent<Kit::DateField>(e->grid()->viewport(), QStringLiteral("cellDate")));
    EXPECT_EQ(e->draft().cell(row, day), kept);
    drive::click(need<QPushButton>(e, QStringLiteral("saveButton")));
    EXPECT_FALSE(editorShown());
    EXPECT_EQ(tables()[0].rows[0].cell(day), kept);
}

// The screen can go while a cell is in edit (the window closing, the space
// changing): the editor's last word reaches a draft still there.
TEST_F(Tables, TheScreenGoesWhileACellIsInEdit)
{
    drive::click(find<QPushButton>(QStringLiteral("newTableButton")));
    TableEditor *e = editor();
    drive::click(need<QPushButton>(e, QStringLiteral("addRowButton")));
    editCell(e, 0, 1);
    drive::type(need<QLineEdit>(e->grid(), QStringLiteral("cellField")), QStringLiteral("Ana"));
    window.reset();
    drive::settle();
    EXPECT_TRUE(tables().isEmpty());
}

// The grid holds no keyboard: Tab reaches it after the tools and the
// column fields, walks its cells and leaves it past the last one; Ctrl+Tab
// leaves it from a cell in edit, keeping what was typed; Return edits a
// cell; and "Guardar" is reached once cells are typed.
TEST_F(Tables, TheKeyboardWalksThroughTheGridAndOut)
{
    drive::click(find<QPushButton>(QStringLiteral("newTableButton")));
    TableEditor *e = editor();
    drive::activate(e);
    auto *title = need<QLineEdit>(e, QStringLiteral("tableTitleField"));
    title->setFocus(Qt::TabFocusReason);
    drive::type(title, QStringLiteral("Encomendas"));

    QStringList stops;
    for (int i = 0; i < 30 && !inGrid(e); ++i) {
        drive::key(QApplication::focusWidget(), Qt::Key_Tab);
        stops << focused();
    }
    QStringList columns;
    for (int c = 0; c < 3; ++c)
        columns << QStringLiteral("columnTitleField") << QStringLiteral("columnKindPicker");
    EXPECT_EQ(stops, QStringList({QStringLiteral("cancelButton"), QStringLiteral("saveButton"),
                                  QStringLiteral("addRowButton"), QStringLiteral("addColumnButton"),
                                  QStringLiteral("filterField")}) +
                         columns + QStringList{QStringLiteral("tableGrid")});

    // Its cells one by one, the first text typed on the way, then out: a
    // line and the totals line of four cells each.
    int tabs = 0;
    for (; tabs < 20 && inGrid(e); ++tabs) {
        if (focused() == QStringLiteral("cellField") && e->grid()->currentIndex().column() == 1)
            drive::type(QApplication::focusWidget(), QStringLiteral("Ana"));
        drive::key(QApplication::focusWidget(), Qt::Key_Tab);
    }
    EXPECT_EQ(tabs, 8);
    EXPECT_EQ(focused(), QStringLiteral("tableTitleField"));
    EXPECT_EQ(e->draft().value().rows[0].cell(e->draft().value().columns[0].id), QStringLiteral("Ana"));
    // and Shift+Tab comes back into it, at its last cell
    drive::key(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_TRUE(inGrid(e));
    EXPECT_EQ(e->grid()->currentIndex(), e->grid()->model()->index(1, 3));

    // Ctrl+Tab from a cell in edit, forward and back.
    editCell(e, 0, 1);
    drive::key(need<QLineEdit>(e->grid(), QStringLiteral("cellField")), Qt::Key_End);
    drive::type(need<QLineEdit>(e->grid(), QStringLiteral("cellField")), QStringLiteral(" Silva"));
    keyWith(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(focused(), QStringLiteral("tableTitleField"));
    EXPECT_EQ(e->draft().value().rows[0].cell(e->draft().value().columns[0].id), QStringLiteral("Ana Silva"));
    editCell(e, 0, 3);
    keyWith(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(),
              nth(needAll<QWidget>(e, QStringLiteral("columnKindPicker")), 2, QStringLiteral("columnKindPicker")));

    // Return on a cell whose editor was closed opens it again.
    editCell(e, 0, 1);
    drive::key(QApplication::focusWidget(), Qt::Key_Escape);
    ASSERT_EQ(QApplication::focusWidget(), e->grid());
    drive::key(e->grid(), Qt::Key_Return);
    EXPECT_EQ(focused(), QStringLiteral("cellField"));
    EXPECT_TRUE(editorShown()) << "Escape in a cell closes its editor, not the sheet";

    // Out of the grid and on to "Guardar".
    keyWith(Qt::Key_Tab, Qt::ControlModifier);
    for (int i = 0; i < 5 && focused() != QStringLiteral("saveButton"); ++i)
        drive::key(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(focused(), QStringLiteral("saveButton"));
    drive::key(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_FALSE(editorShown());
    ASSERT_EQ(tables().size(), 1);
    EXPECT_EQ(tables()[0].rows[0].cell(tables()[0].columns[0].id), QStringLiteral("Ana Silva"));
}

// A column's kind changed with the arrows keeps the keyboard on its picker,
// which says each kind it comes to; the header's other fields and the grid
// follow the new kind (a calculation brings its operation and operands).
TEST_F(Tables, AColumnsKindChangedByTheArrowsKeepsThePickerAndIsSaid)
{
    drive::click(find<QPushButton>(QStringLiteral("newTableButton")));
    TableEditor *e = editor();
    drive::activate(e);
    drive::click(need<QPushButton>(e, QStringLiteral("addColumnButton")));
    QPointer<QComboBox> kind =
        nth(needAll<QComboBox>(e, QStringLiteral("columnKindPicker")), 3, QStringLiteral("columnKindPicker"));
    ASSERT_EQ(kind->currentText(), QStringLiteral("Texto"));
    kind->setFocus(Qt::TabFocusReason);
    FocusTrail trail(e);
    for (const char *next : {"Número", "Moeda", "Data"}) {
        SCOPED_TRACE(next);
        drive::key(kind, Qt::Key_Down);
        ASSERT_TRUE(kind) << "the picker went";
        EXPECT_EQ(kind->currentText(), QString::fromUtf8(next));
        EXPECT_EQ(QApplication::focusWidget(), kind.data());
        EXPECT_EQ(heard(kind), QString::fromUtf8(next));
    }
    EXPECT_EQ(e->draft().value().columns[3].kind, ColumnKind::date);
    EXPECT_EQ(trail.names(), QStringList()) << "the keyboard never moved";
    // To a calculation and back: its controls come and go beside the picker.
    kind->setCurrentIndex(kind->findText(QStringLiteral("Projeto")));
    drive::key(kind, Qt::Key_Down);
    ASSERT_TRUE(kind);
    EXPECT_EQ(e->draft().value().columns[3].kind, ColumnKind::formula);
    auto *left = need<QComboBox>(e, QStringLiteral("leftOperandPicker"));
    EXPECT_TRUE(left->isVisibleTo(e));
    drive::key(kind, Qt::Key_Up);
    ASSERT_TRUE(kind);
    EXPECT_EQ(QApplication::focusWidget(), kind.data());
    EXPECT_TRUE(absent<QComboBox>(e, QStringLiteral("leftOperandPicker")));
    drive::key(kind, Qt::Key_Tab);
    EXPECT_TRUE(inGrid(e)) << focused().toStdString();
    EXPECT_EQ(trail.gone(), QStringList()) << trail.names().join(u' ').toStdString();
}

// Adding a column or a line, removing a line and filtering lines each say
// what they did where the keyboard is.
TEST_F(Tables, LinesAndColumnsAddedRemovedOrFilteredAreSaid)
{
    drive::click(find<QPushButton>(QStringLiteral("newTableButton")));
    TableEditor *e = editor();
    drive::activate(e);
    auto *addColumn = need<QPushButton>(e, QStringLiteral("addColumnButton"));
    addColumn->setFocus(Qt::TabFocusReason);
    drive::key(addColumn, Qt::Key_Space);
    EXPECT_EQ(heard(addColumn), QStringLiteral("Coluna 4 adicionada: Coluna 4."));
    auto *addRow = need<QPushButton>(e, QStringLiteral("addRowButton"));
    addRow->setFocus(Qt::TabFocusReason);
    drive::key(addRow, Qt::Key_Space);
    drive::key(addRow, Qt::Key_Space);
    EXPECT_EQ(heard(addRow), QStringLiteral("Linha 3 adicionada."));
    typeInto(e, 0, 1, QStringLiteral("Ana"));
    typeInto(e, 1, 1, QStringLiteral("Rui"));
    typeInto(e, 2, 1, QStringLiteral("Rita"));

    auto *filter = need<QLineEdit>(e, QStringLiteral("filterField"));
    filter->setFocus(Qt::TabFocusReason);
    const QList<std::pair<QString, QString>> typing{
        {QStringLiteral("r"), QStringLiteral("2 linhas.")},
        {QStringLiteral("u"), QStringLiteral("1 linha.")},
        {QStringLiteral("x"), QStringLiteral("Nenhuma linha.")}};
    for (const auto &[typed, said] : typing) {
        drive::type(filter, typed);
        EXPECT_EQ(heard(filter), said) << typed.toStdString();
    }
    filter->clear();
    drive::settle();

    QTableView *grid = e->grid();
    grid->setFocus(Qt::TabFocusReason);
    grid->setCurrentIndex(grid->model()->index(1, TableGridModel::numberColumn));
    drive::settle();
    drive::key(grid, Qt::Key_Delete);
    ASSERT_EQ(e->draft().value().rows.size(), 2);
    EXPECT_EQ(heard(QApplication::focusWidget()), QStringLiteral("Linha 2 removida. Ficam 2 linhas."));
}

// "Definir data" leaves the keyboard in the date it set, to type another;
// Tab from before the grid enters it at its first cell again, wherever the
// keyboard was in it before, so the next Tab goes on through the cells.
TEST_F(Tables, ADateSetGoesOnIntoItsFieldAndTabEntersTheGridAtItsStart)
{
    WorkTable t(QStringLiteral("Prazos"));
    t.columns.append(WorkColumn(QStringLiteral("Dia"), ColumnKind::date));
    const int column = int(t.columns.size());
    ASSERT_TRUE(updated(store, [&](WorkspaceData &d) { d.tables = QList<WorkTable>{t}; }));
    drive::settle();
    drive::click(find<QPushButton>(QStringLiteral("openTableButton")));
    TableEditor *e = editor();
    drive::activate(e);
    editCell(e, 0, column);
    auto *set = need<QPushButton>(e->grid(), QStringLiteral("setDateButton"));
    ASSERT_EQ(QApplication::focusWidget(), set);
    drive::key(set, Qt::Key_Space);
    drive::settle();
    EXPECT_EQ(shown(e, 0, column), Text::fieldDate(QDate(2026, 4, 20)));
    EXPECT_EQ(focused(), QStringLiteral("cellDate"));

    // Out with Ctrl+Tab from a cell in the middle, back in with Tab.
    editCell(e, 0, 2);
    keyWith(Qt::Key_Tab, Qt::ControlModifier);
    ASSERT_FALSE(inGrid(e));
    QWidget *last = nth(needAll<QWidget>(e, QStringLiteral("columnKindPicker")), column - 1, QStringLiteral("columnKindPicker"));
    last->setFocus(Qt::TabFocusReason);
    drive::key(last, Qt::Key_Tab);
    ASSERT_TRUE(inGrid(e));
    EXPECT_EQ(e->grid()->currentIndex(), e->grid()->model()->index(0, 0));
}

// Escape closes an unchanged sheet at once and asks before it drops a
// changed draft; "Cancelar" drops it without asking.
TEST_F(Tables, EscapeAsksBeforeAChangedDraftIsDropped)
{
    drive::click(find<QPushButton>(QStringLiteral("newTableButton")));
    TableEditor *e = editor();
    drive::activate(e);
    drive::key(need<QLineEdit>(e, QStringLiteral("tableTitleField")), Qt::Key_Escape);
    EXPECT_FALSE(editorShown());

    drive::click(find<QPushButton>(QStringLiteral("newTableButton")));
    e = editor();
    drive::activate(e);
    typeInto(e, 0, 1, QStringLiteral("Ana"));
    const auto escape = [e] {
        QWidget *at = QApplication::focusWidget();
        drive::key(at && at->window() == e ? at : e, Qt::Key_Escape);
    };
    escape(); // closes the cell's editor
    EXPECT_FALSE(e->question());
    escape();
    ASSERT_TRUE(e->question() && e->question()->isVisible());
    EXPECT_EQ(e->question()->text(), QStringLiteral("Descartar as alterações desta tabela?"));
    EXPECT_TRUE(editorShown());
    drive::click(need<QPushButton>(e->question(), QStringLiteral("keepEditingButton")));
    EXPECT_TRUE(editorShown());
    EXPECT_EQ(e->draft().value().rows[0].cell(e->draft().value().columns[0].id), QStringLiteral("Ana"));

    escape();
    ASSERT_TRUE(e->question());
    drive::click(need<QPushButton>(e->question(), QStringLiteral("discardTableButton")));
    EXPECT_FALSE(editorShown());
    EXPECT_TRUE(tables().isEmpty());

    drive::click(find<QPushButton>(QStringLiteral("newTableButton")));
    e = editor();
    typeInto(e, 0, 1, QStringLiteral("Rui"));
    drive::click(need<QPushButton>(e, QStringLiteral("cancelButton")));
    EXPECT_FALSE(editorShown());
    EXPECT_TRUE(tables().isEmpty());
}
