#pragma once
// The minute tick of the main window, through the store.
#include "app/due_check.h"

class Store;

namespace DueCheck {
// One tick: when `due` holds at the store's current time, one commit
// refreshes the workflows of every space (recovery off). Returns whether
// it committed successfully; nothing is written when nothing is due.
bool tick(Store &store);
} // namespace DueCheck
