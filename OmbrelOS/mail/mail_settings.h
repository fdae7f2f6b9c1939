#pragma once
#include "core/json_fwd.h"

// What a space keeps about its mail connection: the account of the last
// successful read (never its password) and when that read happened.
struct MailSettings {
    QString host;
    QString user;
    std::optional<Instant> updated;

    MailSettings() = default;
    MailSettings(QString host, QString user, std::optional<Instant> updated = std::nullopt)
        : host(std::move(host)), user(std::move(user)), updated(updated) {}
    RECORD_MEMBERS(MailSettings)

    template <class F>
    static void fields(F &&f)
    {
        f("host", &MailSettings::host);
        f("user", &MailSettings::user);
        f("updated", &MailSettings::updated);
    }
};
JSON_RECORD(MailSettings)
