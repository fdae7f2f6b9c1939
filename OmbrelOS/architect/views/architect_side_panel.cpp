#include "architect/views/architect_side_panel.h"

#include "architect/services/architect_editor.h"
#include "architect/views/architect_look_page.h"
#include "architect/views/architect_objects_page.h"
#include "architect/views/architect_space_page.h"
#include "ui/kit.h"
#include "ui/margin_scroll.h"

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
    setFixedWidth(width);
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
    auto *tabs = new QHBoxLayout(bar);
    tabs->setContentsMargins(padding, padding, padding, 0);
    tabs->setSpacing(0);
    const QStringList names = tabNames();
    const QStringList ids{QStringLiteral("spaceTab"), QStringLiteral("objectsTab"), QStringLiteral("architectTab")};
    for (int i = 0; i < names.size(); ++i) {
        QPushButton *b = Kit::button(names[i], ids[i], bar);
        b->setCheckable(true);
        b->setStyleSheet(segmentStyle());
        b->setMinimumWidth(10);
        b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        const QString tab = names[i];
        connect(b, &QPushButton::clicked, this, [this, tab] { m_act([=, this] { m_model.tab = tab; }); });
        tabs->addWidget(b, 1);
        m_tabs.append(b);
    }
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
    for (int i = 0; i < m_tabs.size(); ++i) {
        m_tabs[i]->setChecked(i == page);
        m_pages[i]->setVisible(i == page);
    }
    m_space->refresh();
    m_objects->refresh();
    m_look->refresh();
}
