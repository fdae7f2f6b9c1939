// ombrel-calendar-files <seconds>: reads calendar files on standard input
// and answers each on standard output (platform/calendar_helper_entry.h),
// with libical made to work on the zones of each and the rules it walks
// near <seconds> (an instant, seconds since 2001). The program starts one
// for each load of its calendar folders, so that a file that keeps libical
// busy for minutes, or crashes it, ends this process and not the program's
// load; and one that takes libical over finds a process that can start
// nothing, write no file and reach no one.
#include "platform/calendar_helper_entry.h"

int main(int argc, char *argv[]) { return CalendarReader::helperMain(argc, argv, CalendarFiles::transfer); }
