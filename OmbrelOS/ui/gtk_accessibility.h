#pragma once
// On GNOME, XFCE and the other GTK desktops, Qt loads its GTK platform theme
// by itself (for the desktop's font and its size), and with it GTK, whose own
// accessibility bridge would list a second, empty application of the
// program's name on the accessibility bus beside Qt's: a screen reader would
// offer both. Held while the QApplication is made, this keeps GTK's bridge
// off (NO_AT_BRIDGE, which GTK reads once, as it starts); released, it gives
// the environment back as it was, so that a program started later (a browser
// for a link) keeps its own accessibility.
#include <QByteArray>

namespace Kit {

class GtkOffTheAccessibilityBus {
public:
    GtkOffTheAccessibilityBus();
    ~GtkOffTheAccessibilityBus();
    GtkOffTheAccessibilityBus(const GtkOffTheAccessibilityBus &) = delete;
    GtkOffTheAccessibilityBus &operator=(const GtkOffTheAccessibilityBus &) = delete;

private:
    bool m_had;
    QByteArray m_was;
};

} // namespace Kit
