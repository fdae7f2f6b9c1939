#pragma once
// An agent of a space: a character with a role, a department, a colour,
// standing instructions, an optional look and an optional local function.
// Tasks and runs refer to it by id, the desk map by name.
#include "agents/local_function.h"
#include "core/json_fwd.h"
#include "office/studio.h"

struct Bot {
    QUuid id;
    QString name;
    QString role;
    QString department;
    QString color; // palette colour name
    QString routine;
    std::optional<Appearance> appearance; // absent: a look made for the occasion
    std::optional<bool> suspended;        // absent counts as false
    std::optional<QString> permissions;
    std::optional<LocalFunction> localFunction; // absent acts as none
    std::optional<qint64> noticeDays;           // absent means 3 to the watches
    std::optional<bool> allowLocalCreation;     // only an explicit false forbids

    Bot() = default; // blank, for reading
    Bot(QString name, QString role, QString department, QString color, QString routine, QUuid id = newId())
        : id(id), name(std::move(name)), role(std::move(role)), department(std::move(department)),
          color(std::move(color)), routine(std::move(routine)) {}

    bool isSuspended() const { return suspended.value_or(false); }
    LocalFunction function() const { return localFunction.value_or(LocalFunction::none); }
    RECORD_MEMBERS(Bot)

    template <class F>
    static void fields(F &&f)
    {
        f("id", &Bot::id);
        f("name", &Bot::name);
        f("role", &Bot::role);
        f("department", &Bot::department);
        f("color", &Bot::color);
        f("routine", &Bot::routine);
        f("appearance", &Bot::appearance);
        f("suspended", &Bot::suspended);
        f("permissions", &Bot::permissions);
        f("localFunction", &Bot::localFunction);
        f("noticeDays", &Bot::noticeDays);
        f("allowLocalCreation", &Bot::allowLocalCreation);
    }
};

JSON_RECORD(Bot)
