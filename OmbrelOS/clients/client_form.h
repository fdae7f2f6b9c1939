#pragma once
// The client editor's checks: the publications per week as typed and the
// logo file read within its limit. The working copy and its save are
// clients/services/client_form.h.
#include "records/client.h"

#include <optional>

namespace ClientForm {

inline constexpr qint64 maxLogoBytes = 1024 * 1024;

// The publications per week of a typed text: none for the empty text;
// otherwise a whole decimal number (optional sign, ASCII digits only) from
// 0 to 100. Throws "Indica um número entre 0 e 100." for any other text.
std::optional<qint64> frequency(const QString &text);

// The bytes of a logo file, exactly as stored on disk. Reads at most one
// byte past the limit, so a file whose size the file system misreports (or
// that grows while read) is still refused. Throws "Escolhe uma imagem PNG ou
// JPEG até 1 MB." when larger, the system's description when unreadable.
QByteArray readLogo(const QString &path);

} // namespace ClientForm
