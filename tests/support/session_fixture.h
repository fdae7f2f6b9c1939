#pragma once
// The fixture of a connector session's tests: a fresh store whose active
// space the session serves, an in-memory keyring, and what the session
// writes into its screen's form, recorded in order.
#include "platform/memory_secret_store.h"
#include "world/store.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <string>

#include "until.h"
#include "writes.h"

template <class Session>
struct SessionTest : ::testing::Test {
    using Field = typename Session::Field;

    QTemporaryDir dir;
    FixedClock clock;
    std::unique_ptr<Store> store;
    MemorySecretStore secrets;
    QUuid space;
    std::unique_ptr<Session> session;
    QList<std::pair<Field, QString>> fills;

    explicit SessionTest(Instant now) : clock(now) {}

    void SetUp() override
    {
        store = std::make_unique<Store>(Store::Options{dir.path(), &clock});
        drive::follow(*store);
        space = *store->world().activeSpaceID;
    }
    // The session goes first, while what it reaches out through still stands.
    void TearDown() override { session.reset(); }
    // A session as its screen makes it when shown, reaching out through
    // `facility` (none: a program without it).
    template <class Facility>
    std::unique_ptr<Session> open(Facility *facility)
    {
        auto s = std::make_unique<Session>(*store, facility, &secrets, clock, space);
        QObject::connect(s.get(), &Session::fill, [this](Field f, const QString &t) { fills.append({f, t}); });
        s->open();
        return s;
    }
    // Runs the event loop until `done` holds; after 20 seconds the test
    // fails, saying what it waited for.
    template <class Done>
    static void waitFor(Done done, const std::string &what, Here at = {})
    {
        drive::until(done, 20000, what, at);
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    // The session's job ended, and what it stored is written.
    void waitIdle(Here at = {})
    {
        waitFor([this] { return !session->job().busy(); }, "the session's job to end", at);
        drive::written(*store, at);
    }
};
