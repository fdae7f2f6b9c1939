/*
 * Instantiates the JSON support that the header declares for ShopifyCredentials.
 */
#include "shopify/shopify_credentials.h"
#include "core/json_impl.h"

JSON_RECORD_IMPL(ShopifyCredentials)
