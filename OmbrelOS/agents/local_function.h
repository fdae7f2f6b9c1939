#pragma once
#include "core/json_fwd.h"

// The routine office work an agent may do without any AI service.
enum class LocalFunction { none, briefing, deadlines, monthlyPlanning, financial };

namespace LocalFunctions {
QString rawValue(LocalFunction f);                        // stored form: the case name
std::optional<LocalFunction> from(const QString &raw);    // exact, case-sensitive
QList<LocalFunction> all();
QString title(LocalFunction f);
QString detail(LocalFunction f);
} // namespace LocalFunctions

// What one execution of a local function left behind.
struct LocalReport {
    QUuid id;
    QUuid agentID;
    LocalFunction function = LocalFunction::none;
    Instant date;
    QString text;

    LocalReport() = default; // blank, for reading
    LocalReport(QUuid agentID, LocalFunction function, Instant date, QString text, QUuid id = newId())
        : id(id), agentID(agentID), function(function), date(date), text(std::move(text)) {}

    template <class F>
    static void fields(F &&f)
    {
        f("id", &LocalReport::id);
        f("agentID", &LocalReport::agentID);
        f("function", &LocalReport::function);
        f("date", &LocalReport::date);
        f("text", &LocalReport::text);
    }
};

namespace json {
void write(Writer &w, LocalFunction v);
void read(Value &v, LocalFunction &out, Context &c);
} // namespace json
JSON_RECORD(LocalReport)
