#pragma once
// A change of one event written into its calendar file: the file is parsed
// whole (only a text that was read whole before is), the event changed as
// an edit planned by the calendar's rules says (core/calendar_file.h), and
// the file replaced whole and atomically, keeping its permissions. The rest
// of the file (other events, other calendars of the same file, zone
// definitions, unknown properties) stays as it was; the reader's notes on
// what it could not read are not written.
#include "platform/calendar_zones.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace CalendarFiles {
struct Rewrite {
    enum class Outcome {
        written,
        declined, // the plan asked for no change, or the text is not trusted; the file is as it was
        failed,   // unreadable, or it could not be written; as it was
        full,     // the disk has no room for it; as it was
    };
    Outcome outcome = Outcome::failed;
    // Written: the file's events as they now stand, and its text.
    std::shared_ptr<const CalendarDocument> after;
    QByteArray text;
};
// Reads the file at `path`, asks `plan` what to change in its events, and
// writes the file changed. The file is parsed here, so only a text
// `trusted` vouches for (one read whole before) is changed: it gives that
// text's events as they were read, or null. A file larger than a piece
// (CalendarFiles::pieceBytes) of whole components is changed where the
// event lies: `plan` is asked about the events `trusted` gives, and only
// the event changed is parsed and written anew, the rest of the text kept
// byte for byte, so that a change to a large file costs what one to a
// small file does. Without `trusted` every text is trusted, and parsed
// here whole.
Rewrite rewrite(const QString &path, CalendarZones &zones,
                const std::function<std::optional<CalendarEdit>(const CalendarDocument &)> &plan,
                const std::function<std::shared_ptr<const CalendarDocument>(const QByteArray &text)> &trusted = {});
} // namespace CalendarFiles
