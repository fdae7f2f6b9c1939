#pragma once
// The window as main() builds it, over a world the test seeds, heard
// through Orca (support/orca.h) while the test drives it by keys.
#include "drive.h"
#include "orca.h"
#include "testing.h"

#include "agents/services/openai_gateway.h"
#include "agents/services/runner.h"
#include "app/views/main_window.h"
#include "calendar/services/bridge.h"
#include "core/instant.h"
#include "platform/memory_preferences.h"
#include "platform/memory_secret_store.h"
#include "platform/qt_http_client.h"
#include "ui/services.h"
#include "world/store.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>
#include <functional>
#include <memory>

struct Heard : ::testing::Test, Lookups<> {
    QTemporaryDir dir;
    FixedClock clock{Days::local(2026, 12, 13, 10)};
    std::unique_ptr<Store> store;
    CalendarBridge calendar;
    MemoryPreferences preferences;
    MemorySecretStore secrets;
    QtHttpClient http;
    // The AI provider at OPENAI_BASE_URL (a test's stand-in), with the key
    // in the keyring.
    OpenAIGateway gateway{http, secrets};
    AgentRunner runner{&gateway, &preferences};
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<orca::Reader> reader;

    void TearDown() override
    {
        window.reset();
        drive::settle();
        reader.reset();
    }
    const QObject *lookIn() const override { return window.get(); }

    // The world in the test's folder, onboarded unless `welcome`, changed by
    // `seed`.
    void seed(const std::function<void(World &)> &change = {}, bool welcome = false)
    {
        store = std::make_unique<Store>(Store::Options{dir.path() + QStringLiteral("/data"), &clock});
        ASSERT_FALSE(store->error());
        // Each settle waits for the store's writes, as a user waits for a
        // change to show.
        drive::follow(*store);
        ASSERT_TRUE(committed(*store, [&](World &w) {
            w.onboardingComplete = !welcome;
            if (change)
                change(w);
        }));
        drive::settle();
    }

    // Orca started, then the window shown over the seeded world: true once
    // Orca has said where the keyboard is.
    bool open()
    {
        if (!store)
            seed();
        reader = std::make_unique<orca::Reader>();
        if (!reader->started())
            return false;
        const qsizetype from = reader->mark();
        window = std::make_unique<MainWindow>(Services{*store, store->clock(), runner, calendar, &http, &secrets, nullptr,
                                                       nullptr, nullptr, &preferences});
        window->show();
        window->activateWindow();
        drive::until([] { return QApplication::activeWindow() != nullptr; }, 30000, "the window to be active");
        const bool spoke = reader->waitFor([](const QList<orca::Said> &s) { return !s.isEmpty(); }, from, 30000);
        reader->settle();
        EXPECT_TRUE(spoke) << "Orca said nothing of the window";
        return spoke;
    }

    // Presses `keys` and gives what Orca says from then on until it has
    // been quiet for a while, as one text.
    QString press(const QString &keys, int quietMs = 1500)
    {
        const qsizetype from = reader->mark();
        reader->key(keys);
        reader->settle(quietMs);
        return reader->heard(from);
    }
    // Types `text` where the keyboard is, as a user does, and waits until a
    // text field there holds it: the keys reach the program through the
    // accessibility bus, after xdotool is done when the machine is busy, and
    // a focus moved before then would send the rest of them elsewhere.
    void type(const QString &text)
    {
        auto *field = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        reader->type(text);
        if (!field)
            return;
        QElapsedTimer waited;
        waited.start();
        orca::Reader::turnUntil([&] { return field->text().endsWith(text) || waited.elapsed() >= 20000; });
        EXPECT_TRUE(field->text().endsWith(text)) << field->objectName().toStdString() << " holds "
                                                   << field->text().toStdString();
    }

    // Gives the keyboard to `w` as the program would, and what Orca says.
    QString focus(QWidget *w)
    {
        const qsizetype from = reader->mark();
        w->setFocus(Qt::OtherFocusReason);
        reader->settle();
        return reader->heard(from);
    }
    // Presses `keys` and gives what Orca says once it has said `awaited`
    // and gone quiet.
    QString pressUntil(const QString &keys, const QString &awaited, int quietMs = 1500)
    {
        const qsizetype from = reader->mark();
        reader->key(keys);
        EXPECT_TRUE(reader->waitFor(awaited, from))
            << awaited.toStdString() << " in " << reader->heard(from).toStdString() << "; the keyboard was in "
            << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "no widget");
        reader->settle(quietMs);
        return reader->heard(from);
    }
    // A section opened from the sidebar by Return: what Orca says. An
    // opening is always said; on a busy machine Orca can take longer than a
    // quiet spell to begin (the key first goes round the accessibility bus
    // to it, and comes back to the program when it answers too late).
    QString openSection(const QString &section)
    {
        focus(find<QWidget>(QStringLiteral("section:") + section));
        const qsizetype from = reader->mark();
        reader->key(QStringLiteral("Return"));
        reader->waitFor([](const QList<orca::Said> &s) { return !s.isEmpty(); }, from, 30000);
        reader->settle();
        return reader->heard(from);
    }
    // The sheet in front, or the end of the test.
    QDialog *sheet(Here at = {}) const
    {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<QDialog *>(top); d && d->isVisible())
                return d;
        stopTest("no sheet is open", at);
        return nullptr;
    }
};
