#pragma once
// Settings held in memory, for tests: nothing is read from or written to
// the user's files. `values` holds what a settings file would, by key (a
// test may put there what a file gives back, text included);
// `reduceMotion` stands for the desktop's wish.
#include "platform/preferences.h"

#include <QHash>

class MemoryPreferences final : public Preferences {
public:
    bool reducesMotion() const override { return reduceMotion; }

    QHash<QString, QVariant> values;
    bool reduceMotion = false;

protected:
    QVariant stored(const QString &key) const override { return values.value(key); }
    void store(const QString &key, const QVariant &value) override
    {
        if (value.isValid())
            values.insert(key, value);
        else
            values.remove(key);
    }
};
