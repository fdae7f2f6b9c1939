/*
 * Drives the library and search sections as a user would, with real widgets over a store in a
 * temporary folder, and checks both what the screen shows and what the store holds. Tests fill the
 * store, open a section, click or type through the drive helpers and look widgets up by object
 * name. The search fixture builds on the library one and adds a second space before its section
 * opens. Extractions and long searches end through the event loop, so tests wait for them with a
 * time limit. Two tests host the section in a SectionArea instead, to scroll it or to catch its
 * first paint.
 */
#include "testing.h"
#include "faulty_folder.h"
#include "drive.h"
#include "section_area.h"
#include "store_fixtures.h"
#include "../pdf_maker.h"

#include "agents/services/runner.h"
#include "app/views/screen_table.h"
#include "calendar/services/bridge.h"
#include "core/identity.h"
#include "shared/views/workspace_editor.h"
#include "library/services/extraction.h"
#include "library/views/documents_view.h"
#include "library/views/knowledge_editor.h"
#include "library/views/library_view.h"
#include "library/views/search_view.h"
#include "platform/pdf_helper.h"
#include "world/campus.h"
#include "world/store.h"
#include "world/world_codec.h"
#include "writes.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QThreadPool>
#include <QProgressBar>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <QToolButton>
#include <functional>
#include <cstdlib>
#include <memory>
#include <optional>

namespace {

// A section of the command centre opened as the command centre opens it:
// through the screen table, with the services bundle and a parent.
struct Library : ::testing::Test, Lookups<QPushButton> {
    // Members are destroyed in reverse order, so the store goes before the folder that holds its
    // data. The clock stands before the store for the same reason: the store is given its address.
    QTemporaryDir dir;
    FixedClock clock{Days::local(2026, 3, 4, 9, 15)};
    Store store{Store::Options{dir.path() + QStringLiteral("/data"), &clock}};
    drive::Following following{store};
    AgentRunner runner;
    CalendarBridge calendar;
    Services services{store, store.clock(), runner, calendar};
    std::unique_ptr<QWidget> window;
    // Borrowed: the widget is made as a child of window, which deletes it in TearDown. It stays
    // null in tests that use a SectionArea, so lookups that start from it are for tests that call
    // open().
    QWidget *view = nullptr;

    void open(SectionId section)
    {
        ScreenRegistry registry;
        ScreenTable::registerAll(registry);
        const SectionEntry *entry = registry.section(section);
        ASSERT_TRUE(entry && entry->make) << Sections::title(section).toStdString();
        window = std::make_unique<QWidget>();
        window->resize(1100, 800);
        view = entry->make(services, window.get());
        // window has no layout, so the view is given its size by hand, and before show() so that
        // the first layout is already at 1100 by 800.
        view->resize(window->size());
        window->show();
        drive::settle();
    }
    void TearDown() override
    {
        // The widgets go first, while the store and services they were made with still exist; the
        // settle then lets queued events run.
        window.reset();
        drive::settle();
    }

    const QObject *lookIn() const override { return view; }
    // isVisible() is also false for a widget with a hidden ancestor, so rows in a closed tab or
    // group are left out. The indexes that tests pass count the shown ones alone.
    template <class W = QPushButton>
    QList<W *> visible(const QString &name) const
    {
        QList<W *> out;
        for (W *w : every<W>(view, name))
            if (w->isVisible())
                out.append(w);
        return out;
    }
    // The `i`-th of them, or the end of the test.
    template <class W = QPushButton>
    W *visible(const QString &name, qsizetype i, Here at = {}) const
    {
        return nth(visible<W>(name), i, name, at);
    }
    // Looks for an open editor by its type, from window rather than view. It looks before it
    // checks the time, so the default of 0 means a single look; a longer wait looks again after
    // each 5 ms pause and lets events run in between. Null means that none was shown in that time,
    // which can be the result wanted: a wait of 300 gives a late editor that long to appear.
    template <class Sheet>
    Sheet *sheet(int waitMs = 0) const
    {
        QElapsedTimer t;
        t.start();
        for (;;) {
            for (Sheet *s : every<Sheet>(window.get()))
                if (s->isVisible())
                    return s;
            if (t.elapsed() >= waitMs)
                return nullptr;
            QThread::msleep(5);
            drive::settle();
        }
    }

    // Writes a file in the test's folder and returns its path. The QFile closes as the function
    // ends, so the caller finds the bytes on disk; a repeated name replaces the earlier file.
    QString path(const QString &name, const QByteArray &bytes)
    {
        const QString p = dir.filePath(name);
        QFile f(p);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return p;
    }
    // The list is optional in the workspace, and a missing one reads as empty. This returns a
    // copy: ask again after a change.
    QList<WorkAttachment> attachments() const { return store.world().workspace().attachments.value_or(QList<WorkAttachment>()); }
    QList<Knowledge> pages() const { return store.world().workspace().knowledge.value_or(QList<Knowledge>()); }
    QStringList texts(const QString &name) const
    {
        QStringList out;
        for (QWidget *w : visible<QWidget>(name))
            out << (qobject_cast<QLabel *>(w) ? qobject_cast<QLabel *>(w)->text() : qobject_cast<QAbstractButton *>(w)->text());
        return out;
    }

    // The files screen with file panels that answer as the user would.
    DocumentsView *documents(QStringList *proposed = nullptr, QString *savedTo = nullptr)
    {
        open(SectionId::library);
        drive::click(find(QStringLiteral("filesTab")));
        auto *d = find<DocumentsView>(QStringLiteral("documentsView"));
        EXPECT_TRUE(d);
        if (d)
            d->setFilePanels({[this](QWidget *, DocumentsView::Chosen chosen) {
                                  // An empty path stands for a cancelled panel: the callback is
                                  // not called. nextOpen is read at each click, so a test can set
                                  // it after the panels are installed.
                                  if (!nextOpen.isEmpty())
                                      chosen(nextOpen);
                              },
                              [proposed, savedTo](QWidget *, const QString &name, DocumentsView::Chosen chosen) {
                                  // proposed and savedTo point to the test's own variables, which
                                  // must outlive the clicks. The name offered is noted even when
                                  // no path is given and the save counts as cancelled.
                                  if (proposed)
                                      *proposed << name;
                                  if (savedTo && !savedTo->isEmpty())
                                      chosen(*savedTo);
                              }});
        return d;
    }
    // The path stays in nextOpen afterwards, so another click on the button would import the same
    // file again.
    void importFile(const QString &file)
    {
        nextOpen = file;
        drive::click(find(QStringLiteral("addFileButton")));
        drive::settle();
    }
    QString nextOpen;
};

} // namespace

TEST_F(Library, FilesAreImportedExportedArchivedAndRestored)
{
    QStringList proposed;
    QString savedTo = dir.filePath(QStringLiteral("copia.bin"));
    ASSERT_TRUE(documents(&proposed, &savedTo));

    // 37 shares no factor with 256, so the bytes run through all 256 values, zero included: i = 7
    // gives 259, kept as 3. A copy that stopped at a zero or changed line ends would not compare
    // equal.
    QByteArray bytes(5000, '\0');
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 37);
    importFile(path(QStringLiteral("dados.bin"), bytes));
    ASSERT_EQ(attachments().size(), 1);
    EXPECT_EQ(texts(QStringLiteral("attachmentName")), QStringList{"dados.bin"});
    EXPECT_EQ(texts(QStringLiteral("attachmentSize")), QStringList{"5 KB · 4 de mar. de 2026"});

    // Cancelling the open panel changes nothing and says nothing.
    nextOpen.clear();
    drive::click(find(QStringLiteral("addFileButton")));
    EXPECT_EQ(attachments().size(), 1);
    EXPECT_FALSE(store.error());

    drive::click(visible(QStringLiteral("exportButton"), 0));
    EXPECT_EQ(proposed, QStringList{"dados.bin"});
    QFile copy(savedTo);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), bytes);

    drive::click(visible(QStringLiteral("archiveFileButton"), 0));
    drive::settle();
    EXPECT_TRUE(visible(QStringLiteral("attachmentName")).isEmpty());
    EXPECT_TRUE(attachments().at(0).archived);
    drive::click(find<QCheckBox>(QStringLiteral("documentsArchiveToggle")));
    ASSERT_EQ(visible(QStringLiteral("restoreFileButton")).size(), 1);
    drive::click(visible(QStringLiteral("restoreFileButton"), 0));
    drive::settle();
    EXPECT_FALSE(attachments().at(0).archived);
    // The switch still shows the archive, which the restored file has just left.
    EXPECT_TRUE(visible(QStringLiteral("attachmentName")).isEmpty());
}

// Saving a file to a full disk through the panel says so, and the file
// already there stays as it was.
TEST_F(Library, AFileSavedToAFullDiskSaysTheDiskIsFull)
{
    // A folder of its own, so that the fault hits the save alone; the file to import is written
    // one level up.
    const QString full = dir.filePath(QStringLiteral("cheio"));
    ASSERT_TRUE(QDir().mkpath(full));
    QString savedTo = full + QStringLiteral("/copia.bin");
    ASSERT_TRUE(documents(nullptr, &savedTo));
    importFile(path(QStringLiteral("dados.bin"), QByteArray(5000, 'd')));
    QFile old(savedTo);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("antes");
    old.close();
    ASSERT_FALSE(store.error());

    // Both modes must end in the same message, with the old bytes intact and, hidden files
    // counted, nothing left beside copia.bin.
    for (const int mode : {FAULTY_FOLDER_FULL, FAULTY_FOLDER_NEARLY_FULL}) {
        SCOPED_TRACE(mode);
        // Cleared so that the second round cannot pass on the first one's message.
        store.clearError();
        {
            // The fault lasts for this block, so the checks below read the folder as usual.
            FaultyFolder faulty(full, mode);
            drive::click(visible(QStringLiteral("exportButton"), 0));
        }
        EXPECT_EQ(store.error(), QStringLiteral("O disco está cheio: não foi possível escrever o ficheiro «%1». "
                                                "Liberta espaço e tenta de novo.").arg(savedTo));
        ASSERT_TRUE(old.open(QIODevice::ReadOnly));
        EXPECT_EQ(old.readAll(), QByteArray("antes"));
        old.close();
        EXPECT_EQ(QDir(full).entryList(QDir::Files | QDir::Hidden), QStringList{"copia.bin"});
    }
}

TEST_F(Library, ImportGoesToTheChosenProjectAndRefusalsReachTheStore)
{
    const WorkProject project(QStringLiteral("Lançamento"));
    ASSERT_TRUE(updated(store, [&](WorkspaceData &d) { d.projects.append(project); }));
    ASSERT_TRUE(documents());
    auto *picker = find<QComboBox>(QStringLiteral("projectPicker"));
    EXPECT_EQ(drive::entries(picker), (QStringList{"Todos / sem associação ao importar", "Lançamento"}));
    importFile(path(QStringLiteral("geral.txt"), "x"));
    // The picker does two jobs: it filters the list and names the project that the next import
    // joins.
    drive::choose(picker, QStringLiteral("Lançamento"));
    EXPECT_TRUE(visible(QStringLiteral("attachmentName")).isEmpty()); // no project: hidden while one is chosen
    importFile(path(QStringLiteral("do projeto.txt"), "y"));
    EXPECT_EQ(texts(QStringLiteral("attachmentName")), QStringList{"do projeto.txt"});
    EXPECT_EQ(attachments().at(1).projectID, project.id);
    EXPECT_FALSE(attachments().at(0).projectID);

    // 1,048,577 is 1024 × 1024 + 1, one byte over the limit.
    importFile(path(QStringLiteral("grande.bin"), QByteArray(1'048'577, 'z')));
    EXPECT_EQ(store.error(), QStringLiteral("Nesta beta, cada anexo pode ter no máximo 1 MB."));
    EXPECT_EQ(attachments().size(), 2);
    store.clearError();
    importFile(dir.path()); // a folder
    EXPECT_TRUE(store.error());
    EXPECT_EQ(attachments().size(), 2);
}

TEST_F(Library, AFortyPagePdfBecomesAnUnconfirmedPageOfItsFirstThirtyPages)
{
    ASSERT_TRUE(documents());
    importFile(path(QStringLiteral("Manual.pdf"), makePdf(numberedPages(40))));
    drive::click(visible(QStringLiteral("extractButton"), 0));
    // The file is read aside from the click, so the editor is awaited, for up to ten seconds.
    KnowledgeEditor *editor = sheet<KnowledgeEditor>(10000);
    ASSERT_TRUE(editor);
    EXPECT_FALSE(find<QWidget>(QStringLiteral("extractionProgress"))->isVisible());
    const QString text = need<QPlainTextEdit>(editor, QStringLiteral("pageTextEditor"))->toPlainText();
    EXPECT_TRUE(text.contains(QStringLiteral("Pagina 30")));
    EXPECT_FALSE(text.contains(QStringLiteral("Pagina 31")));
    // Text taken from a file starts unconfirmed, while a page written by hand is stored as
    // confirmed.
    EXPECT_FALSE(need<QCheckBox>(editor, QStringLiteral("pageConfirmedToggle"))->isChecked());
    EXPECT_EQ(need<QLineEdit>(editor, QStringLiteral("pageTitleField"))->text(), QStringLiteral("Manual.pdf"));
    EXPECT_TRUE(pages().isEmpty()); // nothing stored before saving

    drive::click(need<QPushButton>(editor, QStringLiteral("saveButton")));
    ASSERT_EQ(pages().size(), 1);
    // Said once the window under the sheet has the keyboard back.
    drive::activate(window.get());
    drive::settle();
    EXPECT_EQ(Kit::lastAnnounced(window.get()), QStringLiteral("Página guardada."));
    EXPECT_FALSE(pages().at(0).confirmed);
    // Each PDF page holds the word once, so the count is the number of pages kept.
    EXPECT_EQ(pages().at(0).text.count(QStringLiteral("Pagina")), 30);
    EXPECT_FALSE(sheet<KnowledgeEditor>());
}

TEST_F(Library, ACancelledExtractionOpensNothingAndAFailedOneSaysWhy)
{
    DocumentsView *d = documents();
    ASSERT_TRUE(d);
    // Row 0, with the picture as row 1: files are listed in the order they are imported, and the
    // indexes below rely on it.
    importFile(path(QStringLiteral("Longo.pdf"), makePdf(numberedPages(30))));
    importFile(path(QStringLiteral("foto.png"), "\x89PNG\r\n\x1a\n"));
    // Pressed only: the extraction's end comes back through the event loop,
    // so it is still under way here however fast the machine reads.
    drive::press(visible(QStringLiteral("extractButton"), 0));
    EXPECT_TRUE(d->extracting());
    EXPECT_TRUE(find<QWidget>(QStringLiteral("extractionProgress"))->isVisible());
    // While one extraction runs no other can start.
    EXPECT_FALSE(visible(QStringLiteral("extractButton"), 1)->isEnabled());
    drive::press(find(QStringLiteral("cancelExtractionButton")));
    EXPECT_FALSE(d->extracting());
    EXPECT_FALSE(find<QWidget>(QStringLiteral("extractionProgress"))->isVisible());
    // Gives a result already on its way 300 ms to arrive: after a cancel it must be dropped, and
    // cancelling is no error.
    EXPECT_FALSE(sheet<KnowledgeEditor>(300));
    EXPECT_FALSE(store.error());

    // Works only if the cancel has enabled this row again.
    drive::click(visible(QStringLiteral("extractButton"), 1));
    drive::until([&] { return !d->extracting(); }, 10000, "the extraction to end");
    drive::settle();
    EXPECT_EQ(store.error(), Extraction::unsupported());
    EXPECT_FALSE(sheet<KnowledgeEditor>());
}

TEST_F(Library, AProtectedCutOrRunawayPdfSaysWhyOpensNothingAndChangesNothing)
{
    DocumentsView *d = documents();
    ASSERT_TRUE(d);
    // The helper may not grow past 256 MB: the runaway file needs gigabytes.
    PdfText::Limits limits;
    limits.memoryBytes = qint64(256) << 20;
    d->setPdfLimits(limits);
    // The first file needs a password, the cut one loses the xref table and trailer at its end,
    // and the heavy one runs into the memory limit. That last page is about 15 MB of drawing
    // commands, 15 bytes a million times, and passes the 1 MB import limit because it is deflated.
    const struct {
        const char *name;
        QByteArray bytes;
        QString says;
    } rows[] = {
        {"protegido.pdf", samplePdf(QStringLiteral("user-password.pdf")), Extraction::noText()},
        {"cortado.pdf", makePdf(numberedPages(3)).left(300), Extraction::unsupported()},
        {"pesado.pdf", makeHeavyPdf(1'000'000), Extraction::noText()},
    };
    for (const auto &r : rows)
        importFile(path(QString::fromUtf8(r.name), r.bytes));
    // Taken after the imports, so that the comparison at the end covers the extractions alone.
    const QByteArray before = WorldCodec::encode(store.world());

    for (int i = 0; i < 3; ++i) {
        store.clearError();
        drive::click(visible(QStringLiteral("extractButton"), i));
        drive::until([&] { return !d->extracting(); }, 30'000, std::string("the extraction of ") + rows[i].name);
        drive::settle();
        EXPECT_EQ(store.error(), rows[i].says) << rows[i].name;
        EXPECT_FALSE(sheet<KnowledgeEditor>()) << rows[i].name;
        EXPECT_FALSE(find<QWidget>(QStringLiteral("extractionProgress"))->isVisible()) << rows[i].name;
        // Every row can be tried again.
        EXPECT_TRUE(visible(QStringLiteral("extractButton"), i)->isEnabled()) << rows[i].name;
    }
    EXPECT_EQ(WorldCodec::encode(store.world()), before);
}

TEST_F(Library, PagesAreWrittenEditedArchivedAndShownWithTheirMarkdown)
{
    open(SectionId::library);
    EXPECT_TRUE(find<QWidget>(QStringLiteral("pagesTab"))->property("checked").toBool());
    EXPECT_TRUE(find<QLabel>(QStringLiteral("knowledgeHint"))->isVisible());
    EXPECT_FALSE(find<QWidget>(QStringLiteral("existingNotes"))->isVisible());

    drive::click(find(QStringLiteral("newPageButton")));
    KnowledgeEditor *editor = sheet<KnowledgeEditor>();
    ASSERT_TRUE(editor);
    auto *save = need<QPushButton>(editor, QStringLiteral("saveButton"));
    // Saving needs both fields: the button stays off with neither, and then with a title alone.
    EXPECT_FALSE(save->isEnabled());
    drive::type(need<QLineEdit>(editor, QStringLiteral("pageTitleField")), QStringLiteral("**Tom** <b>"));
    EXPECT_FALSE(save->isEnabled());
    // One case of each treatment: bold becomes a tag, raw HTML is escaped, an https link becomes
    // an anchor, and a file link leaves no address in the page.
    need<QPlainTextEdit>(editor, QStringLiteral("pageTextEditor"))
        ->setPlainText(QStringLiteral("Escrever **direto**. <img src=x> [site](https://exemplo.pt) [mau](file:///etc/passwd)"));
    EXPECT_TRUE(save->isEnabled());
    drive::click(save);
    // Checked before the settle: the click has stored the page by the time it returns, while the
    // list is looked at after events have run.
    ASSERT_EQ(pages().size(), 1);
    EXPECT_TRUE(pages().at(0).confirmed);
    drive::settle();

    EXPECT_EQ(texts(QStringLiteral("pageTitle")), QStringList{"**Tom** <b>"}); // the title as written
    const QString html = visible<QLabel>(QStringLiteral("pageText"), 0)->text();
    EXPECT_TRUE(html.contains(QStringLiteral("<b>direto</b>")));
    EXPECT_TRUE(html.contains(QStringLiteral("&lt;img src=x&gt;")));
    EXPECT_TRUE(html.contains(QStringLiteral("<a href=\"https://exemplo.pt\">site</a>")));
    EXPECT_FALSE(html.contains(QStringLiteral("file:")));
    EXPECT_EQ(texts(QStringLiteral("pageStatus")), QStringList{"Confirmado"});
    EXPECT_EQ(texts(QStringLiteral("pageClient")), QStringList{"Conhecimento comum do espaço"});
    EXPECT_FALSE(find<QLabel>(QStringLiteral("knowledgeHint"))->isVisible());

    // Edit: the editor starts from the stored page; cancelling keeps it.
    drive::click(visible(QStringLiteral("editPageButton"), 0));
    // Fetched again at each opening: a pointer to an editor is not to be used once that editor is
    // closed.
    editor = sheet<KnowledgeEditor>();
    ASSERT_TRUE(editor);
    auto *title = need<QLineEdit>(editor, QStringLiteral("pageTitleField"));
    title->selectAll();
    drive::type(title, QStringLiteral("Tom de voz"));
    drive::click(need<QPushButton>(editor, QStringLiteral("cancelButton")));
    EXPECT_EQ(pages().at(0).title, QStringLiteral("**Tom** <b>"));
    drive::click(visible(QStringLiteral("editPageButton"), 0));
    editor = sheet<KnowledgeEditor>();
    title = need<QLineEdit>(editor, QStringLiteral("pageTitleField"));
    title->selectAll();
    drive::type(title, QStringLiteral("Tom de voz"));
    drive::click(need<QPushButton>(editor, QStringLiteral("saveButton")));
    // Still one page: an edit replaces the stored page and adds none.
    ASSERT_EQ(pages().size(), 1);
    EXPECT_EQ(pages().at(0).title, QStringLiteral("Tom de voz"));

    // The filter, then archive and restore.
    drive::type(find<QLineEdit>(QStringLiteral("knowledgeSearch")), QStringLiteral("DIRETO"));
    EXPECT_EQ(visible(QStringLiteral("editPageButton")).size(), 1);
    // Typed after what is there, making "DIRETOx". An x alone would still match, since the text
    // holds "exemplo".
    drive::type(find<QLineEdit>(QStringLiteral("knowledgeSearch")), QStringLiteral("x"));
    EXPECT_EQ(visible(QStringLiteral("editPageButton")).size(), 0);
    find<QLineEdit>(QStringLiteral("knowledgeSearch"))->clear();
    drive::settle();
    drive::click(visible(QStringLiteral("archivePageButton"), 0));
    drive::settle();
    EXPECT_TRUE(pages().at(0).archived);
    EXPECT_TRUE(visible(QStringLiteral("editPageButton")).isEmpty());
    // No card is shown, yet the hint stays away: an archived page still counts as a page.
    EXPECT_FALSE(find<QLabel>(QStringLiteral("knowledgeHint"))->isVisible());
    drive::click(find<QCheckBox>(QStringLiteral("knowledgeArchiveToggle")));
    drive::click(visible(QStringLiteral("restorePageButton"), 0));
    drive::settle();
    EXPECT_FALSE(pages().at(0).archived);
}

TEST_F(Library, ExistingNotesAreListedCollapsedAndOpenInTheRecordEditor)
{
    // Both live notes bear the same title, so only the id tells which one opened. The archived one
    // lies between them: row 1 is the note stored at index 2, and a row that took its own position
    // for the stored index would open the wrong record.
    WorkNote a(QStringLiteral("Ata")), b(QStringLiteral("Ata")), gone(QStringLiteral("Velha"));
    gone.archived = true;
    ASSERT_TRUE(updated(store, [&](WorkspaceData &d) { d.notes = {a, gone, b}; }));
    open(SectionId::library);
    auto *group = find<QWidget>(QStringLiteral("existingNotes"));
    ASSERT_TRUE(group && group->isVisible());
    EXPECT_TRUE(visible(QStringLiteral("noteButton")).isEmpty()); // collapsed
    drive::click(find<QToolButton>(QStringLiteral("notesToggle")));
    // Takes hidden rows too, so the loop below can name a row that was made but not shown.
    const QList<QPushButton *> rows = findAll(QStringLiteral("noteButton"));
    ASSERT_EQ(rows.size(), 2) << "a noteButton for each note not archived";
    for (QPushButton *row : rows)
        EXPECT_TRUE(row->isVisible()) << row->text().toStdString();
    drive::click(rows.at(1));
    WorkspaceEditor *editor = sheet<WorkspaceEditor>();
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->model().record().id(), b.id);
    editor->reject();
    drive::settle();

    // The files tab has no notes.
    drive::click(find(QStringLiteral("filesTab")));
    EXPECT_TRUE(lacks<QWidget>(QStringLiteral("existingNotes")));
    EXPECT_TRUE(find<QWidget>(QStringLiteral("documentsView")));
}

TEST_F(Library, HundredsOfPagesOpenWithTheCardsInViewAndTheLastIsReachedAtTheEnd)
{
    QList<Knowledge> many;
    for (int i = 0; i < 400; ++i)
        many << Knowledge(QStringLiteral("Página %1").arg(i), QStringLiteral("Texto **%1**").arg(i), clock.now());
    ASSERT_TRUE(updated(store, [&](WorkspaceData &d) { d.knowledge = many; }));
    // Used in place of open(), so window and view stay null in this test and widgets are sought
    // from section.
    SectionArea section(services, SectionId::library);
    const auto cards = [&section] { return needAll(section.screen, QStringLiteral("knowledgeCard")); };
    // 400 pages and fewer than 40 cards: cards are made for the part of the list in view, not for
    // the whole of it.
    EXPECT_LT(cards().size(), 40);

    section.scrollToEnd();
    QWidget *last = nullptr;
    // Numbering starts at 0, so the 400th page is "Página 399".
    for (QWidget *card : cards())
        if (need<QLabel>(card, QStringLiteral("pageTitle"))->text() == QStringLiteral("Página 399"))
            last = card;
    ASSERT_TRUE(last) << "no knowledgeCard titled \"Página 399\" is made at the end of the list";
    EXPECT_TRUE(section.inView(last));
    EXPECT_LT(cards().size(), 40);

    // A commit to another page keeps the card and the scroll.
    const int scrolled = section.bar()->value();
    // Page 0 is far above the part in view. Its change must neither move the scroll nor remake the
    // card that last points to, which is used again below.
    ASSERT_TRUE(updated(store, [](WorkspaceData &d) { (*d.knowledge)[0].title = QStringLiteral("Primeira"); }));
    drive::settle();
    EXPECT_EQ(section.bar()->value(), scrolled);
    EXPECT_TRUE(section.inView(last));

    drive::click(need<QPushButton>(last, QStringLiteral("editPageButton")));
    // sheet() looks under window, which is null here, so the editor is found from the section's
    // own area.
    KnowledgeEditor *editor = needAll<KnowledgeEditor>(section.area.get(), {}).last();
    EXPECT_EQ(need<QLineEdit>(editor, QStringLiteral("pageTitleField"))->text(), QStringLiteral("Página 399"));
    editor->reject();
}

TEST_F(Library, AfterACommitTabStillGoesFromTheFiltersToTheFirstCard)
{
    ASSERT_TRUE(updated(store, [&](WorkspaceData &d) {
        d.knowledge = QList<Knowledge>{Knowledge(QStringLiteral("Tom"), QStringLiteral("Direto"), clock.now()),
                                       Knowledge(QStringLiteral("Cores"), QStringLiteral("Azul"), clock.now())};
    }));
    open(SectionId::library);
    drive::activate(window.get());
    // Puts the keyboard on the archive switch, sends one Tab and returns the widget that then has
    // the focus.
    const auto tabFromArchiveSwitch = [this] {
        auto *archive = find<QCheckBox>(QStringLiteral("knowledgeArchiveToggle"));
        archive->setFocus(Qt::TabFocusReason);
        drive::key(archive, Qt::Key_Tab);
        return QApplication::focusWidget();
    };
    QWidget *first = tabFromArchiveSwitch();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->objectName(), QStringLiteral("editPageButton"));
    // Its own description, then its card's place, while it has the keyboard.
    EXPECT_EQ(first->accessibleDescription(), QStringLiteral("Tom · 1 de 2"));

    // The first card is made again with its new title, in its place.
    ASSERT_TRUE(updated(store, [](WorkspaceData &d) { (*d.knowledge)[0].title = QStringLiteral("Tom de voz"); }));
    drive::settle();
    // The remade card's button is newer than the second card's. If Tab followed the order of
    // creation it would reach the second card first, and the description would read "Cores · 2 de
    // 2".
    first = tabFromArchiveSwitch();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->objectName(), QStringLiteral("editPageButton"));
    EXPECT_EQ(first->accessibleDescription(), QStringLiteral("Tom de voz · 1 de 2"));
}

// A tab chosen shows its page laid out from its first frame: the list of
// pages already has, as it is first painted, the cards and the height it
// keeps, rather than growing to them a frame later.
TEST_F(Library, AChosenTabShowsItsListAtItsHeightFromTheFirstFrame)
{
    // Long enough to wrap, and doubled in the third page, so the cards differ in height and a
    // height guessed from one of them would not fit the whole list.
    const QString text = QStringLiteral("Respostas curtas e calorosas, sem jargão técnico. Tratar cada cliente pelo "
                                        "nome, assinar com o nome da loja e nunca prometer prazos que a produção não "
                                        "confirmou por escrito.");
    ASSERT_TRUE(updated(store, [&](WorkspaceData &d) {
        d.knowledge = QList<Knowledge>{Knowledge(QStringLiteral("Tom de voz"), text, clock.now()),
                                       Knowledge(QStringLiteral("Cores"), QStringLiteral("Azul"), clock.now()),
                                       Knowledge(QStringLiteral("Entregas"), text + u'\n' + text, clock.now())};
    }));
    SectionArea section(services, SectionId::library);
    drive::click(need(section.screen, QStringLiteral("filesTab")));

    // Where the list lies in its screen, and how tall it is.
    const auto placed = [](QWidget *screen) {
        QWidget *list = need(screen, QStringLiteral("knowledgeList"));
        return QRect(list->mapTo(screen, QPoint(0, 0)), list->size());
    };
    // Records where the list lies at the first paint of the knowledge screen. Once list has a
    // value later paints are passed over, and returning false lets each event go on to its widget.
    struct FirstPaint : QObject {
        std::function<QRect(QWidget *)> placed;
        std::optional<QRect> list;
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (event->type() == QEvent::Paint && !list && watched->objectName() == QStringLiteral("knowledgeView"))
                list = placed(static_cast<QWidget *>(watched));
            return false;
        }
    } first;
    first.placed = placed;
    // Installed on the application, the filter sees the events of all widgets in this thread, so
    // it needs no pointer to a screen that the click may only then create. It comes off before the
    // settle: a first paint later than the click would leave list empty and fail the assertion.
    qApp->installEventFilter(&first);
    drive::click(need(section.screen, QStringLiteral("pagesTab")));
    qApp->removeEventFilter(&first);
    drive::settle();
    ASSERT_TRUE(first.list);
    auto *screen = need(section.screen, QStringLiteral("knowledgeView"));
    EXPECT_EQ(*first.list, placed(screen));
    EXPECT_EQ(needAll(screen, QStringLiteral("knowledgeCard")).size(), 3);
}

// A page's text in Arabic or Hebrew starts at the card's left edge, as its
// title and a Portuguese page's text do.
TEST_F(Library, APagesTextStartsAtTheCardsEdgeWhateverItsScript)
{
    const QStringList texts{QStringLiteral("ودود وبسيط، بدون مبالغة."), QStringLiteral("משלוח עד יומיים מהאישור."),
                            QStringLiteral("Próximo e caloroso.")};
    ASSERT_TRUE(updated(store, [&](WorkspaceData &d) {
        QList<Knowledge> pages;
        for (const QString &text : texts)
            pages << Knowledge(QStringLiteral("Tom"), text, clock.now());
        d.knowledge = pages;
    }));
    open(SectionId::library);
    const QList<QLabel *> shown = visible<QLabel>(QStringLiteral("pageText"));
    ASSERT_EQ(shown.size(), texts.size());
    for (QLabel *label : shown) {
        SCOPED_TRACE(label->text().toStdString());
        const QImage image = label->grab().toImage();
        // The first column with ink, in the label's own pixels.
        int first = -1;
        // The corner pixel stands for the background, and a pixel counts as ink when its grey is
        // more than 90 away, which passes over faint edges. The inner break leaves one column; the
        // outer loop then stops because first is no longer negative.
        for (int x = 0; x < image.width() && first < 0; ++x)
            for (int y = 0; y < image.height(); ++y)
                if (std::abs(qGray(image.pixel(x, y)) - qGray(image.pixel(0, 0))) > 90) {
                    // The image is in device pixels: column 8 at a ratio of 2 is column 4 of the
                    // label.
                    first = int(x / image.devicePixelRatio());
                    break;
                }
        // A value of -1 means that no ink was found, and would pass the upper bound by itself.
        EXPECT_GE(first, 0);
        EXPECT_LE(first, 6);
    }
}

namespace {
// The personal office (active) authorises B for its briefing.
struct SearchPanel : Library {
    QUuid office, b;
    // Made with the fixture, so tests can compare its id with that of the record an editor opens.
    WorkTask local{QStringLiteral("Rever orçamento azul")};
    WorkTask remote{QStringLiteral("Azul no espaço B")};

    void SetUp() override
    {
        // Opens the personal office if another space is active. value_or() returns a copy, so
        // opening a space does not disturb the list being walked.
        for (const CampusSpace &s : store.world().spaces.value_or(QList<CampusSpace>())) {
            if (s.isPersonal() && !store.world().isActive(s.id)) {
                ASSERT_TRUE(opened(store, s.id));
            }
        }
        // One commit sets up both spaces. B keeps its records in its own entry, while those of the
        // active office go through w.work. With "azul" in the office's task and page and in B's
        // task, one query gives three results in two groups.
        ASSERT_TRUE(committed(store, [&](World &w) {
            CampusSpace space = Campus::newSpace(QStringLiteral("Espaço B"), QStringLiteral("Atividade"), QStringLiteral("building.2"));
            space.work = WorkspaceData{};
            space.work->tasks = {remote};
            b = space.id;
            w.spaces->append(space);
            office = *w.activeSpaceID;
            WorkspaceData own = w.workspace();
            own.tasks = {local};
            own.briefingSpaces = {b};
            own.knowledge = QList<Knowledge>{Knowledge(QStringLiteral("Cores"), QStringLiteral("**Azul** e branco"), Instant{0})};
            w.work = own;
        }));
        // Other spaces search only themselves, so without this B's task would not be found.
        ASSERT_TRUE(store.world().isPersonal());
        open(SectionId::search);
    }
};
} // namespace

// Over many records the search runs on a worker while the field takes the
// next keys; each query's results show once found, and those of a query
// typed over never show.
TEST_F(SearchPanel, ASearchOverManyRecordsRunsAsideAndShowsTheLastQuerysResults)
{
    ASSERT_TRUE(store.updateWorkspace([&](WorkspaceData &d) {
        // None of these holds "azul", so the last query still lists just the fixture's two tasks.
        for (int i = 0; i < 6000; ++i)
            d.tasks.append(WorkTask(QStringLiteral("Tarefa de rotina %1").arg(i)));
    }));
    drive::settle();
    auto *search = qobject_cast<SearchView *>(view);
    ASSERT_TRUE(search);
    auto *field = find<QLineEdit>(QStringLiteral("searchField"));
    field->setText(QStringLiteral("rotina"));
    EXPECT_TRUE(search->searching());
    // Typed over by a query too short to search: its results, found after,
    // are dropped.
    field->setText(QStringLiteral("r"));
    EXPECT_FALSE(search->searching());
    // First the worker finishes, then the event loop runs for 100 ms so that a result it has sent
    // can arrive; an empty list after that means it was dropped.
    QThreadPool::globalInstance()->waitForDone();
    drive::runFor(100);
    EXPECT_TRUE(visible<QWidget>(QStringLiteral("searchHit")).isEmpty());

    field->setText(QStringLiteral("azul"));
    EXPECT_TRUE(search->searching());
    drive::until([&] { return !search->searching(); }, 10000, "the search to end");
    drive::settle();
    EXPECT_EQ(texts(QStringLiteral("searchHit")), (QStringList{"Tarefa · Rever orçamento azul", "Tarefa · Azul no espaço B"}));
}

TEST_F(SearchPanel, FindsRecordsAcrossAuthorisedSpacesAndOpensThem)
{
    auto *field = find<QLineEdit>(QStringLiteral("searchField"));
    drive::type(field, QStringLiteral("a"));
    EXPECT_TRUE(visible<QWidget>(QStringLiteral("searchSpace")).isEmpty());
    drive::type(field, QStringLiteral("zul"));
    EXPECT_EQ(texts(QStringLiteral("searchSpace")), (QStringList{store.world().spaceName, "Espaço B"}));
    EXPECT_EQ(texts(QStringLiteral("searchHit")), (QStringList{"Tarefa · Rever orçamento azul", "Tarefa · Azul no espaço B"}));
    // A knowledge result has no record to open, so it is shown as text apart from the hits, its
    // Markdown marks as stored.
    EXPECT_EQ(texts(QStringLiteral("searchText")), QStringList{"Conhecimento · Cores · **Azul** e branco"});

    // A record of the active space opens in the editor.
    drive::click(visible(QStringLiteral("searchHit"), 0));
    WorkspaceEditor *editor = sheet<WorkspaceEditor>();
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->model().record().id(), local.id);
    editor->reject();
    drive::settle();

    // One of another space opens that space first, and says so.
    drive::click(visible(QStringLiteral("searchHit"), 1));
    EXPECT_FALSE(sheet<WorkspaceEditor>());
    EXPECT_EQ(store.world().activeSpaceID, b);
    EXPECT_EQ(store.message(), QStringLiteral("Abre o registo encontrado em Espaço B"));
    drive::settle();
    // B is not a personal office and searches itself alone, so its task moves from index 1 to
    // index 0.
    EXPECT_EQ(texts(QStringLiteral("searchSpace")), QStringList{"Espaço B"});
    drive::click(visible(QStringLiteral("searchHit"), 0));
    ASSERT_TRUE(sheet<WorkspaceEditor>());
    EXPECT_EQ(sheet<WorkspaceEditor>()->model().record().id(), remote.id);
}

// Each result is a stop of the keyboard right after the field, in the order
// shown; Return or Space opens a task, project or note, and a page's text
// is a stop too, to be selected and copied.
TEST_F(SearchPanel, EachResultIsAStopAfterTheFieldAndReturnOrSpaceOpensIt)
{
    auto *field = find<QLineEdit>(QStringLiteral("searchField"));
    drive::activate(field);
    field->setFocus(Qt::TabFocusReason);
    drive::type(field, QStringLiteral("azul"));
    // Each space lists its tasks before its knowledge pages, so the office's page comes between
    // the two tasks.
    const QList<QWidget *> order{visible(QStringLiteral("searchHit"), 0), visible<QLabel>(QStringLiteral("searchText"), 0),
                                 visible(QStringLiteral("searchHit"), 1)};
    QWidget *at = field;
    // Each Tab is sent from where the last one landed, so a wrong stop ends the test there and
    // names the widget reached.
    for (QWidget *next : order) {
        drive::key(at, Qt::Key_Tab);
        at = QApplication::focusWidget();
        ASSERT_EQ(at, next) << (at ? at->objectName().toStdString() : std::string("nothing"));
    }
    // Nothing opens from a page's text.
    drive::key(order.at(1), Qt::Key_Space);
    EXPECT_FALSE(sheet<WorkspaceEditor>());

    for (int key : {int(Qt::Key_Return), int(Qt::Key_Space)}) {
        drive::key(order.at(0), key);
        WorkspaceEditor *editor = sheet<WorkspaceEditor>();
        ASSERT_TRUE(editor) << key;
        EXPECT_EQ(editor->model().record().id(), local.id);
        // Closed before the next key, or the second round could find the first editor still open.
        editor->reject();
        drive::settle();
    }
}

// A change that leaves a result's text alone keeps its row; the row then
// opens the record as it is stored, not as it was found.
TEST_F(SearchPanel, AResultKeptAcrossAChangeOpensTheRecordAsStoredNow)
{
    drive::type(find<QLineEdit>(QStringLiteral("searchField")), QStringLiteral("azul"));
    // A QPointer turns null when its widget is deleted, so the comparison below fails if the row
    // was made again, even at the same address.
    const QPointer<QPushButton> hit = visible(QStringLiteral("searchHit"), 0);
    // The row shows the kind and the title, so a new detail leaves its text as it was.
    ASSERT_TRUE(updated(store, [&](WorkspaceData &d) { d.tasks.first().detail = QStringLiteral("Novo detalhe"); }));
    drive::settle();
    ASSERT_EQ(visible(QStringLiteral("searchHit"), 0), hit.data());
    drive::click(hit);
    WorkspaceEditor *editor = sheet<WorkspaceEditor>();
    ASSERT_TRUE(editor);
    ASSERT_TRUE(editor->model().record().task());
    EXPECT_EQ(editor->model().record().task()->detail, QStringLiteral("Novo detalhe"));
}

TEST_F(SearchPanel, AFailedSwitchLeavesTheMessageUnset)
{
    drive::type(find<QLineEdit>(QStringLiteral("searchField")), QStringLiteral("azul"));
    // Set beforehand, so that no message at the end means it was cleared, not that none was ever
    // written.
    store.setMessage(QStringLiteral("antes"));
    // While the lock on the store's folder is held the switch of space cannot be saved, so the
    // click ends in an error and the office stays active.
    DatabaseLock lock(dir.path() + QStringLiteral("/data"));
    ASSERT_TRUE(lock.held());
    drive::click(visible(QStringLiteral("searchHit"), 1));
    EXPECT_EQ(store.world().activeSpaceID, office);
    EXPECT_TRUE(store.error());
    EXPECT_FALSE(store.message());
}
