#pragma once
// The sheet that creates or edits one finance entry of a space: the form
// over a working copy, the import note, the red failure text and
// "Cancelar" / "Guardar". It closes only after a successful save; the
// working copy and the save live in FinanceEditorModel.
#include "finance/services/entry_editor.h"
#include "ui/coalesced.h"

#include <QDialog>
#include <functional>

class QVBoxLayout;
namespace Kit {
class DateField;
class Switch;
} // namespace Kit
class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPushButton;

class FinanceEditor : public QDialog {
    Q_OBJECT
public:
    FinanceEditor(Store &store, FinanceEntry entry, std::optional<QUuid> spaceID, QWidget *parent = nullptr);

    // Opens the editor as a sheet over `parent`; `onClose` runs once when it
    // closes, saved or not.
    static FinanceEditor *present(Store &store, FinanceEntry entry, std::optional<QUuid> spaceID, QWidget *parent,
                                  std::function<void()> onClose = {});

    FinanceEditorModel &model() { return m_model; }

private:
    // The blocks of the sheet, top to bottom.
    void buildDocument();
    void buildLinks();
    void buildDates();
    void buildFooter(QVBoxLayout *stack);
    void refresh();
    void save();
    void showRefusal();

    Store &m_store;
    FinanceEditorModel m_model;
    QPushButton *m_saveButton = nullptr;
    QLabel *m_space = nullptr;
    QFormLayout *m_form = nullptr;
    QComboBox *m_kind = nullptr, *m_project = nullptr, *m_client = nullptr, *m_state = nullptr;
    Kit::DateField *m_date = nullptr, *m_paid = nullptr, *m_due = nullptr;
    Kit::Switch *m_hasDue = nullptr;
    QLabel *m_importNote = nullptr;
    QLabel *m_error = nullptr;
    Kit::Coalesced m_soon{this, [this] { refresh(); }};
};
