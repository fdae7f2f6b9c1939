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
};

struct Result {
    enum class Outcome {
        read,        // its events, as the file holds them
        skipped,     // over its budget, or it ended the helper: no events
        unavailable, // no helper could run: nothing is known of the file
        stopped,     // the load was told to stop first
    };
    Outcome outcome = Outcome::unavailable;
    std::shared_ptr<const CalendarDocument> document; // read and skipped
};

// Called with each file's result (its index in the texts) as soon as it is
// known, on the thread that reads: what a stopped load has read is not lost.
using Answered = std::function<void(qsizetype index, const Result &result)>;

// Reads `texts` in order; `near` is the time the events are wanted around.
// Gives up on the rest as soon as it sees `stop` set (within 20 ms).
QList<Result> readAll(const QList<QByteArray> &texts, Instant near, CalendarZones &zones, const std::atomic_bool &stop,
                      const Options &options = {}, const Answered &onAnswer = {});

// The helper's side of one exchange, for the helper's entry.
QByteArray answer(const QByteArray &payload);

} // namespace CalendarReader
