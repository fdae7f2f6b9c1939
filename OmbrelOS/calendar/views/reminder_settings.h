#pragma once
// The panel that turns the deadline reminders on and off and reschedules
// them on demand. The switch is one setting of the whole program, the same
// whichever space shows the panel; the runs it starts cover every space.
// The panel remembers nothing itself: its status line starts empty.
#include "ui/services.h"

#include <QWidget>

class QLabel;
class QPushButton;

class ReminderSettings : public QWidget {
    Q_OBJECT
public:
    explicit ReminderSettings(const Services &services, QWidget *parent = nullptr);

    bool enabled() const;
    QString status() const { return m_status; }

Q_SIGNALS:
    // An action ended and wrote the status line.
    void statusChanged();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void toggle();
    void refresh();
    void setEnabledSwitch(bool on);
    void setStatus(const QString &text);
    void showState();

    Services m_services;
    QString m_status;
    QPushButton *m_authorize;
    QPushButton *m_disable;
    QPushButton *m_refresh;
    QLabel *m_statusLabel;
};
