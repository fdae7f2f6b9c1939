#include "clients/services/client_form.h"

#include "core/error.h"
#include "records/saving.h"
#include "world/store.h"

namespace ClientForm {

Model::Model(Store &store, const WorkClient &client, std::optional<QUuid> spaceID)
    : value(client), frequencyText(client.frequency ? QString::number(*client.frequency) : QString()), m_store(store),
      m_spaceID(spaceID)
{
}

bool Model::save()
{
    errorField = Field::none;
    // Without a space there is nowhere to save, whatever the name says.
    if (!m_spaceID) {
        error = QStringLiteral("Escolhe um espaço.");
        return false;
    }
    if (value.name.trimmed().isEmpty()) {
        error = QStringLiteral("Indica o nome.");
        errorField = Field::name;
        return false;
    }
    try {
        value.frequency = frequency(frequencyText);
    } catch (const WorkspaceError &e) {
        error = e.message();
        errorField = Field::frequency;
        return false;
    }
    const WorkClient saved = value;
    const QUuid space = *m_spaceID;
    if (!m_store.commit([&](World &w) { Saving::saveClient(w, saved, space); }))
        return false;
    // On the status line, and said where the keyboard lands as the sheet closes.
    m_store.setMessage(QStringLiteral("Cliente guardado."));
    return true;
}

} // namespace ClientForm
