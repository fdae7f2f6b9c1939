#include "agents/bot.h"
#include "core/json_impl.h"

JSON_RECORD_IMPL(Bot)

Bot::Bot(const Bot &) = default;
Bot::Bot(Bot &&) noexcept = default;
Bot &Bot::operator=(const Bot &) = default;
Bot &Bot::operator=(Bot &&) noexcept = default;
Bot::~Bot() = default;
