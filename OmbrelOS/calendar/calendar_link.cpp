/*
 * Defines the JSON support for CalendarLink that its header declares.
 */
#include "calendar/calendar_link.h"
#include "core/json_impl.h"

JSON_RECORD_IMPL(CalendarLink)

