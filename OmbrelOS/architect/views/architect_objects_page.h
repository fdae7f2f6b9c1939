#pragma once
// The side panel's tab "Objetos": the searchable catalogue that arms the
// placing tool, the finish of new pieces, the end of the armed tool, the
// panel of the selected piece and the list of every piece in the room.
#include "architect/views/architect_panel_kit.h"

#include <QWidget>

class ArchitectEditor;
class FurnitureSprite;
class QComboBox;
class QGridLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;
namespace Kit {
class ChoiceButton;
class RowButton;
class TextField;
} // namespace Kit

class ArchitectObjectsPage : public QWidget {
public:
    ArchitectObjectsPage(ArchitectEditor &model, ArchitectPanel::Act act, QWidget *parent = nullptr);

    void refresh();

private:
    void buildSearch(QVBoxLayout *col);
    void buildCatalogue(QVBoxLayout *col);
    Kit::ChoiceButton *catalogueCard(int index, QWidget *parent);
    void buildChosenPanel(QVBoxLayout *col);
    void refreshCatalogue();
    void refreshChosen();
    void refreshList();

    ArchitectEditor &m_model;
    ArchitectPanel::Act m_act;
    Kit::TextField *m_search = nullptr;
    QComboBox *m_finish = nullptr;
    QGridLayout *m_cards = nullptr;
    QList<Kit::ChoiceButton *> m_cardButtons;
    QList<FurnitureSprite *> m_cardSprites;
    QPushButton *m_endTool = nullptr;
    QWidget *m_chosenPanel = nullptr;
    QLabel *m_chosenTitle = nullptr, *m_orientation = nullptr;
    QComboBox *m_chosenFinish = nullptr;
    QList<QPushButton *> m_chosenActions; // each acts on the chosen piece
    qsizetype m_chosenIndex = 0;          // where the chosen piece stood in the list
    QVBoxLayout *m_objectList = nullptr;
    QList<Kit::RowButton *> m_rows;
};
