#include "mail/mail_settings.h"
#include "core/json_impl.h"

JSON_RECORD_IMPL(MailSettings)

MailSettings::MailSettings(const MailSettings &) = default;
MailSettings::MailSettings(MailSettings &&) noexcept = default;
MailSettings &MailSettings::operator=(const MailSettings &) = default;
MailSettings &MailSettings::operator=(MailSettings &&) noexcept = default;
MailSettings::~MailSettings() = default;
