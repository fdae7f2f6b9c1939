/*
 * Saves one environment variable, overrides it for the object's lifetime, then restores it.
 */
#include "ui/gtk_accessibility.h"

#include <QtGlobal>

namespace Kit {

namespace {
constexpr char variable[] = "NO_AT_BRIDGE";
} // namespace

GtkOffTheAccessibilityBus::GtkOffTheAccessibilityBus()
    : m_had(qEnvironmentVariableIsSet(variable)), m_was(qgetenv(variable))
{
    qputenv(variable, "1");
}

GtkOffTheAccessibilityBus::~GtkOffTheAccessibilityBus()
{
    // A variable that was set but empty goes back to empty, not unset.
    if (m_had)
        qputenv(variable, m_was);
    else
        qunsetenv(variable);
}

} // namespace Kit
