#pragma once
// The read-only client of a shop's Admin GraphQL API: reads the shop's
// newest orders, at most four pages of 50, as orders of the register. It
// never writes to the shop.
#include "shopify/shopify_api.h"
#include "platform/http.h"

#include <functional>

class Clock;

namespace ShopifyAPI {

// Reads the shop's newest orders. `progress` runs after each page read;
// `done` runs exactly once, later, on the main thread (also for a refusal
// made before any request). A failure on any page discards the pages
// before it. Cancelling `cancel` stops the transfer under way and answers
// `cancelled`.
void fetch(HttpClient &http, const ShopifyCredentials &credentials, const CancelToken &cancel, const Clock &clock,
           std::function<void(const Progress &)> progress, std::function<void(const Outcome &)> done);

} // namespace ShopifyAPI
