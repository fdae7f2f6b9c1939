/*
 * Records are built as members, linked and flagged in SetUp, then written in one commit and made
 * active. The members remain the test's own copies: changing one leaves the store as it was until
 * putTask writes it, and studioData and storedTask read back what the store holds.
 */
#pragma once
// A store on a temporary folder with a small campus: the seeded personal
// office, and the design studio "Estúdio" (active) with two agents, two
// clients, three projects and three tasks.
#include "testing.h"

#include "records/reference.h"
#include "world/campus.h"
#include "world/store.h"
#include "writes.h"

#include <QTemporaryDir>
#include <memory>

struct CampusFixture : ::testing::Test {
    QTemporaryDir dir;
    FixedClock clock{Days::local(2026, 12, 13, 10)};
    // Declared after the folder and the clock it uses, so it is destroyed before them.
    std::unique_ptr<Store> store;

    QUuid office, studio;
    Bot marta{QStringLiteral("Marta"), QStringLiteral("Design"), QStringLiteral("Criação"), QStringLiteral("Azul"), {}};
    Bot rui{QStringLiteral("Rui"), QStringLiteral("Texto"), QStringLiteral("Criação"), QStringLiteral("Lima"), {}};
    WorkClient ana{QStringLiteral("Ana")}, velha{QStringLiteral("Velha")};
    WorkProject site{QStringLiteral("Site")}, arquivo{QStringLiteral("Arquivo")}, livre{QStringLiteral("Livre")};
    WorkTask a{QStringLiteral("A")}, b{QStringLiteral("B")}, c{QStringLiteral("C")};

    void SetUp() override
    {
        store = std::make_unique<Store>(Store::Options{dir.path() + QStringLiteral("/data"), &clock});
        drive::follow(*store);
        ASSERT_FALSE(store->error()) << store->error()->toStdString();
        office = *store->world().activeSpaceID;

        // Flags and links must be set before the lists below copy these records. Task a leads
        // through site to ana; b and c get no project here.
        rui.suspended = true;
        velha.archived = true;
        site.clientID = ana.id;
        arquivo.archived = true;
        a.projectID = site.id;
        b.archived = true;
        c.status = WorkStatus::done;

        CampusSpace s =
            Campus::starter(QStringLiteral("Estúdio"), QStringLiteral("Design"), QStringLiteral("paintbrush"));
        studio = s.id;
        s.bots = QList<Bot>{marta, rui};
        WorkspaceData d;
        d.clients = QList<WorkClient>{ana, velha};
        d.projects = {site, arquivo, livre};
        d.tasks = {a, b, c};
        s.work = d;
        ASSERT_TRUE(committed(*store, [&](World &w) { w.spaces->append(s); }));
        opened(*store, studio);
        ASSERT_EQ(store->world().activeSpaceID, studio);
    }

    // The studio's records as stored now.
    WorkspaceData studioData() const { return store->world().data(studio); }
    std::optional<WorkTask> storedTask(const QUuid &id, const QUuid &space) const
    {
        // This local copy keeps the list alive while t points into it; the task itself is copied
        // out on return.
        const WorkspaceData d = store->world().data(space);
        const WorkTask *t = firstWithId(d.tasks, id);
        return t ? std::optional<WorkTask>(*t) : std::nullopt;
    }
    void putTask(const WorkTask &t)
    {
        // A failed assertion here leaves only putTask, so the calling test runs on unless it
        // checks HasFatalFailure.
        ASSERT_TRUE(updated(*store, [&](WorkspaceData &d) { upsert(d.tasks, t); }));
    }
};
