/*
 * A dialog that edits a draft of one table and hands it to the store only on save. The title, the
 * column headers and the grid all write to the same draft, and the screen is then brought up to
 * date from it: rebuild() makes the headers again and reloads the grid, changeKind() replaces one
 * column's formula controls, and reloadGrid() refreshes the lines alone. Changes that reload the
 * grid first ask cellSettled(), so that an open date cell is not lost with text that is no day.
 * Saving either waits for the write and closes, or shows the draft's fault at the control it
 * concerns.
 */
#include "shared/views/table_editor.h"

#include "core/identity.h"
#include "tables/cells.h"
#include "tables/table_math.h"
#include "tables/services/table_draft.h"
#include "shared/views/table_grid.h"
#include "ui/saving.h"
#include "ui/controls.h"
#include "ui/date_field.h"
#include "ui/flow_layout.h"
#include "ui/focus.h"
#include "ui/kit.h"
#include "ui/text_size.h"
#include "ui/refusal.h"
#include "world/store.h"

#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTableView>

TableEditor::TableEditor(Store &store, const WorkTable &table, std::optional<QUuid> spaceID, QWidget *parent)
    : QDialog(parent), m_store(store), m_draft(table, spaceID)
{
    setObjectName(QStringLiteral("tableEditorSheet"));
    setWindowTitle(QStringLiteral("Tabela"));
    // 1000 × 690 where the screen has the room; on a smaller one the sheet
    // takes what there is, its lines keeping their controls and words and
    // the grid scrolling (Kit::fitToScreen bounds it as it opens).
    resize(1000, 690);
    setMaximumSize(Kit::textScaled(1000), Kit::textScaled(690));
    auto *stack = new QVBoxLayout(this);
    stack->setSpacing(16);
    stack->setContentsMargins(24, 24, 24, 24);

    buildTitleLine(stack);
    buildTools(stack);
    buildGrid(stack);

    // Comes last: it fills the header area, the grid and the buttons that the three builders above
    // have made.
    rebuild();
}

QTableView *TableEditor::grid() const { return m_grid; }

QMessageBox *TableEditor::question() const { return m_question; }

// Hidden here, while the draft and the other members still exist; QDialog's own destructor hides
// too, but only after they are gone.
TableEditor::~TableEditor() { hide(); }

// The table's name, cancel and save.
void TableEditor::buildTitleLine(QVBoxLayout *stack)
{
    auto *titleLine = new QHBoxLayout;
    m_title = new Kit::TextField(QStringLiteral("Nome da tabela"), QStringLiteral("tableTitleField"), this);
    m_title->setValue(m_draft.value().title);
    m_title->setPlaceholderText(QStringLiteral("Nome da tabela"));
    m_title->setFont(Kit::font(Kit::TextStyle::title2));
    m_title->setMinimumWidth(Kit::textScaled(240));
    m_title->setMaximumWidth(Kit::textScaled(360));
    connect(m_title, &Kit::TextField::changed, this, [this](const QString &t) { m_draft.setTitle(t); });
    titleLine->addWidget(m_title, 1);
    titleLine->addStretch();
    QPushButton *cancel = Kit::button(QStringLiteral("Cancelar"), QStringLiteral("cancelButton"), this);
    // Cancel goes straight to drop() and asks nothing; Escape and closing the window go through
    // reject(), which may ask first.
    connect(cancel, &QPushButton::clicked, this, &TableEditor::drop);
    titleLine->addWidget(cancel);
    m_saveButton = Kit::button(QStringLiteral("Guardar"), QStringLiteral("saveButton"), this);
    Kit::setProminent(m_saveButton);
    connect(m_saveButton, &QPushButton::clicked, this, &TableEditor::save);
    titleLine->addWidget(m_saveButton);
    stack->addLayout(titleLine);
}

// Adding rows and columns, undoing the structure, filtering rows.
void TableEditor::buildTools(QVBoxLayout *stack)
{
    // One row where the sheet has the room, more lines where it lacks it
    // (larger text, a narrow screen), never wider than the sheet.
    auto *tools = new Kit::FlowLayout;
    stack->addLayout(tools);
    m_addRow = Kit::button(QStringLiteral("Adicionar linha"), QStringLiteral("addRowButton"), this);
    connect(m_addRow, &QPushButton::clicked, this, [this] {
        // With a date cell still unsettled nothing is added, because the rebuild would reload the
        // grid under its open editor.
        if (!cellSettled())
            return;
        m_draft.addRow();
        rebuild();
        // New lines come last; under a filter the new one may not show.
        Kit::announceOutcome(QStringLiteral("Linha %1 adicionada.").arg(m_draft.value().rows.size()));
    });
    m_addColumn = Kit::button(QStringLiteral("Adicionar coluna"), QStringLiteral("addColumnButton"), this);
    connect(m_addColumn, &QPushButton::clicked, this, [this] {
        if (!cellSettled())
            return;
        m_draft.addColumn();
        rebuild();
        Kit::announceOutcome(QStringLiteral("Coluna %1 adicionada: %2.")
                                 .arg(m_draft.value().columns.size())
                                 .arg(m_draft.value().columns.last().title));
    });
    m_undo = Kit::button(QStringLiteral("Desfazer estrutura"), QStringLiteral("undoButton"), this);
    connect(m_undo, &QPushButton::clicked, this, [this] {
        if (!cellSettled())
            return;
        m_draft.undo();
        // rebuild() does not touch the title field, so it is set from the draft by hand.
        m_title->setValue(m_draft.value().title);
        rebuild();
    });
    m_filter = new Kit::TextField(QStringLiteral("Filtrar linhas"), QStringLiteral("filterField"), this);
    m_filter->setPlaceholderText(QStringLiteral("Filtrar linhas"));
    m_filter->setFixedWidth(Kit::textScaled(180));
    connect(m_filter, &Kit::TextField::changed, this, [this](const QString &q) {
        if (!cellSettled()) {
            // The refused text is replaced by the query the draft still holds, so the field keeps
            // matching the lines on show.
            m_filter->setValue(m_draft.query());
            return;
        }
        m_draft.setQuery(q);
        reloadGrid();
        // How many lines the filter leaves, said in the field as it is typed.
        const int left = m_model->rowCount() - 1;
        // The totals line is the model's last row and is not counted: 4 rows in the model are 3
        // lines here.
        Kit::announce(m_filter, left == 0   ? QStringLiteral("Nenhuma linha.")
                                : left == 1 ? QStringLiteral("1 linha.")
                                            : QStringLiteral("%1 linhas.").arg(left));
    });
    for (QWidget *w : {static_cast<QWidget *>(m_addRow), static_cast<QWidget *>(m_addColumn),
                       static_cast<QWidget *>(m_undo), static_cast<QWidget *>(m_filter)})
        tools->addWidget(w);
    // Wrapped where the sheet is narrow rather than cut.
    QLabel *note = Kit::secondaryLabel(QStringLiteral("Alterações guardadas apenas ao clicar Guardar"),
                                       Kit::TextStyle::caption, this);
    note->setObjectName(QStringLiteral("saveNote"));
    note->setWordWrap(true);
    note->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    tools->addWidget(note, true);
}

// The column headers above the grid, scrolled with it, and the grid.
void TableEditor::buildGrid(QVBoxLayout *stack)
{
    m_headerArea = new QScrollArea(this);
    m_headerArea->setObjectName(QStringLiteral("columnHeaders"));
    Kit::nameRegion(m_headerArea, QStringLiteral("Colunas"));
    m_headerArea->setFrameShape(QFrame::NoFrame);
    m_headerArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_headerArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The strip keeps its own full width instead of being squeezed into the view, which is what
    // lets it scroll along with the grid.
    m_headerArea->setWidgetResizable(false);
    stack->addWidget(m_headerArea);

    // The headers' fields take Tab, never the strip around them.
    Kit::tabThrough(m_headerArea);

    m_model = new TableGridModel(m_draft, this);
    m_model->setStore(&m_store);
    m_grid = new TableGridView(this);
    m_grid->setObjectName(QStringLiteral("tableGrid"));
    m_grid->setAccessibleName(QStringLiteral("Linhas"));
    m_grid->setModel(m_model);
    m_grid->setItemDelegate(new TableCellDelegate(m_draft, m_store, m_grid));
    m_grid->horizontalHeader()->hide();
    m_grid->verticalHeader()->hide();
    // The extra point is the grid line. The header strip has the same step, a frame of cellWidth()
    // and a spacing of 1, so at 170 both advance by 171 and the columns stay in line.
    m_grid->verticalHeader()->setDefaultSectionSize(cellHeight() + 1);
    m_grid->horizontalHeader()->setDefaultSectionSize(cellWidth() + 1);
    m_grid->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_grid->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // With CurrentChanged a cell opens its editor as soon as the keyboard or mouse reaches it;
    // refuse() relies on this too.
    m_grid->setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::DoubleClicked |
                            QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::AnyKeyPressed);
    auto *numbers = new TableNumberDelegate(m_grid);
    m_grid->setItemDelegateForColumn(TableGridModel::numberColumn, numbers);
    // The delegate's request and the Delete key in eventFilter() both end in removeLine(), so the
    // same checks hold for both.
    connect(numbers, &TableNumberDelegate::removeRequested, this, &TableEditor::removeLine);
    // Key presses go to the widget with the keyboard, so the filter sits on the grid itself. While
    // a cell's editor has the keyboard, Delete edits its text instead.
    m_grid->installEventFilter(this);
    // Headers and grid scroll sideways together, whichever moves: the
    // grid under the mouse, the headers to the field that takes the keyboard.
    connect(m_grid->horizontalScrollBar(), &QScrollBar::valueChanged, m_headerArea->horizontalScrollBar(),
            &QScrollBar::setValue);
    // The two connections do not chase each other: a scroll bar set to the value it already has
    // emits nothing.
    connect(m_headerArea->horizontalScrollBar(), &QScrollBar::valueChanged, m_grid->horizontalScrollBar(),
            &QScrollBar::setValue);
    stack->addWidget(m_grid, 1);
}

// Delete removes a line only when the current cell is in the number column; in other columns, and
// on the totals line, the key takes its usual way.
bool TableEditor::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_grid && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
        const QModelIndex at = m_grid->currentIndex();
        if (at.isValid() && at.column() == TableGridModel::numberColumn && !m_model->isTotals(at)) {
            removeLine(at.row());
            // The keyboard stays on the number column, at the line that
            // took the removed one's place (or the last).
            const int line = std::min(at.row(), m_model->rowCount() - 2);
            if (line >= 0)
                m_grid->setCurrentIndex(m_model->index(line, TableGridModel::numberColumn));
            // The key counts as handled even when removeLine() held back, so the grid does not act
            // on it as well.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Takes a line as the grid shows it. Under a filter that is not the row's place in the draft, so
// draftRow() translates it, and a negative answer means there is no such row.
void TableEditor::removeLine(int line)
{
    const int r = m_model->draftRow(line);
    if (r < 0 || !cellSettled())
        return;
    m_draft.removeRow(m_draft.value().rows.at(r).id);
    rebuild();
    // The line that takes its place reads as the removed one did: say it.
    const int left = int(m_draft.value().rows.size());
    // The line is named by its place in the grid, counted from 1, while the number left counts the
    // draft's rows, including those a filter hides.
    Kit::announceOutcome(QStringLiteral("Linha %1 removida. %2").arg(line + 1).arg(
        left == 0   ? QStringLiteral("Não fica nenhuma linha.")
        : left == 1 ? QStringLiteral("Fica 1 linha.")
                    : QStringLiteral("Ficam %1 linhas.").arg(left)));
}

void TableEditor::save()
{
    // A date cell whose text is no day keeps its editor open, saying why.
    if (!Kit::DateField::checkAll(m_grid))
        return;
    // Messages from an earlier attempt go first, so that only the present fault is shown.
    Kit::clearRefusals(this);
    // Success here is not yet the end: the dialog closes only once awaitWrite reports the table
    // written, and otherwise stays open with the draft intact.
    if (TableDrafts::save(m_draft, m_store)) {
        // Open, saying so, until the table is written; a table not written
        // stays here, and the store says why.
        Kit::awaitWrite(m_store, m_saveButton, [this](bool written) {
            if (written)
                accept();
        });
        return;
    }
    // Without a target space nothing is said; a failed commit the store says.
    if (const std::optional<TableMath::Fault> &fault = m_draft.fault())
        refuse(*fault);
}

// Puts the message at the control where the fault can be mended, found by the column and row ids
// the fault carries.
void TableEditor::refuse(const TableMath::Fault &fault)
{
    using At = TableMath::Fault::At;
    switch (fault.at) {
    case At::table:
        // No title, or more lines or columns than a table holds.
        if (m_draft.value().title.trimmed().isEmpty())
            Kit::refuse(m_title, fault.message);
        else
            Kit::refuse(m_grid, fault.message);
        return;
    case At::title:
        Kit::refuse(headerControl(fault.column, QStringLiteral("columnTitleField")), fault.message, m_headerArea);
        return;
    case At::operands: {
        // The first operand still to choose.
        auto *left = qobject_cast<QComboBox *>(headerControl(fault.column, QStringLiteral("leftOperandPicker")));
        // An empty first picker is the one to fill; if it has a choice, the second must be the one
        // at fault. A failed cast, when no such picker exists, also goes to the second lookup,
        // which falls back to the header area.
        QWidget *field = left && left->currentData().toString().isEmpty()
                             ? left
                             : headerControl(fault.column, QStringLiteral("rightOperandPicker"));
        Kit::refuse(field, fault.message, m_headerArea);
        return;
    }
    case At::cell: {
        // This may clear the filter and reload the grid, so it comes before the focus and the
        // current cell are set.
        const QModelIndex at = cellOf(fault.row, fault.column);
        // The grid itself takes the message when the cell is not found or no editor opens.
        QWidget *field = m_grid;
        if (at.isValid()) {
            m_grid->setFocus(Qt::OtherFocusReason);
            m_grid->setCurrentIndex(at);
            // Moving to another cell has already opened its editor through the CurrentChanged
            // trigger. If the cell was current before, nothing changed and the editor is opened
            // here.
            if (!m_grid->editing())
                m_grid->edit(at);
            // The cell's editor, which took the keyboard.
            if (QWidget *editing = QApplication::focusWidget(); editing && m_grid->viewport()->isAncestorOf(editing))
                field = editing;
        }
        Kit::refuse(field, fault.message, m_grid);
        return;
    }
    }
}

// Fields of all columns share object names, so the one wanted is told by its "column" property. If
// none matches, the header area is returned, so callers never get null.
QWidget *TableEditor::headerControl(const QUuid &id, const QString &objectName) const
{
    for (QWidget *w : m_headerStrip->findChildren<QWidget *>(objectName))
        if (w->property("column").toUuid() == id)
            return w;
    return m_headerArea;
}

// Finds the grid index of a cell from its ids, clearing the filter if that hides the row. The
// index is invalid when the row or column is not in the draft.
QModelIndex TableEditor::cellOf(const QUuid &row, const QUuid &column)
{
    const QList<WorkRow> &rows = m_draft.value().rows;
    const QList<WorkColumn> &columns = m_draft.value().columns;
    int r = -1, c = -1;
    for (int i = 0; i < rows.size() && r < 0; ++i)
        if (rows.at(i).id == row)
            r = i;
    // Column 0 of the grid holds the line numbers, so the draft's column 0 is the grid's column 1.
    for (int i = 0; i < columns.size() && c < 0; ++i)
        if (columns.at(i).id == column)
            c = i + 1;
    if (r < 0 || c < 0)
        return {};
    // A function rather than a value, because the line has to be looked up again after the filter
    // is cleared. The totals line is left out of the search.
    const auto line = [this, r] {
        for (int l = 0; l < m_model->rowCount() - 1; ++l)
            if (m_model->draftRow(l) == r)
                return l;
        return -1;
    };
    if (line() < 0 && !m_draft.query().isEmpty()) {
        m_filter->setValue(QString());
        m_draft.setQuery(QString());
        reloadGrid();
    }
    return line() >= 0 ? m_model->index(line(), c) : QModelIndex();
}

// Escape and closing the window both arrive here. Unless the draft is unchanged, the dialog is
// hidden or drop() was chosen, it stays open and asks first.
void TableEditor::reject()
{
    if (m_dropping || !m_draft.changed() || !isVisible()) {
        QDialog::reject();
        return;
    }
    // A second Escape while the question is up must not bring another.
    if (m_question)
        return;
    m_question = Kit::alert(this, QStringLiteral("Descartar as alterações desta tabela?"),
                            QStringLiteral("As alterações só ficam guardadas ao clicar Guardar."),
                            {{QStringLiteral("Descartar"), Kit::AlertRole::destructive, QStringLiteral("discardTableButton")},
                             {QStringLiteral("Continuar a editar"), Kit::AlertRole::cancel,
                              QStringLiteral("keepEditingButton")}},
                            [self = QPointer<TableEditor>(this)](int button) {
                                // Button 0 is the first in the list above, the one that discards.
                                // The guarded pointer covers an editor destroyed before the answer
                                // comes.
                                if (self && button == 0)
                                    self->drop();
                            });
}

// Calls QDialog's reject directly, past the question. The flag lets a further reject() through as
// well, should one follow while the dialog closes.
void TableEditor::drop()
{
    m_dropping = true;
    QDialog::reject();
}

// Asked before a change that reloads the grid. On false the caller leaves the draft alone and, if
// a picker or field has already moved, sets it back.
bool TableEditor::cellSettled() { return Kit::DateField::checkAll(m_grid); }

void TableEditor::refreshButtons()
{
    m_addRow->setEnabled(m_draft.canAddRow());
    m_addColumn->setEnabled(m_draft.canAddColumn());
    m_undo->setEnabled(m_draft.canUndo());
}

// These sizes serve both the header strip and the grid; giving either one its own would put the
// headers out of line with their columns.
int TableEditor::cellWidth() { return Kit::textScaled(170); }
int TableEditor::cellHeight() { return Kit::textScaled(46); }
int TableEditor::numberWidth() { return Kit::textScaled(58); }

// Makes the whole header strip again from the draft, then refreshes the tab order, grid and
// buttons. It is for changes in structure, since any header field that has the keyboard is lost.
void TableEditor::rebuild()
{
    // The headers.
    m_operandPickers.clear();
    // takeWidget() gives the old strip to the caller, so it has to be deleted here; deleteLater()
    // lets events still under way finish first.
    if (QWidget *old = m_headerArea->takeWidget())
        old->deleteLater();
    m_headerStrip = new QWidget;
    m_headerLine = new QHBoxLayout(m_headerStrip);
    // Room for the grid's vertical scroll bar, so both scroll to the same end.
    m_headerLine->setContentsMargins(0, 0, 40, 0);
    m_headerLine->setSpacing(1);
    QLabel *lineLabel = Kit::plainLabel(QStringLiteral("Linha"), Kit::TextStyle::caption, m_headerStrip);
    lineLabel->setFixedWidth(numberWidth());
    lineLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_headerLine->addWidget(lineLabel, 0, Qt::AlignTop);
    // columnHeader() numbers a column by the items already in the line, so each header must be
    // added before the next is made. For the first only the label is there, which gives 1.
    for (const WorkColumn &c : m_draft.value().columns)
        m_headerLine->addWidget(columnHeader(c), 0, Qt::AlignTop);
    m_headerLine->addStretch();
    m_headerStrip->adjustSize();
    m_headerArea->setWidget(m_headerStrip);
    // The area never scrolls vertically by a bar, so it is made exactly as tall as the strip.
    m_headerArea->setFixedHeight(m_headerStrip->sizeHint().height());

    // Has to follow setWidget(): until then the strip is a window of its own and orderTabs() would
    // pass over its fields.
    orderTabs();
    reloadGrid();
    refreshButtons();
}

void TableEditor::orderTabs()
{
    // Tab comes to the headers' fields after the tools and to the grid
    // after them (new fields would otherwise come last, after the grid).
    QWidget *before = m_filter;
    for (QWidget *w : m_headerStrip->findChildren<QWidget *>()) {
        // Passed over are widgets Tab does not stop at, those that hand the focus to another, and
        // those in a window of their own, such as a picker's popup list.
        if (!(w->focusPolicy() & Qt::TabFocus) || w->focusProxy() || w->window() != window())
            continue;
        // Each field is chained after the previous one, so the order is that of the strip, from
        // the filter field to the grid.
        QWidget::setTabOrder(before, w);
        before = w;
    }
    QWidget::setTabOrder(before, m_grid);
}

// The picker's current entry must name a known kind, as the result is used unchecked; the handler
// in columnHeader() tests it first. The picker's parent must be the column's frame.
void TableEditor::changeKind(const QUuid &id, QComboBox *kind)
{
    m_draft.setKind(id, *ColumnKinds::from(kind->currentData().toString()));
    auto *frame = static_cast<QWidget *>(kind->parent());
    // Only the formula's own controls come and go: the whole strip made
    // again would take the picker the keyboard is on with it.
    if (QWidget *old = frame->findChild<QWidget *>(QStringLiteral("formulaControls"), Qt::FindDirectChildrenOnly)) {
        // These pickers are about to be deleted, so refreshOperandPickers() below must no longer
        // find them in the list.
        for (QComboBox *picker : old->findChildren<QComboBox *>())
            m_operandPickers.removeAll(picker);
        // Deletion waits for the event loop. Until then the old box is hidden, so it takes no room
        // in the sizes measured below, and nameless, so a search for the controls finds only the
        // new one.
        old->hide();
        old->setObjectName(QString());
        old->deleteLater();
    }
    for (const WorkColumn &c : m_draft.value().columns)
        if (c.id == id && c.kind == ColumnKind::formula) {
            auto *box = new QWidget(frame);
            box->setObjectName(QStringLiteral("formulaControls"));
            fillFormula(box, c);
            // Place 2 is below the title (0) and the kind picker (1), and above the stretch that
            // fills the rest.
            static_cast<QVBoxLayout *>(frame->layout())->insertWidget(2, box);
            // A child added to a frame already on screen starts hidden; it is shown now so that
            // the strip's new height includes it.
            box->show();
        }
    // Other formulas can now pick this column, or no longer.
    refreshOperandPickers();
    // A formula column is taller than the others, so the strip and the area around it are measured
    // again.
    m_headerStrip->adjustSize();
    m_headerArea->setFixedHeight(m_headerStrip->sizeHint().height());
    orderTabs();
    reloadGrid();
    refreshButtons();
}

void TableEditor::reloadGrid()
{
    // The model comes first: the widths and heights below go by its new counts of columns and
    // rows.
    m_model->reload();
    m_grid->setColumnWidth(TableGridModel::numberColumn, numberWidth() + 1);
    for (int c = 1; c < m_model->columnCount(); ++c)
        m_grid->setColumnWidth(c, cellWidth() + 1);
    // The header keeps a section's height across resets: the line that takes
    // the totals line's place must get a full line's height back.
    const int totals = m_model->rowCount() - 1;
    for (int line = 0; line < totals; ++line)
        if (m_grid->rowHeight(line) != cellHeight() + 1)
            m_grid->setRowHeight(line, cellHeight() + 1);
    // Totals are the last row and have a lower line: with 3 lines the model has 4 rows and this is
    // row 3.
    m_grid->setRowHeight(totals, Kit::textScaled(37));
    // A newly made strip starts at the left while the grid may be scrolled. The grid's bar emits
    // nothing if it has not moved, so the position is copied here.
    m_headerArea->horizontalScrollBar()->setValue(m_grid->horizontalScrollBar()->value());
}

QFrame *TableEditor::columnHeader(const WorkColumn &column)
{
    auto *frame = new QFrame(m_headerStrip);
    frame->setObjectName(QStringLiteral("columnHeader"));
    frame->setFixedWidth(cellWidth());
    frame->setStyleSheet(QStringLiteral("QFrame#columnHeader { background: rgba(255, 255, 255, 15); }"));
    auto *stack = new QVBoxLayout(frame);
    stack->setSpacing(6);
    stack->setContentsMargins(8, 8, 8, 8);
    // The handlers keep the id, not the column: the reference points into the draft's list and may
    // not outlive the next change.
    const QUuid id = column.id;
    // The fields of every column share their names: its place tells them apart
    // (the row's first item is the label of the line numbers).
    const QString place = QStringLiteral("Coluna %1").arg(m_headerLine->count());

    auto *title = new Kit::TextField(QStringLiteral("Coluna"), QStringLiteral("columnTitleField"), frame);
    title->setProperty("column", id);
    title->setAccessibleDescription(place);
    title->setValue(m_draft.columnTitle(id));
    title->setPlaceholderText(QStringLiteral("Coluna"));
    // Operand pickers list the columns, so they are filled again after a change of title. The grid
    // is not reloaded, which is why no cell has to be settled first.
    connect(title, &Kit::TextField::changed, this, [this, id](const QString &t) {
        m_draft.setColumnTitle(id, t);
        refreshOperandPickers();
    });
    stack->addWidget(title);

    auto *kind = Kit::name(new QComboBox(frame), QStringLiteral("columnKindPicker"), QStringLiteral("Tipo"));
    QList<std::pair<QString, QString>> kinds;
    // The label serves as both text and value; ColumnKinds::from() turns it back into a kind.
    for (ColumnKind k : ColumnKinds::all())
        kinds.append({ColumnKinds::label(k), ColumnKinds::label(k)});
    Kit::hiddenLabel(kind, QStringLiteral("Tipo"));
    kind->setProperty("column", id);
    kind->setAccessibleDescription(place);
    Kit::fillPicker(kind, kinds, ColumnKinds::label(column.kind));
    // activated comes only from the user's choice, so filling the picker or setting it from code
    // does not change the draft.
    connect(kind, &QComboBox::activated, this, [this, id, kind](int i) {
        const std::optional<ColumnKind> k = ColumnKinds::from(kind->itemData(i).toString());
        if (!k)
            return;
        // The picker already shows the new choice by now. When a cell holds the change back, it is
        // returned to the kind the draft still has.
        if (!cellSettled()) {
            const QSignalBlocker quiet(kind);
            for (const WorkColumn &c : m_draft.value().columns)
                if (c.id == id)
                    kind->setCurrentIndex(kind->findData(ColumnKinds::label(c.kind)));
            return;
        }
        changeKind(id, kind);
    });
    stack->addWidget(kind);

    auto *formula = new QWidget(frame);
    formula->setObjectName(QStringLiteral("formulaControls"));
    // Other kinds get an empty, hidden box under the same name, which takes no room and which
    // changeKind() replaces when the column becomes a formula.
    if (column.kind == ColumnKind::formula)
        fillFormula(formula, column);
    else
        formula->hide();
    stack->addWidget(formula);
    stack->addStretch();
    return frame;
}

// The box must be new and without a layout, since a widget takes only one. Both callers,
// columnHeader() and changeKind(), pass one they have just made.
void TableEditor::fillFormula(QWidget *box, const WorkColumn &column)
{
    auto *stack = new QVBoxLayout(box);
    stack->setSpacing(6);
    stack->setContentsMargins(0, 0, 0, 0);
    QWidget *frame = box;
    const QUuid id = column.id;
    {
        auto *operation = Kit::name(new QComboBox(frame), QStringLiteral("operationPicker"), QStringLiteral("Operação"));
        Kit::hiddenLabel(operation, QStringLiteral("Operação"));
        // A formula without an operation shows "Somar"; the draft is not written until the user
        // picks one.
        Kit::fillPicker(operation,
                        {{QStringLiteral("Somar"), QStringLiteral("Somar")},
                         {QStringLiteral("Multiplicar"), QStringLiteral("Multiplicar")}},
                        column.operation.value_or(QStringLiteral("Somar")));
        connect(operation, &QComboBox::activated, this, [this, id, operation](int i) {
            // As with the kind picker, a refused choice is undone on screen by going back to the
            // draft's operation.
            if (!cellSettled()) {
                const QSignalBlocker quiet(operation);
                for (const WorkColumn &c : m_draft.value().columns)
                    if (c.id == id)
                        operation->setCurrentIndex(operation->findData(c.operation.value_or(QStringLiteral("Somar"))));
                return;
            }
            m_draft.setOperation(id, operation->itemData(i).toString());
            // Only results change, so the lines are reloaded and the headers stay, along with the
            // keyboard's place in them.
            reloadGrid();
        });
        operation->setProperty("column", id);
        stack->addWidget(operation);
        stack->addWidget(operand(column, true, frame));
        stack->addWidget(operand(column, false, frame));
    }
}

QComboBox *TableEditor::operand(const WorkColumn &column, bool left, QWidget *parent)
{
    auto *picker = Kit::name(new QComboBox(parent), left ? QStringLiteral("leftOperandPicker") : QStringLiteral("rightOperandPicker"),
                             left ? QStringLiteral("Primeira coluna") : QStringLiteral("Segunda coluna"));
    Kit::hiddenLabel(picker, picker->accessibleName());
    picker->setProperty("column", column.id);
    picker->setProperty("left", left);
    const QUuid id = column.id;
    // Columns are matched by their ids as text, so two with the same title remain separate
    // choices.
    Kit::fillPicker(picker, TableCells::operandEntries(m_draft.value().columns), uuidText(left ? column.left : column.right));
    connect(picker, &QComboBox::activated, this, [this, id, left, picker](int i) {
        if (!cellSettled()) {
            // Filling all pickers from the draft also puts this one back to its old choice.
            refreshOperandPickers();
            return;
        }
        m_draft.setOperand(id, left, picker->itemData(i).toString());
        reloadGrid();
    });
    // Listed so that later changes of titles and kinds reach this picker through
    // refreshOperandPickers().
    m_operandPickers.append(picker);
    return picker;
}

void TableEditor::refreshOperandPickers()
{
    const QList<TableCells::Entry> entries = TableCells::operandEntries(m_draft.value().columns);
    for (QComboBox *picker : std::as_const(m_operandPickers)) {
        if (!picker)
            continue;
        const QUuid id = picker->property("column").toUuid();
        const bool left = picker->property("left").toBool();
        // The column is looked up afresh by id, so the picker shows the draft's present operand
        // and not the one it was made with. A picker whose column is gone is left as it is.
        for (const WorkColumn &c : m_draft.value().columns)
            if (c.id == id)
                Kit::fillPicker(picker, entries, uuidText(left ? c.left : c.right));
    }
}
