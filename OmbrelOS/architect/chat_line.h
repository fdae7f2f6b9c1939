#pragma once
#include "core/json_fwd.h"

// One line of the Architect conversation of a space. `role` is free text:
// the program writes "user" and "assistant", and sends it as the message
// role when the recent lines go to the AI.
struct ChatLine {
    QUuid id;
    QString role;
    QString text;

    ChatLine() = default; // blank, for reading
    ChatLine(QString role, QString text, QUuid id = newId()) : id(id), role(std::move(role)), text(std::move(text)) {}

    template <class F>
    static void fields(F &&f)
    {
        f("id", &ChatLine::id);
        f("role", &ChatLine::role);
        f("text", &ChatLine::text);
    }
};
JSON_RECORD(ChatLine)
