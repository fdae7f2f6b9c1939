#pragma once
#include <QString>

class QFileDevice;

// Why the system refused a file operation, as a Portuguese phrase that
// ends a sentence ("Não foi possível ler o ficheiro «…»: <reason>."). The
// system's own words (strerror, Qt's) follow the machine's language, often
// English, and would end a Portuguese message in another language.
namespace SystemReason {
// The reason for the system's error number `error` (errno).
QString of(int error);
// The reason a file failed, from the error number read right after the
// failing call (`error`, 0 when none is known) or else what Qt kept of it.
QString of(const QFileDevice &file, int error);
} // namespace SystemReason
