#pragma once
// The command centre's "Caixa de entrada": the active space's requests,
// registered by hand or imported from mail headers, newest first. Each can
// be edited, turned into a task once, marked handled or reopened. It sends
// and answers nothing.
#include "ui/coalesced.h"
#include <QPointer>
#include <QWidget>

class DashboardView;
class QVBoxLayout;
class Store;

class InboxArea : public QWidget {
    Q_OBJECT
public:
    explicit InboxArea(Store &store, QWidget *parent = nullptr);
    void rebuild();

private:
    void rebuildSoon();

    Store &m_store;
    QPointer<DashboardView> m_frame;
    QVBoxLayout *m_column;
    QPointer<QWidget> m_body;
    Kit::Coalesced m_soon{this, [this] { rebuild(); }};
};
