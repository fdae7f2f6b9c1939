#pragma once
// A table draft stored: the one commit that ends the table editor.
#include "tables/table_draft.h"

class Store;

namespace TableDrafts {
// Validates the draft and stores it into its target space with one commit.
// True when stored (the sheet then closes). A draft that fails the check
// leaves its message in its error(); without a target space nothing is
// stored and nothing is said; a failed commit is reported by the store
// itself.
bool save(TableDraft &draft, Store &store);
} // namespace TableDrafts
