#pragma once
// The side panel's tab "Arquiteto": the Architect's advice on the plan,
// then its looks (figure, skin, hair, hairstyle, outfit and glasses).
#include "architect/views/architect_panel_kit.h"

#include <QPointer>
#include <QWidget>

class ArchitectEditor;
namespace Kit {
class Switch;
} // namespace Kit
class ArchitectFigure;
class QComboBox;
class QVBoxLayout;

class ArchitectLookPage : public QWidget {
public:
    ArchitectLookPage(ArchitectEditor &model, ArchitectPanel::Act act, QWidget *parent = nullptr);

    void refresh();

private:
    void buildLooks(QVBoxLayout *col);
    void refreshAdvice();

    ArchitectEditor &m_model;
    ArchitectPanel::Act m_act;
    QVBoxLayout *m_advice = nullptr; // holds the advice's body
    QPointer<QWidget> m_adviceBody;
    ArchitectFigure *m_figure = nullptr;
    QComboBox *m_skin = nullptr, *m_hair = nullptr, *m_hairstyle = nullptr, *m_outfit = nullptr;
    Kit::Switch *m_glasses = nullptr;
};
