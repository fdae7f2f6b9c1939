/*
 * Builds the clients screen over a store of sample data, works it with clicks and key presses, and
 * checks both what is shown and what the store then holds. Most screen tests prepare the store and
 * the calendar first, call open(), and then find widgets by object name. After a change to the
 * store they call drive::settle() before looking again, and they look widgets up afresh because a
 * change may rebuild them. The test with hundreds of clients puts the screen in a SectionArea
 * instead of calling open(). The tests at the end need no screen: they check the badge, the logo
 * decoding and the cutting of a briefing directly.
 */
#include "campus_fixture.h"
#include "drive.h"
#include "section_area.h"
#include "calendar_fixtures.h"

#include "agents/services/runner.h"
#include "app/views/screen_table.h"
#include "calendar/agenda.h"
#include "calendar/services/bridge.h"
#include "clients/views/brief_text.h"
#include "clients/views/client_badge.h"
#include "clients/views/client_editor.h"
#include "clients/views/clients_view.h"
#include "shared/views/workspace_editor.h"
#include "platform/memory_calendar_store.h"
#include "records/clients.h"
#include "ui/services.h"
#include "writes.h"

#include <QAccessible>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using drive::click;
using drive::type;

// Encodes a plain red image as PNG in memory. The format matters for very large sizes: Format_Mono
// takes one bit per pixel where RGB32 takes 32, so a 5000 × 5000 image needs about 3 MB before
// compression instead of 100 MB.
QByteArray png(int w, int h, QImage::Format format = QImage::Format_RGB32)
{
    QImage image(w, h, format);
    image.fill(Qt::red);
    QByteArray bytes;
    // The buffer writes straight into bytes, so the array holds the finished PNG as soon as save()
    // returns.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The clients screen as the command centre builds it, from the table of screens.
struct ClientsScreenTest : CampusFixture {
    // Members are destroyed in reverse order of declaration, so the runner and the calendars,
    // which the screen is given, stand before the window and outlast it.
    std::unique_ptr<AgentRunner> runner;
    // Set only by the appointments test. It stands before calendar because the bridge made there
    // works on this store and must go first.
    std::unique_ptr<MemoryCalendarStore> calendars;
    std::unique_ptr<CalendarBridge> calendar;
    std::unique_ptr<QWidget> window;
    // Not owned here: the window is its parent and deletes it, so the pointer is good only from
    // open() until window.reset().
    ClientsView *view = nullptr;

    // Gives each test a bridge with no calendar store behind it. A test that needs desktop
    // calendars replaces the bridge before open(), which is when the screen receives it.
    void SetUp() override
    {
        CampusFixture::SetUp();
        runner = std::make_unique<AgentRunner>();
        calendar = std::make_unique<CalendarBridge>();
    }
    void TearDown() override
    {
        // The screen goes first, while the store, the runner and the calendar it was given still
        // exist. The base fixture is taken down only after that has settled.
        window.reset();
        drive::settle();
        CampusFixture::TearDown();
    }
    // Call it once the test's data is in place. The screen comes from its entry in the table of
    // screens, so a missing entry, a missing maker or a screen of another type fails here and not
    // in a later lookup.
    void open()
    {
        window = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(window.get());
        const Services services{*store, store->clock(), *runner, *calendar};
        ScreenRegistry screens;
        ScreenTable::registerAll(screens);
        const SectionEntry *section = screens.section(SectionId::clients);
        ASSERT_TRUE(section && section->make);
        view = required(qobject_cast<ClientsView *>(section->make(services, window.get())), QStringLiteral("the clients screen"));
        layout->addWidget(view);
        window->resize(1050, 1200);
        window->show();
        drive::settle();
    }
    // Returns null when nothing by that name is showing, which is how the tests check that
    // something is absent. With several matches the last visible one wins, since the loop does not
    // stop at the first.
    template <class W = QWidget>
    W *visible(const QString &name) const
    {
        W *found = nullptr;
        // isVisibleTo() asks whether the widget is hidden, itself or through a parent, below the
        // window. A widget merely scrolled out of sight still counts as visible.
        for (W *w : every<W>(window.get(), name))
            if (w->isVisibleTo(window.get()))
                found = w;
        return found;
    }
    // For what has to be there: the result of visible() goes through required() with the name and
    // the caller's place. Use visible() itself where absence is a valid answer.
    template <class W = QWidget>
    W *find(const QString &name, Here at = {}) const
    {
        return required(visible<W>(name), name, at);
    }
    // Writes the PNG when a folder for screenshots is given.
    void shoot(const QString &name) const
    {
        if (const QString folder = qEnvironmentVariable("OMBREL_SHOTS"); !folder.isEmpty())
            window->grab().save(folder + u'/' + name + QStringLiteral(".png"));
    }
    QString text(const QString &name, Here at = {}) const { return find<QLabel>(name, at)->text(); }
    // Reads the names of the visible cards in the order the search yields them, which lets a test
    // compare the order of the list as well as its content. Object names carry the client's id
    // after the prefix, so only the prefix is matched.
    QStringList cards() const
    {
        QStringList out;
        // The cast below relies on each widget named with this prefix being a QLabel.
        for (QWidget *w : every(window.get()))
            if (w->objectName().startsWith(QStringLiteral("clientName-")) && w->isVisibleTo(window.get()))
                out << static_cast<QLabel *>(w)->text();
        return out;
    }
    // Clicks a widget that belongs to one record: its object name is the prefix followed by the
    // record's id as text.
    QWidget *press(const QString &prefix, const QUuid &id, Here at = {})
    {
        QWidget *w = find(prefix + uuidText(id), at);
        click(w);
        return w;
    }
    // Asked of the view each time, because saving or cancelling closes the editor and the answer
    // is then null.
    ClientEditor *editor() const { return view->clientEditor(); }
    // Unlike find(), this also returns hidden widgets, so a test can take a field such as
    // useSymbol and check that it is not visible.
    template <class W = QWidget>
    W *inEditor(const QString &name, Here at = {}) const
    {
        return need<W>(editor(), name, at);
    }
    // Reads the store anew at each call and includes archived clients: with Ana, the archived
    // Velha and a new Bela it holds three.
    QList<WorkClient> stored() const { return Clients::customerList(studioData()); }
};

// The sample space has Ana active and Velha archived, so each side of the archive switch starts
// with exactly one card.
TEST_F(ClientsScreenTest, ListsByArchiveStateAndArchivesInPlace)
{
    open();
    EXPECT_EQ(text(QStringLiteral("clientsTitle")), QStringLiteral("Dossiês deste espaço"));
    EXPECT_EQ(cards(), QStringList{QStringLiteral("Ana")}) << "the names shown on the cards (clientName-)";
    EXPECT_FALSE(visible(QStringLiteral("clientsHint")));

    click(find(QStringLiteral("clientsArchive")));
    EXPECT_EQ(cards(), QStringList{QStringLiteral("Velha")}) << "the names shown on the cards (clientName-)";
    EXPECT_EQ(find<QPushButton>(QStringLiteral("clientArchive-") + uuidText(velha.id))->text(), QStringLiteral("Repor"));
    // Restoring takes the card out of the archive list at once. The list is then empty, yet the
    // hint stays hidden, because it depends on the space having clients and not on the current
    // list having cards.
    press(QStringLiteral("clientArchive-"), velha.id);
    EXPECT_TRUE(cards().isEmpty());
    EXPECT_FALSE(visible(QStringLiteral("clientsHint"))); // the space has clients

    click(find(QStringLiteral("clientsArchive")));
    // The restored client is back in its stored place.
    EXPECT_EQ(cards(), (QStringList{QStringLiteral("Ana"), QStringLiteral("Velha")}))
        << "the names shown on the cards (clientName-)";
    EXPECT_EQ(pluck(stored(), &WorkClient::name), (QList<QString>{QStringLiteral("Ana"), QStringLiteral("Velha")}));

    // Removes the list itself, not just its entries. Now the space has no clients at all, and the
    // hint appears.
    ASSERT_TRUE(updated(*store, [](WorkspaceData &d) { d.clients.reset(); }));
    drive::settle();
    EXPECT_TRUE(cards().isEmpty());
    EXPECT_TRUE(find(QStringLiteral("clientsHint")));
}

// Follows one card from collapsed to open and back. Ana gets a four-line briefing so that the
// collapsed limit of two lines has something to hide.
TEST_F(ClientsScreenTest, OneCardExpandsIntoTheDossierAndItsRowsOpenTheEditor)
{
    ASSERT_TRUE(updated(*store, [&](WorkspaceData &d) {
        d.clients->first().brief = QStringLiteral("Linha um\nLinha dois\nLinha três\nLinha quatro");
        d.clients->first().contact = QStringLiteral("Ana Lopes");
    }));
    open();
    auto *brief = find<BriefText>(QStringLiteral("clientBrief-") + uuidText(ana.id));
    ASSERT_TRUE(brief);
    EXPECT_EQ(brief->maxLines(), 2);
    EXPECT_EQ(brief->height(), brief->heightForWidth(brief->width()));
    // lineCount() counts the lines the text needs at that width and ignores the limit, so it is 4
    // while only two are shown.
    EXPECT_EQ(brief->lineCount(brief->width()), 4);
    // The height is rounded up so the last line is not clipped: with a line spacing of 14.3, two
    // lines need 28.6 and get 29 pixels.
    EXPECT_EQ(brief->height(), qCeil(2 * QFontMetricsF(brief->font()).lineSpacing()));
    // The first two lines as they are, then "…": the hidden lines are not
    // run into the second.
    EXPECT_EQ(brief->shownLines(brief->width()), (QStringList{QStringLiteral("Linha um"), QStringLiteral("Linha dois…")}));
    shoot(QStringLiteral("clients-collapsed"));
    EXPECT_FALSE(visible(QStringLiteral("clientDossier")));

    press(QStringLiteral("clientOpen-"), ana.id);
    EXPECT_EQ(view->selected(), ana.id);
    EXPECT_TRUE(needShown(view, QStringLiteral("clientDossier")));
    // Opening may have made the card again, so the briefing is looked up once more instead of
    // reusing the earlier pointer.
    brief = find<BriefText>(QStringLiteral("clientBrief-") + uuidText(ana.id));
    EXPECT_EQ(brief->maxLines(), 0); // in full
    EXPECT_EQ(brief->height(), qCeil(4 * QFontMetricsF(brief->font()).lineSpacing()));
    EXPECT_EQ(brief->shownLines(brief->width()).size(), 4);
    EXPECT_EQ(brief->shownLines(brief->width()).last(), QStringLiteral("Linha quatro"));
    EXPECT_EQ(text(QStringLiteral("dossierContact")), QStringLiteral("Ana Lopes"));
    EXPECT_EQ(text(QStringLiteral("dossierProjects")), QStringLiteral("Projetos · 1"));
    EXPECT_EQ(find(QStringLiteral("dossierProject-") + uuidText(site.id))->accessibleName(), QStringLiteral("Site · 0/1"));
    // The amounts and the euro sign are joined by no-break spaces, so a comparison with ordinary
    // spaces would fail.
    EXPECT_EQ(text(QStringLiteral("dossierFinance")),
              QStringLiteral("Recebido: 0,00\u00a0€ · A receber: 0,00\u00a0€ · Por confirmar: 0,00\u00a0€"));

    // The tasks group starts closed; opened, it lists the project's task.
    auto *tasks = find<QToolButton>(QStringLiteral("dossierTasks"));
    ASSERT_TRUE(tasks);
    EXPECT_EQ(tasks->text(), QStringLiteral("Tarefas · 1"));
    EXPECT_FALSE(visible(QStringLiteral("dossierTask-") + uuidText(a.id)));
    click(tasks);
    press(QStringLiteral("dossierTask-"), a.id);
    ASSERT_TRUE(view->recordEditor());
    EXPECT_EQ(view->record()->id(), a.id);
    // Closing the editor by reject() must also clear the view's record, or the next row would open
    // over a stale one.
    view->recordEditor()->reject();
    drive::settle();
    EXPECT_FALSE(view->record());

    press(QStringLiteral("dossierProject-"), site.id);
    ASSERT_TRUE(view->recordEditor());
    EXPECT_TRUE(view->record()->isProject());
    view->recordEditor()->reject();
    drive::settle();

    // A store change rebuilds the screen: the group stays open.
    ASSERT_TRUE(updated(*store, [](WorkspaceData &) {}));
    drive::settle();
    EXPECT_TRUE(find(QStringLiteral("dossierTask-") + uuidText(a.id)));

    // Tapping the expanded name collapses it.
    press(QStringLiteral("clientOpen-"), ana.id);
    EXPECT_FALSE(view->selected());
    EXPECT_FALSE(visible(QStringLiteral("clientDossier")));
}

// A reader hears a card's name as what opens its dossier, and whether it is
// open: opened from the keyboard, the keyboard stays on it and it is heard
// expanded. The dossier's groups are heard as buttons that expand, not as
// check boxes.
TEST_F(ClientsScreenTest, TheDossiersOpeningAndItsGroupsAreHeard)
{
    open();
    // The name is kept, not the widget, so that each later step finds whichever button carries it
    // at that moment.
    const QString opener = QStringLiteral("clientOpen-") + uuidText(ana.id);
    // Looks the widget up at each call, so the state read is that of the button now on screen and
    // not of one replaced by a rebuild.
    const auto heard = [this](const QString &name, Here at = {}) {
        return QAccessible::queryAccessibleInterface(find(name, at));
    };
    EXPECT_EQ(heard(opener)->role(), QAccessible::Button);
    EXPECT_EQ(heard(opener)->text(QAccessible::Name), QStringLiteral("Ana"));
    EXPECT_TRUE(heard(opener)->state().expandable);
    EXPECT_FALSE(heard(opener)->state().expanded);

    // QApplication::focusWidget() answers only for the active window, so the window is activated
    // before the focus is set.
    drive::activate(window.get());
    find(opener)->setFocus(Qt::TabFocusReason);
    drive::key(find(opener), Qt::Key_Space);
    drive::settle();
    EXPECT_TRUE(needShown(view, QStringLiteral("clientDossier")));
    ASSERT_TRUE(QApplication::focusWidget());
    // Compared by name and not by pointer: the card may be a new widget after opening, and what
    // counts is that the keyboard is on the same client's opener.
    EXPECT_EQ(QApplication::focusWidget()->objectName(), opener) << "the keyboard left the card's name";
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(QApplication::focusWidget())->state().expanded);

    for (const QString &group : {QStringLiteral("dossierTasks"), QStringLiteral("dossierAgenda")}) {
        SCOPED_TRACE(group.toStdString());
        QAccessibleInterface *header = heard(group);
        EXPECT_EQ(header->role(), QAccessible::Button);
        EXPECT_FALSE(header->state().checkable);
        EXPECT_TRUE(header->state().expandable);
        EXPECT_FALSE(header->state().expanded);
        ASSERT_TRUE(header->actionInterface());
        // Pressed through the accessibility interface, the way a screen reader does it, which a
        // mouse click would not exercise.
        header->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        drive::settle();
        EXPECT_TRUE(isShown(view, group + QStringLiteral("Body")));
        // The header is fetched again after the press. Its open state must be reported as expanded
        // and not as checked, so both are read.
        EXPECT_TRUE(heard(group)->state().expanded);
        EXPECT_FALSE(heard(group)->state().checked);
    }

    drive::key(find(opener), Qt::Key_Space);
    drive::settle();
    EXPECT_FALSE(visible(QStringLiteral("clientDossier")));
    ASSERT_TRUE(QApplication::focusWidget());
    EXPECT_EQ(QApplication::focusWidget()->objectName(), opener);
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(QApplication::focusWidget())->state().expanded);
}

// A card that outlives a commit (its face unchanged) archives the client as
// the store holds it now: what was edited since the card was made stays.
TEST_F(ClientsScreenTest, AKeptCardArchivesTheClientAsStoredNow)
{
    open();
    // Kept to compare the pointer after the commit: this test only means something if the card is
    // not made again.
    QWidget *card = find(QStringLiteral("clientCard-") + uuidText(ana.id));
    ASSERT_TRUE(updated(*store, [&](WorkspaceData &d) {
        for (WorkClient &c : *d.clients)
            if (c.id == ana.id)
                c.email = QStringLiteral("ana@exemplo.pt");
    }));
    drive::settle();
    // The same pointer shows that the card survived. The e-mail is therefore newer than the card,
    // and archiving from the card must not write back an older copy of the client.
    EXPECT_EQ(find(QStringLiteral("clientCard-") + uuidText(ana.id)), card);
    press(QStringLiteral("clientArchive-"), ana.id);
    const WorkClient *stored = Clients::firstClient(studioData(), ana.id);
    ASSERT_TRUE(stored);
    EXPECT_TRUE(stored->archived);
    EXPECT_EQ(stored->email, QStringLiteral("ana@exemplo.pt"));
}

// Only some of the 300 cards exist at a time, so this checks that the last client can be reached,
// opened and kept in place through a change elsewhere in the list.
TEST_F(ClientsScreenTest, HundredsOfClientsShowWhatFitsAndTheOpenDossierStaysOpenAtTheEnd)
{
    QList<WorkClient> many;
    for (int i = 0; i < 300; ++i)
        many << WorkClient(QStringLiteral("Cliente %1").arg(i));
    // Replaces the sample clients, so the list is exactly Cliente 0 to Cliente 299.
    ASSERT_TRUE(updated(*store, [&](WorkspaceData &d) { d.clients = many; }));
    // Builds its own area and leaves window null, which TearDown() accepts since resetting an
    // empty pointer does nothing. The area is local and is gone before the fixture comes down.
    const Services services{*store, store->clock(), *runner, *calendar};
    SectionArea section(services, SectionId::clients);
    // Some cards are made, not all of them.
    const auto madeCards = [&section] {
        return needPrefixed(section.screen, QStringLiteral("clientCard-")).size();
    };
    EXPECT_LT(madeCards(), 40);

    section.scrollToEnd();
    auto *last = need<QPushButton>(section.screen, QStringLiteral("clientOpen-") + uuidText(many.last().id));
    EXPECT_TRUE(section.inView(last));
    click(last);
    ASSERT_TRUE(need(section.screen, QStringLiteral("clientDossier"))->isVisible());
    // Another client's change redraws the open dossier, still open, still at the end.
    section.scrollToEnd();
    // Taken after scrolling down again, because the opened dossier has made the content longer.
    // The change that follows touches the first client, far above, and must not move this
    // position.
    const int scrolled = section.bar()->value();
    ASSERT_TRUE(updated(*store, [](WorkspaceData &d) { (*d.clients)[0].name = QStringLiteral("Primeiro"); }));
    drive::settle();
    EXPECT_TRUE(need(section.screen, QStringLiteral("clientDossier"))->isVisible());
    EXPECT_EQ(section.bar()->value(), scrolled);
    EXPECT_LT(madeCards(), 40);
}

// Two kinds of row share one list: an occurrence of a stored weekly event, which opens the record
// editor, and an event from a desktop calendar, which opens the event sheet.
TEST_F(ClientsScreenTest, AppointmentRowsOpenTheSeriesOrTheCalendarEvent)
{
    // A desktop calendar the space consults, with one event linked to Ana.
    calendars = std::make_unique<MemoryCalendarStore>();
    calendars->setAuthorized(true);
    calendars->setCalendars({{QStringLiteral("trabalho"), QStringLiteral("Trabalho"), true}});
    CalendarEvent visit;
    visit.calendarID = QStringLiteral("trabalho");
    visit.calendarTitle = QStringLiteral("Trabalho");
    visit.itemID = QStringLiteral("visita@teste");
    visit.title = QStringLiteral("Visita à loja");
    visit.start = Days::local(2026, 12, 16, 11);
    visit.end = Days::local(2026, 12, 16, 12);
    calendars->setEvents({visit});
    // The bridge is replaced before open(), since the screen keeps to the one it is given there.
    calendar = std::make_unique<CalendarBridge>(*calendars, clock);

    WorkEvent weekly(QStringLiteral("Reunião semanal"), Days::local(2026, 12, 1, 15));
    weekly.recurrence = QStringLiteral("Semanal");
    weekly.clientID = ana.id;
    // The desktop event reaches Ana's dossier through two entries: the space lists the calendar's
    // id, and a link ties the event's identifier to Ana's id.
    ASSERT_TRUE(updated(*store, [&](WorkspaceData &d) {
        d.events = {weekly};
        d.calendarIDs = QList<QString>{QStringLiteral("trabalho")};
        d.calendarLinks = QList<CalendarLink>{CalendarLink(CalendarLogic::linkIdentifier(visit), std::nullopt, ana.id)};
    }));
    open();
    EXPECT_EQ(calendars->queries(), 1); // coming into view fetches the space's calendars once
    // The dossier's count includes the desktop event, so the fetch has to be complete before the
    // card is opened.
    ASSERT_TRUE(fixture::fetched(*calendar));
    drive::settle();
    press(QStringLiteral("clientOpen-"), ana.id);
    auto *group = find<QToolButton>(QStringLiteral("dossierAgenda"));
    ASSERT_TRUE(group);
    // Four weekly occurrences and one desktop visit make the 5.
    EXPECT_EQ(group->text(), QStringLiteral("Compromissos · próximos 30 dias · 5"));
    click(group);
    // Rows are numbered in date order: the series runs from 1 December in steps of seven days, so
    // the visit on the 16th is row 1 and the next occurrence, on the 22nd, is row 2.
    QWidget *series = find(QStringLiteral("dossierEvent-2"));
    ASSERT_TRUE(series);
    EXPECT_TRUE(series->accessibleName().startsWith(QStringLiteral("Reunião semanal · 22 ")))
        << series->accessibleName().toStdString();
    // The row shows the 22nd, but the record that opens must carry 1 December, the date stored for
    // the series. Editing the occurrence's date would move the whole series.
    click(series);
    ASSERT_TRUE(view->recordEditor());
    EXPECT_EQ(view->record()->id(), weekly.id);
    EXPECT_EQ(view->record()->event()->date, weekly.date); // the series, not the occurrence
    view->recordEditor()->reject();
    drive::settle();

    QWidget *desktop = find(QStringLiteral("dossierEvent-1"));
    ASSERT_TRUE(desktop);
    EXPECT_TRUE(desktop->accessibleName().startsWith(QStringLiteral("Visita à loja · 16 ")));
    click(desktop);
    ASSERT_TRUE(view->eventSheet());
    // A desktop event is not a record of the space, so no record editor may open beside the sheet.
    EXPECT_FALSE(view->recordEditor());
    EXPECT_EQ(view->externalEvent()->id, CalendarLogic::eventIdentifier(visit));
    view->eventSheet()->reject();
    drive::settle();
    EXPECT_FALSE(view->externalEvent());
}

// Runs the routine panel through a refused date, activation, a second creation of the same month,
// the switch, an agent who has left, and an archived client.
TEST_F(ClientsScreenTest, RoutinePanelCreatesTheMonthOnceAndTogglesTheRoutine)
{
    open();
    press(QStringLiteral("clientOpen-"), ana.id);
    auto *agents = find<QComboBox>(QStringLiteral("routineAgent"));
    ASSERT_TRUE(agents);
    EXPECT_EQ(drive::entries(agents), (QStringList{QStringLiteral("Eu"), QStringLiteral("Marta")}));
    drive::choose(agents, QStringLiteral("Marta"));
    // The choice is held as the agent's id in text form, not as the name shown in the list.
    EXPECT_EQ(view->agent(), uuidText(marta.id));

    // A month typed that is no day makes nothing, its field saying why.
    drive::retype(find<QLineEdit>(QStringLiteral("routineMonth")), QStringLiteral("31/02/2027"));
    click(find(QStringLiteral("routineActivate")));
    // The list of routines is still unset, so the refused date stopped the action before anything
    // was stored.
    EXPECT_FALSE(studioData().routines);
    EXPECT_EQ(text(QStringLiteral("routineMonthRefusal")),
              QStringLiteral("O dia 31 não existe em fevereiro de 2027, que tem 28 dias."));
    // The short form is accepted too: one digit for the day and two for the year. Activating then
    // adds the month's project, taking the count from 1 to 2.
    drive::retype(find<QLineEdit>(QStringLiteral("routineMonth")), QStringLiteral("1/12/26"));
    click(find(QStringLiteral("routineActivate")));
    EXPECT_EQ(text(QStringLiteral("dossierProjects")), QStringLiteral("Projetos · 2"));
    ASSERT_TRUE(studioData().routines);
    // A copy, because later clicks change the stored routine and its id is still needed to find
    // the switch.
    const MonthlyRoutine routine = studioData().routines->first();
    EXPECT_EQ(routine.agentID, marta.id);
    auto *toggle = find<QCheckBox>(QStringLiteral("routineToggle-") + uuidText(routine.id));
    ASSERT_TRUE(toggle);
    EXPECT_TRUE(toggle->isChecked());
    // The agent chosen stays chosen after the rebuild.
    EXPECT_EQ(find<QComboBox>(QStringLiteral("routineAgent"))->currentText(), QStringLiteral("Marta"));

    // The month was already made by activating, so creating it again must add no task. The click
    // still changes the routine, which is left switched off.
    const qsizetype tasks = studioData().tasks.size();
    click(find(QStringLiteral("routineCreate")));
    EXPECT_EQ(studioData().tasks.size(), tasks);
    EXPECT_FALSE(studioData().routines->first().enabled);
    // The earlier pointer may belong to a panel that has since been rebuilt, so the switch is
    // found again.
    toggle = find<QCheckBox>(QStringLiteral("routineToggle-") + uuidText(routine.id));
    EXPECT_FALSE(toggle->isChecked());
    click(toggle);
    EXPECT_TRUE(studioData().routines->first().enabled);

    // An agent that left the space since it was chosen is refused.
    ASSERT_TRUE(committed(*store, [&](World &w) { w.bots.removeFirst(); }));
    drive::settle();
    // A month that has not been made yet, so that the click asks for new work and the only thing
    // against it is the agent.
    view->setMonth(Days::local(2027, 2, 1));
    click(find(QStringLiteral("routineActivate")));
    EXPECT_EQ(store->error(), QStringLiteral("O agente não pertence ao espaço escolhido."));
    // The refusal leaves the stored routine as it was, agent included.
    EXPECT_EQ(studioData().routines->first().agentID, marta.id);

    // An archived client's buttons are disabled.
    click(find(QStringLiteral("clientsArchive")));
    press(QStringLiteral("clientOpen-"), velha.id);
    EXPECT_FALSE(find<QPushButton>(QStringLiteral("routineCreate"))->isEnabled());
    EXPECT_FALSE(find<QPushButton>(QStringLiteral("routineActivate"))->isEnabled());
}

// Takes one client through the editor: a file that is no image, a logo, a missing name, a save, a
// cancelled edit and a saved one.
TEST_F(ClientsScreenTest, EditorCreatesAClientWithALogoAndEditsIt)
{
    // The folder and its files are removed when this goes out of scope. It has to last the whole
    // test, because the logo is read again for comparison after the save.
    QTemporaryDir files;
    const QString logoPath = files.path() + QStringLiteral("/logo.png");
    {
        QFile f(logoPath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(png(120, 60));
    }
    // Named like an image but holding text, so the refusal must come from the content and not from
    // the extension.
    const QString textPath = files.path() + QStringLiteral("/nota.png");
    {
        QFile f(textPath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("não é uma imagem");
    }
    open();
    click(find(QStringLiteral("newClient")));
    ASSERT_TRUE(editor());
    EXPECT_TRUE(view->editing());
    EXPECT_EQ(inEditor<QLabel>(QStringLiteral("clientEditorTitle"))->text(), QStringLiteral("Dossiê · Estúdio"));
    // The symbol in words; its stored name stays behind the choice.
    EXPECT_EQ(inEditor<QComboBox>(QStringLiteral("clientSymbol"))->currentText(), QStringLiteral("Pessoa"));
    EXPECT_EQ(inEditor<QComboBox>(QStringLiteral("clientSymbol"))->currentData().toString(), QStringLiteral("person.crop.square"));
    EXPECT_EQ(inEditor<QComboBox>(QStringLiteral("clientColor"))->currentText(), QStringLiteral("Lima"));
    EXPECT_FALSE(inEditor(QStringLiteral("useSymbol"))->isVisibleTo(editor()));

    QString next;
    // Stands in for the file dialog and answers at once. It captures next by reference, so each
    // click gets the path assigned just before it.
    editor()->setOpenPanel([&](QWidget *, std::function<void(const QString &)> chosen) { chosen(next); });
    next = textPath;
    click(inEditor(QStringLiteral("chooseImage")));
    // Said beside the button that chose it.
    EXPECT_EQ(inEditor<QLabel>(QStringLiteral("chooseImageRefused"))->text(), QStringLiteral("A imagem não pôde ser aberta."));
    EXPECT_FALSE(inEditor<ClientBadge>(QStringLiteral("clientEditorBadge"))->showsLogo());
    next = logoPath;
    click(inEditor(QStringLiteral("chooseImage")));
    // A good image after a bad one clears the refusal, and only now is there a logo for useSymbol
    // to take away.
    EXPECT_FALSE(inEditor(QStringLiteral("chooseImageRefused"))->isVisibleTo(editor()));
    EXPECT_TRUE(inEditor<ClientBadge>(QStringLiteral("clientEditorBadge"))->showsLogo());
    EXPECT_TRUE(inEditor(QStringLiteral("useSymbol"))->isVisibleTo(editor()));

    // The name is still empty, so this save is refused and the editor stays open.
    click(inEditor(QStringLiteral("clientSave")));
    // Beside the name, which takes the keyboard and says why.
    EXPECT_EQ(inEditor<QLabel>(QStringLiteral("clientNameRefused"))->text(), QStringLiteral("Indica o nome."));
    EXPECT_FALSE(inEditor(QStringLiteral("clientError"))->isVisibleTo(editor()));
    EXPECT_EQ(editor()->focusWidget(), inEditor(QStringLiteral("clientName")));
    EXPECT_EQ(drive::heard(), QStringLiteral("Indica o nome."));
    type(inEditor(QStringLiteral("clientName")), QStringLiteral("Bela"));
    type(inEditor(QStringLiteral("clientFrequency")), QStringLiteral("3"));
    click(inEditor(QStringLiteral("clientSave")));
    EXPECT_FALSE(editor());
    EXPECT_FALSE(view->editing());
    // Ana, the archived Velha and the new client, which is added at the end.
    ASSERT_EQ(stored().size(), 3);
    const WorkClient bela = stored().last();
    EXPECT_EQ(bela.name, QStringLiteral("Bela"));
    EXPECT_EQ(bela.frequency, 3);
    EXPECT_FALSE(bela.symbol); // untouched pickers leave them unset
    EXPECT_FALSE(bela.color);
    ASSERT_TRUE(bela.image);
    QFile original(logoPath);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    // The stored bytes equal the file's, so the image is not encoded again on the way in.
    EXPECT_EQ(bela.image->data(), original.readAll()); // kept exactly as read
    auto *badge = need<ClientBadge>(find(QStringLiteral("clientCard-") + uuidText(bela.id)), QString());
    EXPECT_TRUE(badge->showsLogo());

    // Editing: back to the symbol, a colour; "Cancelar" first stores nothing.
    press(QStringLiteral("clientEdit-"), bela.id);
    ASSERT_TRUE(editor());
    click(inEditor(QStringLiteral("useSymbol")));
    click(inEditor(QStringLiteral("clientCancel")));
    // Dropping the logo changed only the editor's draft, and cancelling discards it.
    EXPECT_TRUE(stored().last().image);
    press(QStringLiteral("clientEdit-"), bela.id);
    click(inEditor(QStringLiteral("useSymbol")));
    EXPECT_FALSE(inEditor<ClientBadge>(QStringLiteral("clientEditorBadge"))->showsLogo());
    drive::choose(inEditor<QComboBox>(QStringLiteral("clientColor")), QStringLiteral("Azul"));
    click(inEditor(QStringLiteral("clientSave")));
    EXPECT_FALSE(editor());
    ASSERT_EQ(stored().size(), 3);
    // Still three clients and the same id: saving an edit replaces the entry and does not add one.
    EXPECT_EQ(stored().last().id, bela.id);
    EXPECT_FALSE(stored().last().image);
    EXPECT_EQ(stored().last().color, QStringLiteral("Azul"));
}

// A new client's sheet opens in "Nome": what is typed at once goes there,
// and Tab walks on down the sheet as it shows its fields.
TEST_F(ClientsScreenTest, TheEditorOpensInTheNameAndTabFollowsTheSheet)
{
    open();
    click(find(QStringLiteral("newClient")));
    ASSERT_TRUE(editor());
    // Without an active window there is no focus widget to type into.
    drive::activate(editor());
    ASSERT_TRUE(QApplication::focusWidget());
    // Types into whatever has the focus instead of naming the field, so the text lands in
    // clientName only if the editor really opened there.
    type(QApplication::focusWidget(), QStringLiteral("Bela"));
    EXPECT_EQ(inEditor<QLineEdit>(QStringLiteral("clientName"))->text(), QStringLiteral("Bela"));
    QStringList walked;
    for (int i = 0; i < 2; ++i) {
        // Each Tab goes to the widget that holds the focus at that moment, so the second one
        // starts from where the first arrived.
        drive::key(QApplication::focusWidget(), Qt::Key_Tab);
        walked << QApplication::focusWidget()->objectName();
    }
    EXPECT_EQ(walked, (QStringList{QStringLiteral("clientContact"), QStringLiteral("clientEmail")}));
}

// Covers a badge with no symbol or colour, one with a colour name it does not know, and the logo
// cache.
TEST(ClientBadge, ContentAndTint)
{
    WorkClient plain(QStringLiteral("Sem nada"));
    ClientBadge none(plain, QImage());
    EXPECT_EQ(none.symbol(), QStringLiteral("person.crop.square"));
    EXPECT_EQ(none.ink(), QColor::fromRgbF(0.76f, 0.88f, 0.43f));
    // Compared with a tolerance because QColor stores its components as integers, so 0.12 does not
    // come back exactly.
    EXPECT_NEAR(none.tint().alphaF(), 0.12, 0.01);
    EXPECT_EQ(none.size(), QSize(54, 54));

    WorkClient odd = plain;
    odd.color = QStringLiteral("Cor inventada");
    odd.symbol = QStringLiteral("leaf");
    ClientBadge fallback(odd, QImage());
    EXPECT_EQ(fallback.symbol(), QStringLiteral("leaf"));
    // An unknown colour name gives a different ink from no colour at all, while the symbol set on
    // the client is kept.
    EXPECT_EQ(fallback.ink(), QColor::fromRgbF(0.92f, 0.92f, 0.87f));

    // Unreadable bytes show the symbol; the cache decodes once per bytes.
    ClientLogos logos;
    WorkClient broken = plain;
    broken.image = Bytes(QByteArray("GIF89a não"));
    EXPECT_TRUE(logos.logo(broken).isNull());
    WorkClient logo = plain;
    logo.image = Bytes(png(400, 100));
    const QImage first = logos.logo(logo);
    ASSERT_FALSE(first.isNull());
    // The longer side is brought to keptSide and the other follows: 400 × 100 is four to one, so
    // the height is a quarter of keptSide.
    EXPECT_EQ(first.size(), QSize(ClientLogo::keptSide, ClientLogo::keptSide / 4)); // proportions kept
    // Copies of a QImage share one cache key, while a second decoding would get a new one. Equal
    // keys therefore show that the kept image was returned.
    EXPECT_EQ(logos.logo(logo).cacheKey(), first.cacheKey());
}

TEST(ClientLogo, DecodesOnlyPngAndJpegWithinThePixelCap)
{
    // A small PNG must pass, or the refusals below would also hold for a decoder that refuses
    // everything.
    EXPECT_FALSE(ClientLogo::decode(png(10, 10)).isNull());
    QImage small(10, 10, QImage::Format_RGB32);
    small.fill(Qt::blue);
    for (const char *format : {"BMP", "PPM"}) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        // Saving must succeed first, so that what is refused is a real image in that format and
        // not an empty array.
        ASSERT_TRUE(small.save(&buffer, format));
        EXPECT_TRUE(ClientLogo::decode(bytes).isNull()) << format;
    }
    // A small file that announces a huge picture is not decoded.
    const QByteArray huge = png(5000, 5000, QImage::Format_Mono);
    // Shows that the file's size cannot be the reason for the refusal, which leaves the picture's
    // dimensions.
    EXPECT_LT(huge.size(), 1024 * 1024);
    EXPECT_TRUE(ClientLogo::decode(huge).isNull());
}


// A collapsed briefing at a fixed width: its lines as drawn.
TEST(BriefTextCut, ShowsTheFirstLinesThenAnEllipsisWhenThereIsMore)
{
    // Forty words of eight characters with the space make 320, less the trailing space 319: one
    // paragraph with no line break of its own.
    const QString longLine = QStringLiteral("palavra ").repeated(40).trimmed();
    struct Case {
        const char *what;
        QString text;
        QStringList lines; // empty: checked by the rules below instead
    } cases[] = {
        {"two lines, nothing more", QStringLiteral("Um\nDois"), {QStringLiteral("Um"), QStringLiteral("Dois")}},
        {"one line", QStringLiteral("Só uma"), {QStringLiteral("Só uma")}},
        {"more lines after the second", QStringLiteral("Um\nDois\nTrês"), {QStringLiteral("Um"), QStringLiteral("Dois…")}},
        {"an empty second line", QStringLiteral("Um\n\nTrês"), {QStringLiteral("Um"), QStringLiteral("…")}},
        {"one paragraph wrapped over many lines", longLine, {}},
    };
    for (const Case &c : cases) {
        // The limit is two lines, as on a collapsed card. The widget is never shown, since
        // shownLines() works from the width it is given.
        BriefText brief(c.text, 2);
        const int width = 240;
        const QStringList lines = brief.shownLines(width);
        // Where a long paragraph wraps depends on the font, so no exact lines can be written down
        // for it. An empty list sends that case to the rules below.
        if (!c.lines.isEmpty()) {
            EXPECT_EQ(lines, c.lines) << c.what;
            continue;
        }
        // The second line is cut within the width and ends in the ellipsis;
        // it holds only words of its own line, never the whole remainder.
        ASSERT_EQ(lines.size(), 2) << c.what;
        // Trimmed because a wrapped line may keep the space at which it was broken.
        EXPECT_TRUE(longLine.startsWith(lines[0].trimmed())) << c.what;
        EXPECT_TRUE(lines[1].endsWith(u'…')) << c.what;
        EXPECT_LE(QFontMetricsF(brief.font()).horizontalAdvance(lines[1]), width) << c.what;
        // If the first line took 31 of the 319 characters, 288 would remain, and the second must
        // be shorter than that even with its ellipsis.
        EXPECT_LT(lines[1].size(), longLine.size() - lines[0].size()) << c.what;
    }
}
} // namespace
