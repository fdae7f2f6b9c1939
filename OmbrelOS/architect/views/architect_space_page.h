#pragma once
// The side panel's tab "Espaço": the room's name and size, merging it into
// one room, the wall tools, the colours of floor and walls, the floor's
// pattern and the way to the catalogue.
#include "architect/views/architect_panel_kit.h"
#include "office/studio.h"

#include <QWidget>

class ArchitectEditor;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QVBoxLayout;
namespace Kit {
class ChoiceButton;
class TextField;
} // namespace Kit

class ArchitectSpacePage : public QWidget {
public:
    ArchitectSpacePage(ArchitectEditor &model, ArchitectPanel::Act act, QWidget *parent = nullptr);

    void refresh();

private:
    void buildRoom(QVBoxLayout *col);
    void buildWalls(QVBoxLayout *col);
    void buildColours(QVBoxLayout *col);
    void buildDecor(QVBoxLayout *col);
    QSpinBox *stepper(const QString &id, const QString &prefix, bool width, QVBoxLayout *col);
    QWidget *swatches(const QString &title, const QString &prefix, QString Studio::*field, QLabel **heading,
                      QList<Kit::ChoiceButton *> *buttons);

    ArchitectEditor &m_model;
    ArchitectPanel::Act m_act;
    Kit::TextField *m_roomName = nullptr;
    QSpinBox *m_width = nullptr, *m_depth = nullptr;
    QPushButton *m_unify = nullptr;
    QComboBox *m_buildTool = nullptr, *m_wallAxis = nullptr, *m_pattern = nullptr;
    QLabel *m_floorHeading = nullptr, *m_wallHeading = nullptr;
    QList<Kit::ChoiceButton *> m_floorSwatches, m_wallSwatches;
};
