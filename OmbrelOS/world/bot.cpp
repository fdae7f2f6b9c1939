/*
 * Generates the JSON code for Bot from the shared record macro.
 */
#include "world/bot.h"
#include "records/json_impl.h"

JSON_RECORD_IMPL(Bot)
