#pragma once
#include <QString>
#include <QUuid>
#include <optional>

// Record identities are random UUIDs, written upper-case in the
// 8-4-4-4-12 form and read only in that shape (either letter case).
QUuid newId();
QString uuidText(const QUuid &id);
std::optional<QUuid> parseUuid(QStringView text);
std::optional<QUuid> parseUuid(const char *utf8, size_t length);
