#pragma once
#include <QString>
#include <QUuid>
#include <optional>

// Record identities are random UUIDs, written upper-case in the
// 8-4-4-4-12 form and read only in that shape (either letter case).
QUuid newId();
QString uuidText(const QUuid &id);
QString uuidText(const std::optional<QUuid> &id); // the empty text for none
// The same 36 characters as uuidText, written into `out`.
void uuidChars(const QUuid &id, char out[36]);
std::optional<QUuid> parseUuid(QStringView text);
std::optional<QUuid> parseUuid(const char *utf8, size_t length);
