/*
 * Turns the loosely typed values a settings store gives back into the types settings declare.
 * Preferences::get picks a read overload by the fallback's type; set sends consents through
 * written.
 */
#include "platform/preferences.h"

#include <cmath>

namespace {
const QString granted = QStringLiteral("granted");
const QString refused = QStringLiteral("refused");
} // namespace

bool Preferences::read(const QVariant &kept, bool fallback) { return kept.isValid() ? kept.toBool() : fallback; }

int Preferences::read(const QVariant &kept, int fallback)
{
    if (!kept.isValid())
        return fallback;
    // toInt would round 2.5 to 3, so doubles are tested first; NaN fails the first test, infinity
    // the second.
    if (kept.typeId() == QMetaType::Double || kept.typeId() == QMetaType::Float) {
        const double d = kept.toDouble();
        if (d != std::floor(d) || std::fabs(d) > 2147483647.0)
            return fallback;
        return int(d);
    }
    bool ok = false;
    const int n = kept.toInt(&ok);
    return ok ? n : fallback;
}

QString Preferences::read(const QVariant &kept, const QString &fallback)
{
    return kept.isValid() ? kept.toString() : fallback;
}

Consent Preferences::read(const QVariant &kept, Consent fallback)
{
    // Nothing kept gives empty text, which matches neither word.
    const QString text = kept.toString();
    return text == granted ? Consent::granted : text == refused ? Consent::refused : fallback;
}

QVariant Preferences::written(Consent value)
{
    switch (value) {
    case Consent::granted:
        return granted;
    case Consent::refused:
        return refused;
    case Consent::unasked:
        // The invalid value returned below makes store remove the key.
        break;
    }
    return {};
}
