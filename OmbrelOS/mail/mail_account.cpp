/*
 * Supplies the implementation behind the JSON record declared beside MailAccount.
 */
#include "mail/mail_account.h"
#include "core/json_impl.h"

JSON_RECORD_IMPL(MailAccount)
