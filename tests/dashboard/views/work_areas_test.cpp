#include "testing.h"
#include "assistive.h"
#include "drive.h"
#include "command_centre.h"

#include "core/identity.h"
#include "core/instant.h"
#include "dashboard/views/approvals_area.h"
#include "dashboard/views/inbox_area.h"
#include "dashboard/views/task_area.h"
#include "dashboard/views/task_card.h"
#include "dashboard/views/task_grid.h"
#include "ui/kit.h"
#include "ui/lazy_rows.h"
#include "ui/lines_label.h"
#include "ui/priority_badge.h"
#include "saving_grace.h"
#include "store_fixtures.h"
#include "writes.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <functional>
#include <memory>

namespace {

// A command centre whose tasks, approvals and inbox sections are built, over
// a store in a temporary folder with the seeded personal office active.
struct WorkAreas : CommandCentreFixture {
    void SetUp() override
    {
        CommandCentreFixture::SetUp();
        frameSize = QSize(1180, 900);
        screens.setSection({SectionId::tasks,
                            [](const Services &s, QWidget *p) -> QWidget * { return new TaskArea(s.store, s.clock, p); }});
        screens.setSection({SectionId::approvals,
                            [](const Services &s, QWidget *p) -> QWidget * { return new ApprovalsArea(s.store, s.clock, p); }});
        screens.setSection({SectionId::inbox,
                            [](const Services &s, QWidget *p) -> QWidget * { return new InboxArea(s.store, p); }});
    }
    QList<WorkTask> tasks() const { return store->world().workspace().tasks; }
    const WorkTask *task(const QString &title) const
    {
        static WorkTask found;
        for (const WorkTask &t : store->world().workspace().tasks)
            if (t.title == title)
                return &(found = t);
        return nullptr;
    }
    WorkTask add(const QString &title, WorkStatus status = WorkStatus::todo)
    {
        WorkTask t(title);
        t.status = status;
        EXPECT_TRUE(updated(*store, [&](WorkspaceData &d) { d.tasks.append(t); }));
        return t;
    }
    TaskCards *board(Here at = {}) const { return find<TaskCards>(QStringLiteral("taskBoard"), at); }
    // A click on a part of a task's card, where a user would point.
    void press(TaskCards *cards, const QUuid &id, TaskCards::Part part)
    {
        const QRect r = cards->partRect(id, part);
        ASSERT_FALSE(r.isEmpty());
        clickAt(cards, QRectF(r).center());
    }
    static void clickAt(QWidget *w, QPointF at)
    {
        drive::pressAt(w, at);
        drive::settle();
    }
    void chooseStatus(TaskCards *cards, const QUuid &id, const QString &label)
    {
        press(cards, id, TaskCards::Part::status);
        QMenu *menu = cards->statusMenu();
        ASSERT_TRUE(menu);
        QAction *action = need<QAction>(menu, QStringLiteral("taskStatus:") + label);
        action->trigger();
        menu->close();
        drive::settle();
    }
    // The grid's table and what its column shows, row by row.
    QTableView *grid(Here at = {}) const { return find<QTableView>(QStringLiteral("taskGridTable"), at); }
    QStringList gridColumn(int column) const
    {
        QStringList out;
        const QAbstractItemModel *m = grid()->model();
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->index(r, column).data().toString();
        return out;
    }
    // A click where a user would point: the middle of the cell.
    void clickCell(int row, int column)
    {
        QTableView *table = grid();
        table->scrollTo(table->model()->index(row, column));
        clickAt(table->viewport(), QRectF(table->visualRect(table->model()->index(row, column))).center());
    }
    WorkspaceEditor *openedEditor(Here at = {}) const { return editorSheet(at); }
};

// While another program holds the database the change waits for its
// write: the card it was made on says so and stays where it was; once
// written it moves. One not written goes back to what it was.
TEST_F(WorkAreas, ACardSaysItsStatusChangeWaitsForItsWrite)
{
    const WorkTask t = add(QStringLiteral("Orçamento"));
    open(SectionId::tasks);
    const QString folder = dir.path() + QStringLiteral("/data");
    const auto choose = [&](const QString &label) {
        press(board(), t.id, TaskCards::Part::status);
        QMenu *menu = board()->statusMenu();
        ASSERT_TRUE(menu);
        // Chosen without turning the event loop afterwards: the write is
        // still under way when the card is looked at.
        need<QAction>(menu, QStringLiteral("taskStatus:") + label)->trigger();
        QCoreApplication::processEvents();
    };
    {
        DatabaseLock lock(folder);
        ASSERT_TRUE(lock.held());
        choose(QStringLiteral("Em curso"));
        // Once the change has waited a frame.
        drive::until([&] { return board()->statusShown(t.id) == QStringLiteral("A guardar…"); }, 5000,
                     "the card to say so");
        EXPECT_TRUE(board()->shown(WorkStatus::todo).contains(t.id));
        EXPECT_EQ(task(t.title)->status, WorkStatus::todo);
    }
    drive::settle();
    EXPECT_EQ(board()->statusShown(t.id), QStringLiteral("Em curso"));
    EXPECT_TRUE(board()->shown(WorkStatus::progress).contains(t.id));
    EXPECT_EQ(task(t.title)->status, WorkStatus::progress);

    {
        DatabaseLock lock(folder);
        choose(QStringLiteral("Concluído"));
        drive::until([&] { return board()->statusShown(t.id) == QStringLiteral("A guardar…"); }, 5000,
                     "the card to say so");
        // Held until the store gives the write up.
        drive::written(*store);
    }
    drive::settle();
    EXPECT_TRUE(store->error());
    EXPECT_EQ(board()->statusShown(t.id), QStringLiteral("Em curso"));
    EXPECT_EQ(task(t.title)->status, WorkStatus::progress);
}

// A change written before it has waited a frame shows only its outcome:
// the card never flashes "A guardar…" on its way to its new status.
TEST_F(WorkAreas, ACardWrittenWithinAFrameShowsOnlyItsNewStatus)
{
    const WorkTask t = add(QStringLiteral("Orçamento"));
    open(SectionId::tasks);
    // However slow the machine, the write takes less than this.
    const SavingGrace grace(std::chrono::minutes(1));
    press(board(), t.id, TaskCards::Part::status);
    QMenu *menu = board()->statusMenu();
    ASSERT_TRUE(menu);
    need<QAction>(menu, QStringLiteral("taskStatus:Em curso"))->trigger();
    QStringList seen{board()->statusShown(t.id)};
    while (store->saving()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        seen << board()->statusShown(t.id);
    }
    drive::settle();
    EXPECT_FALSE(seen.contains(QStringLiteral("A guardar…"))) << seen.join(QStringLiteral(" / ")).toStdString();
    EXPECT_EQ(board()->statusShown(t.id), QStringLiteral("Em curso"));
}

TEST_F(WorkAreas, BoardListAndGridShowTheFilteredTasks)
{
    add(QStringLiteral("Orçamento"));
    add(QStringLiteral("Catálogo"), WorkStatus::progress);
    add(QStringLiteral("Contrato"), WorkStatus::review);
    WorkTask old = add(QStringLiteral("Antiga"), WorkStatus::done);
    ASSERT_TRUE(updated(*store, [&](WorkspaceData &d) { d.tasks.last().archived = true; }));
    open(SectionId::tasks);
    shoot(QStringLiteral("tasks-board.png"));

    TaskCards *cards = board();
    ASSERT_TRUE(cards);
    EXPECT_EQ(cards->count(WorkStatus::todo), 1);
    EXPECT_EQ(cards->count(WorkStatus::progress), 1);
    EXPECT_EQ(cards->count(WorkStatus::review), 1);
    EXPECT_EQ(cards->count(WorkStatus::done), 0);
    EXPECT_FALSE(find("emptyState")->isVisible());

    drive::type(find<QLineEdit>(QStringLiteral("commandCentreSearch")), QStringLiteral("cat"));
    EXPECT_EQ(cards->shown().size(), 1);
    frame->setQuery(QString());
    drive::settle();

    drive::click(find<QPushButton>(QStringLiteral("taskViewList")));
    EXPECT_FALSE(frame->board);
    EXPECT_EQ(cards->objectName(), QStringLiteral("taskList"));
    EXPECT_EQ(cards->shown().size(), 3);

    drive::click(find<QPushButton>(QStringLiteral("taskGridToggle")));
    EXPECT_TRUE(frame->grid);
    EXPECT_FALSE(cards->isVisible());
    ASSERT_TRUE(grid());
    EXPECT_EQ(gridColumn(0), (QStringList{"Orçamento", "Catálogo", "Contrato"}));
    shoot(QStringLiteral("tasks-grid.png"));

    drive::click(find<QCheckBox>(QStringLiteral("taskArchive")));
    EXPECT_TRUE(frame->archived);
    EXPECT_EQ(gridColumn(0), QStringList{"Antiga"});
    // The grid opens the task in the record editor.
    clickCell(0, 0);
    auto *editor = openedEditor();
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->model().record().id(), old.id);
    editor->reject();
    drive::settle();

    drive::click(find<QPushButton>(QStringLiteral("taskGridToggle")));
    EXPECT_TRUE(lacks<TaskCards>(QStringLiteral("taskBoard"))); // "Vista" still says list
    EXPECT_EQ(need<TaskCards>(frame, QStringLiteral("taskList"))->shown().size(), 1);
}

// Every cell as the grid shows it, what assistive tools read of it, and
// the keyboard: arrows move the row, Return and Space open its task, Tab
// leaves the grid.
TEST_F(WorkAreas, TheGridShowsEveryCellReadsThemAloudAndAnswersTheKeyboard)
{
    const Bot ana(QStringLiteral("Ana"), QStringLiteral("Design"), QStringLiteral("Criativo"), QStringLiteral("Azul"), {});
    WorkProject closed(QStringLiteral("Loja antiga"));
    closed.archived = true;
    WorkTask first(QStringLiteral("Orçamento"));
    first.projectID = closed.id;
    first.due = Days::local(2026, 12, 20, 10);
    first.priority = WorkPriority::high;
    WorkTask twin(QStringLiteral("Orçamento"));
    twin.projectID = newId(); // no such project
    twin.receptionRequested = true;
    twin.status = WorkStatus::progress;
    WorkTask gone(QStringLiteral("Catálogo"));
    gone.agentID = newId(); // an agent no longer in the space
    gone.status = WorkStatus::review;
    WorkTask agents(QStringLiteral("Rever"));
    agents.agentID = ana.id;
    agents.status = WorkStatus::done;
    agents.priority = WorkPriority::urgent;
    WorkTask hers(QStringLiteral("Ligar"));
    hers.owner = QStringLiteral("Maria");
    ASSERT_TRUE(committed(*store, [&](World &w) {
        w.bots = {ana};
        WorkspaceData d = w.workspace();
        d.projects = {closed};
        d.tasks = {first, twin, gone, agents, hers};
        w.work = d;
    }));
    open(SectionId::tasks);
    drive::click(find<QPushButton>(QStringLiteral("taskGridToggle")));
    QTableView *table = grid();
    ASSERT_TRUE(table);

    const QList<QStringList> rows{
        {"Orçamento", "Loja antiga", "Tu", "Por fazer", "Alta", "20 de dez. de 2026"},
        {"Orçamento", "—", "Receção · por distribuir", "Em curso", "Normal", "—"},
        {"Catálogo", "—", "Agente indisponível", "Para aprovação", "Normal", "—"},
        {"Rever", "—", "Ana", "Concluído", "Urgente", "—"},
        {"Ligar", "—", "Maria", "Por fazer", "Normal", "—"},
    };
    const QStringList headers{"Tarefa", "Projeto", "Responsável", "Estado", "Prioridade", "Prazo"};
    QStringList shownHeaders;
    for (int c = 0; c < 6; ++c)
        shownHeaders << table->model()->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(shownHeaders, headers);
    ASSERT_EQ(table->model()->rowCount(), rows.size());
    for (int c = 0; c < 6; ++c) {
        QStringList expected;
        for (const QStringList &row : rows)
            expected << row[c];
        EXPECT_EQ(gridColumn(c), expected) << headers[c].toStdString();
    }

    // The same through the accessibility interfaces.
    QAccessibleInterface *access = QAccessible::queryAccessibleInterface(table);
    ASSERT_TRUE(access);
    EXPECT_EQ(access->role(), QAccessible::Table);
    EXPECT_EQ(access->text(QAccessible::Name), QStringLiteral("Grelha"));
    QAccessibleTableInterface *cells = access->tableInterface();
    ASSERT_TRUE(cells);
    ASSERT_EQ(cells->rowCount(), rows.size());
    ASSERT_EQ(cells->columnCount(), 6);
    for (int c = 0; c < 6; ++c)
        EXPECT_EQ(cells->columnDescription(c), headers[c]);
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < 6; ++c) {
            QAccessibleInterface *cell = cells->cellAt(r, c);
            ASSERT_TRUE(cell);
            EXPECT_EQ(cell->text(QAccessible::Name), rows[r][c]) << r << "," << c;
        }

    // Only a title opens its task from the pointer.
    clickCell(1, 2);
    EXPECT_FALSE(editorOpen());

    table->setFocus();
    table->setCurrentIndex(table->model()->index(0, 0));
    drive::key(table, Qt::Key_Down);
    EXPECT_EQ(table->currentIndex().row(), 1);
    drive::key(table, Qt::Key_Return);
    WorkspaceEditor *editor = openedEditor();
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->model().record().id(), twin.id); // the second of the two of one title
    editor->reject();
    drive::settle();
    table->setFocus();
    for (int i = 0; i < 4; ++i) // the last row stops it
        drive::key(table, Qt::Key_Down);
    EXPECT_EQ(table->currentIndex().row(), 4);
    drive::key(table, Qt::Key_Space);
    editor = openedEditor();
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->model().record().id(), hers.id);
    editor->reject();
    drive::settle();

    table->setFocus();
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(table, &tab);
    drive::settle();
    EXPECT_FALSE(table->hasFocus());
    EXPECT_EQ(table->currentIndex().row(), 4);
}

// A commit gives the grid its new list: the same table keeps the task the
// keyboard is on and the rows' scroll position, whether the list keeps
// its rows or not; the rows scroll inside the grid, under its header.
TEST_F(WorkAreas, TheGridTakesACommitKeepingItsTaskAndScroll)
{
    ASSERT_TRUE(updated(*store, [&](WorkspaceData &d) {
        for (int i = 0; i < 300; ++i)
            d.tasks.append(WorkTask(QStringLiteral("Tarefa %1").arg(i)));
    }));
    open(SectionId::tasks);
    drive::click(find<QPushButton>(QStringLiteral("taskGridToggle")));
    QTableView *table = grid();
    ASSERT_TRUE(table);
    auto *section = find<QScrollArea>(QStringLiteral("sectionContent"));
    EXPECT_EQ(section->verticalScrollBar()->maximum(), 0);
    EXPECT_GT(table->verticalScrollBar()->maximum(), 3000);

    const QUuid id = tasks()[150].id;
    table->setCurrentIndex(table->model()->index(150, 2));
    table->verticalScrollBar()->setValue(3000);
    drive::settle();
    const auto kept = [&](int row) {
        EXPECT_EQ(grid(), table);
        EXPECT_EQ(table->currentIndex().row(), row);
        EXPECT_EQ(table->currentIndex().column(), 2);
        EXPECT_EQ(table->verticalScrollBar()->value(), 3000);
    };

    ASSERT_TRUE(updated(*store, [&](WorkspaceData &d) { d.tasks[150].title = QStringLiteral("Mudou"); }));
    drive::settle();
    kept(150);
    EXPECT_EQ(gridColumn(0)[150], QStringLiteral("Mudou"));

    ASSERT_TRUE(updated(*store, [&](WorkspaceData &d) { d.tasks.removeAt(10); }));
    drive::settle();
    kept(149);
    EXPECT_EQ(table->model()->rowCount(), 299);
    EXPECT_EQ(store->world().workspace().tasks[149].id, id);
}

// A long text takes more lines within its column's width, a word longer
// than the column is hyphenated at its syllables (or, with none, cut with
// "…"), never broken between any two letters, and the row grows to fit.
TEST_F(WorkAreas, LongGridTextsWrapInTheirColumnsAndTheirRowsGrow)
{
    const QString longTitle = QStringLiteral("Preparar a proposta comercial de inverno para o cliente do catálogo "
                                             "com todos os anexos revistos e assinados");
    const QString longWord = QStringLiteral("Pneumoultramicroscopicossilicovulcanoconiótico");
    const QString noSyllable = QStringLiteral("XK7QWRTZPLMNBVCXZQWRTZPLMNBVCXZ");
    WorkProject code(noSyllable);
    WorkTask wordy(longTitle);
    wordy.owner = longWord;
    wordy.projectID = code.id;
    add(QStringLiteral("Curta"));
    ASSERT_TRUE(updated(*store, [&](WorkspaceData &d) {
        d.projects.append(code);
        d.tasks.append(wordy);
    }));
    open(SectionId::tasks);
    drive::click(find<QPushButton>(QStringLiteral("taskGridToggle")));
    auto *view = find<TaskGridView>(QStringLiteral("taskGrid"));
    ASSERT_TRUE(view);
    const QFontMetricsF metrics(view->font());
    const auto fit = [&](int column, const QStringList &lines) {
        for (const QString &line : lines)
            EXPECT_LE(metrics.horizontalAdvance(line), view->columnWidth(column) + 0.5) << line.toStdString();
    };
    const QStringList title = view->lines(1, 0);
    EXPECT_GT(title.size(), 1);
    EXPECT_EQ(title.join(u' '), longTitle);
    fit(0, title);
    const QStringList owner = view->lines(1, 2);
    ASSERT_GT(owner.size(), 1);
    QString joined;
    for (qsizetype i = 0; i < owner.size(); ++i) {
        if (i + 1 < owner.size()) {
            ASSERT_TRUE(owner.at(i).endsWith(u'-')) << owner.at(i).toStdString();
            joined += owner.at(i).chopped(1);
            EXPECT_TRUE(Kit::syllableBreaks(longWord).contains(joined.size())) << owner.at(i).toStdString();
        } else {
            joined += owner.at(i);
        }
    }
    EXPECT_EQ(joined, longWord);
    fit(2, owner);
    const QStringList project = view->lines(1, 1);
    ASSERT_EQ(project.size(), 1);
    EXPECT_TRUE(project.first().endsWith(QChar(0x2026))) << project.first().toStdString();
    fit(1, project);
    EXPECT_EQ(view->lines(0, 0), QStringList{"Curta"});
    QTableView *table = grid();
    const int step = QFontMetrics(view->font()).lineSpacing();
    EXPECT_GE(table->rowHeight(1), int(std::max(title.size(), owner.size())) * step + 24);
    EXPECT_LT(table->rowHeight(0), table->rowHeight(1));
}

// Where the names' headers leave no room beside the whole states and the
// abbreviated deadlines, the states wrap between their words and the
// deadlines take the date fields' form, so the grid never scrolls sideways;
// a wide grid shows both whole on one line.
TEST_F(WorkAreas, ANarrowGridWrapsItsStatesAndWritesItsDeadlinesInFigures)
{
    WorkTask task(QStringLiteral("Rever"));
    task.status = WorkStatus::review;
    task.due = Days::local(2026, 12, 5, 9, 0);
    TaskGridView view(*store, {task}, {});
    view.show();
    struct Case {
        int width;
        QString due;
        QStringList status;
    };
    for (const Case &c : {Case{480, QStringLiteral("05/12/2026"), {QStringLiteral("Para"), QStringLiteral("aprovação")}},
                          Case{1400, QStringLiteral("5 de dez. de 2026"), {QStringLiteral("Para aprovação")}}}) {
        SCOPED_TRACE(c.width);
        view.resize(c.width, view.height());
        drive::settle();
        EXPECT_EQ(view.table()->horizontalScrollBar()->maximum(), 0);
        EXPECT_EQ(view.model()->text(0, TaskGridModel::due), c.due);
        EXPECT_LE(QFontMetrics(view.font()).horizontalAdvance(c.due), view.columnWidth(TaskGridModel::due));
        EXPECT_EQ(view.lines(0, TaskGridModel::status), c.status);
        EXPECT_GE(view.table()->rowHeight(0), int(c.status.size()) * QFontMetrics(view.font()).lineSpacing() + 24);
    }
}

TEST_F(WorkAreas, TheStatusMenuPassesTheGateAndTheArchiveButtonFlips)
{
    WorkTask t(QStringLiteral("Checklist por fazer"));
    t.checks = QList<WorkCheck>{WorkCheck(QStringLiteral("Rever"))};
    ASSERT_TRUE(updated(*store, [&](WorkspaceData &d) { d.tasks.append(t); }));
    open(SectionId::tasks);
    TaskCards *cards = board();

    chooseStatus(cards, t.id, QStringLiteral("Concluído"));
    EXPECT_EQ(store->error(), QStringLiteral("Resolve os bloqueios e conclui a checklist antes de terminar a tarefa."));
    EXPECT_EQ(tasks()[0].status, WorkStatus::todo);
    EXPECT_EQ(cards->shown(WorkStatus::todo), QList<QUuid>{t.id});
    store->clearError();

    chooseStatus(cards, t.id, QStringLiteral("Em curso"));
    EXPECT_FALSE(store->error());
    EXPECT_EQ(cards->shown(WorkStatus::progress), QList<QUuid>{t.id});
    EXPECT_EQ(cards->lines(t.id)->status, QStringLiteral("Em curso"));

    press(cards, t.id, TaskCards::Part::archive);
    EXPECT_TRUE(tasks()[0].archived);
    EXPECT_EQ(tasks()[0].status, WorkStatus::progress);
    EXPECT_TRUE(cards->shown().isEmpty());
    EXPECT_TRUE(find("emptyState")->isVisible());
    drive::click(find<QCheckBox>(QStringLiteral("taskArchive")));
    press(cards, t.id, TaskCards::Part::archive);
    EXPECT_FALSE(tasks()[0].archived);
}

TEST_F(WorkAreas, ATaskOpensFromTheBoardAndItsCardFollowsTheSave)
{
    const WorkTask t = add(QStringLiteral("Rever catálogo"));
    open(SectionId::tasks);
    TaskCards *cards = board();
    press(cards, t.id, TaskCards::Part::title);
    auto *editor = need<WorkspaceEditor>(frame, QStringLiteral("workspaceEditor"));
    EXPECT_EQ(frame->editorSpaceID(), store->world().activeSpaceID);
    auto *title = need<QLineEdit>(editor, QStringLiteral("editorTitle"));
    title->selectAll();
    drive::type(title, QStringLiteral("Catálogo de inverno"));
    drive::click(need<QPushButton>(editor, QStringLiteral("editorSave")));
    drive::settle();
    EXPECT_EQ(tasks()[0].title, QStringLiteral("Catálogo de inverno"));
    EXPECT_EQ(cards->lines(t.id)->title, QStringLiteral("Catálogo de inverno"));
    EXPECT_FALSE(frame->editor());

    // From the keyboard: the clicked card is the current one; Return opens it.
    cards->setFocus();
    EXPECT_EQ(cards->currentTask(), t.id);
    drive::key(cards, Qt::Key_Return);
    editor = editorSheet();
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->model().record().id(), t.id);
    editor->reject();
}

TEST_F(WorkAreas, ABoardCardWrapsItsCaptionsInANarrowColumn)
{
    WorkProject project(QStringLiteral("Lançamento da coleção de primavera da Padaria Estrela"));
    WorkTask t(QStringLiteral("Fotos"));
    t.projectID = project.id;
    t.receptionRequested = true;
    t.blockedReason = QStringLiteral("À espera da confirmação da data pelo cliente");
    ASSERT_TRUE(updated(*store, [&](WorkspaceData &d) {
        d.projects.append(project);
        d.tasks.append(t);
    }));
    open(SectionId::tasks);
    const auto height = [&](int width) {
        frame->resize(width, 900);
        drive::settle();
        drive::settle();
        return board()->partRect(t.id, TaskCards::Part::card).height();
    };
    // Wide, every line fits on one; at the width the window opens with, the
    // block reason, the project and the owner ("Receção · por distribuir",
    // beside the priority) each need more than one, and the card grows by
    // those lines instead of cutting them short.
    const int wide = height(2400);
    const int narrow = height(1050 - 1);
    const int line = QFontMetrics(Kit::font(Kit::TextStyle::caption)).height();
    EXPECT_GE(narrow - wide, 3 * line);
}

// The same owner on two cards of one column, beside badges of different
// widths: the name is drawn alike on both (whole, not wrapped on one and cut
// with "…" on the other), at every width of the column.
TEST_F(WorkAreas, AnOwnersNameIsDrawnAlikeOnEveryCardWhateverItsBadge)
{
    WorkTask normal(QStringLiteral("Montra"));
    normal.owner = QStringLiteral("Beatriz Redatora");
    WorkTask high = normal;
    high.id = newId();
    high.priority = WorkPriority::high;
    ASSERT_TRUE(updated(*store, [&](WorkspaceData &d) { d.tasks = {normal, high}; }));
    open(SectionId::tasks);
    // Under the title and left of the widest badge: where the owner is drawn.
    const int widest = PriorityBadge::pillSize(WorkPriority::urgent).width() + 8;
    for (int width = 900; width <= 1200; width += 20) {
        frame->resize(width, 900);
        drive::settle();
        drive::settle();
        const QImage drawn = board()->grab().toImage();
        const auto ownerStrip = [&](const WorkTask &t) {
            const QRect title = board()->partRect(t.id, TaskCards::Part::title);
            const QRect status = board()->partRect(t.id, TaskCards::Part::status);
            return drawn.copy(
                QRect(title.left(), title.bottom() + 1, title.width() - widest, status.top() - title.bottom() - 1));
        };
        const QImage a = ownerStrip(normal), b = ownerStrip(high);
        ASSERT_FALSE(a.isNull()) << width;
        EXPECT_EQ(a, b) << width;
    }
}

// A column of many cards on a narrow board (a laptop's screen at 1.5): its
// count keeps its whole figure, and its name is cut before it, never drawn
// under it; a card's status menu is cut before its archive button, and
// only where the card has no room for it.
TEST_F(WorkAreas, ABoardColumnsNameIsCutBeforeItsCount)
{
    ASSERT_TRUE(updated(*store, [&](WorkspaceData &d) {
        for (int i = 0; i < 149; ++i) {
            WorkTask t(QStringLiteral("Pedido %1").arg(i));
            t.status = WorkStatus::review;
            d.tasks.append(t);
        }
    }));
    open(SectionId::tasks);
    const QFontMetrics headline(Kit::font(Kit::TextStyle::headline));
    const QString name = WorkStatuses::label(WorkStatus::review);
    bool cut = false;
    for (int width : {1180, 900, 700}) {
        frame->resize(width, 900);
        drive::settle();
        drive::settle();
        const TaskCards::ColumnHeader h = board()->columnHeader(WorkStatus::review);
        EXPECT_EQ(h.count, QStringLiteral("149")) << width;
        EXPECT_FALSE(h.titleRect.intersects(h.countRect)) << width;
        EXPECT_LE(headline.horizontalAdvance(h.title), h.titleRect.width()) << width;
        EXPECT_TRUE(h.title == name || (h.title.endsWith(QChar(0x2026)) && name.startsWith(h.title.chopped(1))))
            << width << " " << h.title.toStdString();
        cut = cut || h.title != name;
        // Its cards' status menus end before their archive buttons.
        const QUuid first = board()->shown(WorkStatus::review).first();
        EXPECT_FALSE(board()->partRect(first, TaskCards::Part::status)
                         .intersects(board()->partRect(first, TaskCards::Part::archive)))
            << width;
        // A wide card writes its status whole in the menu.
        if (width == 1180) {
            EXPECT_EQ(board()->statusShown(first), name);
        }
    }
    EXPECT_TRUE(cut); // the narrowest board has no room for the whole name
}

TEST_F(WorkAreas, TheBoardKeepsItsScrollPositionAcrossACommit)
{
    ASSERT_TRUE(updated(*store, [&](WorkspaceData &d) {
        for (int i = 0; i < 200; ++i)
            d.tasks.append(WorkTask(QStringLiteral("Tarefa %1").arg(i)));
    }));
    open(SectionId::tasks);
    auto *scroll = find<QScrollArea>(QStringLiteral("sectionContent"));
    scroll->verticalScrollBar()->setValue(4000);
    drive::settle();
    const int before = scroll->verticalScrollBar()->value();
    ASSERT_GT(before, 0);
    const QUuid id = tasks()[100].id;
    ASSERT_TRUE(updated(*store, [&](WorkspaceData &d) { d.tasks[100].title = QStringLiteral("Mudou"); }));
    drive::settle();
    EXPECT_EQ(scroll->verticalScrollBar()->value(), before);
    EXPECT_EQ(board()->lines(id)->title, QStringLiteral("Mudou"));
}

// A commit makes again only the cards it changed; a card kept says what it
// would say made anew: the parent, dependencies, project and agent it
// names, and whether it is late, follow their own changes and the day's.
TEST_F(WorkAreas, ACardKeptAcrossCommitsFollowsWhatItNamesAndTheDay)
{
    const Bot agent(QStringLiteral("Ana"), QStringLiteral("Vendas"), QStringLiteral("Vendas"), QStringLiteral("blue"), {});
    const WorkProject project(QStringLiteral("Montra"));
    const WorkTask parent(QStringLiteral("Campanha")), blocker(QStringLiteral("Fotografias")), other(QStringLiteral("Outra"));
    WorkTask child(QStringLiteral("Cartaz")), waiting(QStringLiteral("Impressão")), planned(QStringLiteral("Vitrine")),
        handed(QStringLiteral("Orçamento")), due(QStringLiteral("Fatura"));
    child.parentID = parent.id;
    waiting.dependencyIDs = QList<QUuid>{blocker.id};
    planned.projectID = project.id;
    handed.agentID = agent.id;
    due.due = Days::local(2026, 12, 14, 12);
    ASSERT_TRUE(store->commit([&](World &w) {
        w.bots.append(agent);
        WorkspaceData d = w.workspace();
        d.projects.append(project);
        d.tasks << parent << blocker << other << child << waiting << planned << handed << due;
        w.work = d;
    }));
    drive::settle();
    open(SectionId::tasks);
    TaskCards *cards = board();
    const auto lines = [&](const WorkTask &t) { return *cards->lines(t.id); };
    ASSERT_EQ(lines(child).parent, QStringLiteral("Subtarefa de Campanha"));
    ASSERT_EQ(lines(waiting).dependencies, QStringLiteral("Aguarda 1 dependências"));
    ASSERT_EQ(lines(planned).project, QStringLiteral("Montra"));
    ASSERT_EQ(lines(handed).owner, QStringLiteral("Ana"));
    ASSERT_FALSE(lines(due).overdue);

    const auto edit = [&](const std::function<void(World &)> &change) {
        ASSERT_TRUE(store->commit(change));
        drive::settle();
    };
    const auto task = [](World &w, const QUuid &id) -> WorkTask & {
        for (WorkTask &t : w.work->tasks)
            if (t.id == id)
                return t;
        throw std::logic_error("no task");
    };
    const struct {
        const char *what;
        std::function<void(World &)> change;
        std::function<void()> check;
    } cases[] = {
        {"parent renamed", [&](World &w) { task(w, parent.id).title = QStringLiteral("Campanha de Natal"); },
         [&] { EXPECT_EQ(lines(child).parent, QStringLiteral("Subtarefa de Campanha de Natal")); }},
        {"dependency done", [&](World &w) { task(w, blocker.id).status = WorkStatus::done; },
         [&] { EXPECT_EQ(lines(waiting).dependencies, std::nullopt); }},
        {"project renamed", [&](World &w) { w.work->projects[0].title = QStringLiteral("Montra de Natal"); },
         [&] { EXPECT_EQ(lines(planned).project, QStringLiteral("Montra de Natal")); }},
        {"agent renamed", [&](World &w) { w.bots.last().name = QStringLiteral("Ana Sousa"); },
         [&] { EXPECT_EQ(lines(handed).owner, QStringLiteral("Ana Sousa")); }},
        {"two days on", [&](World &w) {
             clock.set(Days::local(2026, 12, 15, 10));
             task(w, other.id).title = QStringLiteral("Outra ainda");
         },
         [&] { EXPECT_TRUE(lines(due).overdue); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Every card made before the change, so each could be kept.
        for (const WorkTask &t : tasks())
            lines(t);
        edit(c.change);
        c.check();
    }
    // The cards the changes did not touch still say what they said.
    EXPECT_EQ(lines(other).title, QStringLiteral("Outra ainda"));
    EXPECT_EQ(lines(child).title, QStringLiteral("Cartaz"));
}

TEST_F(WorkAreas, ApprovalsLogTheirDecisionsAndShowTheLastTen)
{
    const WorkTask contract = add(QStringLiteral("Rever contrato"), WorkStatus::review);
    WorkTask sub(QStringLiteral("Anexo"));
    sub.parentID = contract.id;
    ASSERT_TRUE(updated(*store, [&](WorkspaceData &d) { d.tasks.append(sub); }));
    const WorkTask agent = add(QStringLiteral("Texto do agente"), WorkStatus::review);
    ASSERT_TRUE(updated(*store, [&](WorkspaceData &d) {
        AgentRun run(agent.id, newId(), QStringLiteral("modelo"), clock.now());
        run.state = RunState::review;
        d.runs = QList<AgentRun>{run};
    }));
    open(SectionId::approvals);
    shoot(QStringLiteral("approvals.png"));
    QWidget *row = find(QStringLiteral("approval:") + uuidText(contract.id));
    ASSERT_TRUE(row);
    EXPECT_TRUE(find<QPushButton>(find(QStringLiteral("approval:") + uuidText(agent.id)), QStringLiteral("approvalReviewAgent")));

    drive::click(need<QPushButton>(row, QStringLiteral("approvalApprove")));
    EXPECT_EQ(store->error(), QStringLiteral("Conclui primeiro as subtarefas desta tarefa."));
    EXPECT_TRUE(store->world().decisions.isEmpty());
    store->clearError();

    row = find(QStringLiteral("approval:") + uuidText(contract.id));
    drive::click(need<QPushButton>(row, QStringLiteral("approvalRequestChanges")));
    EXPECT_EQ(task(QStringLiteral("Rever contrato"))->status, WorkStatus::progress);
    EXPECT_EQ(store->world().decisions, QList<QString>{"Tarefa · Rever contrato: alterações pedidas."});
    EXPECT_TRUE(lacks(QStringLiteral("approval:") + uuidText(contract.id)));

    ASSERT_TRUE(committed(*store, [](World &w) {
        for (int i = 2; i <= 12; ++i)
            w.decisions.append(QStringLiteral("linha %1").arg(i));
    }));
    drive::settle();
    EXPECT_EQ(find<QLabel>(QStringLiteral("decision0"))->text(), QStringLiteral("linha 12"));
    EXPECT_EQ(find<QLabel>(QStringLiteral("decision9"))->text(), QStringLiteral("linha 3"));
    EXPECT_TRUE(lacks<QLabel>(QStringLiteral("decision10")));

    drive::click(need<QPushButton>(find(QStringLiteral("approval:") + uuidText(agent.id)),
                                   QStringLiteral("approvalReviewAgent")));
    EXPECT_EQ(frame->section(), SectionId::agents);
}

TEST_F(WorkAreas, AnInboxRequestBecomesOneTaskHoweverOftenItIsConverted)
{
    WorkInbox request(QStringLiteral("Fornecedor"), clock.now(), QStringLiteral("Ligar *hoje* [já]"));
    ASSERT_TRUE(updated(*store, [&](WorkspaceData &d) {
        d.inbox = {request, WorkInbox(QStringLiteral("Antes"), Instant{clock.now().seconds - 60})};
    }));
    open(SectionId::inbox);
    shoot(QStringLiteral("inbox.png"));
    const QList<QLabel *> titles = findAll<QLabel>(QStringLiteral("requestTitle"));
    ASSERT_EQ(titles.size(), 2);
    EXPECT_EQ(titles[0]->text(), QStringLiteral("Fornecedor"));
    QWidget *row = find(QStringLiteral("request:") + uuidText(request.id));
    EXPECT_EQ(need<QLabel>(row, QStringLiteral("requestDetail"))->text(), QStringLiteral("Ligar *hoje* [já]"));
    EXPECT_EQ(need<QLabel>(row, QStringLiteral("requestCaption"))->text(),
              QStringLiteral("Registo manual · 13 de dez. de 2026, 10:00"));

    drive::click(need<QPushButton>(row, QStringLiteral("requestConvert")));
    ASSERT_EQ(tasks().size(), 1);
    row = find(QStringLiteral("request:") + uuidText(request.id));
    EXPECT_EQ(need<QLabel>(row, QStringLiteral("requestState"))->text(), QStringLiteral("Tratado"));
    EXPECT_FALSE(need<QPushButton>(row, QStringLiteral("requestConvert"))->isEnabled());
    auto *reopen = need<QPushButton>(row, QStringLiteral("requestToggle"));
    EXPECT_EQ(reopen->text(), QStringLiteral("Reabrir"));
    drive::click(reopen);
    row = find(QStringLiteral("request:") + uuidText(request.id));
    drive::click(need<QPushButton>(row, QStringLiteral("requestConvert")));
    EXPECT_EQ(tasks().size(), 1);
    EXPECT_TRUE(store->world().workspace().inbox[0].processed);

    row = find(QStringLiteral("request:") + uuidText(request.id));
    drive::click(need<QPushButton>(row, QStringLiteral("requestEdit")));
    auto *editor = need<WorkspaceEditor>(frame, QStringLiteral("workspaceEditor"));
    EXPECT_EQ(editor->model().record().id(), request.id);
    editor->reject();
}

// The drawn board as assistive tools see it: one item per card, with the
// card's title button, status menu and archive button, each doing what a
// click does.
struct BoardAccess : WorkAreas {
    WorkTask proposal{QStringLiteral("Enviar proposta")}, contract{QStringLiteral("Rever contrato")},
        accounts{QStringLiteral("Fechar contas")};

    void SetUp() override
    {
        WorkAreas::SetUp();
        proposal.due = Days::local(2026, 12, 20, 18);
        proposal.priority = WorkPriority::high;
        contract.status = WorkStatus::progress;
        contract.checks = QList<WorkCheck>{WorkCheck(QStringLiteral("Ler")), WorkCheck(QStringLiteral("Assinar"), true)};
        accounts.status = WorkStatus::done;
        ASSERT_TRUE(updated(*store, [&](WorkspaceData &d) { d.tasks = {proposal, contract, accounts}; }));
        open(SectionId::tasks);
    }
    // The board, or the list once "Lista" is chosen.
    QAccessibleInterface *access(Here at = {}) const
    {
        return QAccessible::queryAccessibleInterface(find<TaskCards>(QString(), at));
    }
    // The card a screen reader names `title`.
    QAccessibleInterface *card(const QString &title, Here at = {}) const
    {
        QAccessibleInterface *list = access(at);
        for (int i = 0; list && i < list->childCount(); ++i)
            if (QAccessibleInterface *c = list->child(i); c && c->text(QAccessible::Name) == title)
                return c;
        stopTest("no card \"" + title.toStdString() + '"', at);
    }
    static void act(QAccessibleInterface *on, const QString &action)
    {
        ASSERT_TRUE(on && on->actionInterface());
        ASSERT_TRUE(on->actionInterface()->actionNames().contains(action)) << action.toStdString();
        on->actionInterface()->doAction(action);
        drive::settle();
    }
    WorkTask stored(const QUuid &id) const
    {
        for (const WorkTask &t : tasks())
            if (t.id == id)
                return t;
        return WorkTask(QString());
    }
    WorkspaceEditor *editor(Here at = {}) const { return editorSheet(at); }
};


TEST_F(BoardAccess, EveryCardIsAListItemWithItsTitleStatusAndDeadline)
{
    QAccessibleInterface *list = access();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->role(), QAccessible::List);
    EXPECT_EQ(list->text(QAccessible::Name), QStringLiteral("Quadro"));
    ASSERT_EQ(list->childCount(), 3);

    const struct {
        const WorkTask &task;
        QString starts; // the status, then the deadline when there is one
        QString shows;  // another line of the card
    } cases[] = {
        {proposal, QStringLiteral("Por fazer · ") + board()->lines(proposal.id)->due.value(), QStringLiteral("Alta")},
        {contract, QStringLiteral("Em curso · Tu"), QStringLiteral("Checklist · 1/2")},
        {accounts, QStringLiteral("Concluído · Tu"), QStringLiteral("Normal")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.task.title.toStdString());
        QAccessibleInterface *item = card(c.task.title);
        ASSERT_TRUE(item);
        EXPECT_EQ(item->role(), QAccessible::ListItem);
        EXPECT_EQ(item->parent(), list);
        const QString said = item->text(QAccessible::Description);
        EXPECT_TRUE(said.startsWith(c.starts)) << said.toStdString();
        EXPECT_TRUE(said.contains(c.shows)) << said.toStdString();
        const QRect drawn = board()->partRect(c.task.id, TaskCards::Part::card);
        EXPECT_EQ(item->rect(), QRect(board()->mapToGlobal(drawn.topLeft()), drawn.size()));
        EXPECT_EQ(list->childAt(item->rect().center().x(), item->rect().center().y()), item);

        // Its parts, where they are drawn.
        ASSERT_EQ(item->childCount(), 3);
        const struct {
            QAccessible::Role role;
            QString name;
            TaskCards::Part part;
        } parts[] = {{QAccessible::Button, c.task.title, TaskCards::Part::title},
                     {QAccessible::ButtonMenu, WorkStatuses::label(c.task.status), TaskCards::Part::status},
                     {QAccessible::Button, QStringLiteral("Arquivar tarefa"), TaskCards::Part::archive}};
        for (int i = 0; i < 3; ++i) {
            QAccessibleInterface *part = item->child(i);
            ASSERT_TRUE(part);
            EXPECT_EQ(part->role(), parts[i].role);
            EXPECT_EQ(part->text(QAccessible::Name), parts[i].name);
            EXPECT_EQ(part->parent(), item);
            EXPECT_EQ(item->indexOfChild(part), i);
            const QRect r = board()->partRect(c.task.id, parts[i].part);
            EXPECT_EQ(part->rect(), QRect(board()->mapToGlobal(r.topLeft()), r.size()));
        }
    }

    // The list view shows the same cards the same way.
    drive::click(need<QWidget>(frame, QStringLiteral("taskViewList")));
    ASSERT_TRUE(access());
    EXPECT_EQ(access()->text(QAccessible::Name), QStringLiteral("Lista"));
    EXPECT_EQ(access()->childCount(), 3);
    EXPECT_TRUE(card(contract.title));
}

TEST_F(BoardAccess, TheTitleStatusMenuAndArchiveButtonWorkThroughTheirActions)
{
    // The title opens the task in the record editor.
    act(card(contract.title)->child(0), QAccessibleActionInterface::pressAction());
    ASSERT_TRUE(editor());
    EXPECT_EQ(editor()->model().record().id(), contract.id);
    editor()->reject();
    drive::settle();

    // The status pull-down opens the status menu, found under it, whose
    // entries choose the status.
    QAccessibleInterface *status = card(proposal.title)->child(1);
    EXPECT_EQ(status->childCount(), 0);
    act(status, QAccessibleActionInterface::showMenuAction());
    QMenu *menu = board()->statusMenu();
    ASSERT_TRUE(menu && menu->isVisible());
    ASSERT_EQ(status->childCount(), 1);
    QAccessibleInterface *menuAccess = status->child(0);
    ASSERT_EQ(menuAccess, QAccessible::queryAccessibleInterface(menu));
    EXPECT_EQ(menuAccess->role(), QAccessible::PopupMenu);
    QStringList entries;
    QAccessibleInterface *inProgress = nullptr;
    for (int i = 0; i < menuAccess->childCount(); ++i) {
        QAccessibleInterface *entry = menuAccess->child(i);
        entries << entry->text(QAccessible::Name);
        if (entry->text(QAccessible::Name) == QStringLiteral("Em curso"))
            inProgress = entry;
    }
    EXPECT_EQ(entries, (QStringList{QStringLiteral("Por fazer"), QStringLiteral("Em curso"),
                                    QStringLiteral("Para aprovação"), QStringLiteral("Concluído")}));
    ASSERT_TRUE(inProgress);
    EXPECT_EQ(inProgress->role(), QAccessible::MenuItem);
    act(inProgress, QAccessibleActionInterface::pressAction());
    EXPECT_EQ(stored(proposal.id).status, WorkStatus::progress);
    EXPECT_FALSE(board()->statusMenu() && board()->statusMenu()->isVisible()); // chosen, so gone
    EXPECT_TRUE(card(proposal.title)->text(QAccessible::Description).startsWith(QStringLiteral("Em curso")));
    EXPECT_EQ(card(proposal.title)->child(1)->text(QAccessible::Name), QStringLiteral("Em curso"));

    // The card itself offers both: open, and the status menu.
    act(card(accounts.title), QAccessibleActionInterface::showMenuAction());
    ASSERT_TRUE(board()->statusMenu() && board()->statusMenu()->isVisible());
    EXPECT_EQ(board()->statusMenuTask(), accounts.id);
    board()->statusMenu()->close();
    drive::settle();
    act(card(accounts.title), QAccessibleActionInterface::pressAction());
    ASSERT_TRUE(editor());
    EXPECT_EQ(editor()->model().record().id(), accounts.id);
    editor()->reject();
    drive::settle();

    // The archive button archives; with the archive shown it restores.
    act(card(contract.title)->child(2), QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(stored(contract.id).archived);
    EXPECT_EQ(access()->childCount(), 2);
    drive::click(need<QWidget>(frame, QStringLiteral("taskArchive")));
    QAccessibleInterface *restore = card(contract.title)->child(2);
    EXPECT_EQ(restore->text(QAccessible::Name), QStringLiteral("Repor tarefa"));
    act(restore, QAccessibleActionInterface::pressAction());
    EXPECT_FALSE(stored(contract.id).archived);
}

TEST_F(BoardAccess, TheFocusedCardIsTheOneTheKeyboardIsOn)
{
    TaskCards *cards = board();
    drive::activate(cards);
    cards->setFocus();
    drive::settle();
    ASSERT_TRUE(cards->hasFocus());
    QAccessibleInterface *first = access()->focusChild();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->text(QAccessible::Name), proposal.title);
    EXPECT_TRUE(first->state().focused);
    drive::key(cards, Qt::Key_Right);
    QAccessibleInterface *next = access()->focusChild();
    ASSERT_TRUE(next);
    EXPECT_EQ(next->text(QAccessible::Name), contract.title);
    EXPECT_FALSE(card(proposal.title)->state().focused);
}

// A screen reader hears of a rebuild as a whole: ten times the tasks send
// no more accessibility events for the board, the grid or a commit.
TEST_F(WorkAreas, TaskRebuildsSendAsManyAccessibilityEventsForTenTimesTheTasks)
{
    if (!assistive::bridged())
        return;
    auto click = [this](const QString &name) {
        find<QAbstractButton>(name)->click();
        drive::settle();
    };
    auto dropOne = [this] {
        updated(*store, [](WorkspaceData &d) { d.tasks.removeLast(); });
        drive::settle();
    };
    const std::vector<std::pair<std::string, std::function<void()>>> steps = {
        {"board to grid", [&] { click(QStringLiteral("taskGridToggle")); }},
        {"a commit under the grid", dropOne},
        {"grid to board", [&] { click(QStringLiteral("taskGridToggle")); }},
        {"a commit under the board", dropOne},
        {"board to list", [&] { click(QStringLiteral("taskViewList")); }},
    };
    std::map<int, std::vector<std::pair<int, std::string>>> sent;
    for (const int count : {40, 400}) {
        updated(*store, [&](WorkspaceData &d) {
            d.tasks.clear();
            for (int i = 0; i < count; ++i) {
                WorkTask t(QStringLiteral("Tarefa %1").arg(i));
                t.status = WorkStatus(i % 4);
                d.tasks.append(t);
            }
        });
        open(SectionId::tasks);
        for (const auto &[name, step] : steps) {
            assistive::Events events;
            step();
            sent[count].push_back({events.total(), events.said()});
        }
        frame.reset();
        drive::settle();
    }
    for (size_t i = 0; i < steps.size(); ++i)
        EXPECT_EQ(sent[40][i].first, sent[400][i].first)
            << steps[i].first << ": " << sent[40][i].second << "| " << sent[400][i].second;
}

} // namespace

// Many tasks waiting: the rows are made as the section scrolls to them, and
// a decision makes no row again but the one whose task changed.
TEST_F(WorkAreas, ApprovalsAreMadeAsTheyComeIntoViewAndACommitKeepsTheOtherRows)
{
    QList<QUuid> ids;
    ASSERT_TRUE(updated(*store, [&](WorkspaceData &d) {
        for (int i = 0; i < 150; ++i) {
            WorkTask t(QStringLiteral("Proposta %1").arg(i));
            t.status = WorkStatus::review;
            ids.append(t.id);
            d.tasks.append(t);
        }
    }));
    open(SectionId::approvals);
    const auto row = [&](int i) { return every(frame.get(), QStringLiteral("approval:") + uuidText(ids.at(i))).value(0); };
    auto *list = find<Kit::LazyRows>(QStringLiteral("approvalList"));
    EXPECT_EQ(list->count(), 150);
    EXPECT_LT(list->madeRows().size(), 50);
    EXPECT_FALSE(row(100));

    const QPointer<QWidget> second = row(1), third = row(2);
    drive::click(need<QPushButton>(find(QStringLiteral("approval:") + uuidText(ids.at(0))), QStringLiteral("approvalApprove")));
    drive::settle();
    EXPECT_EQ(store->world().workspace().tasks.first().status, WorkStatus::done);
    EXPECT_FALSE(row(0));
    EXPECT_EQ(row(1), second.data());
    EXPECT_EQ(row(2), third.data());

    auto *scroll = find<QScrollArea>(QStringLiteral("sectionContent"));
    for (int i = 0; i < 100 && !row(148); ++i) {
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        drive::settle();
    }
    drive::click(need<QPushButton>(find(QStringLiteral("approval:") + uuidText(ids.at(148))),
                                   QStringLiteral("approvalRequestChanges")));
    EXPECT_EQ(store->world().workspace().tasks.at(148).status, WorkStatus::progress);
}

// The rows out of sight measured shorter than the first made: the list
// takes in its new height and the rows in view stay as they were made.
TEST_F(WorkAreas, ApprovalsInViewStayMadeAsTheRowsOutOfSightAreMeasured)
{
    QList<QUuid> ids;
    ASSERT_TRUE(updated(*store, [&](WorkspaceData &d) {
        for (int i = 0; i < 150; ++i) {
            WorkTask t(QStringLiteral("Proposta %1").arg(i));
            t.status = WorkStatus::review;
            if (i < 8)
                t.detail = QStringLiteral("Rever as condições, os prazos e os valores com o cliente antes de enviar. ").repeated(12);
            ids.append(t.id);
            d.tasks.append(t);
        }
    }));
    Kit::LazyRows::holdMeasuring(true);
    open(SectionId::approvals);
    const auto row = [&](int i) { return every(frame.get(), QStringLiteral("approval:") + uuidText(ids.at(i))).value(0); };
    const QPointer<QWidget> first = row(0), second = row(1);
    ASSERT_TRUE(first && second);
    auto *list = find<Kit::LazyRows>(QStringLiteral("approvalList"));
    const int estimated = list->height();
    Kit::LazyRows::holdMeasuring(false);
    drive::settle();
    ASSERT_LT(list->height(), estimated);
    EXPECT_EQ(row(0), first.data());
    EXPECT_EQ(row(1), second.data());
}

// Opened again, the section takes back the rows it worked out only for the
// world and the day they were worked out for: a change made meanwhile, or a
// new day, shows.
TEST_F(WorkAreas, ApprovalsOpenedAgainShowTheWorldAndTheDayOfNow)
{
    WorkTask contract(QStringLiteral("Rever contrato"));
    contract.status = WorkStatus::review;
    contract.due = Days::addDays(clock.now(), 1);
    ASSERT_TRUE(updated(*store, [&](WorkspaceData &d) { d.tasks.append(contract); }));
    const auto card = [&](Here at = {}) {
        return need<TaskCards>(find(QStringLiteral("approval:") + uuidText(contract.id), at), QStringLiteral("approvalCard"))
            ->lines(contract.id);
    };
    struct Case {
        const char *meanwhile;
        std::function<void()> change;
        std::function<bool(const WorkArea::CardLines &)> shows;
    };
    const Case cases[] = {
        {"the task renamed",
         [&] {
             ASSERT_TRUE(updated(*store, [&](WorkspaceData &d) { d.tasks.last().title = QStringLiteral("Rever adenda"); }));
         },
         [](const WorkArea::CardLines &l) { return l.title == QStringLiteral("Rever adenda"); }},
        {"its due date passed", [&] { clock.set(Days::addDays(clock.now(), 2)); },
         [](const WorkArea::CardLines &l) { return l.overdue; }},
    };
    for (const Case &c : cases) {
        open(SectionId::approvals);
        ASSERT_TRUE(card());
        EXPECT_FALSE(c.shows(*card())) << c.meanwhile;
        open(SectionId::tasks);
        c.change();
        open(SectionId::approvals);
        ASSERT_TRUE(card());
        EXPECT_TRUE(c.shows(*card())) << c.meanwhile;
    }
}

// A board of many tasks lays out what shows first; a card far down is laid
// out when it is pointed at, and opens like any other.
TEST_F(WorkAreas, AFarCardOfALongBoardIsWhereItIsDrawnAndOpens)
{
    ASSERT_TRUE(updated(*store, [&](WorkspaceData &d) {
        for (int i = 0; i < 600; ++i)
            d.tasks.append(WorkTask(QStringLiteral("Tarefa %1 com um título que ocupa mais de uma linha no quadro").arg(i)));
    }));
    open(SectionId::tasks);
    const QUuid last = tasks().last().id;
    const QRect title = board()->partRect(last, TaskCards::Part::title);
    ASSERT_FALSE(title.isEmpty());
    drive::settle();
    EXPECT_LE(title.bottom(), board()->height());
    EXPECT_EQ(board()->partRect(last, TaskCards::Part::title), title);
    clickAt(board(), QRectF(title).center());
    ASSERT_TRUE(editorSheet());
    EXPECT_EQ(editorSheet()->model().record().id(), last);
}
