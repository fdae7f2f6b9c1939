#pragma once
// The client editor's working copy and its save into a space through the
// store.
#include "clients/client_form.h"

class Store;

namespace ClientForm {

// The editor's working copy and the save.
class Model {
public:
    Model(Store &store, const WorkClient &client, std::optional<QUuid> spaceID);

    WorkClient value;
    QString frequencyText;
    QString error;
    // The field the last failed check refused, where one answers for it.
    enum class Field { none, name, frequency };
    Field errorField = Field::none;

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
