#pragma once
// A store with the personal office and the studio "Estúdio" (active): the
// agent Marta and her task "Post" in a project of the client Ana, whose
// knowledge is confirmed; a model configured in settings of its own and a
// gateway that answers when the test says so.
#include "testing.h"

#include "agents/services/runner.h"
#include "platform/memory_preferences.h"
#include "world/campus.h"
#include "core/product.h"
#include "world/store.h"
#include "writes.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <memory>

class ScriptedAI final : public AIGateway {
public:
    QString key = QStringLiteral("sk-test");
    QList<AIRequest> requests;
    int stops = 0;
    bool stopsLate = false; // a stop that comes too late: the reply is already on its way

    QString readKey() override { return key; }
    std::function<void()> generate(const AIRequest &request, Done done) override
    {
        requests.append(request);
        auto slot = std::make_shared<Done>(std::move(done));
        m_waiting.append(slot);
        return [this, slot] {
            ++stops;
            if (stopsLate)
                return;
            if (Done d = std::exchange(*slot, nullptr))
                QTimer::singleShot(0, [d] { d(AIOutcome::cancellation()); });
        };
    }
    // Answers the oldest request still waiting.
    bool answer(const AIOutcome &outcome)
    {
        for (auto &slot : m_waiting) {
            if (Done d = std::exchange(*slot, nullptr)) {
                d(outcome);
                return true;
            }
        }
        return false;
    }

private:
    QList<std::shared_ptr<Done>> m_waiting;
};

struct RunnerFixture : ::testing::Test {
    QTemporaryDir dir;
    FixedClock clock{Days::local(2026, 12, 13, 10)};
    std::unique_ptr<Store> store;
    ScriptedAI ai;
    MemoryPreferences preferences;
    AgentRunner runner{&ai, &preferences};

    QUuid office, studio;
    Bot marta{QStringLiteral("Marta"), QStringLiteral("Design"), QStringLiteral("Criação"), QStringLiteral("Azul"),
              QStringLiteral("Escreve posts curtos")};
    WorkClient ana{QStringLiteral("Ana")};
    WorkProject site{QStringLiteral("Site")};
    WorkTask post{QStringLiteral("Post")};
    Knowledge tone{QStringLiteral("Tom"), QStringLiteral("Sem emojis"), Instant{5}};

    void SetUp() override
    {
        preferences.values.clear();
        preferences.set(Setting::aiModel, QStringLiteral("gpt-4.1-mini"));
        ai.key = QStringLiteral("sk-test");
        // A fresh folder each time: some tests start over within one test.
        store = std::make_unique<Store>(Store::Options{dir.path() + QStringLiteral("/data%1").arg(++m_folders), &clock});
        drive::follow(*store);
        ASSERT_FALSE(store->error());
        office = *store->world().activeSpaceID;

        site.clientID = ana.id;
        tone.clientID = ana.id;
        tone.confirmed = false;
        post.projectID = site.id;
        post.agentID = marta.id;
        post.owner = marta.name;
        post.detail = QStringLiteral("Para a semana");

        CampusSpace s = Campus::starter(QStringLiteral("Estúdio"), QStringLiteral("Design"), QStringLiteral("paintbrush"));
        studio = s.id;
        s.bots = QList<Bot>{marta};
        WorkspaceData d;
        d.clients = QList<WorkClient>{ana};
        d.projects = {site};
        d.tasks = {post};
        d.knowledge = QList<Knowledge>{tone};
        s.work = d;
        ASSERT_TRUE(committed(*store, [&](World &w) { w.spaces->append(s); }));
        opened(*store, studio);
        ASSERT_EQ(store->world().activeSpaceID, studio);
    }
    // A start, waited for until its run is written: the request goes out
    // only then.
    void startRun(const WorkTask &task, const QUuid &space)
    {
        runner.start(task, space, *store);
        drive::written(*store);
    }
    // The provider's answer to the oldest request waiting, and what the run
    // made of it, written: whether a request waited.
    bool reply(const AIOutcome &outcome)
    {
        const bool waited = ai.answer(outcome);
        drive::written(*store);
        return waited;
    }
    WorkspaceData data(const QUuid &space) const { return store->world().data(space); }
    WorkspaceData studioData() const { return data(studio); }
    WorkTask storedPost() const
    {
        for (const WorkTask &t : studioData().tasks)
            if (t.id == post.id)
                return t;
        return {};
    }
    QList<AgentRun> runs() const { return studioData().runs.value_or(QList<AgentRun>()); }
    void edit(const std::function<void(WorkspaceData &)> &change, const QUuid &space = {})
    {
        ASSERT_TRUE(committed(*store, [&](World &w) { w.editWorkspace(space.isNull() ? studio : space, change); }));
    }
    void editAgent(const std::function<void(Bot &)> &change)
    {
        ASSERT_TRUE(committed(*store, [&](World &w) {
            for (Bot &b : w.bots)
                if (b.id == marta.id)
                    change(b);
        }));
    }
    int m_folders = 0;
    void settle()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        drive::written(*store);
    }
};
