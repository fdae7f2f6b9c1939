#pragma once
// A connector's screen over a store of its own, in a shown window, with the
// services a screen gets: what the connections hub and each connector's
// setup panel are tested in.
#include "drive.h"
#include "need.h"
#include "store_fixtures.h"
#include "testing.h"

#include "agents/services/runner.h"
#include "calendar/services/bridge.h"
#include "platform/memory_secret_store.h"
#include "platform/qt_http_client.h"
#include "ui/services.h"
#include "world/store.h"
#include "writes.h"

#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QWidget>

#include <memory>
#include <string>

// Presses the button `name` of `view` from the keyboard (it takes the
// keyboard, then Space), as a user who hears the screen does, and waits
// until the job it started is over or the view is gone.
template <class View>
void pressAndWait(const QPointer<View> &view, const char *name, Here at = {})
{
    QPushButton *button = need<QPushButton>(view.data(), QString::fromLatin1(name), at);
    button->setFocus(Qt::TabFocusReason);
    drive::key(button, Qt::Key_Space, at);
    drive::until([&view] { return !view || !view->busy(); }, 20000, std::string("the job of ") + name, at);
    drive::settle();
}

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
        drive::follow(*store);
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
