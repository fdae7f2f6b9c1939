/*
 * Exercises the operations on a workspace's attachments: reading a file into a record within size
 * limits, appending, listing, archiving and exporting, plus the texts shown for names and sizes.
 * Disk tests work in a temporary folder, and records that need no file are built in memory. Failed
 * operations are compared by the Portuguese message they give, with an empty message standing for
 * success. Reading takes the workspace only to measure it; a record joins the workspace through a
 * separate append.
 */
#include "faulty_folder.h"
#include "library_fixtures.h"

#include "library/attachments.h"

#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <sys/stat.h>

namespace {
// Built from local time because the last test expects the local date, 4 March 2026, in its text.
const Instant kNow = Days::local(2026, 3, 4, 10, 0);

// Builds a record without going through readFile, so a workspace can be filled without creating
// files. The archived flag is set afterwards because a new record starts unarchived.
WorkAttachment held(const QString &name, qsizetype size, bool archived = false)
{
    WorkAttachment a(name, Bytes(QByteArray(size, 'x')), std::nullopt, std::nullopt, kNow);
    a.archived = archived;
    return a;
}

struct Import : ::testing::Test {
    QTemporaryDir dir;
    // Tests may ask for the same name again with another size; the limits test reuses one file
    // name for all its rows.
    QString file(const QString &name, qsizetype size)
    {
        const QString path = dir.filePath(name);
        libfix::writeFile(path, QByteArray(size, 'a'));
        return path;
    }
};
} // namespace

TEST_F(Import, LimitsHoldForTheBytesReadAndCountArchivedFiles)
{
    // 20 archived files of 1,000,000 bytes and one of 971,420: 20,971,420 in all.
    WorkspaceData nearlyFull;
    for (int i = 0; i < 20; ++i)
        Attachments::append(nearlyFull, held(QStringLiteral("a%1").arg(i), 1'000'000, true));
    Attachments::append(nearlyFull, held(QStringLiteral("b"), 971'420));
    // This total is 100 bytes short of 20 MiB (20,971,520), so the 100-byte row just fits and the
    // 101-byte row does not. If archived records were left out of the sum, it would be only
    // 971,420 and the test would stop here.
    ASSERT_EQ(Attachments::spaceBytes(nearlyFull), 20'971'420);

    const struct {
        const char *name;
        WorkspaceData space;
        qsizetype size;
        QString refusal;
    } rows[] = {
        {"exactly 1 MiB", {}, 1'048'576, {}},
        {"one byte over 1 MiB", {}, 1'048'577, Attachments::fileTooLarge()},
        {"fills the space exactly", nearlyFull, 100, {}},
        {"one byte past the space", nearlyFull, 101, Attachments::spaceFull()},
        {"empty file", {}, 0, {}},
    };
    for (const auto &r : rows) {
        const QString path = file(QStringLiteral("f.bin"), r.size);
        // One comparison covers both outcomes, since an accepted file gives an empty message.
        // Accepted files are then read a second time to check their size, which works because the
        // first read added nothing to the space.
        EXPECT_EQ(refusal([&] { Attachments::readFile(path, r.space, {}, kNow); }), r.refusal) << r.name;
        if (r.refusal.isEmpty()) {
            EXPECT_EQ(Attachments::readFile(path, r.space, {}, kNow).data.size(), r.size) << r.name;
        }
    }
}

TEST_F(Import, ReadsOnlyRegularFilesWithoutBlocking)
{
    const QString fifo = dir.filePath(QStringLiteral("pipe"));
    // The pipe must exist, or the next check would get the message for a missing file instead.
    // Mode 0600 lets the owner open it, so permissions are not the reason for the refusal.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // A pipe with no writer would block a plain open: refused at once.
    EXPECT_EQ(refusal([&] { Attachments::readFile(fifo, {}, {}, kNow); }),
              QStringLiteral("«pipe» não é um ficheiro comum e não pode ser anexado."));
    // For a folder only the presence of a message is checked, not its wording.
    EXPECT_EQ(refusal([&] { Attachments::readFile(dir.path(), {}, {}, kNow); }).isEmpty(), false);
    EXPECT_EQ(refusal([&] { Attachments::readFile(dir.filePath(QStringLiteral("nada")), {}, {}, kNow); }),
              QStringLiteral("Não foi possível ler o ficheiro «nada»: o ficheiro ou a pasta não existe"));
}

TEST_F(Import, NamesTheFileAndLinksTheChosenProject)
{
    const QString path = file(QStringLiteral("relatório final.pdf"), 10);
    const QUuid project = newId();
    const WorkAttachment a = Attachments::readFile(path, {}, uuidText(project), kNow);
    EXPECT_EQ(a.name, QStringLiteral("relatório final.pdf"));
    EXPECT_EQ(a.projectID, project);
    EXPECT_FALSE(a.taskID);
    EXPECT_FALSE(a.archived);
    EXPECT_EQ(a.date, kNow);
    // Text that is not an id gives a record without a project instead of a refusal. Reading the
    // same file again also makes a new id, so two imports stay separate records.
    const WorkAttachment again = Attachments::readFile(path, {}, QStringLiteral("não é um id"), kNow);
    EXPECT_FALSE(again.projectID);
    EXPECT_NE(again.id, a.id);

    WorkspaceData space;
    // The list is optional and absent until the first append creates it; later appends go to the
    // end.
    EXPECT_FALSE(space.attachments);
    Attachments::append(space, a);
    Attachments::append(space, again);
    EXPECT_EQ(pluck(space.attachments, &WorkAttachment::id), (QList<QUuid>{a.id, again.id}));
}

TEST(Attachments, ListingFiltersByArchiveProjectAndName)
{
    const QUuid project = newId();
    WorkspaceData space;
    WorkAttachment report = held(QStringLiteral("relatório.pdf"), 3);
    report.projectID = project;
    Attachments::append(space, report);
    Attachments::append(space, held(QStringLiteral("Fatura Maio.txt"), 3));
    Attachments::append(space, held(QStringLiteral("antigo.csv"), 3, true));
    const auto names = [&](bool archive, const QString &p, const QString &q) {
        return pluck(Attachments::listed(space, archive, p, q), &WorkAttachment::name);
    };
    // An empty project and an empty search each mean no filter. The archive flag picks one side or
    // the other, so archived and current files never appear in the same listing here.
    EXPECT_EQ(names(false, {}, {}), (QStringList{"relatório.pdf", "Fatura Maio.txt"}));
    EXPECT_EQ(names(true, {}, {}), QStringList{"antigo.csv"});
    EXPECT_EQ(names(false, uuidText(project), {}), QStringList{"relatório.pdf"});
    EXPECT_EQ(names(false, uuidText(project).toLower(), {}), QStringList()); // the picker holds the canonical form
    EXPECT_EQ(names(false, {}, QStringLiteral("PDF")), QStringList{"relatório.pdf"});
    // Case is ignored for accented letters too, but the accent itself counts: the next search,
    // without it, finds nothing.
    EXPECT_EQ(names(false, {}, QStringLiteral("RELATÓRIO")), QStringList{"relatório.pdf"});
    EXPECT_EQ(names(false, {}, QStringLiteral("relatorio")), QStringList());
    // The search text is not trimmed. A single space matches only the name that contains one.
    EXPECT_EQ(names(false, {}, QStringLiteral(" ")), QStringList{"Fatura Maio.txt"});
    // A letter with a combining accent is the same letter.
    EXPECT_EQ(names(false, {}, QStringLiteral("relato\u0301rio")), QStringList{"relatório.pdf"});
    EXPECT_EQ(names(false, {}, QStringLiteral("bytes")), QStringList()); // the size line is not searched
}

TEST(Attachments, ArchivingFlipsTheFlagOfTheFirstMatchOnly)
{
    WorkspaceData space;
    WorkAttachment a = held(QStringLiteral("a"), 1);
    a.taskID = newId();
    Attachments::append(space, a);
    Attachments::toggleArchived(space, a.id);
    EXPECT_TRUE(space.attachments->at(0).archived);
    // Archiving changes the flag in place and must keep the other fields, such as a task link.
    EXPECT_EQ(space.attachments->at(0).taskID, a.taskID);
    Attachments::toggleArchived(space, a.id);
    EXPECT_FALSE(space.attachments->at(0).archived);
    Attachments::toggleArchived(space, newId()); // unknown: nothing
    WorkspaceData none;
    Attachments::toggleArchived(none, a.id);
    // Toggling in a workspace without a list must not create an empty one.
    EXPECT_FALSE(none.attachments);
}

TEST(Attachments, ExportWritesTheBytesAsTheyAre)
{
    QTemporaryDir dir;
    QByteArray bytes(70'000, Qt::Uninitialized);
    for (char &c : bytes)
        c = char(QRandomGenerator::global()->bounded(256));
    // Random data might hold no zero byte, so one is forced at the start. Code that treated the
    // data as a C string would then write nothing.
    bytes[0] = '\0';
    const WorkAttachment a(QStringLiteral("dados.bin"), Bytes(bytes), std::nullopt, std::nullopt, kNow);
    const QString path = dir.filePath(QStringLiteral("copia.bin"));
    // A file already stands at the target, so the export has to replace its contents; appending
    // would leave the old text in front and fail the comparison below.
    libfix::writeFile(path, "conteúdo antigo, mais longo do que nada");
    Attachments::exportTo(a, path);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), bytes);
    // Imported again, the copy is the same file.
    EXPECT_EQ(Attachments::readFile(path, {}, {}, kNow).data.data(), bytes);

    const QString nowhere = dir.filePath(QStringLiteral("falta/copia.bin"));
    // The folder "falta" does not exist. Only the start of the message is compared, leaving the
    // reason after the colon open.
    EXPECT_TRUE(refusal([&] { Attachments::exportTo(a, nowhere); })
                    .startsWith(QStringLiteral("Não foi possível escrever o ficheiro «%1»: ").arg(nowhere)));

    // On a full disk, whether it refuses the first byte or takes a part of
    // the file first, the user is told the disk is full, the file there
    // stays as it was and nothing is left beside it.
    const WorkAttachment small(QStringLiteral("nota.txt"), Bytes(QByteArray("uma nota curta")), std::nullopt, std::nullopt, kNow);
    // The short note is 14 bytes and the other record 70,000, large enough for a nearly full disk
    // to take a part before failing.
    const struct {
        const char *disk;
        int mode;
        const WorkAttachment &exported;
    } fulls[] = {{"full", FAULTY_FOLDER_FULL, small}, {"nearly full", FAULTY_FOLDER_NEARLY_FULL, a}};
    for (const auto &full : fulls) {
        SCOPED_TRACE(full.disk);
        QString told;
        {
            // The inner block ends the faulty folder's lifetime before the results are inspected,
            // which is why the message is declared outside it.
            FaultyFolder faulty(dir.path(), full.mode);
            told = refusal([&] { Attachments::exportTo(full.exported, path); });
        }
        EXPECT_EQ(told, QStringLiteral("O disco está cheio: não foi possível escrever o ficheiro «%1». "
                                       "Liberta espaço e tenta de novo.").arg(path));
        QFile kept(path);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        // The target still holds the 70,000 bytes from the successful export above, so a truncated
        // or partly written file would show here.
        EXPECT_EQ(kept.readAll(), bytes);
        // Hidden files are listed as well, so a leftover temporary file with a leading dot would
        // be noticed.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"copia.bin"});
    }
}

TEST(Attachments, ProposedNameIsTheLastComponentWithoutControls)
{
    const struct {
        QString stored, proposed;
    } rows[] = {
        {"relatório.pdf", "relatório.pdf"},
        {"../../.bashrc", ".bashrc"},
        {"/etc/passwd", "passwd"},
        {"pasta/", ""},
        {"..", ""},
        {"a\nb\tc\u0007.txt", "abc.txt"},
        {"x/\u0001..", ""},
    };
    for (const auto &r : rows)
        EXPECT_EQ(Attachments::proposedName(r.stored), r.proposed) << r.stored.toStdString();
}

TEST(Attachments, SizesReadInDecimalUnits)
{
    // The unit is chosen after rounding: 999,499 gives 999 KB, while 999,500 would round to 1000
    // KB and so becomes 1 MB. KB values are whole; MB values keep one decimal unless it is zero,
    // so 1,260,000 reads 1,3 MB and 20,971,520 reads 21 MB.
    const struct {
        qint64 bytes;
        const char *text;
    } rows[] = {
        {0, "0 bytes"}, {1, "1 byte"}, {999, "999 bytes"}, {1000, "1 KB"}, {1499, "1 KB"},
        {1500, "2 KB"}, {999'499, "999 KB"}, {999'500, "1 MB"}, {1'048'576, "1 MB"}, {1'260'000, "1,3 MB"},
        {20'971'520, "21 MB"},
    };
    for (const auto &r : rows)
        EXPECT_EQ(Attachments::sizeText(r.bytes), QString::fromUtf8(r.text)) << r.bytes;
    EXPECT_EQ(Attachments::sizeAndDate(held(QStringLiteral("x"), 1000)), QStringLiteral("1 KB · 4 de mar. de 2026"));
}
