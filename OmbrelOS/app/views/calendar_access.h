#pragma once
// The question put to the user the first time the program asks to read the
// calendars: an alert over the active window, answered once and remembered
// by the calendar store.
#include "platform/calendar_folders.h"

CalendarFolders::Prompt calendarAccessPrompt();
