/*
 * Supplies the JSON code for ChatLine, driven by its fields() list.
 */
#include "architect/chat_line.h"
#include "core/json_impl.h"

JSON_RECORD_IMPL(ChatLine)
