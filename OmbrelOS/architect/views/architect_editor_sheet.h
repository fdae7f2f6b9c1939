#pragma once
// The Architect's editor sheet: the draft plan shown top-down or in
// isometric view, undo and redo, the status line, and a side panel with the
// space, furniture and Architect tabs. Every action goes to the editor
// model and the whole sheet then shows the model again; the world is
// written once, when the user approves.
#include "architect/services/architect_editor.h"
#include "ui/coalesced.h"

#include <QDialog>
#include <QPointer>

class ArchitectSidePanel;
class ArchitectWorkArea;
class QMessageBox;

class ArchitectEditorSheet : public QDialog {
    Q_OBJECT
public:
    explicit ArchitectEditorSheet(Store &store, QWidget *parent = nullptr);

    ArchitectEditor &model() { return m_model; }
    // Shows the model's state in every control.
    void refresh();
    // The approval sheet while it is open.
    QDialog *approval() const { return m_approval; }

private:
    void act(const std::function<void()> &action);
    void openApproval();
    QDialog *approvalSheet();
    void showError();

    Store &m_store;
    ArchitectEditor m_model;
    ArchitectWorkArea *m_work = nullptr;
    ArchitectSidePanel *m_side = nullptr;
    QPointer<QDialog> m_approval;
    QPointer<QMessageBox> m_alert;
    Kit::Coalesced m_soon{this, [this] { refresh(); }};
};
