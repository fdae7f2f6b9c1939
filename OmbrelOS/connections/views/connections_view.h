#pragma once
// The connections hub of the active space: the seven connector cards, the
// optional AI connection and a searchable catalogue of planned connectors.
// Six cards open their screen in one sheet that the hub owns, always for
// the active space; the calendar and AI cards hand over to the command
// centre. The hub reads nothing of the connectors' state and writes nothing.
#include "ui/services.h"

#include <QDialog>
#include <QPointer>
#include <QUuid>
#include <QWidget>
#include <array>
#include <functional>

class QGridLayout;
class QLineEdit;

class ConnectionsView : public QWidget {
    Q_OBJECT
public:
    // Builds the screen a sheet shows: "mail", "moloni", "shopify" get the
    // active space; "reminders", "orders" and "files" work on it themselves.
    using ScreenFactory = std::function<QWidget *(const QString &setupCase, const QUuid &spaceID, QWidget *parent)>;

    struct Planned {
        QString name;
        QString symbol;
        QString category;
    };
    // The planned connectors, in catalogue order.
    static const QList<Planned> &catalogue();
    // Whether the search text admits a catalogue row: empty admits all;
    // otherwise "<name> <category>" contains it, ignoring letter case.
    static bool admits(const Planned &row, const QString &search);

    ConnectionsView(const Services &services, ScreenFactory screens, std::function<void()> openCalendar,
                    std::function<void()> openChat, QWidget *parent = nullptr);

    // The open sheet's case ("" when none) and the sheet itself.
    QString setup() const { return m_setup; }
    QDialog *sheet() const { return m_sheet; }
    void open(const QString &setupCase);

private:
    QWidget *card(const QString &title, const QString &symbol, const QString &subtitle, const QString &label,
                  const QString &objectName, std::function<void()> action);
    void refreshCatalogue();

    Services m_services;
    ScreenFactory m_screens;
    std::function<void()> m_openCalendar;
    std::function<void()> m_openChat;
    QString m_setup;
    QPointer<QDialog> m_sheet;
    QLineEdit *m_search;
    QGridLayout *m_catalogue;
};
