#pragma once
// Calendar files read in a helper process. libical cannot be interrupted,
// and a few hundred kilobytes of crafted calendar keep it busy for minutes
// (its parser, a zone whose changes repeat every hour, a rule that never
// matches): a file that takes longer than its budget is given up on, like a
// malformed one, by killing the helper, and the files after it are read by
// a new one. One helper serves a whole load: the files go to it one after
// the other on its standard input, each answered in turn on its standard
// output (a 32-bit big-endian length, then CalendarFiles::transfer's
// bytes). Blocking: run it off the main thread.
#include "platform/calendar_wire.h"
#include "platform/confined_process.h"

#include <QList>
#include <atomic>
#include <functional>

namespace CalendarReader {

inline constexpr auto helperName = "ombrel-calendar-files";

struct Options {
    QString program;     // the helper; empty: the one installed with the program
    // What one file may take of the helper's processor time (of its clock where
    // the system does not tell); ordinary files take milliseconds.
    int budgetMs = 1000;
    // The helper's own limits, over a whole load.
    ConfinedProcess::Limits limits{.cpuSeconds = 300, .memoryBytes = qint64(512) << 20};
    // How many helpers read at once, each a share of the files.
    int readers = 1;
    // A file larger than this is read in pieces of about this size, each
    // with the budget of one file (CalendarFiles::pieces).
    qsizetype pieceBytes = CalendarFiles::pieceBytes;
};

struct Result {
    enum class Outcome {
        read,        // its events, as the file holds them
        skipped,     // over its budget, or it ended the helper: no events
        unavailable, // no helper could run: nothing is known of the file
        stopped,     // the load was told to stop first
    };
    Outcome outcome = Outcome::unavailable;
    // Skipped: past its budget; else the helper ended on it (a crash, a
    // limit) or answered out of form.
    bool overTime = false;
    // Read: false when its text is no calendar at all.
    bool calendar = true;
    std::shared_ptr<CalendarDocument> document; // read and skipped; the reader's own to keep
};

// Called with each file's result (its index in the texts) as soon as it is
// known, on one of the threads that read (several at once when several
// helpers read): what a stopped load has read is not lost.
using Answered = std::function<void(qsizetype index, const Result &result)>;

// Reads `texts` (each let go of as soon as it is sent: move them in);
// `near` is the time the events are wanted around. A large text is read in
// pieces, and is skipped when one of them is. Gives up on
// the rest as soon as it sees `stop` set (within 20 ms). `zones` is used
// from the reading threads.
QList<Result> readAll(QList<QByteArray> texts, Instant near, CalendarZones &zones, const std::atomic_bool &stop,
                      const Options &options = {}, const Answered &onAnswer = {});

// The helper's side of one exchange, for the helper's entry.
QByteArray answer(const QByteArray &payload);

} // namespace CalendarReader
