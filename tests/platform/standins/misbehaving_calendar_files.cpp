// ombrel-calendar-files with a parser that does what each file says
// (misbehaviour.h) before libical reads it: the same entry, the same filter.
#include "misbehaviour.h"
#include "platform/calendar_helper_entry.h"

int main(int argc, char *argv[])
{
    return CalendarReader::helperMain(argc, argv, [](const QByteArray &text, CalendarZones &zones, Instant near) {
        Misbehaviour::act(text);
        return CalendarFiles::transfer(text, zones, near);
    });
}
