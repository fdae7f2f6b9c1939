#pragma once
// The active space's team as it works without AI: per agent its local
// function, whether it is suspended, its newest local report and a button
// that runs the function now. Needs no key and sends nothing off the
// computer.
#include "ui/coalesced.h"
#include <QWidget>
#include <functional>

class Clock;
class QVBoxLayout;
class Store;
struct Bot;

class LocalRoutinesView final : public QWidget {
    Q_OBJECT
public:
    // `openTeam` opens the team editor; without one "Configurar equipa" is
    // not offered.
    LocalRoutinesView(Store &store, const Clock &clock, std::function<void()> openTeam = {},
                      QWidget *parent = nullptr);

private:
    void refresh();
    void refreshSoon();
    QWidget *agentCard(const Bot &agent);
    void run(const Bot &agent);

    Store &m_store;
    const Clock &m_clock;
    std::function<void()> m_openTeam;
    Kit::Coalesced m_soon{this, [this] { refresh(); }};
    QWidget *m_cards = nullptr;
    QVBoxLayout *m_cardStack = nullptr;
};
