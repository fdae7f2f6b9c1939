#pragma once
// The program's own settings, each a typed key: its name in the settings
// file, its type and what it reads as while nothing readable is kept there.
// Every setting the program keeps is declared below, once; code reads and
// writes one through `Preferences::get` and `set`, never by its name, so a
// key is spelt and converted in one place.
//
// One Preferences object is made in main() and reaches the screens through
// Services and the services that read the same keys; tests hand out
// MemoryPreferences instead. Main thread only.
#include "core/product.h"

#include <QString>
#include <QVariant>
#include <type_traits>
#include <utility>

// The user's answer to a request for access (the calendars, the
// notifications), kept as "granted" or "refused"; nothing is kept before
// the first answer.
enum class Consent { unasked, granted, refused };

template <typename T>
class Preference {
public:
    constexpr Preference(const char *name, T fallback = T()) : m_name(name), m_fallback(std::move(fallback)) {}
    // The key in the settings file: the name and the edition's suffix.
    QString key() const { return QString::fromLatin1(m_name) + Product::keySuffix(); }
    // What the setting reads as while nothing readable is kept.
    const T &fallback() const { return m_fallback; }

private:
    const char *m_name;
    T m_fallback;
};

// Every setting, with the key and the stored form earlier versions wrote,
// so that a user's settings keep working.
namespace Setting {
// Agent runs started per day; a number with a fraction, or any text that is
// no whole number, reads as the fallback.
inline const Preference<int> dailyRunLimit{"ombrel.ai.dailyLimit", 10};
// The AI model's name; none: the AI is not set up.
inline const Preference<QString> aiModel{"ombrel.ai.model"};
// Task reminders switched on.
inline const Preference<bool> reminders{"ombrel.reminders", false};
// The root folder of the calendar folders; none: ~/.calendars.
inline const Preference<QString> calendarRoot{"ombrel.calendars.root"};
inline const Preference<Consent> calendarAccess{"ombrel.calendars.access", Consent::unasked};
inline const Preference<Consent> notifications{"ombrel.notifications.permission", Consent::unasked};
} // namespace Setting

class Preferences {
public:
    virtual ~Preferences() = default;

    template <typename T>
    T get(const Preference<T> &setting) const
    {
        return read(stored(setting.key()), setting.fallback());
    }
    // Keeps `value`; Consent::unasked forgets the answer.
    template <typename T>
    void set(const Preference<T> &setting, const std::type_identity_t<T> &value)
    {
        store(setting.key(), written(value));
    }

    // Whether the desktop asks for still pictures instead of animation.
    virtual bool reducesMotion() const = 0;

protected:
    // Invalid when nothing is kept under `key`.
    virtual QVariant stored(const QString &key) const = 0;
    // An invalid value removes the key.
    virtual void store(const QString &key, const QVariant &value) = 0;

private:
    // From what a settings file gives back (often text) to the type.
    static bool read(const QVariant &kept, bool fallback);
    static int read(const QVariant &kept, int fallback);
    static QString read(const QVariant &kept, const QString &fallback);
    static Consent read(const QVariant &kept, Consent fallback);
    template <typename T>
    static QVariant written(const T &value)
    {
        return QVariant::fromValue(value);
    }
    static QVariant written(Consent value);
};
