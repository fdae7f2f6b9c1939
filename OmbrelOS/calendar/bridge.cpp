/*
 * Starts the bridge with the unconnected text as its status.
 */
#include "calendar/bridge.h"

QString CalendarBridge::unconnectedStatus() { return QStringLiteral("Calendário do Mac por ligar"); }

CalendarBridge::CalendarBridge(QObject *parent) : QObject(parent), m_status(unconnectedStatus()) {}
