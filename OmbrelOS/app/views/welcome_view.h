#pragma once
#include <QDialog>

class QLineEdit;
class QPushButton;
class SpaceIconPicker;
class Store;

// The first-run welcome: the user's name and, optionally, a first activity.
// It cannot be dismissed: Escape and the window's close button do nothing,
// and only the main window closes it, once a committed world says that
// onboarding is complete. A failed commit leaves it open as typed.
class WelcomeView : public QDialog {
    Q_OBJECT
public:
    explicit WelcomeView(Store &store, QWidget *parent = nullptr);

    // Closes the sheet; for the main window only.
    void release();

protected:
    void reject() override {}

private:
    void finish(bool createSpace, QPushButton *pressed);

    Store &m_store;
    QLineEdit *m_name;
    QLineEdit *m_activity;
    QLineEdit *m_purpose;
    SpaceIconPicker *m_symbol;
};
