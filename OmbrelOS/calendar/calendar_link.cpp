#include "calendar/calendar_link.h"
#include "records/json_impl.h"

JSON_RECORD_IMPL(CalendarLink)
