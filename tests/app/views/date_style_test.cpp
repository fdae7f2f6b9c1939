// One moment, written the same on every screen that shows it as an
// abbreviated date (with a shortened time where the time goes with it).
#include "testing.h"
#include "finance/finance.h"
#include "seeded_office.h"

#include "shared/views/people_view.h"
#include "calendar/calendar_screen.h"
#include "dashboard/work_area.h"
#include "mail/mail_settings.h"
#include "writes.h"

#include <QLabel>

namespace {

// Gathers the text that different screens show for one instant and compares it all in a single
// loop at the end. The test sets the office clock and commits that same instant into the workspace
// as a due date, a mail check, import times and a report date. It then opens sections, sheets and
// a standalone editor in turn, adding one entry per reading. The seeding must come before the
// first reading, since the screens draw on the store.
struct Shown {
    const char *where;
    QString text;
    QString expected;
};

QString labelText(QWidget *root, const QString &name, Here at = {})
{
    return need<QLabel>(root, name, at)->text();
}

} // namespace

TEST(DateStyle, EveryScreenWritesOneMomentAlike)
{
    seeded::Office office;
    // Day and minute have one digit, so padding shows: the day must read "5", not "05", and the
    // time "09:07", not "9:7".
    const Instant moment = Days::local(2026, 12, 5, 9, 7);
    const QString date = QStringLiteral("5 de dez. de 2026");
    const QString dateTime = QStringLiteral("5 de dez. de 2026, 09:07");
    office.clock.set(moment);

    const QUuid space = *office.store->world().activeSpaceID;
    QUuid planner;
    committed(*office.store, [&](World &w) {
        // If no bot has this name, planner stays a null id, and the widget names built from it
        // below match no seeded bot.
        for (const Bot &b : w.bots)
            if (b.name == QStringLiteral("Carlos Planeamento"))
                planner = b.id;
        w.editWorkspace(space, [&](WorkspaceData &d) {
            d.tasks.first().due = moment;
            d.mail = MailSettings(QStringLiteral("imap.exemplo.pt"), QStringLiteral("Ana"), moment);
            d.shopifyUpdated = moment;
            // Starts from the finance data already there, so only the company name and import time
            // change.
            FinanceData book = d.finance.value_or(FinanceData());
            book.companyName = QStringLiteral("Oficina Exemplo, Lda");
            book.importedAt = moment;
            d.finance = book;
            d.localReports->first().date = moment;
        });
    });
    seeded::Office::settle();
    const World world = office.store->world();
    const WorkTask task = world.data(space).tasks.first();
    const QString key = planner.toString(QUuid::WithoutBraces);

    QList<Shown> shown;
    // A missing due date becomes an empty string, which fails the comparison instead of
    // dereferencing an empty optional.
    shown << Shown{"task card", WorkArea::CardContext(world, moment).lines(task).due.value_or(QString()), date}
          << Shown{"task grid", WorkArea::dueCell(task), date};

    // Reads the label before closing the sheet, and closes it so the next call starts again from
    // the connections section.
    const auto sheetLabel = [&](const char *opener, const QString &label) {
        office.openSection(SectionId::connections);
        drive::click(office.find<QPushButton>(QString::fromLatin1(opener)));
        seeded::Office::settle();
        const QString text = labelText(seeded::Office::sheet(), label);
        seeded::Office::closeSheet();
        return text;
    };
    shown << Shown{"mail sheet", sheetLabel("cardMailButton", QStringLiteral("mailLastCheck")),
                   QStringLiteral("Última consulta: ") + dateTime}
          << Shown{"Shopify sheet", sheetLabel("cardShopifyButton", QStringLiteral("shopifyLastImport")),
                   QStringLiteral("Última importação · ") + dateTime}
          << Shown{"Moloni sheet", sheetLabel("cardMoloniButton", QStringLiteral("moloniLastImport")),
                   QStringLiteral("Última importação: Oficina Exemplo, Lda · ") + dateTime};

    office.openSection(SectionId::team);
    shown << Shown{"team overview", labelText(office.window.get(), QStringLiteral("teamReportDate:") + key),
                   QStringLiteral("Última execução · ") + dateTime};
    office.openSection(SectionId::agents);
    shown << Shown{"local routines", labelText(office.window.get(), QStringLiteral("localReportDate")), dateTime};

    {
        // The editor is a separate widget on the same store, so lookups start from it and not from
        // the office window. The block destroys it before the agenda opens.
        PeopleView editor(*office.store);
        editor.show();
        seeded::Office::settle();
        drive::click(need<QPushButton>(&editor, QStringLiteral("peopleAgent:") + key));
        seeded::Office::settle();
        shown << Shown{"team editor", labelText(&editor, QStringLiteral("peopleLastRun")),
                       QStringLiteral("Última execução · ") + dateTime};
    }

    office.openSection(SectionId::agenda);
    drive::click(office.find<QPushButton>(QStringLiteral("modeDia")));
    seeded::Office::settle();
    shown << Shown{"agenda day", labelText(office.window.get(), QStringLiteral("periodTitle")), date}
          << Shown{"agenda consulted", CalendarScreen::consultedLine(moment), QStringLiteral("Consulta: ") + dateTime};

    office.openSection(SectionId::agents);
    drive::click(office.find<QPushButton>(QStringLiteral("agentsSaveBriefing")));
    seeded::Office::settle();
    // Reads the store afresh, because the copy in world was taken before this note existed.
    shown << Shown{"saved briefing", office.store->world().data(space).notes.last().title,
                   QStringLiteral("Briefing · ") + date};

    for (const Shown &s : shown)
        EXPECT_EQ(s.text, s.expected) << s.where;
}
