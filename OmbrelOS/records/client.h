#pragma once
// Client dossiers, knowledge pages, monthly content routines and saved
// project templates of a space. Plain values identified by `id`: they
// accept any content, the screens and operations that use them check it.
#include "core/json_fwd.h"
#include "records/task.h"

struct WorkClient {
    QUuid id;
    QString name;
    QString contact;
    QString email;
    QString brief;
    QString goals;
    QString voice;
    std::optional<Bytes> image;     // PNG or JPEG file bytes
    std::optional<QString> symbol;  // symbol shown when there is no image
    std::optional<QString> color;   // palette colour name of the badge
    std::optional<qint64> frequency; // publications per week; absent = not yet asked
    bool archived = false;

    WorkClient() = default; // blank, for reading
    explicit WorkClient(QString name);
    RECORD_MEMBERS(WorkClient)

    template <class F>
    static void fields(F &&f)
    {
        f("id", &WorkClient::id);
        f("name", &WorkClient::name);
        f("contact", &WorkClient::contact);
        f("email", &WorkClient::email);
        f("brief", &WorkClient::brief);
        f("goals", &WorkClient::goals);
        f("voice", &WorkClient::voice);
        f("image", &WorkClient::image);
        f("symbol", &WorkClient::symbol);
        f("color", &WorkClient::color);
        f("frequency", &WorkClient::frequency);
        f("archived", &WorkClient::archived);
    }
};

// A knowledge page, common to the space (no clientID) or of one client.
// Only confirmed, unarchived pages reach the agents.
struct Knowledge {
    static QString userSource(); // "Introduzido pelo utilizador"

    std::optional<QUuid> tableID;
    QUuid id;
    QString title;
    QString text;
    std::optional<QUuid> clientID;
    QString source;
    bool confirmed = true;
    Instant date;
    bool archived = false;

    Knowledge() = default; // blank, for reading
    // `date` defaults to the moment the page is made.
    Knowledge(QString title, QString text, Instant date);
    RECORD_MEMBERS(Knowledge)

    template <class F>
    static void fields(F &&f)
    {
        f("tableID", &Knowledge::tableID);
        f("id", &Knowledge::id);
        f("title", &Knowledge::title);
        f("text", &Knowledge::text);
        f("clientID", &Knowledge::clientID);
        f("source", &Knowledge::source);
        f("confirmed", &Knowledge::confirmed);
        f("date", &Knowledge::date);
        f("archived", &Knowledge::archived);
    }
};

struct MonthlyRoutine {
    QUuid id;
    QUuid clientID;
    std::optional<QUuid> agentID; // absent: the generated tasks stay with the user
    bool enabled = true;

    MonthlyRoutine() = default; // blank, for reading
    explicit MonthlyRoutine(QUuid clientID, std::optional<QUuid> agentID = std::nullopt, bool enabled = true);
    RECORD_MEMBERS(MonthlyRoutine)

    template <class F>
    static void fields(F &&f)
    {
        f("id", &MonthlyRoutine::id);
        f("clientID", &MonthlyRoutine::clientID);
        f("agentID", &MonthlyRoutine::agentID);
        f("enabled", &MonthlyRoutine::enabled);
    }
};

// A project saved as a template: copies of its tasks (ids and links kept)
// and the moment their due dates are measured from.
struct ProjectTemplate {
    QUuid id;
    QString name;
    QList<WorkTask> tasks;
    Instant anchor;

    ProjectTemplate() = default; // blank, for reading
    ProjectTemplate(QString name, QList<WorkTask> tasks, Instant anchor);
    RECORD_MEMBERS(ProjectTemplate)

    template <class F>
    static void fields(F &&f)
    {
        f("id", &ProjectTemplate::id);
        f("name", &ProjectTemplate::name);
        f("tasks", &ProjectTemplate::tasks);
        f("anchor", &ProjectTemplate::anchor);
    }
};

JSON_RECORD(WorkClient)
JSON_RECORD(Knowledge)
JSON_RECORD(MonthlyRoutine)
JSON_RECORD(ProjectTemplate)
