/*
 * Pins down the text that AgentContext::input builds for an agent's task, and the cases in which
 * it refuses to build one. Space sets up a task, its project, two clients and five knowledge
 * pages, and each test alters a fresh copy before calling input or refusal. The expected text is
 * compared character by character, so key order, escaping and the spelling of ids are part of what
 * is tested. The refusal tests compare messages, including which one wins when several reasons
 * hold at once.
 */
#include "shared_fixtures.h"
#include "testing.h"

#include "agents/context.h"

namespace {

QUuid uuid(const char *text) { return QUuid(QString::fromLatin1(text)); }

// Builds a page whose fields are fixed apart from the arguments, so its encoded form can be
// written out by hand. A page with no client is general knowledge.
Knowledge page(const char *id, const QString &title, std::optional<QUuid> client, bool confirmed = true,
               bool archived = false)
{
    Knowledge k;
    k.id = uuid(id);
    k.title = title;
    k.text = QStringLiteral("Texto de ") + title;
    k.clientID = client;
    k.source = QStringLiteral("Introduzido pelo utilizador");
    k.confirmed = confirmed;
    // A quarter of a second is exact in binary, so the date prints as 787000000.25 with no
    // rounding digits.
    k.date = Instant{787000000.25};
    k.archived = archived;
    return k;
}

// A space with one agent's task in a project of a client, the client's
// knowledge and some that must stay out.
struct Space {
    Bot agent = fixture::agent(QStringLiteral("Marta"));
    WorkspaceData data;
    WorkTask task;
    QUuid client = uuid("{0a1b2c3d-0000-4000-8000-00000000000c}");
    QUuid other = uuid("{0a1b2c3d-0000-4000-8000-00000000000d}");

    // Builds the whole scene with links by id: task to project, project to client, and task to
    // agent. Tests rely on positions in the lists, so keep the order when adding entries.
    Space()
    {
        WorkClient c(QStringLiteral("Café Lusitano"));
        c.id = client;
        c.brief = QStringLiteral("Pastelaria/café");
        c.goals = QStringLiteral("Mais \"clientes\"");
        c.voice = QStringLiteral("Próxima");
        c.frequency = 3;
        // Contact and email are filled in on purpose: the expected document has neither, which
        // shows that they stay out of the text.
        c.contact = QStringLiteral("não sai");
        c.email = QStringLiteral("nao@sai.pt");
        WorkClient o(QStringLiteral("Outro"));
        o.id = other;
        // The task's client is second, so taking the first client in the list would be caught.
        // Tests reach it as index 1.
        data.clients = QList<WorkClient>{o, c};
        WorkProject p(QStringLiteral("Campanha"));
        p.clientID = client;
        data.projects.append(p);

        Knowledge common = page("{a0000000-0000-4000-8000-000000000001}", QStringLiteral("Comum"), std::nullopt);
        common.tableID = uuid("{b0000000-0000-4000-8000-0000000000ff}");
        // Only the first two pages belong in the document. The others each fail one condition: not
        // confirmed, archived, or tied to another client. Later tests use index 1 for the client's
        // page and index 2 for the unconfirmed one.
        data.knowledge = QList<Knowledge>{
            common,
            page("{a0000000-0000-4000-8000-000000000002}", QStringLiteral("Do cliente"), client),
            page("{a0000000-0000-4000-8000-000000000003}", QStringLiteral("Por rever"), client, false),
            page("{a0000000-0000-4000-8000-000000000004}", QStringLiteral("Arquivada"), client, true, true),
            page("{a0000000-0000-4000-8000-000000000005}", QStringLiteral("De outro"), other),
        };

        task = WorkTask(QStringLiteral("Post/Instagram"));
        task.detail = QStringLiteral("Linha 1\nLinha \\2\\");
        task.projectID = p.id;
        task.agentID = agent.id;
        task.comments = QList<WorkComment>{WorkComment(QStringLiteral("Primeiro"), Instant{1}),
                                           WorkComment(QStringLiteral("Segundo"), Instant{2})};
        // The list receives a copy. input() is given the member `task`, so tests that change
        // s.task leave the copy in data.tasks as it was.
        data.tasks.append(task);
    }
    ContextInput input() const { return AgentContext::input(task, data, agent); }
    // Gives the message of the refusal. The cases that should be accepted expect an empty string.
    QString refusal() const
    {
        return ::refusal([&] { input(); });
    }
};

} // namespace

TEST(AgentContext, WritesTheExactDocument)
{
    Space s;
    const ContextInput in = s.input();
    // Slashes come out as \/, ids in capitals although they were given in small letters, and
    // accented letters as they are. Unset fields have no key at all: the general page lacks
    // clientID and the client's page lacks tableID. Comments are reduced to their texts, without
    // dates.
    const QString expected = QStringLiteral(
        R"({"task":"Post\/Instagram","detail":"Linha 1\nLinha \\2\\","comments":["Primeiro","Segundo"],)"
        R"("client":{"name":"Café Lusitano","brief":"Pastelaria\/café","goals":"Mais \"clientes\"","voice":"Próxima","frequency":3},)"
        R"("knowledge":[)"
        R"({"tableID":"B0000000-0000-4000-8000-0000000000FF","id":"A0000000-0000-4000-8000-000000000001","title":"Comum","text":"Texto de Comum","source":"Introduzido pelo utilizador","confirmed":true,"date":787000000.25,"archived":false},)"
        R"({"id":"A0000000-0000-4000-8000-000000000002","title":"Do cliente","text":"Texto de Do cliente","clientID":"0A1B2C3D-0000-4000-8000-00000000000C","source":"Introduzido pelo utilizador","confirmed":true,"date":787000000.25,"archived":false}]})");
    EXPECT_EQ(in.text, expected);
    EXPECT_EQ(in.clientID, s.client);
    EXPECT_EQ(s.input().text.toUtf8(), in.text.toUtf8()); // same bytes every time
}

TEST(AgentContext, LeavesOutWhatTheTaskDoesNotHave)
{
    Space s;
    // The client is reached only through the project, so dropping the project also drops the
    // client block and the client's own pages. The general page stays. Missing comments still give
    // an empty list rather than no key.
    s.task.projectID.reset();
    s.task.comments.reset();
    ContextInput in = s.input();
    EXPECT_FALSE(in.clientID);
    EXPECT_FALSE(in.text.contains(QStringLiteral("\"client\"")));
    EXPECT_TRUE(in.text.contains(QStringLiteral("\"comments\":[],")));
    EXPECT_TRUE(in.text.contains(QStringLiteral("Comum")));
    EXPECT_FALSE(in.text.contains(QStringLiteral("Do cliente")));

    // A project without a client, or naming none that exists, gives no client either.
    Space t;
    t.data.projects[0].clientID.reset();
    EXPECT_FALSE(t.input().clientID);

    // A client without frequency has exactly the four keys.
    Space u;
    (*u.data.clients)[1].frequency.reset();
    // The closing brace right after voice proves that frequency is left out, not written as null.
    EXPECT_TRUE(u.input().text.contains(
        QStringLiteral(R"("client":{"name":"Café Lusitano","brief":"Pastelaria\/café","goals":"Mais \"clientes\"","voice":"Próxima"},)")));
}

TEST(AgentContext, RefusesInItsOrder)
{
    // The three messages, in the order in which the checks take effect: the agent, then a block on
    // the task, then the client.
    const QString agent = QStringLiteral("Escolhe um agente local ativo para a tarefa.");
    const QString blocked = QStringLiteral("A tarefa está bloqueada. Resolve primeiro as dependências ou o motivo registado.");
    const QString client = QStringLiteral("O cliente deste projeto está arquivado ou indisponível.");
    struct Case {
        const char *name;
        std::function<void(Space &)> change;
        QString expected;
    };
    // Rows that break two rules fix which message comes first. A single space counts as a blocking
    // reason while an empty string does not, and a dependency releases the task only when it is
    // done and not archived. An archived project is no obstacle as long as its client is live.
    const QList<Case> cases = {
        {"suspended agent", [](Space &s) { s.agent.suspended = true; }, agent},
        {"agent explicitly active", [](Space &s) { s.agent.suspended = false; }, QString()},
        {"another agent's task", [](Space &s) { s.task.agentID = newId(); }, agent},
        {"task of no agent", [](Space &s) { s.task.agentID.reset(); }, agent},
        {"suspended and blocked: agent first", [](Space &s) { s.agent.suspended = true; s.task.blockedReason = QStringLiteral("x"); }, agent},
        {"reason of one space", [](Space &s) { s.task.blockedReason = QStringLiteral(" "); }, blocked},
        {"empty reason", [](Space &s) { s.task.blockedReason = QString(); }, QString()},
        {"open dependency", [](Space &s) {
             WorkTask dep(QStringLiteral("Antes"));
             s.data.tasks.append(dep);
             s.task.dependencyIDs = QList<QUuid>{dep.id};
         }, blocked},
        {"done dependency", [](Space &s) {
             WorkTask dep(QStringLiteral("Antes"));
             dep.status = WorkStatus::done;
             s.data.tasks.append(dep);
             s.task.dependencyIDs = QList<QUuid>{dep.id};
         }, QString()},
        {"done but archived dependency", [](Space &s) {
             WorkTask dep(QStringLiteral("Antes"));
             dep.status = WorkStatus::done;
             dep.archived = true;
             s.data.tasks.append(dep);
             s.task.dependencyIDs = QList<QUuid>{dep.id};
         }, blocked},
        {"blocked and client archived: block first", [](Space &s) {
             s.task.blockedReason = QStringLiteral("à espera");
             (*s.data.clients)[1].archived = true;
         }, blocked},
        {"archived client", [](Space &s) { (*s.data.clients)[1].archived = true; }, client},
        {"missing client", [](Space &s) { s.data.projects[0].clientID = newId(); }, client},
        {"archived project, live client", [](Space &s) { s.data.projects[0].archived = true; }, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Space s;
        c.change(s);
        EXPECT_EQ(s.refusal(), c.expected);
    }
}

TEST(AgentContext, ChangesWithWhatItCarries)
{
    const QString before = Space().input().text;
    // Each change must show in the text: a new general page enters, the unconfirmed page enters
    // once confirmed, the client's page leaves once archived, and the client's brief is rewritten.
    const QList<std::function<void(Space &)>> changes = {
        [](Space &s) { s.data.knowledge->append(page("{a0000000-0000-4000-8000-000000000009}", QStringLiteral("Nova"), std::nullopt)); },
        [](Space &s) { (*s.data.knowledge)[2].confirmed = true; },
        [](Space &s) { (*s.data.knowledge)[1].archived = true; },
        [](Space &s) { (*s.data.clients)[1].brief = QStringLiteral("Outro briefing"); },
    };
    for (const auto &change : changes) {
        Space s;
        // Same fixed ids as `before` except the task's own, which is not written.
        change(s);
        EXPECT_NE(s.input().text, before);
    }
    // Finance, notes and other tasks never go in.
    Space s;
    s.data.notes.append(WorkNote(QStringLiteral("Nota privada")));
    s.data.tasks.append(WorkTask(QStringLiteral("Outra tarefa")));
    EXPECT_EQ(s.input().text, before);
}

TEST(AgentContext, RefusesADocumentOf30000BytesOrMore)
{
    const QString tooLarge = QStringLiteral("O contexto ultrapassa 30 KB. Reduz o briefing ou o conhecimento antes de executar.");
    Space s;
    s.task.detail.clear();
    // Size of the document with an empty detail. Each plain 'a' then adds exactly one byte, since
    // it needs no escaping, so the total can be steered to the byte.
    const qsizetype base = s.input().text.toUtf8().size();

    // The largest document accepted: base bytes plus 30000 - 1 - base letters make 29999.
    s.task.detail = QString(AgentContext::maxBytes - 1 - base, QLatin1Char('a'));
    EXPECT_EQ(s.input().text.toUtf8().size(), 29999);

    // One two-byte letter in place of an 'a' makes 30000 bytes of 29999 letters.
    s.task.detail = QString(AgentContext::maxBytes - 2 - base, QLatin1Char('a')) + QStringLiteral("é");
    EXPECT_EQ(s.refusal(), tooLarge);
    // The same limit with ASCII alone: exactly 30000 bytes is already refused.
    s.task.detail = QString(AgentContext::maxBytes - base, QLatin1Char('a'));
    EXPECT_EQ(s.refusal(), tooLarge);
}
