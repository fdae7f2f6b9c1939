#pragma once
// Where the keyboard went while an action ran. A screen reader announces
// every control the keyboard lands on, so a control that was on its way out
// (hidden, or deleted since) is a focus heard for nothing, before the
// keyboard ends up somewhere the user never was.
#include <QApplication>
#include <QPointer>
#include <QStringList>
#include <QWidget>

// The landings inside `root` count: a sheet or an alert that closes takes
// its controls with it, as it should.
class FocusTrail {
public:
    explicit FocusTrail(QWidget *root) : m_root(root)
    {
        m_watch = QObject::connect(qApp, &QApplication::focusChanged, [this](QWidget *, QWidget *now) {
            if (now && m_root && (m_root == now || m_root->isAncestorOf(now)))
                m_seen.append({now, now->objectName()});
        });
    }
    ~FocusTrail() { QObject::disconnect(m_watch); }
    FocusTrail(const FocusTrail &) = delete;
    FocusTrail &operator=(const FocusTrail &) = delete;

    // The names of the controls the keyboard landed on, in turn.
    QStringList names() const
    {
        QStringList out;
        for (const Landing &l : m_seen)
            out << l.name;
        return out;
    }
    // Those of them that are gone now, or no longer shown.
    QStringList lost() const
    {
        QStringList out;
        for (const Landing &l : m_seen)
            if (!l.widget || !l.widget->isVisible())
                out << l.name + (l.widget ? QStringLiteral(" (hidden)") : QStringLiteral(" (deleted)"));
        return out;
    }

private:
    struct Landing {
        QPointer<QWidget> widget;
        QString name;
    };
    QPointer<QWidget> m_root;
    QList<Landing> m_seen;
    QMetaObject::Connection m_watch;
};
