#pragma once
// The whole of the helper ombrel-calendar-files but its parser: it reads
// calendar files on standard input and answers each on standard output
// (platform/calendar_reader.h), under the system-call filter
// (platform/system_call_filter.h), which it installs once libical is set
// up and before it reads anything. The helper passes
// CalendarFiles::transfer; the tests build the same entry around a parser
// that misbehaves, to see the filter stop it.
#include "platform/calendar_reader.h"

namespace CalendarReader {

using Transfer = std::function<QByteArray(const QByteArray &text, CalendarZones &zones, Instant near)>;

// argv: the program, then the instant the events are wanted around
// (seconds since 2001). 0 at the end of its input; 2 for arguments out of
// form, 1 for input out of form or an answer it cannot write,
// SystemCallFilter::refusedCode when it cannot be filtered.
int helperMain(int argc, char *argv[], const Transfer &transfer);

} // namespace CalendarReader
