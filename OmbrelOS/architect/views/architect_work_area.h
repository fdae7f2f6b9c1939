#pragma once
// The left column of the Architect's editor sheet: the title with undo and
// redo, the switch between the top-down plan and the isometric view, the
// preview of the draft, the status line and the bottom bar with the
// summary, "Cancelar" and "Rever e guardar".
#include "architect/views/architect_panel_kit.h"

#include <QWidget>

class ArchitectEditor;
namespace Kit {
class Segmented;
} // namespace Kit
class FloorPlanView;
class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;
class RoomView;

class ArchitectWorkArea : public QWidget {
public:
    // `cancel` closes the sheet unsaved; `review` opens the approval.
    ArchitectWorkArea(ArchitectEditor &model, ArchitectPanel::Act act, std::function<void()> cancel,
                      std::function<void()> review, QWidget *parent);

    void refresh();
    // Says an action's outcome where the keyboard is: on the plan, with the
    // cell the keyboard is on.
    void tell(const QString &outcome);

private:
    void buildHeader(QVBoxLayout *col);
    void buildViewSwitch(QVBoxLayout *col);
    void buildPreview(QVBoxLayout *col);
    void buildStatus(QVBoxLayout *col);
    void buildBottomBar(QVBoxLayout *col, std::function<void()> cancel, std::function<void()> review);

    ArchitectEditor &m_model;
    ArchitectPanel::Act m_act;
    QPushButton *m_undo = nullptr, *m_redo = nullptr;
    Kit::Segmented *m_view = nullptr;
    QStackedWidget *m_preview = nullptr;
    FloorPlanView *m_planView = nullptr;
    RoomView *m_roomView = nullptr;
    QLabel *m_statusIcon = nullptr, *m_note = nullptr, *m_summary = nullptr;
    QPushButton *m_review = nullptr;
};
