#include "platform/calendar_helper_entry.h"

#include "platform/calendar_reader.h"
#include "platform/system_call_filter.h"

#include <QtEndian>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#ifdef __linux__
#include <fcntl.h>
#include <unistd.h>
#endif

namespace CalendarReader {

namespace {
bool readExactly(char *into, size_t size) { return std::fread(into, 1, size, stdin) == size; }

bool send(const QByteArray &bytes)
{
    return std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) == size_t(bytes.size()) && std::fflush(stdout) == 0;
}
} // namespace

int helperMain(int argc, char *argv[], const Transfer &transfer)
{
    if (argc != 2)
        return 2;
    char *end = nullptr;
    const double seconds = std::strtod(argv[1], &end);
    if (!end || *end != '\0' || !std::isfinite(seconds))
        return 2;
    const Instant near{seconds};

    CalendarZones zones; // each zone resolved once for the whole load
    // libical set up by a first reading, before the filter: what it opens
    // for writing (a null standard error for its warnings) it opens once.
    CalendarFiles::transfer("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nEND:VCALENDAR\r\n", zones, near);
#ifdef __linux__
    // Room in the pipes for a megabyte each way, where their default
    // sixteen pages would stop the helper whenever the program is busy
    // taking the answers before or sending the next files: the two work
    // side by side. Where the system refuses, a pipe stays as it was.
    fcntl(STDOUT_FILENO, F_SETPIPE_SZ, 1 << 20);
    fcntl(STDIN_FILENO, F_SETPIPE_SZ, 1 << 20);
#endif
    if (!SystemCallFilter::install())
        return SystemCallFilter::refusedCode;
    for (;;) {
        char length[4];
        const size_t got = std::fread(length, 1, 4, stdin);
        if (got == 0 && std::feof(stdin))
            return 0;
        if (got != 4)
            return 1;
        const quint32 size = qFromBigEndian<quint32>(length);
        if (size > quint32(CalendarFiles::maxBytes) + 1)
            return 1;
        QByteArray text(qsizetype(size), Qt::Uninitialized);
        if (size > 0 && !readExactly(text.data(), size))
            return 1;
        if (!send(answer(transfer(text, zones, near))))
            return 1;
    }
}

} // namespace CalendarReader
