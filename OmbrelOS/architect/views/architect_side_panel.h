#pragma once
// The right column of the Architect's editor sheet: the tab switch, fixed
// at the top, over a scrolling area that shows the chosen tab's page at the
// height of its own content.
#include "architect/views/architect_panel_kit.h"

#include <QWidget>

class ArchitectEditor;
namespace Kit {
class Segmented;
} // namespace Kit
class ArchitectLookPage;
class ArchitectObjectsPage;
class ArchitectSpacePage;
class QPushButton;
class QScrollArea;

class ArchitectSidePanel : public QWidget {
public:
    static constexpr int width = 310;
    static constexpr int padding = 20;
    static constexpr int spacing = 18;

    ArchitectSidePanel(ArchitectEditor &model, ArchitectPanel::Act act, QWidget *parent);

    void refresh();
    QScrollArea *scrollArea() const { return m_scroll; }

private:
    QWidget *buildTabs();
    QScrollArea *buildPages();

    ArchitectEditor &m_model;
    ArchitectPanel::Act m_act;
    Kit::Segmented *m_tabs = nullptr;
    QList<QWidget *> m_pages;
    ArchitectSpacePage *m_space = nullptr;
    ArchitectObjectsPage *m_objects = nullptr;
    ArchitectLookPage *m_look = nullptr;
    QScrollArea *m_scroll = nullptr;
};
