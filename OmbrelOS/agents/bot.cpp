/*
 * Supplies the out-of-line JSON and member support that Bot declares.
 */
#include "agents/bot.h"
#include "core/json_impl.h"

JSON_RECORD_IMPL(Bot)

RECORD_MEMBERS_IMPL(Bot)
