#pragma once
// The small sheet of a character clicked in the living office: who it is,
// what it is doing, its open tasks in the active space, an agent's local
// function, and the shortcuts that belong to it (the Architect's workshop
// and chat, the editor of people and agents, the command centre's team and
// agents sections, back to the desk). It commits nothing; every button
// closes it.
#include "dashboard/sections.h"

#include <QDialog>
#include <QPointer>
#include <functional>

class OfficeLife;
class QLabel;
class QPushButton;
class QVBoxLayout;
class Store;
struct WorkTask;

class PersonPanel : public QDialog {
    Q_OBJECT
public:
    // What the panel asks of the main window.
    struct Actions {
        // Opens one of the main window's sheets once this one has gone.
        std::function<void(const QString &sheet)> presentLater;
        // Shows the command centre at a section.
        std::function<void(SectionId section)> openSection;
    };

    // `store` and `life` outlive the panel. An empty `selected` shows the
    // panel of nobody ("Personagem").
    PersonPanel(Store &store, OfficeLife &life, const QString &selected, Actions actions, QWidget *parent = nullptr);

    const QString &selected() const { return m_selected; }

private:
    void rebuild();
    // The blocks of the panel, top to bottom.
    void addIdentity(QVBoxLayout *stack);
    void addShortcuts(QVBoxLayout *stack);
    void addTasks(QVBoxLayout *stack, const QList<WorkTask> &tasks);
    void addAgentLinks(QVBoxLayout *stack);
    QPushButton *addButton(QVBoxLayout *stack, const QString &text, const QString &objectName,
                           const std::function<void()> &action);
    void refreshStatus();
    void backToDesk();
    // Closes the panel, then runs `then`.
    void leave(const std::function<void()> &then = {});

    Store &m_store;
    QPointer<OfficeLife> m_life;
    QString m_selected;
    Actions m_actions;
    QVBoxLayout *m_stack;
    QWidget *m_body = nullptr;
    QLabel *m_status = nullptr;
};
