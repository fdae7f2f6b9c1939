#pragma once
// The sheet "Equipa e postos de trabalho": every character of the active
// space with a picker of the desks it may be given, a button that adds a
// complete workstation (desk and chair) to the plan, and the way on to the
// editor of people and agents. Assignments are committed as they are picked.
#include <QDialog>
#include <QList>
#include <functional>

class QComboBox;
class QVBoxLayout;
class Store;

class StationPanel : public QDialog {
    Q_OBJECT
public:
    // `presentLater` opens one of the main window's sheets once this one has
    // gone (here: the editor of people and agents).
    StationPanel(Store &store, std::function<void(const QString &sheet)> presentLater, QWidget *parent = nullptr);

    // The desk picker of the character's row, or null.
    QComboBox *picker(const QString &name) const;

private:
    void refresh();
    void choose(const QString &name, const QString &tag);
    void addStation();

    Store &m_store;
    std::function<void(const QString &)> m_presentLater;
    QVBoxLayout *m_rows;
    QList<std::pair<QString, QComboBox *>> m_pickers;
};
