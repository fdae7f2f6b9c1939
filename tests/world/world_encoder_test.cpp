#include "campus_fixtures.h"
#include "store_fixtures.h"

#include "core/json_impl.h"
#include "world/campus.h"
#include "world/database.h"
#include "world/world_codec.h"

#include <QTemporaryDir>
#include <sqlite3.h>

#include <algorithm>
#include <functional>

namespace {
WorkTask longTask(int i)
{
    WorkTask t(QStringLiteral("Tarefa %1 com um título bastante comprido para ocupar texto").arg(i));
    t.detail = QStringLiteral("Pormenores da tarefa %1: rever, confirmar e enviar «orçamento».").arg(i);
    return t;
}

// Two spaces with enough records that their lists are remembered.
World sampleWorld()
{
    QList<CampusSpace> spaces{fixtures::space(QStringLiteral("Loja")), fixtures::space(QStringLiteral("Oficina"))};
    for (CampusSpace &s : spaces) {
        WorkspaceData d;
        for (int i = 0; i < 80; ++i)
            d.tasks.append(longTask(i));
        for (int i = 0; i < 60; ++i)
            d.notes.append(WorkNote(QStringLiteral("Nota %1").arg(i), QStringLiteral("Texto comprido da nota número %1.").arg(i)));
        d.attachments = QList<WorkAttachment>{
            WorkAttachment(QStringLiteral("a.pdf"), Bytes(QByteArray(9000, 'x')), std::nullopt, std::nullopt, Instant{3})};
        s.work = d;
    }
    World w = fixtures::campus(spaces);
    w.scopeVersion = 1;
    w.work = spaces.first().work;
    return w;
}

WorkspaceData &other(World &w) { return *(*w.spaces)[1].work; }

struct Step {
    const char *name;
    std::function<void(World &)> change;
};

// Changes of every kind a list's text may go through.
QList<Step> steps()
{
    return {
        {"nothing", [](World &) {}},
        {"a task added", [](World &w) { w.work->tasks.append(longTask(500)); }},
        {"a title edited in place", [](World &w) { w.work->tasks[3].title = QStringLiteral("Outra"); }},
        // every other way of writing into a list's elements where they lie
        {"a title edited through data()", [](World &w) { w.work->tasks.data()[5].title = QStringLiteral("Dados"); }},
        {"a title edited through an iterator", [](World &w) { w.work->tasks.begin()->title = QStringLiteral("Início"); }},
        {"the tasks sorted where they lie",
         [](World &w) {
             std::sort(w.work->tasks.begin(), w.work->tasks.end(),
                       [](const WorkTask &a, const WorkTask &b) { return a.title > b.title; });
         }},
        {"a note edited through last()", [](World &w) { other(w).notes.last().text = QStringLiteral("Fim"); }},
        {"a same-size list of other tasks",
         [](World &w) {
             QList<WorkTask> tasks;
             for (int i = 0; i < w.work->tasks.size(); ++i)
                 tasks.append(longTask(1000 + i));
             w.work->tasks = tasks;
         }},
        {"an inactive space's task edited", [](World &w) { other(w).tasks[0].title = QStringLiteral("Feita"); }},
        {"the first task removed", [](World &w) { w.work->tasks.removeFirst(); }},
        {"the last note removed", [](World &w) { other(w).notes.removeLast(); }},
        {"the list emptied", [](World &w) { w.work->tasks.clear(); }},
        {"the list refilled", [](World &w) { w.work->tasks.append(longTask(7)); }},
        {"attachment bytes replaced",
         [](World &w) { (*w.work->attachments)[0].data = Bytes(QByteArray(9000, 'y')); }},
        {"the other space made active", [](World &w) { Campus::activate((*w.spaces)[1].id, w); }},
        {"read back from its own text", [](World &w) { w = WorldCodec::decode(WorldCodec::encode(w)); }},
    };
}

} // namespace

// Successive encodings copy the text of unchanged lists; whatever changed,
// and however, the text must be what a fresh encoding writes.
TEST(WorldEncoder, EverySuccessiveVersionEncodesAsAFreshEncoding)
{
    WorldCodec::Encoder encoder;
    World world = sampleWorld();
    Campus::capture(world);
    EXPECT_EQ(encoder.encode(world), WorldCodec::encode(world));
    for (const Step &step : steps()) {
        World next = world;
        step.change(next);
        Campus::capture(next);
        // a version encoded and then dropped, as a failed save drops it
        World dropped = next;
        dropped.work->tasks.append(longTask(9999));
        encoder.encode(dropped);
        world = next;
        EXPECT_EQ(encoder.encode(world), WorldCodec::encode(world)) << step.name;
    }
}

// A database at rest keeps no text of the world: the next save reads what
// it remembers from the row. Whatever changed, the row must be what a fresh
// encoding writes, also when another connection wrote the row meanwhile
// (here with as many bytes, one letter changed).
TEST(WorldEncoder, ASaveAtRestReadsWhatItRemembersFromTheRow)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("world.sqlite"));
    Database db(path);
    World world = sampleWorld();
    Campus::capture(world);
    db.save(world);
    for (const Step &step : steps()) {
        db.rest();
        EXPECT_TRUE(db.lastSaved().isEmpty());
        World next = world;
        step.change(next);
        Campus::capture(next);
        db.save(next);
        world = next;
        EXPECT_EQ(storedRow(dir.path()), WorldCodec::encode(world)) << step.name;
    }

    world.work->tasks.append(longTask(1));
    Campus::capture(world);
    db.save(world);
    db.rest();
    QByteArray elsewhere = storedRow(dir.path());
    const qsizetype at = elsewhere.indexOf("Tarefa 1 com");
    ASSERT_GE(at, 0);
    elsewhere[at] = 'C';
    {
        Database another(path);
        another.saveBytes(elsewhere);
    }
    world.userName = QStringLiteral("Ana");
    db.save(world);
    EXPECT_EQ(storedRow(dir.path()), WorldCodec::encode(world));
}

TEST(WorldEncoder, ALargeListIsCopiedOnlyWhileItsStorageIsShared)
{
    QList<WorkTask> tasks;
    for (int i = 0; i < 80; ++i)
        tasks.append(longTask(i));
    json::TextCache cache;
    auto encode = [&](const QList<WorkTask> &list) {
        json::Writer w;
        w.setCache(&cache);
        json::write(w, list);
        const QByteArray text = w.take();
        cache.finish(text);
        return text;
    };
    const QByteArray first = encode(tasks);
    EXPECT_EQ(cache.count(), 1);
    const quint64 before = cache.hits();
    EXPECT_EQ(encode(QList<WorkTask>(tasks)), first);
    EXPECT_EQ(cache.hits(), before + 1);

    tasks[0].title = QStringLiteral("Mudou");
    const QByteArray changed = encode(tasks);
    EXPECT_EQ(cache.hits(), before + 1);
    EXPECT_EQ(changed, json::encode(tasks));
    EXPECT_EQ(cache.count(), 1); // the old text went with the old version
}
