#pragma once
// The root view of the application's window: the header with the wordmark
// and the navigation buttons, the main area (the command centre or the
// living office), the status bar, the store's error alert, the minute check
// of the agents' local functions and every window-level sheet but quick
// capture.
#include <QDialog>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUuid>
#include <QHash>
#include <QList>
#include <QWidget>
#include <optional>

#include "dashboard/sections.h"
#include "office/views/living_office.h"
#include "ui/coalesced.h"
#include "ui/screens.h"


class QHBoxLayout;
class QLabel;
class QMessageBox;
class QPushButton;
class QVBoxLayout;
class Store;
class TeravinWordmark;
class WelcomeView;
namespace Kit {
class ElidingButton;
}

class ContentView : public QWidget {
    Q_OBJECT
public:
    // `services` and `screens` outlive the view.
    ContentView(const Services &services, const ScreenRegistry &screens, QWidget *parent = nullptr);
    ~ContentView() override;

    // true: the command centre shows; false: the living office.
    bool management() const { return m_management; }
    // The section at which the command centre opens.
    SectionId dashboardStart() const { return m_dashboardStart; }
    // The character whose person panel is open.
    const std::optional<QString> &selected() const { return m_selected; }
    // Whether the window-level sheet with this id (ScreenTable) is open.
    bool presents(const QString &sheet) const { return bool(m_sheets.value(sheet)); }

    // The living office reports a clicked character: its person panel opens.
    void interact(const QString &name);
    // Opens a sheet unless it is already open; each is open at most once.
    void present(const QString &sheet);
    // The same, 0.3 s from now: a sheet that hands over to another closes
    // first, so the two never stand over each other.
    void presentLater(const QString &sheet);
    // Shows the command centre at a section.
    void openSection(SectionId section);

    // The living office's residents and notice, kept for the window's life.
    OfficeLife &life() { return m_life; }
    // The living office on screen, while it shows.
    LivingOffice *office() const { return m_office; }

    // As narrow as its parts allow once the header's buttons show only
    // their symbols.
    QSize minimumSizeHint() const override;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildHeader(QVBoxLayout *column);
    void buildStatusBar(QVBoxLayout *column);
    void listenToTheStore();
    void appear();
    void worldPublished();
    void setManagement(bool on);
    void search();
    void refresh();
    void refreshHeader();
    void fitHeader();
    // The main area for the mode, space and section asked for: replaced at
    // once, or (`nextTurn`, while a screen shows) made now and shown on the
    // next turns of the event loop.
    enum class When { now, nextTurn };
    void refreshMainArea(When when = When::now);
    QWidget *makeMainWidget(When when);
    void placeComing();
    void refreshStatus();
    // Tells the screen's reader `text` (Kit::announceOutcome), once this turn ends.
    void say(const QString &text);
    void syncWelcome();
    void syncAlert();
    void resetLife();
    void closed(const SheetEntry &entry);
    QWidget *alertParent();

    const Services &m_services;
    const ScreenRegistry &m_screens;
    Store &m_store;

    bool m_management = true;
    SectionId m_dashboardStart;
    QUuid m_dashboardNavigation;
    std::optional<QString> m_selected;
    OfficeLife m_life;
    QPointer<LivingOffice> m_office;
    std::optional<QUuid> m_activeSpace;
    bool m_appeared = false;

    QHBoxLayout *m_header;
    QHBoxLayout *m_statusBar;
    TeravinWordmark *m_wordmark;
    Kit::ElidingButton *m_spaceButton;
    QPushButton *m_modeToggle;
    QList<QPushButton *> m_headerButtons; // after the space's name, each with a symbol
    QVBoxLayout *m_mainArea;
    QPointer<QWidget> m_mainWidget;
    QString m_shownIdentity; // of the command centre on screen; empty in the office
    bool m_mainStale = false; // the screen shown waits for its replacement
    // The screen made to replace the one shown, and what it was made for.
    QPointer<QWidget> m_coming;
    QString m_comingIdentity;
    bool m_comingManagement = true;
    QLabel *m_status;

    QHash<QString, QPointer<QDialog>> m_sheets;
    QPointer<WelcomeView> m_welcome;
    QPointer<QMessageBox> m_alert;
    QTimer m_minute;
    QString m_toSay;
    Kit::Coalesced m_saySoon;
    QTimer m_placeSoon;
    // Changes waiting for their write show in the status line once they have
    // waited a frame (see Kit::savingGrace).
    QTimer m_savingGrace;
    bool m_savingShown = false;
};
