#pragma once
// The record editor sheet: creates or edits one task, project, appointment,
// note or inbox request of a space. A fixed-size sheet with the kind as
// header, a scrolling form and "Cancelar" / "Guardar"; it closes only after
// a successful save. The working copy and the save live in
// WorkspaceEditorModel; this shows it and passes the user's edits on.
#include "ui/coalesced.h"
#include "editor/services/workspace_editor_model.h"

#include <QDialog>
#include <functional>

class EventRelationsView;
class PriorityBadge;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QBoxLayout;
class QVBoxLayout;
namespace Kit {
class DateField;
class DateTimeField;
class Disclosure;
class Switch;
class TextField;
} // namespace Kit

class WorkspaceEditor : public QDialog {
    Q_OBJECT
public:
    // `spaceID`: the space the record belongs to (the active space, or for
    // an item of another space, that space). A caller creating a record
    // passes a fresh one of the wanted kind.
    WorkspaceEditor(Store &store, WorkspaceRecord record, std::optional<QUuid> spaceID, QWidget *parent = nullptr);

    // Opens the editor as a sheet over `parent`; `onClose` runs once when
    // it closes, saved or not.
    static WorkspaceEditor *present(Store &store, WorkspaceRecord record, std::optional<QUuid> spaceID,
                                    QWidget *parent, std::function<void()> onClose = {});

    WorkspaceEditorModel &model() { return m_model; }

    // Rows of a list made from the working copy, and what they were made from.
    struct Rows {
        QList<QWidget *> widgets;
        QStringList keys;
    };

private:
    void buildCommon(QVBoxLayout *form);
    void buildTaskFields(QVBoxLayout *form);
    void buildStructureFields(QVBoxLayout *form);
    void buildEventFields(QVBoxLayout *form);
    // The rows of a group and, under them, a field and its "Adicionar".
    // `added` heads what a reader hears once an entry is added ("Etapa
    // adicionada"), followed by the entry.
    QVBoxLayout *addingRows(QVBoxLayout *group, const QString &title, const QString &added, const QString &fieldName,
                            const QString &buttonName, Kit::TextField *&input, QPushButton *&add,
                            QString WorkspaceEditorModel::*typed, bool (WorkspaceEditorModel::*canAdd)() const,
                            void (WorkspaceEditorModel::*doAdd)());
    // A picker whose choice goes straight into a text of the working copy.
    QComboBox *boundPicker(QBoxLayout *into, const QString &title, const QString &objectName,
                           QString WorkspaceEditorModel::*value);
    QWidget *disclosure(const QString &objectName, Kit::Disclosure *&header, QVBoxLayout *&body);

    // Shows the working copy and the world as they are now.
    void refresh();
    void refreshTask();
    void refreshStructure();
    struct Toggle {
        QString key, objectName, label;
        bool on = false;
        bool warn = false;
    };
    void syncToggles(QVBoxLayout *list, Rows &rows, const QList<Toggle> &toggles,
                     const std::function<void(qsizetype, bool)> &onToggle);
    void refreshSoon(); // after a store change, once per turn of the event loop
    void save();
    // Why the save was refused, beside the field at fault, which takes the
    // keyboard.
    void showRefusal();

    WorkspaceEditorModel m_model;
    Kit::Coalesced m_soon{this, [this] { refresh(); }};

    QComboBox *m_destination = nullptr;
    QLabel *m_destinationCaption = nullptr;
    QLabel *m_spaceName = nullptr;
    Kit::TextField *m_title = nullptr;
    QPlainTextEdit *m_detail = nullptr;
    QLabel *m_error = nullptr;
    QPushButton *m_save = nullptr;
    PriorityBadge *m_badge = nullptr;
    // project
    QComboBox *m_client = nullptr;
    // task
    QComboBox *m_project = nullptr, *m_assignment = nullptr, *m_status = nullptr, *m_priority = nullptr;
    QLabel *m_assignmentNote = nullptr, *m_noAgents = nullptr;
    Kit::Switch *m_hasDate = nullptr;
    QWidget *m_dueRow = nullptr;
    Kit::DateField *m_due = nullptr;
    QComboBox *m_parent = nullptr;
    Kit::TextField *m_blocked = nullptr, *m_newCheck = nullptr, *m_newComment = nullptr;
    Kit::Disclosure *m_checklistHeader = nullptr, *m_commentsHeader = nullptr;
    QVBoxLayout *m_checkList = nullptr, *m_dependencyList = nullptr, *m_commentList = nullptr;
    QPushButton *m_addCheck = nullptr, *m_addComment = nullptr;
    Rows m_checkRows, m_dependencyRows, m_commentRows;
    // appointment
    EventRelationsView *m_relations = nullptr;
    Kit::Switch *m_allDay = nullptr;
    Kit::DateTimeField *m_start = nullptr, *m_end = nullptr;
    QComboBox *m_recurrence = nullptr;
};
