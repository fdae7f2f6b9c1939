#include "architect/chat_line.h"
#include "records/json_impl.h"

JSON_RECORD_IMPL(ChatLine)
