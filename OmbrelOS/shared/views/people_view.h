#pragma once
// The team editor: the core characters and the active space's agents on
// the left, the chosen profile's form on the right. Edits stay in a draft
// until "Rever e guardar" and its confirmation store them in one commit.
#include "agents/bot.h"
#include "office/studio.h"
#include "ui/coalesced.h"

#include <QDialog>
#include <functional>
#include <optional>

class AvatarView;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QVBoxLayout;
class Store;

class PeopleView : public QDialog {
    Q_OBJECT
public:
    explicit PeopleView(Store &store, QWidget *parent = nullptr);

    // The view state, for the tests and the form.
    const Bot &editing() const { return m_editing; }
    const Appearance &appearance() const { return m_appearance; }
    const std::optional<QString> &core() const { return m_core; }
    // A new agent gets a workstation when saved.
    bool createsStation() const { return m_createStation; }
    const QString &error() const { return m_error; }
    bool existing() const;

    // Stores the profile; the outcome is in error() once the change is
    // written (`then` runs then, when it was).
    void save(std::function<void()> then = {});

private:
    void selectCore(const QString &name);
    void selectAgent(const Bot &agent);
    void startNewAgent();
    void chooseFunction(LocalFunction function);
    void addStation();
    void runNow();
    void askToSave();
    void askToRemove();

    void rebuildList();
    void rebuildForm();
    // The blocks of the form, top to bottom.
    void buildHeader(QVBoxLayout *stack, QWidget *form);
    void buildCoreCaption(QVBoxLayout *stack);
    void buildIdentity(QVBoxLayout *stack, QWidget *form);
    void buildFunction(QVBoxLayout *stack, QWidget *form);
    void buildNoticeDays(QVBoxLayout *stack, QWidget *form);
    void buildAIOptions(QVBoxLayout *stack, QWidget *form);
    void buildLook(QVBoxLayout *stack, QWidget *form);
    void buildStation(QVBoxLayout *stack, QWidget *form);
    void buildLastReport(QVBoxLayout *stack, QWidget *form);
    void buildActions(QVBoxLayout *stack, QWidget *form);
    void refreshSaveEnabled();
    void refreshStationBlock();
    void setError(const QString &text);
    QString personKey() const;

    Store &m_store;
    Bot m_editing;
    Appearance m_appearance;
    QString m_permission;
    std::optional<QString> m_core;
    bool m_aiOptions = false;
    bool m_createStation = true;
    QString m_query;
    QString m_error;

    QLineEdit *m_search = nullptr;
    QVBoxLayout *m_listStack = nullptr;
    QWidget *m_listBox = nullptr;
    QScrollArea *m_formScroll = nullptr;
    // Parts of the current form that change without a rebuild.
    AvatarView *m_figure = nullptr;
    QPushButton *m_saveButton = nullptr;
    QLabel *m_stationLine = nullptr;
    QPushButton *m_addStation = nullptr;
    QLabel *m_message = nullptr;
    Kit::Coalesced m_soon{this, [this] {
        rebuildList();
        rebuildForm();
    }};
    QString m_shownProfile; // whose form is shown: a redraw of the same one keeps its scroll place
};
