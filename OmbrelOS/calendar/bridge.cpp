#include "calendar/bridge.h"

QString MacCalendar::unconnectedStatus() { return QStringLiteral("Calendário do Mac por ligar"); }

MacCalendar::MacCalendar(QObject *parent) : QObject(parent), m_status(unconnectedStatus()) {}
