#pragma once
// The left column of the Architect's editor sheet: the title with undo and
// redo, the switch between the top-down plan and the isometric view, the
// preview of the draft and the status line with the summary; and the
// sheet's answers, "Cancelar" and "Rever e guardar", which the sheet lays
// under both its columns.
#include "architect/views/architect_panel_kit.h"

#include <QWidget>

class ArchitectEditor;
namespace Kit {
class Segmented;
} // namespace Kit
class FloorPlanView;
class QLabel;
class QLayout;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;
class RoomView;

class ArchitectWorkArea : public QWidget {
public:
    // `cancel` closes the sheet unsaved; `review` opens the approval.
    ArchitectWorkArea(ArchitectEditor &model, ArchitectPanel::Act act, std::function<void()> cancel,
                      std::function<void()> review, QWidget *parent);

    // The row of "Cancelar" and "Rever e guardar", for the sheet to place.
    QLayout *answers() const { return m_answers; }

    void refresh();
    // Says an action's outcome where the keyboard is: on the plan, with the
    // cell the keyboard is on.
    void tell(const QString &outcome);

private:
    void buildHeader(QVBoxLayout *col);
    void buildViewSwitch(QVBoxLayout *col);
    void buildPreview(QVBoxLayout *col);
    void buildStatus(QVBoxLayout *col);
    void buildAnswers(std::function<void()> cancel, std::function<void()> review);

    ArchitectEditor &m_model;
    ArchitectPanel::Act m_act;
    QPushButton *m_undo = nullptr, *m_redo = nullptr;
    Kit::Segmented *m_view = nullptr;
    QStackedWidget *m_preview = nullptr;
    FloorPlanView *m_planView = nullptr;
    RoomView *m_roomView = nullptr;
    QLabel *m_statusIcon = nullptr, *m_note = nullptr, *m_summary = nullptr;
    QPushButton *m_review = nullptr;
    QLayout *m_answers = nullptr;
};
