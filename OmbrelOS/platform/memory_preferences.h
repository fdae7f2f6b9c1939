#pragma once
// Settings held in memory, for tests: nothing is read from or written to
// the user's files. `reduceMotion` stands for the desktop's wish.
#include "platform/preferences.h"

#include <QHash>

class MemoryPreferences final : public Preferences {
public:
    void setValue(const QString &key, const QVariant &value) override { values.insert(key, value); }
    bool reducesMotion() const override { return reduceMotion; }

    QHash<QString, QVariant> values;
    bool reduceMotion = false;

protected:
    QVariant stored(const QString &key) const override { return values.value(key); }
};
