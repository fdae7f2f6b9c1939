#pragma once
// Where the keyboard went while an action ran. A screen reader announces
// every control the keyboard lands on and then asks it what it is, so a
// landing on a control already on its way out (hidden with the view being
// drawn again) is heard for nothing, and one on a control deleted soon
// after (a body replaced again a turn later) leaves the reader asking an
// object that is gone. The landings inside `root` count: a sheet or an
// alert that closes takes its controls with it, as it should.
#include <QApplication>
#include <QPointer>
#include <QStringList>
#include <QWidget>

class FocusTrail {
public:
    explicit FocusTrail(QWidget *root) : m_root(root)
    {
        m_watch = QObject::connect(qApp, &QApplication::focusChanged, [this](QWidget *, QWidget *now) {
            if (now && m_root && (m_root == now || m_root->isAncestorOf(now)))
                m_seen.append({now, now->objectName(), now->isVisible()});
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
    // Those of them that were no longer shown as it landed.
    QStringList lost() const
    {
        QStringList out;
        for (const Landing &l : m_seen)
            if (!l.shown)
                out << l.name;
        return out;
    }
    // Those of them deleted since: a reader that asks what the keyboard
    // landed on finds nothing there.
    QStringList gone() const
    {
        QStringList out;
        for (const Landing &l : m_seen)
            if (!l.widget)
                out << l.name;
        return out;
    }

private:
    struct Landing {
        QPointer<QWidget> widget;
        QString name;
        bool shown;
    };
    QPointer<QWidget> m_root;
    QList<Landing> m_seen;
    QMetaObject::Connection m_watch;
};
