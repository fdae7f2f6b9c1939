#pragma once
// The client editor's working copy and its checks: the publications per
// week as typed, the logo file read within its limit, and the save into a
// space through the store.
#include "records/client.h"

#include <optional>

class Store;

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

// The editor's working copy and the save.
class Model {
public:
    Model(Store &store, const WorkClient &client, std::optional<QUuid> spaceID);

    WorkClient value;
    QString frequencyText;
    QString error;

    const std::optional<QUuid> &spaceID() const { return m_spaceID; }
    // Checks in order (space, name, publications), then saves through the
    // store. On a failed check the message goes to `error` and nothing is
    // stored; on a failed commit the store reports it. True when saved.
    bool save();

private:
    Store &m_store;
    std::optional<QUuid> m_spaceID;
};

} // namespace ClientForm
