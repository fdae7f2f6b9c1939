#pragma once
// The active space's team in the command centre: the core characters, the
// agents with their function, desk and latest report, and the agents
// deleted from the space, with the actions on them.
#include "agents/bot.h"
#include "ui/coalesced.h"
#include <QWidget>

class QFrame;
class QVBoxLayout;
class Store;

class TeamOverviewView : public QWidget {
    Q_OBJECT
public:
    explicit TeamOverviewView(Store &store, QWidget *parent = nullptr);

private:
    void refresh();
    QFrame *agentCard(const Bot &agent);
    void addRemovedAgents(const QList<Bot> &removed);
    void refreshSoon();
    QWidget *card(const QString &name, const QString &caption, const QString &state);

    Store &m_store;
    QVBoxLayout *m_stack = nullptr;
    QWidget *m_body = nullptr;
    Kit::Coalesced m_soon{this, [this] { refresh(); }};
    bool m_removedOpen = false;
};
