/*
 * Checks WorkspaceRecord, which holds a task, project, event, note or inbox item and answers
 * questions about it, and upsert, which stores a record in a list by id. The first is tested by
 * wrapping one record of each type, the second by the resulting positions and contents.
 */
#include "testing.h"

#include "core/json_impl.h"
#include "records/reference.h"

TEST(WorkspaceRecordReference, KindLabelTestsAndIdFollowTheHeldRecord)
{
    const WorkTask task(QStringLiteral("t"));
    const WorkProject project(QStringLiteral("p"));
    const WorkEvent event(QStringLiteral("e"), Instant{0});
    const WorkNote note(QStringLiteral("n"));
    // Comes from mail and has an external id, yet the expected label is still Pedido manual: the
    // label does not follow the source.
    WorkInbox imported(QStringLiteral("i"), Instant{0}, {}, WorkInbox::mailSource());
    imported.externalID = QStringLiteral("<x@y>");

    // The note row is false four times, so a note is told apart by its kind or by which().
    struct Case { WorkspaceRecord record; QUuid id; const char *kind; bool isTask, isProject, isEvent, isInbox; } cases[] = {
        {task, task.id, "Tarefa", true, false, false, false},
        {project, project.id, "Projeto", false, true, false, false},
        {event, event.id, "Compromisso", false, false, true, false},
        {note, note.id, "Nota", false, false, false, false},
        {imported, imported.id, "Pedido manual", false, false, false, true},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.record.id(), c.id) << c.kind;
        EXPECT_EQ(c.record.kind(), QString::fromUtf8(c.kind));
        EXPECT_EQ(c.record.isTask(), c.isTask) << c.kind;
        EXPECT_EQ(c.record.isProject(), c.isProject) << c.kind;
        EXPECT_EQ(c.record.isEvent(), c.isEvent) << c.kind;
        EXPECT_EQ(c.record.isInbox(), c.isInbox) << c.kind;
    }
}

TEST(WorkspaceRecordReference, HoldsACopy)
{
    WorkNote note(QStringLiteral("Original"));
    WorkspaceRecord ref(note);
    ASSERT_NE(ref.note(), nullptr);
    // Asking for a type that is not held gives a null pointer, so callers must test it before use.
    EXPECT_EQ(ref.task(), nullptr);
    // The pointer leads into the record's own copy, so the edit does not reach the local note.
    ref.note()->title = QStringLiteral("Editada");
    EXPECT_EQ(note.title, QStringLiteral("Original"));
    EXPECT_EQ(ref.note()->title, QStringLiteral("Editada"));
    EXPECT_EQ(ref.which(), WorkspaceRecord::Case::note);
}

TEST(Upsert, ReplacesTheFirstMatchInPlaceOrAppends)
{
    QList<WorkNote> list;
    const WorkNote first(QStringLiteral("a"));
    upsert(list, first);
    ASSERT_EQ(list.size(), 1);

    for (const char *t : {"b", "c", "d", "e"})
        list.append(WorkNote(QString::fromLatin1(t)));
    const QList<WorkNote> before = list;

    // Replace position 2 of 5: every field of the stored one goes.
    WorkNote changed = list.at(2);
    changed.title = QStringLiteral("C");
    changed.text = QStringLiteral("novo");
    changed.projectID = newId();
    upsert(list, changed);
    ASSERT_EQ(list.size(), 5);
    EXPECT_EQ(json::encode(list.at(2)), json::encode(changed));
    for (int i : {0, 1, 3, 4})
        EXPECT_EQ(json::encode(list.at(i)), json::encode(before.at(i)));

    const WorkNote fresh(QStringLiteral("f"));
    upsert(list, fresh);
    ASSERT_EQ(list.size(), 6);
    EXPECT_EQ(list.last().id, fresh.id);

    // Duplicated ids: only the first is replaced.
    QList<WorkTask> tasks{WorkTask(QStringLiteral("x"))};
    // Shares the id of the first task, as third does below. The upsert must replace index 0 and
    // leave this one at index 1.
    WorkTask dup = tasks.at(0);
    dup.title = QStringLiteral("segundo");
    tasks.append(dup);
    WorkTask third = tasks.at(0);
    third.title = QStringLiteral("terceiro");
    upsert(tasks, third);
    ASSERT_EQ(tasks.size(), 2);
    EXPECT_EQ(tasks.at(0).title, QStringLiteral("terceiro"));
    EXPECT_EQ(tasks.at(1).title, QStringLiteral("segundo"));
}
