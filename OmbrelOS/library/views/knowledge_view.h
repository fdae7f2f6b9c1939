#pragma once
// The knowledge pages of the active space: a filtered list of cards with
// their text shown as inline Markdown, their client, linked table and
// source; new pages and edits open the knowledge editor, and a card is
// archived or restored in place. Nothing is ever removed here. Only the
// cards in view are made (Kit::LazyRows), however many pages the space has.
#include "library/knowledge_pages.h"
#include "ui/coalesced.h"
#include "world/world.h"

#include <QWidget>
#include <optional>

class QLabel;
class Store;
namespace Kit {
class LazyRows;
class Ruler;
}

class KnowledgeView final : public QWidget {
    Q_OBJECT
public:
    explicit KnowledgeView(Store &store, QWidget *parent = nullptr);
    // The archive switch: archived ones are listed instead.
    bool archived() const { return m_archive; }

    // Opens a link of a page's text: only http, https and mailto addresses;
    // returns whether it was handed to the desktop.
    static bool openLink(const QString &url);

private:
    void rebuild();
    void scheduleRebuild();
    struct Card;
    Card cardOf(const Knowledge &page) const;
    QWidget *card(const Card &page, QWidget *parent);
    // The height of a page's card, from what it shows.
    static int cardHeight(const Card &page, const Kit::Ruler &ruler);
    void openEditor(const Knowledge &page);
    void openTable(const WorkTable &table);

    Store &m_store;
    QString m_query;
    bool m_archive = false;
    Kit::Coalesced m_soon{this, [this] { rebuild(); }};
    // The space as last shown, and the pages listed, in order.
    WorkspaceData m_space;
    std::optional<KnowledgePages::ClientLines> m_clientLines; // of m_space
    QList<Knowledge> m_pages;
    Kit::LazyRows *m_list = nullptr;
    QLabel *m_hint = nullptr;
};
