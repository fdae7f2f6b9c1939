/*
 * Expands the out-of-line halves of the JSON and record macros for MailSettings.
 */
#include "mail/mail_settings.h"
#include "core/json_impl.h"

JSON_RECORD_IMPL(MailSettings)

RECORD_MEMBERS_IMPL(MailSettings)
