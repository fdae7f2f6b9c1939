// Every long list of the window counts a row out of sight at the height its
// widget takes once it is made: measured from the row's value, at the
// list's width, in the fonts of the run (each view test runs with two
// families), for rows of every shape the lists show (texts that wrap, a word
// wider than the row, parts that are there or not), in a window at its
// opening size and in a wider one.
#include "testing.h"
#include "drive.h"
#include "seeded_office.h"

#include "finance/book.h"
#include "ui/lazy_rows.h"
#include "world/store.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QScrollArea>
#include <QToolButton>

namespace {

QString many(const QString &words, int times) { return QString(words + u' ').repeated(times).trimmed(); }
// One word too long for any row.
QString oneWord() { return QStringLiteral("Pedido").repeated(30); }

// Records of every shape, beside the seeded office's.
void plantShapes(WorkspaceData &d, Instant now)
{
    const QString wraps = many(QStringLiteral("registar o pagamento e arquivar o comprovativo"), 6);
    WorkClient longName(QStringLiteral("Cooperativa Agrícola dos Produtores de Fruta do Oeste, C.R.L."));
    longName.brief = wraps;
    WorkClient noBrief(oneWord());
    QList<WorkClient> clients = d.clients.value_or(QList<WorkClient>{});
    clients << longName << noBrief;
    d.clients = clients;

    QList<Knowledge> pages = d.knowledge.value_or(QList<Knowledge>{});
    Knowledge rich(QStringLiteral("Procedimento de fecho do mês com **negrito** e _itálico_"),
                   QStringLiteral("Primeiro **passo**: conferir.\n\nSegundo _passo_: ") + wraps + u' ' + oneWord(), now);
    rich.clientID = longName.id;
    rich.confirmed = true;
    pages << rich << Knowledge(oneWord(), QString(), now);
    d.knowledge = pages;

    FinanceBook::editFinance(d, [&](FinanceData &b) {
        FinanceEntry wide(wraps, 123456789, FinanceKind::expense, Days::addDays(now, -3));
        wide.entity = oneWord();
        wide.due = Days::addDays(now, -1); // overdue: a line more
        FinanceEntry word(oneWord(), 5, FinanceKind::income, Days::addDays(now, -2));
        b.entries.append(wide);
        b.entries.append(word);
    });

    WorkProject project(wraps, many(QStringLiteral("com o cliente"), 12));
    project.clientID = longName.id;
    QList<WorkProject> projects = d.projects;
    projects << project << WorkProject(oneWord());
    d.projects = projects;

    QList<WorkTask> tasks = d.tasks;
    WorkTask review(wraps);
    review.status = WorkStatus::review;
    review.projectID = project.id;
    review.detail = wraps;
    review.owner = oneWord();
    review.due = now;
    review.checks = QList<WorkCheck>{WorkCheck(QStringLiteral("Rever"))};
    tasks << review;
    WorkTask dueToday(oneWord());
    dueToday.due = now;
    tasks << dueToday;
    d.tasks = tasks;

    QList<WorkTable> tables = d.tables.value_or(QList<WorkTable>{});
    tables << WorkTable(wraps) << WorkTable(oneWord());
    d.tables = tables;

    QList<WorkNote> notes = d.notes;
    notes << WorkNote(wraps) << WorkNote(QStringLiteral("Linha\nsegunda linha"));
    d.notes = notes;

    QList<WorkAttachment> files = d.attachments.value_or(QList<WorkAttachment>{});
    files << WorkAttachment(oneWord() + QStringLiteral(".pdf"), Bytes(QByteArray("%PDF-1.4\n")), std::nullopt,
                            std::nullopt, now);
    d.attachments = files;

    QList<WorkEvent> events = d.events;
    WorkEvent long_(wraps, now);
    long_.projectID = project.id;
    events << long_ << WorkEvent(QStringLiteral("Ao mesmo tempo"), now);
    d.events = events;
}

struct RowHeights : ::testing::Test {
    seeded::Office office;

    RowHeights()
    {
        EXPECT_TRUE(office.store->updateWorkspace([&](WorkspaceData &d) { plantShapes(d, office.clock.now()); }));
        seeded::Office::settle();
    }

    // Every made row of every list shown: the height its value measures to
    // is its own. Rows of `skip` (a client's open card, whose dossier is
    // counted once it is made) are left out.
    int expectMeasured(const QString &where, const QStringList &skip = {})
    {
        int checked = 0;
        for (Kit::LazyRows *list : office.window->findChildren<Kit::LazyRows *>()) {
            if (!list->isVisible())
                continue;
            for (qsizetype i = 0; i < list->count(); ++i) {
                QWidget *row = list->rowWidget(i);
                if (!row || skip.contains(list->keyAt(i)))
                    continue;
                EXPECT_EQ(list->valueHeight(i), row->height())
                    << where.toStdString() << ": " << list->objectName().toStdString() << " row " << i << " of "
                    << list->count() << " at " << list->width() << " pixels";
                ++checked;
            }
        }
        return checked;
    }

    template <class W = QWidget>
    W *named(const QString &prefix)
    {
        for (W *w : office.window->findChildren<W *>())
            if (w->objectName().startsWith(prefix) && w->isVisible())
                return w;
        ADD_FAILURE() << "nothing shown named " << prefix.toStdString() << "…";
        return nullptr;
    }
    void click(const QString &prefix)
    {
        if (auto *b = named<QAbstractButton>(prefix)) {
            b->click();
            seeded::Office::settle();
        }
    }

    // Each section, and the lists its controls open.
    void visitLists(const QString &size)
    {
        for (SectionId s : Sections::all()) {
            office.openSection(s);
            expectMeasured(size + u' ' + Sections::title(s));
        }
        office.openSection(SectionId::finance);
        click(QStringLiteral("financeGridToggle"));
        expectMeasured(size + QStringLiteral(" grelha"));

        office.openSection(SectionId::library);
        click(QStringLiteral("notesToggle"));
        expectMeasured(size + QStringLiteral(" notas"));
        click(QStringLiteral("filesTab"));
        expectMeasured(size + QStringLiteral(" ficheiros"));

        office.openSection(SectionId::search);
        if (auto *field = named<QLineEdit>(QStringLiteral("searchField"))) {
            field->setText(QStringLiteral("re"));
            seeded::Office::settle();
        }
        EXPECT_GT(expectMeasured(size + QStringLiteral(" pesquisa")), 5);

        office.openSection(SectionId::projects);
        click(QStringLiteral("projectTasks"));
        click(QStringLiteral("projectAppointments"));
        expectMeasured(size + QStringLiteral(" projetos abertos"));

        office.openSection(SectionId::clients);
        auto *open = named<QAbstractButton>(QStringLiteral("clientOpen-"));
        ASSERT_TRUE(open);
        const QString client = open->objectName().mid(QStringLiteral("clientOpen-").size());
        click(open->objectName());
        click(QStringLiteral("dossierTasks"));
        expectMeasured(size + QStringLiteral(" dossiê"), {client});

        // Today's appointments and deadlines, under the month.
        office.openSection(SectionId::agenda);
        EXPECT_GT(expectMeasured(size + QStringLiteral(" agenda")), 2);
    }
};

TEST_F(RowHeights, EveryListCountsARowOutOfSightAtTheHeightItsWidgetTakes)
{
    visitLists(QStringLiteral("à abertura"));
    office.show(QSize(1600, 900));
    visitLists(QStringLiteral("largo"));
}

} // namespace
