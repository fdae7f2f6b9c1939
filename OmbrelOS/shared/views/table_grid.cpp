/*
 * Presents a table draft as an editable grid with a number column on the left and a totals line at
 * the bottom. The model keeps a list of the draft rows that the filter lets through, and each row
 * an index names is looked up in that list before the draft is read. An edit travels from the
 * editor through the delegate's commitData to setModelData, then to the model's setData, which
 * writes the draft and announces the changed row and totals. The view adds the keyboard's ways
 * into, through and out of the grid. After the draft's rows, columns or filter change, reload()
 * has to run before the model is read again.
 */
#include "shared/views/table_grid.h"

#include "agents/bot.h"
#include "core/identity.h"
#include "core/typed_date.h"
#include "tables/cells.h"
#include "tables/table_draft.h"
#include "ui/controls.h"
#include "ui/date_field.h"
#include "ui/kit.h"
#include "world/store.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFont>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QTimer>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QPushButton>
#include <QToolTip>

namespace {

// Cells of these kinds store the second value of an entry and show the first, so their text has to
// be looked up before it can be displayed.
bool isPicker(ColumnKind k)
{
    return k == ColumnKind::status || k == ColumnKind::agent || k == ColumnKind::client || k == ColumnKind::project;
}

// The entries of a picker column, read from the store's world as it is now.
QList<TableCells::Entry> entries(ColumnKind kind, const TableDraft &draft, const Store *store)
{
    // The status entries need no store. Without one, agents are built from an empty list of bots,
    // and clients and projects give no entries.
    switch (kind) {
    case ColumnKind::status:
        return TableCells::statusEntries();
    case ColumnKind::agent:
        return TableCells::agentEntries(store ? draft.agents(store->world()) : QList<Bot>());
    case ColumnKind::client:
        return store ? TableCells::clientEntries(draft.data(store->world())) : QList<TableCells::Entry>();
    case ColumnKind::project:
        return store ? TableCells::projectEntries(draft.data(store->world())) : QList<TableCells::Entry>();
    default:
        return {};
    }
}

// An empty cell shows the prompt to set a date, and text that does not parse is shown as it
// stands, so the user can see what is there.
QString dateShown(const QString &text)
{
    if (text.isEmpty())
        return QStringLiteral("Definir data");
    if (const std::optional<Instant> at = TableCells::parseDate(text))
        return Text::fieldDate(at->toDateTime().date());
    return text;
}

// Model column 0 is the number column, so the draft's columns start at 1: with three columns, 3
// gives columns.at(2), while 0 and 4 give null. Callers rely on the null to recognise the number
// column. The pointer leads into the draft's list, so don't keep it across a change of columns.
const WorkColumn *columnAt(const TableDraft &draft, int modelColumn)
{
    const int c = modelColumn - 1;
    return c >= 0 && c < draft.value().columns.size() ? &draft.value().columns.at(c) : nullptr;
}

} // namespace

TableGridModel::TableGridModel(TableDraft &draft, QObject *parent) : QAbstractTableModel(parent), m_draft(draft)
{
    // Position in this list is the model row, and the value is the row's index in the draft.
    m_shown = m_draft.shownRows();
}

// m_shown is a snapshot that setData does not refresh. If rows are removed from the draft without
// a reload, its indexes can point past the end of the draft's rows. A reset also makes attached
// views drop their open editors, along with any text not yet committed.
void TableGridModel::reload()
{
    beginResetModel();
    m_shown = m_draft.shownRows();
    endResetModel();
}

// The extra row is the totals line, so a table with no rows, or a filter that hides them all,
// still has one row. Its index equals m_shown.size().
int TableGridModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_shown.size()) + 1; }

int TableGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_draft.value().columns.size()) + 1;
}

// Takes the row's index in the draft, not the model row; the column is the model's. A flag gives
// no text because its state is drawn as a check box through CheckStateRole.
QString TableGridModel::shown(int draftRow, int column) const
{
    const WorkColumn *c = columnAt(m_draft, column);
    if (!c)
        return {};
    const WorkRow &row = m_draft.value().rows.at(draftRow);
    const QString text = row.cell(c->id);
    switch (c->kind) {
    case ColumnKind::formula:
        return TableCells::formulaText(row, *c, m_draft.value().columns);
    case ColumnKind::flag:
        return {};
    case ColumnKind::date:
        return dateShown(text);
    default:
        if (!isPicker(c->kind))
            return text;
        // A stored value that matches no entry falls through to an empty string: the cell looks
        // blank, though rawRole still returns what is stored.
        for (const TableCells::Entry &e : entries(c->kind, m_draft, m_store))
            if (e.second == text)
                return e.first;
        return {};
    }
}

QVariant TableGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const WorkColumn *c = columnAt(m_draft, index.column());
    // The totals line has to be dealt with before m_shown is read, since its row number is one
    // past the last entry of that list.
    if (isTotals(index)) {
        if (role == Qt::DisplayRole)
            return c ? m_draft.total(*c) : QStringLiteral("Total geral");
        // Heard one after the other, each total says whose it is.
        if (role == Qt::AccessibleTextRole && c) {
            const QString total = m_draft.total(*c);
            return c->title.trimmed().isEmpty() ? QStringLiteral("Total da coluna %1: %2").arg(index.column()).arg(total)
                                                : QStringLiteral("Total de %1: %2").arg(c->title, total);
        }
        if (role == Qt::FontRole) {
            QFont f = Kit::font(Kit::TextStyle::caption);
            // Totals are bold; the label in the number column, which has no WorkColumn, is not.
            f.setBold(c != nullptr);
            return f;
        }
        return {};
    }
    // Line numbers stay those of the whole table under a filter: if only draft rows 2 and 5 are
    // shown, model row 1 gives r = 5 and the number cell reads 6.
    const int r = m_shown.at(index.row());
    if (index.column() == numberColumn) {
        if (role == Qt::DisplayRole)
            return QString::number(r + 1);
        if (role == Qt::FontRole)
            return Kit::font(Kit::TextStyle::caption);
        // What assistive tools read of the cell, with the way to remove it.
        if (role == Qt::AccessibleTextRole)
            return QStringLiteral("Linha %1").arg(r + 1);
        if (role == Qt::AccessibleDescriptionRole)
            return QStringLiteral("Tecla Delete: remover esta linha.");
        return {};
    }
    if (!c)
        return {};
    const QString text = m_draft.value().rows.at(r).cell(c->id);
    switch (role) {
    case Qt::DisplayRole:
        return shown(r, index.column());
    // Editors need the stored text, which for dates and pickers differs from what DisplayRole
    // shows.
    case Qt::EditRole:
    case rawRole:
        return text;
    case Qt::CheckStateRole:
        if (c->kind == ColumnKind::flag)
            return TableCells::isChecked(text) ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::ForegroundRole:
        if (c->kind == ColumnKind::date && text.isEmpty())
            return Kit::color(Kit::Color::accent);
        return {};
    default:
        return {};
    }
}

// Refuses the number column, the totals line and formula columns, whose values are calculated. A
// check state is accepted in flag columns alone, and EditRole stores the value's text unchanged.
bool TableGridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    const WorkColumn *c = columnAt(m_draft, index.column());
    if (!index.isValid() || isTotals(index) || !c || c->kind == ColumnKind::formula)
        return false;
    const WorkRow &row = m_draft.value().rows.at(m_shown.at(index.row()));
    QString text;
    if (role == Qt::CheckStateRole && c->kind == ColumnKind::flag)
        text = value.toInt() == Qt::Checked ? TableCells::checked : TableCells::unchecked;
    else if (role == Qt::EditRole)
        text = value.toString();
    else
        return false;
    // The list of shown rows stays as it was, so a row whose new text no longer matches the filter
    // remains in place until the next reload. This keeps the row from vanishing under an editor
    // that commits at each keystroke.
    m_draft.setCell(row.id, c->id, text);
    // The row's calculated cells and the totals follow the cell.
    Q_EMIT dataChanged(this->index(index.row(), 1), this->index(index.row(), columnCount() - 1));
    const int totals = int(m_shown.size());
    Q_EMIT dataChanged(this->index(totals, 1), this->index(totals, columnCount() - 1));
    return true;
}

// Uses the model column as the number, so the first column of the draft, if untitled, is called
// "Coluna 1".
QString TableGridModel::columnName(int column) const
{
    const WorkColumn *c = columnAt(m_draft, column);
    if (!c)
        return QStringLiteral("Linha");
    return c->title.trimmed().isEmpty() ? QStringLiteral("Coluna %1").arg(column) : c->title;
}

QVariant TableGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)
        return {};
    if (orientation == Qt::Horizontal)
        return section >= 0 && section < columnCount() ? QVariant(columnName(section)) : QVariant();
    if (section < 0 || section >= rowCount())
        return {};
    // Rows are named by their place in the draft, to agree with the number cells when a filter
    // hides some lines.
    return section < m_shown.size() ? QStringLiteral("Linha %1").arg(m_shown.at(section) + 1) : QStringLiteral("Total geral");
}

// Enabled without selectable still lets a cell become current, which the number cells need so that
// the keyboard can reach them. Flags are checkable but not editable: they are toggled in place and
// no editor opens for them.
Qt::ItemFlags TableGridModel::flags(const QModelIndex &index) const
{
    if (!index.isValid() || isTotals(index))
        return Qt::ItemIsEnabled;
    const WorkColumn *c = columnAt(m_draft, index.column());
    if (!c)
        return Qt::ItemIsEnabled;
    if (c->kind == ColumnKind::formula)
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (c->kind == ColumnKind::flag)
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

// ---- Number column -------------------------------------------------------

namespace {
constexpr int buttonSide = 20;
QString removeText() { return QStringLiteral("Remover linha"); }
} // namespace

QRect TableNumberDelegate::numberRect(const QRect &cell)
{
    const int height = QFontMetrics(Kit::font(Kit::TextStyle::caption)).height();
    return QRect(cell.left(), cell.top() + 3, cell.width(), height);
}

// Painting, clicks and the tooltip all take the button's place from here, so they can't drift
// apart. With a caption height of 14 and a cell top of 0, the number covers 3 to 16 and the button
// starts at 19. A cell 44 wide puts its left edge at 12.
QRect TableNumberDelegate::buttonRect(const QRect &cell)
{
    const QRect number = numberRect(cell);
    return QRect(cell.left() + (cell.width() - buttonSide) / 2, number.bottom() + 3, buttonSide, buttonSide);
}

void TableNumberDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto *model = qobject_cast<const TableGridModel *>(index.model());
    if (!model || model->isTotals(index)) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    painter->save();
    painter->setFont(Kit::font(Kit::TextStyle::caption));
    painter->setPen(option.palette.color(QPalette::Text));
    painter->drawText(numberRect(option.rect), Qt::AlignHCenter | Qt::AlignTop, index.data().toString());
    const QRect button = buttonRect(option.rect);
    // Taking 3 pixels off each side of the 20-pixel square leaves the 14 at which the icon is
    // requested.
    Kit::symbolIcon(QStringLiteral("minus.circle"), 14).paint(painter, button.adjusted(3, 3, -3, -3));
    // The line's number cell has the keyboard: Delete presses this button.
    if (option.state & QStyle::State_HasFocus)
        Kit::paintFocusRing(*painter, QRectF(button).adjusted(-1, -1, 1, 1), button.width() / 2.0 + 1);
    painter->restore();
}

// A removal needs a press and a release of the left button on the same row's button; sliding off
// before letting go cancels it. The row sent with the signal is the model's, which a filter can
// make differ from the row's index in the draft.
bool TableNumberDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                      const QModelIndex &index)
{
    const auto *grid = qobject_cast<const TableGridModel *>(model);
    if (!grid || grid->isTotals(index))
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    // The second press of two quick clicks arrives as a double click, so without this case its
    // release would find no pressed row.
    case QEvent::MouseButtonDblClick: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        const bool onButton =
            mouse->button() == Qt::LeftButton && buttonRect(option.rect).contains(mouse->position().toPoint());
        m_pressed = onButton ? index.row() : -1;
        return onButton;
    }
    case QEvent::MouseButtonRelease: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        const bool onButton = mouse->button() == Qt::LeftButton && m_pressed == index.row()
                              && buttonRect(option.rect).contains(mouse->position().toPoint());
        // Cleared before the signal goes out, because the receiver may change the rows.
        m_pressed = -1;
        if (onButton)
            Q_EMIT removeRequested(index.row());
        return onButton;
    }
    default:
        return false;
    }
}

bool TableNumberDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                    const QModelIndex &index)
{
    if (event->type() != QEvent::ToolTip)
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const auto *model = qobject_cast<const TableGridModel *>(index.model());
    const QRect button = buttonRect(option.rect);
    // Passing the button's rectangle makes Qt hide the tip once the mouse leaves it. Elsewhere in
    // the cell any tip still showing is taken down.
    if (model && !model->isTotals(index) && button.contains(event->pos()))
        QToolTip::showText(event->globalPos(), removeText(), view->viewport(), button);
    else
        QToolTip::hideText();
    return true;
}

// ---- Delegate ------------------------------------------------------------

TableCellDelegate::TableCellDelegate(TableDraft &draft, Store &store, QObject *parent)
    : Kit::RecordItemDelegate(parent), m_draft(draft), m_store(store)
{
}

// Text, number and money cells get a field, pickers a combo box, and an empty date a button that
// becomes a date field once pressed. Flag and formula columns get no editor.
QWidget *TableCellDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const
{
    const WorkColumn *c = columnAt(m_draft, index.column());
    if (!c)
        return nullptr;
    // Emitting the delegate's signals and remembering the open date field both need a non-const
    // object, while Qt declares this method const.
    auto *self = const_cast<TableCellDelegate *>(this);
    const QString text = index.data(TableGridModel::rawRole).toString();
    switch (c->kind) {
    case ColumnKind::text:
    case ColumnKind::number:
    case ColumnKind::money: {
        auto *field = new Kit::TextField(c->title, QStringLiteral("cellField"), parent);
        if (c->kind == ColumnKind::money)
            field->setPlaceholderText(QStringLiteral("EUR"));
        // Every change of the text reaches the draft at once, so totals
        // follow; setEditorData shows the cell without writing it back.
        connect(field, &Kit::TextField::changed, self, [self, field] { Q_EMIT self->commitData(field); });
        return field;
    }
    case ColumnKind::date: {
        if (text.isEmpty()) {
            QPushButton *set = Kit::button(QStringLiteral("Definir data"), QStringLiteral("setDateButton"), parent);
            // Carries the date from the click to setModelData. While it is empty the button has
            // nothing to store, so closing the editor without a click leaves the cell empty.
            set->setProperty("dateText", QString());
            const QPersistentModelIndex cell(index);
            connect(set, &QPushButton::clicked, self, [self, set, cell] {
                set->setProperty("dateText", TableCells::dateText(self->m_store.now()));
                // The button's parent is the viewport, and the viewport's parent is the view.
                auto *grid = qobject_cast<QAbstractItemView *>(set->parentWidget()->parentWidget());
                Q_EMIT self->commitData(set);
                Q_EMIT self->closeEditor(set);
                // The keyboard goes on into the date just set, to type another.
                if (grid && cell.isValid())
                    QTimer::singleShot(0, grid, [grid, cell] {
                        // Runs after the click has been handled and the button's editor closed.
                        // The cell now holds text, so edit() makes createEditor build the date
                        // field this time. The index is checked again because the model may have
                        // been reset in between.
                        if (cell.isValid() && grid->isVisible()) {
                            grid->setCurrentIndex(cell);
                            grid->edit(cell);
                        }
                    });
            });
            return set;
        }
        // Written when the editor closes (Tab, Return, leaving the cell), and
        // only a day the user typed or picked: passing through a cell whose
        // text is not a date leaves that text alone, and Escape leaves the
        // cell as it was.
        auto *field = new Kit::DateField(QStringLiteral("Data"), QStringLiteral("cellDate"), parent);
        // Its line lies over the cells under it, on the grid.
        QLabel *line = field->refusalLine();
        // As a child of the field the line would be clipped to the cell, so it is given to the
        // viewport instead and has to be positioned by placeLine.
        line->setParent(parent);
        line->setAutoFillBackground(true);
        line->setContentsMargins(6, 4, 6, 4);
        line->setStyleSheet(QStringLiteral("background: %1;").arg(Kit::color(Kit::Color::surface).name()));
        line->installEventFilter(self);
        parent->installEventFilter(self); // a click on the grid while the text is refused
        // The viewport is kept so that eventFilter can recognise its clicks. Installing the filter
        // on it again for each date cell adds no second one, as Qt keeps a single entry per filter
        // object.
        self->m_grid = parent;
        self->m_date = field;
        return field;
    }
    case ColumnKind::status:
    case ColumnKind::agent:
    case ColumnKind::client:
    case ColumnKind::project: {
        static const QMap<ColumnKind, QString> labels{{ColumnKind::status, QStringLiteral("Estado")},
                                                      {ColumnKind::agent, QStringLiteral("Funcionário")},
                                                      {ColumnKind::client, QStringLiteral("Cliente")},
                                                      {ColumnKind::project, QStringLiteral("Projeto")}};
        auto *picker = Kit::name(new QComboBox(parent), QStringLiteral("cellPicker"), labels.value(c->kind));
        // activated fires when the user chooses an entry, not when code sets the index, so filling
        // the picker in setEditorData writes nothing back.
        connect(picker, &QComboBox::activated, self, [self, picker] { Q_EMIT self->commitData(picker); });
        return picker;
    }
    default:
        return nullptr;
    }
}

// Loads the stored text into whichever editor createEditor made; the date button has nothing to
// load. What is shown here must not count as an edit, and setModelData guards against that for
// each kind of editor.
void TableCellDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    const WorkColumn *c = columnAt(m_draft, index.column());
    if (!c)
        return;
    const QString text = index.data(TableGridModel::rawRole).toString();
    if (auto *field = qobject_cast<Kit::TextField *>(editor)) {
        field->setValue(text);
    } else if (auto *field = qobject_cast<Kit::DateField *>(editor)) {
        // Text that is not a date shows today and stays until a date is typed.
        const std::optional<Instant> at = TableCells::parseDate(text);
        field->setDate((at ? *at : m_store.now()).toDateTime().date());
    } else if (auto *picker = qobject_cast<QComboBox *>(editor)) {
        Kit::fillPicker(picker, entries(c->kind, m_draft, &m_store), text);
    }
}

void TableCellDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    if (auto *field = qobject_cast<Kit::TextField *>(editor)) {
        // A cell never written keeps having no key until text is typed.
        if (field->text() != index.data(TableGridModel::rawRole).toString())
            model->setData(index, field->text(), Qt::EditRole);
    } else if (auto *field = qobject_cast<Kit::DateField *>(editor)) {
        // Both an untouched field and one whose text is refused leave the cell alone. Without the
        // first test, a cell holding text that is no date would be overwritten with today merely
        // by being visited.
        if (!field->isModified() || !field->holds())
            return;
        // The day typed keeps the time of day the cell had (or now's).
        const QString text = index.data(TableGridModel::rawRole).toString();
        const Instant base = TableCells::parseDate(text).value_or(m_store.now());
        const QDateTime was = base.toDateTime();
        // A cell at 3 March 09:30 given 5 March becomes 5 March 09:30.
        const QDateTime at(field->date(), was.time());
        model->setData(index, TableCells::dateText(Instant::fromDateTime(at)), Qt::EditRole);
    } else if (auto *picker = qobject_cast<QComboBox *>(editor)) {
        // With no current entry, currentData() is an invalid value whose text is empty, and
        // storing that would erase the cell.
        if (picker->currentIndex() >= 0)
            model->setData(index, picker->currentData(), Qt::EditRole);
    } else if (auto *set = qobject_cast<QPushButton *>(editor)) {
        const QString text = set->property("dateText").toString();
        if (!text.isEmpty())
            model->setData(index, text, Qt::EditRole);
    }
}

void TableCellDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &) const
{
    editor->setGeometry(option.rect.adjusted(4, 6, -4, -6));
    // The refusal line belongs to the viewport, so it does not follow the field when the grid
    // scrolls or resizes and has to be placed anew.
    if (auto *field = qobject_cast<Kit::DateField *>(editor))
        placeLine(field);
}

// Under the cell's editor, or over it where the grid ends below.
void TableCellDelegate::placeLine(Kit::DateField *field)
{
    QLabel *line = field->refusalLine();
    const QWidget *grid = line ? line->parentWidget() : nullptr;
    if (!grid)
        return;
    const QRect cell = field->geometry();
    const int width = std::max(cell.width(), 260);
    const int height = line->heightForWidth(width);
    // heightForWidth gives -1 for a label whose height does not depend on its width; the size hint
    // then stands in.
    QRect at(cell.left(), cell.bottom() + 3, width, height > 0 ? height : line->sizeHint().height());
    if (at.bottom() > grid->height() && cell.top() - at.height() - 3 >= 0)
        at.moveBottom(cell.top() - 3);
    // Taking the larger of the two widths keeps the line's left edge in view when the grid is
    // narrower than the line: at 200 against 260, the right edge goes to 260 and the left to 1.
    if (at.right() > grid->width())
        at.moveRight(std::max(grid->width(), width));
    line->setGeometry(at);
    line->raise();
}

// Watches three sorts of object: the refusal line, which is placed as it appears; the viewport,
// whose presses are held back while a date is refused; and the editors themselves. Returning true
// swallows the event, so neither Qt's delegate nor the view acts on it.
bool TableCellDelegate::eventFilter(QObject *watched, QEvent *event)
{
    Kit::DateField *field = m_date;
    if (field && watched == field->refusalLine()) {
        if (event->type() == QEvent::Show)
            placeLine(field);
        return false;
    }
    // A date field counts as refused while it is on screen with text it cannot take as a day.
    const bool refused = field && field->isVisible() && !field->holds();
    if (watched == m_grid) {
        // A click on the grid would close the editor and drop what was typed.
        const QEvent::Type type = event->type();
        if (refused && (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick)) {
            field->check();
            field->setFocus(Qt::OtherFocusReason);
            return true;
        }
        return false;
    }
    if (watched != field || !refused) {
        // Ctrl+Tab leaves the grid from a cell in edit, keeping what was typed.
        auto *editor = qobject_cast<QWidget *>(watched);
        // The way out by Ctrl+Tab works if the delegate's parent is the grid view; with another
        // parent the key goes on to Qt's handling.
        auto *view = qobject_cast<TableGridView *>(parent());
        if (editor && view && event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) && (key->modifiers() & Qt::ControlModifier)) {
                // The text is committed while the editor is still open, then the editor closes
                // with no hint, so that no neighbouring cell opens before the keyboard leaves.
                Q_EMIT commitData(editor);
                Q_EMIT closeEditor(editor, QAbstractItemDelegate::NoHint);
                view->leave(key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier));
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(watched, event);
    }
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // The modifiers are not looked at, so Ctrl+Tab is held back here too while the date is
        // refused.
        if (key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Said again at each try, the keyboard staying in the cell.
            field->check();
            Kit::announce(field, field->refusal());
            return true;
        }
    }
    // Leaving for another control: the field says why, the editor stays.
    if (event->type() == QEvent::FocusOut)
        return false;
    // Escape comes through here, and Qt's handling closes the editor without committing: the way
    // to abandon a refused date.
    return QStyledItemDelegate::eventFilter(watched, event);
}

// ---- Grid ------------------------------------------------------------------

QModelIndex TableGridView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex from = currentIndex();
    const QModelIndex to = QTableView::moveCursor(cursorAction, modifiers);
    if ((cursorAction != MoveNext && cursorAction != MovePrevious) || !from.isValid() || !to.isValid())
        return to;
    // Past the last cell Qt comes round to the first (and before the first,
    // to the last): there the keyboard leaves the grid instead.
    const auto place = [](const QModelIndex &i) { return std::pair(i.row(), i.column()); };
    // Cells compare by row, then by column. In a grid of 3 rows and 4 columns, going on from (2,3)
    // to (0,0) is a step back and yields an invalid index, while (0,3) to (1,0) is kept. Equality
    // covers a grid where the only reachable cell is the current one.
    const bool round = cursorAction == MoveNext ? place(to) <= place(from) : place(to) >= place(from);
    return round ? QModelIndex() : to;
}

void TableGridView::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    if ((key == Qt::Key_Tab || key == Qt::Key_Backtab) && (event->modifiers() & Qt::ControlModifier)) {
        leave(key == Qt::Key_Tab && !(event->modifiers() & Qt::ShiftModifier));
        return;
    }
    // Return opens the editor of an editable cell and toggles a flag. Number, formula and totals
    // cells, and an invalid current index, have neither flag and fall through to Qt's handling.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && state() != EditingState) {
        const QModelIndex at = currentIndex();
        if (at.flags() & Qt::ItemIsEditable) {
            edit(at);
            return;
        }
        if (at.flags() & Qt::ItemIsUserCheckable) {
            const bool checked = at.data(Qt::CheckStateRole).toInt() == Qt::Checked;
            model()->setData(at, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
            return;
        }
    }
    QTableView::keyPressEvent(event);
}

// Tabbing in starts at the first line's number cell, and Shift+Tab at the last column's total. For
// other reasons, such as a click or the setFocus in leave(), the current cell is kept.
void TableGridView::focusInEvent(QFocusEvent *event)
{
    const bool tab = event->reason() == Qt::TabFocusReason, back = event->reason() == Qt::BacktabFocusReason;
    if (model() && (tab || back) && model()->rowCount() > 0 && model()->columnCount() > 0) {
        const QModelIndex at =
            tab ? model()->index(0, 0) : model()->index(model()->rowCount() - 1, model()->columnCount() - 1);
        if (at != currentIndex())
            setCurrentIndex(at);
    }
    QTableView::focusInEvent(event);
}

void TableGridView::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    // Tab in the last cell's editor (Shift+Tab in the first's) leaves the grid.
    if (hint == QAbstractItemDelegate::EditNextItem || hint == QAbstractItemDelegate::EditPreviousItem) {
        const bool forward = hint == QAbstractItemDelegate::EditNextItem;
        // moveCursor works out the target without changing the current cell, so it can be asked
        // here as a test; an invalid answer means the next step would come round to the other end.
        if (!moveCursor(forward ? MoveNext : MovePrevious, Qt::NoModifier).isValid()) {
            QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
            leave(forward);
            return;
        }
    }
    QTableView::closeEditor(editor, hint);
}

void TableGridView::leave(bool forward)
{
    // From the grid itself, wherever in it the keyboard was.
    if (!hasFocus())
        setFocus(Qt::OtherFocusReason);
    // Names QWidget's version on purpose: the item view's own override turns the call into a Tab
    // key press, which would move to another cell instead of leaving the grid.
    QWidget::focusNextPrevChild(forward);
}
