#include "mail/mail_settings.h"
#include "records/json_impl.h"

JSON_RECORD_IMPL(MailSettings)
