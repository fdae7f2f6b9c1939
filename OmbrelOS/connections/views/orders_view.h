#pragma once
// The local orders register of the active space: manual orders typed here
// (put first), the orders a shop import brought (amount, payment state,
// lines), a status picker for manual orders, and the follow-up task of any
// order, opened in the record editor. Every change goes through the store
// on the active space; the screen has no messages of its own.
#include "connections/orders.h"
#include "ui/coalesced.h"
#include "ui/services.h"

#include <QDialog>
#include <QPointer>
#include <QSet>
#include <QUuid>
#include <QWidget>


class QLineEdit;
class QPushButton;
class QVBoxLayout;

class OrdersView : public QWidget {
    Q_OBJECT
public:
    explicit OrdersView(const Services &services, QWidget *parent = nullptr);

    // The record editor opened by a card's task button, while it is open.
    QDialog *editor() const { return m_editor; }

private:
    void add();
    void setStatus(const QUuid &orderID, const QString &status);
    void openTask(const QUuid &orderID);
    void editTask(const QUuid &orderID);
    void rebuild();
    QWidget *orderCard(const LocalOrder &o, qsizetype index);
    void orderHeader(QVBoxLayout *col, QWidget *card, const LocalOrder &o);
    void orderFigures(QVBoxLayout *col, QWidget *card, const LocalOrder &o);
    void orderItems(QVBoxLayout *col, QWidget *card, const LocalOrder &o);
    void refreshAdd();

    Services m_services;
    QLineEdit *m_title;
    QLineEdit *m_reference;
    QPushButton *m_add;
    QVBoxLayout *m_cards;
    QSet<QUuid> m_openItems; // disclosures the user opened, kept across rebuilds
    QPointer<QDialog> m_editor;
    bool m_openingTask = false; // its task is being written
    Kit::Coalesced m_soon{this, [this] { rebuild(); }};
};
