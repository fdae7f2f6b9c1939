#pragma once
// The text of an attachment turned into a knowledge page that waits for
// the user's review. Reading the text (`read`) touches only the bytes it is
// given and may run off the main thread; making the page (`page`) reads the
// space and runs where the result is used.
#include "core/instant.h"
#include "platform/pdf_text.h"
#include "world/workspace.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <functional>

namespace Extraction {

inline constexpr int maxPages = 30;
inline constexpr int maxCharacters = 20'000; // user-perceived characters

QString unsupported(); // "Extração disponível para PDF com texto e ficheiros TXT, MD ou CSV em UTF-8. ..."
QString noText();      // "Não foi encontrado texto neste documento."

struct Text {
    enum class Outcome { text, unsupported, cancelled };
    Outcome outcome = Outcome::unsupported;
    QString text; // with Outcome::text: the text as extracted, untrimmed
};

// How a PDF's pages are read: PdfText::readApart (the helper process) for
// the program, PdfText::read (this process) where the reading itself is
// under test.
using PdfReader = std::function<PdfText::Reading(const QByteArray &bytes, int maxPages, const PdfText::Progress &progress)>;

// Reads the text of a file called `name`: the first 30 pages of a PDF with
// a text layer, joined by line feeds, or a UTF-8 "txt", "md" or "csv" file
// (extension case ignored). `progress` gets (pages done, pages to read) for
// a PDF and may ask to stop by returning false. A PDF is read by `pdf`, by
// the helper process with its usual limits when none is given; a PDF
// locked by a password, or one whose reading fails (the helper crashed,
// hit a limit or its time-out), gives an empty text: no text was found.
Text read(const QString &name, const QByteArray &bytes, const PdfText::Progress &progress = {}, const PdfReader &pdf = {});

// The unconfirmed page for the text read from `attachment`, with the client
// of its project in `space`. Throws WorkspaceError with the texts above.
Knowledge page(const WorkAttachment &attachment, const Text &read, const WorkspaceData &space, Instant now);

// The first `count` user-perceived characters of `text` (all of it when shorter).
QString firstCharacters(const QString &text, qsizetype count);

} // namespace Extraction
