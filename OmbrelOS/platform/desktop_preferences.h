#pragma once
// The settings as the user keeps them: QSettings under the application's
// organisation and name (so XDG_CONFIG_HOME moves them), read afresh on
// every call, so a value written elsewhere in the program is seen at once.
// The file, like the data folder's, is for its owner alone (0600).
//
// Reduced motion on Linux: there is no flag Qt reads for it, so it follows,
// in this order,
//   1. the environment variable OMBREL_REDUCE_MOTION ("1", "true", "yes" or
//      "on" reduce; "0", "false", "no" or "off" do not), for the session;
//   2. the GTK setting gtk-enable-animations in
//      $XDG_CONFIG_HOME/gtk-3.0/settings.ini (section [Settings]), which the
//      desktops' appearance settings write when animations are turned off;
//   3. otherwise motion is allowed.
#include "platform/preferences.h"

class DesktopPreferences final : public Preferences {
public:
    // A settings file an earlier version left open to others is narrowed
    // here, as the program starts, not only when a setting is next written.
    DesktopPreferences();
    bool reducesMotion() const override;

protected:
    QVariant stored(const QString &key) const override;
    void store(const QString &key, const QVariant &value) override;
};
