#pragma once
// The program's own settings (the agents' daily run limit, the AI model,
// the reminder switch), each kept under its key, and what the desktop says
// about motion. One object is made in main() and reaches the screens
// through Services and the services that read the same keys; tests hand out
// MemoryPreferences instead. Main thread only.
#include <QString>
#include <QVariant>

class Preferences {
public:
    virtual ~Preferences() = default;

    // The value kept under `key`, or `fallback` when there is none.
    QVariant value(const QString &key, const QVariant &fallback = QVariant()) const
    {
        const QVariant kept = stored(key);
        return kept.isValid() ? kept : fallback;
    }
    virtual void setValue(const QString &key, const QVariant &value) = 0;

    // Whether the desktop asks for still pictures instead of animation.
    virtual bool reducesMotion() const = 0;

protected:
    // Invalid when nothing is kept under `key`.
    virtual QVariant stored(const QString &key) const = 0;
};
