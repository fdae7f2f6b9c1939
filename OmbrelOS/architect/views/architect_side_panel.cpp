#include "architect/views/architect_side_panel.h"

#include "architect/services/architect_editor.h"
#include "architect/views/architect_look_page.h"
#include "architect/views/architect_objects_page.h"
#include "architect/views/architect_space_page.h"
#include "ui/controls.h"
#include "ui/kit.h"
#include "ui/margin_scroll.h"
#include "ui/text_size.h"

#include <QBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

using namespace ArchitectPanel;

namespace {
QStringList tabNames() { return {ArchitectEditor::spaceTab(), ArchitectEditor::objectsTab(), ArchitectEditor::architectTab()}; }
} // namespace

ArchitectSidePanel::ArchitectSidePanel(ArchitectEditor &model, Act act, QWidget *parent)
    : QWidget(parent), m_model(model), m_act(std::move(act))
{
    setObjectName(QStringLiteral("sidePanel"));
    // As wide as its texts ask at the desktop's text size.
    setFixedWidth(Kit::textScaled(width));
    // White at 3.5 % over the sheet.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#sidePanel { background: rgba(255,255,255,9); }"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addWidget(buildTabs());
    col->addWidget(buildPages(), 1);
}

// The tab switch stays in place while the page under it scrolls.
QWidget *ArchitectSidePanel::buildTabs()
{
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("sidePanelTabs"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(padding, padding, padding, 0);
    const QStringList names = tabNames();
    m_tabs = new Kit::Segmented(QStringLiteral("Painel"), QStringLiteral("architectTabs"),
                                {{names[0], QStringLiteral("spaceTab")},
                                 {names[1], QStringLiteral("objectsTab")},
                                 {names[2], QStringLiteral("architectTab")}},
                                bar);
    // The three share the panel's width whatever their texts ask for.
    for (int i = 0; i < m_tabs->count(); ++i)
        m_tabs->segment(i)->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    connect(m_tabs, &Kit::Segmented::chosen, this, [this, names](int i) { m_act([=, this] { m_model.tab = names[i]; }); });
    row->addWidget(m_tabs);
    return bar;
}

// Only the chosen page is shown, so each tab is as tall as its own
// content; the space after it keeps it at the top.
QScrollArea *ArchitectSidePanel::buildPages()
{
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("sidePanelContent"));
    auto *scroll = new MarginScroll(content, QMargins(padding, spacing, padding, padding), this);
    scroll->setObjectName(QStringLiteral("sidePanelScroll"));
    Kit::nameRegion(scroll, QStringLiteral("Painel"));
    scroll->setStyleSheet(QStringLiteral("QScrollArea, #sidePanelContent { background: transparent; }"));
    m_scroll = scroll;
    QVBoxLayout *col = scroll->column();
    col->setSpacing(0);
    m_space = new ArchitectSpacePage(m_model, m_act, content);
    m_objects = new ArchitectObjectsPage(m_model, m_act, content);
    m_look = new ArchitectLookPage(m_model, m_act, content);
    m_pages = {m_space, m_objects, m_look};
    for (QWidget *page : std::as_const(m_pages))
        col->addWidget(page);
    col->addStretch(1);
    return m_scroll;
}

void ArchitectSidePanel::refresh()
{
    const int page = std::max<int>(0, int(tabNames().indexOf(m_model.tab)));
    // Another tab opens at its top.
    if (!m_pages[page]->isVisibleTo(this))
        m_scroll->verticalScrollBar()->setValue(0);
    m_tabs->setCurrent(page);
    for (int i = 0; i < m_pages.size(); ++i)
        m_pages[i]->setVisible(i == page);
    m_space->refresh();
    m_objects->refresh();
    m_look->refresh();
}
