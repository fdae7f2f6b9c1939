/*
 * Checks a draft and writes it in one commit, announcing success only after that commit went
 * through.
 */
#include "tables/services/table_draft.h"

#include "world/store.h"

namespace TableDrafts {

bool save(TableDraft &draft, Store &store)
{
    // storeInto dereferences the space id, so a draft without one must stop here.
    if (!draft.validate() || !draft.spaceID())
        return false;
    const bool stored = store.commit([&draft](World &w) { draft.storeInto(w); });
    if (stored)
        store.setMessage(QStringLiteral("Tabela guardada."));
    return stored;
}

} // namespace TableDrafts
