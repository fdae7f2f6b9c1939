#pragma once
// A connector's screen over a store of its own, in a shown window, with the
// services a screen gets: what the connections hub and each connector's
// setup panel are tested in.
#include "need.h"
#include "store_fixtures.h"
#include "testing.h"

#include "agents/services/runner.h"
#include "calendar/services/bridge.h"
#include "platform/memory_secret_store.h"
#include "platform/qt_http_client.h"
#include "ui/services.h"
#include "world/store.h"

#include <QDir>
#include <QLabel>
#include <QTemporaryDir>
#include <QWidget>

#include <memory>

struct ConnectorScreen : ::testing::Test, Lookups<> {
    QTemporaryDir dir;
    FixedClock clock{Days::local(2026, 12, 14, 9, 30)};
    std::unique_ptr<Store> store;
    AgentRunner runner;
    CalendarBridge calendar;
    MemorySecretStore secrets;
    QtHttpClient http;
    QWidget window;
    QUuid space;

    void SetUp() override
    {
        store = std::make_unique<Store>(Store::Options{dir.path(), &clock});
        space = *store->world().activeSpaceID;
        window.resize(900, 900);
        window.show();
    }
    Services services() { return Services{*store, clock, runner, calendar, &http, &secrets}; }
    WorkspaceData data() const { return store->world().data(space); }

    const QObject *lookIn() const override { return &window; }
    static QStringList texts(const QList<QLabel *> &labels)
    {
        QStringList out;
        for (QLabel *l : labels)
            if (l->isVisibleTo(l->window()))
                out << l->text();
        return out;
    }
    static void snapshot(QWidget *w, const QString &name)
    {
        const QString folder = qEnvironmentVariable("OMBREL_GALLERY_DIR");
        if (!folder.isEmpty()) {
            QDir().mkpath(folder);
            w->grab().save(folder + u'/' + name + QStringLiteral(".png"));
        }
    }
};
