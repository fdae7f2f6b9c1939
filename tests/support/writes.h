#pragma once
// Waiting in a test for the store's writes: a change is published only once
// its row is written, on the store's writer thread, while the event loop
// turns.
#include <QList>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

#include "until.h"
#include "world/store.h"

namespace drive {

// Turns the event loop until every change the store took is written and
// published, or dropped with a write that failed.
inline void written(Store &store, Here at = {})
{
    until([&store] { return !store.saving(); }, 30000, "the store's writes", at);
}

// The stores whose writes drive::settle() waits for, as a user waits for a
// change to show before looking: each test's store, followed from where it
// is made (a store that goes drops out).
inline QList<QPointer<Store>> &followed()
{
    static QList<QPointer<Store>> stores;
    return stores;
}

inline void follow(Store &store)
{
    followed().removeAll(nullptr);
    followed().append(&store);
}

// Follows a store from a fixture's members: declared after it.
struct Following {
    explicit Following(Store &store) { follow(store); }
};

// Whether a followed store has changes waiting: each is then waited for.
inline bool writtenFollowed(Here at = {})
{
    followed().removeAll(nullptr);
    bool waited = false;
    for (const QPointer<Store> &store : QList<QPointer<Store>>(followed()))
        if (store && store->saving()) {
            written(*store, at);
            waited = true;
        }
    return waited;
}

} // namespace drive

// Whether the change a store just took (`taken`) was written and
// published, once it is one or the other.
inline bool stored(Store &store, bool taken, Here at = {})
{
    if (!taken)
        return false;
    const auto outcome = std::make_shared<std::optional<bool>>();
    store.whenWritten(nullptr, [outcome](bool written) { *outcome = written; });
    drive::until([&outcome] { return outcome->has_value(); }, 30000, "the change's write", at);
    return **outcome;
}

// A commit, waited for: whether the change was taken, written and published.
inline bool committed(Store &store, const std::function<void(World &)> &change, Here at = {})
{
    return stored(store, store.commit(change), at);
}

// The same for a change of the active space's records.
inline bool updated(Store &store, const std::function<void(WorkspaceData &)> &change, Here at = {})
{
    return stored(store, store.updateWorkspace(change), at);
}

// The same for opening a space.
inline bool opened(Store &store, const QUuid &spaceID, const std::function<void(World &)> &first = {}, Here at = {})
{
    return stored(store, store.openSpace(spaceID, first), at);
}
