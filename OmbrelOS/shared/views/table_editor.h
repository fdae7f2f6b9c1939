#pragma once
// The sheet that edits one user table: title, column headers, the grid of
// cells with its totals line, structure undo and a row filter, all on a
// draft that is stored whole by "Guardar" and dropped by "Cancelar".
#include "tables/table_draft.h"

#include <QDialog>
#include <QPointer>

class QComboBox;
class QVBoxLayout;
class QFrame;
class QHBoxLayout;
class QLabel;
class QMessageBox;
class QPushButton;
class QScrollArea;
class QTableView;
class Store;
class TableGridModel;
class TableGridView;
namespace Kit {
class TextField;
} // namespace Kit

class TableEditor final : public QDialog {
    Q_OBJECT
public:
    // `spaceID` is the space the table is stored into; none stores nothing.
    TableEditor(Store &store, const WorkTable &table, std::optional<QUuid> spaceID, QWidget *parent = nullptr);
    // Hides the sheet first: a cell still in edit hands its text to the grid
    // as it loses the focus, which must find the draft still there.
    ~TableEditor() override;

    const TableDraft &draft() const { return m_draft; }
    QTableView *grid() const;
    TableGridModel *model() const { return m_model; }

    // Escape, or the window's close button, on a changed draft asks before
    // the work is dropped; "Cancelar" drops it at once.
    void reject() override;
    // The question while it is asked, or null.
    QMessageBox *question() const;

    // A cell's size and the line numbers' width, as drawn for a body of 14
    // pixels, at the desktop's text size.
    static int cellWidth();
    static int cellHeight();
    static int numberWidth();

protected:
    // Delete on a line's number cell removes the line, as its button does.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The blocks of the sheet, top to bottom.
    void buildTitleLine(QVBoxLayout *stack);
    void buildTools(QVBoxLayout *stack);
    void buildGrid(QVBoxLayout *stack);
    void save();
    // Shows why the draft was not stored beside what is at fault, which
    // takes the keyboard.
    void refuse(const TableMath::Fault &fault);
    // The control of the column `id` named `objectName` in the headers.
    QWidget *headerControl(const QUuid &id, const QString &objectName) const;
    // The grid's cell of a row and a column of the draft, shown: the
    // filter goes when it hides the row.
    QModelIndex cellOf(const QUuid &row, const QUuid &column);
    // Closes the sheet without storing anything, asking nothing.
    void drop();
    // A date cell whose text is no day keeps its editor: whatever would
    // draw the grid anew, and so drop that text, waits until it is mended
    // or abandoned with Escape, the cell saying why and taking the keyboard.
    bool cellSettled();
    // After a structural edit or an undo: headers, grid and buttons again.
    void rebuild();
    void reloadGrid();
    void refreshButtons();
    void refreshOperandPickers();
    QFrame *columnHeader(const WorkColumn &column);
    QComboBox *operand(const WorkColumn &column, bool left, QWidget *parent);
    // The operation and operands under a formula column's kind, in `box`.
    void fillFormula(QWidget *box, const WorkColumn &column);
    // A column's kind changed: its header changes in place, its kind picker
    // keeping the keyboard.
    void changeKind(const QUuid &column, QComboBox *kind);
    // Tab: tools, the headers' fields left to right, then the grid.
    void orderTabs();
    void removeLine(int line);

    Store &m_store;
    QPushButton *m_saveButton = nullptr;
    TableDraft m_draft;
    Kit::TextField *m_title = nullptr;
    QPushButton *m_addRow = nullptr;
    QPushButton *m_addColumn = nullptr;
    QPushButton *m_undo = nullptr;
    Kit::TextField *m_filter = nullptr;
    QScrollArea *m_headerArea = nullptr;
    QWidget *m_headerStrip = nullptr;
    QHBoxLayout *m_headerLine = nullptr;
    TableGridView *m_grid = nullptr;
    TableGridModel *m_model = nullptr;
    QList<QPointer<QComboBox>> m_operandPickers;
    QPointer<QMessageBox> m_question;
    bool m_dropping = false;
};
