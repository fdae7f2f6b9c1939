#include "testing.h"
#include "command_centre.h"
#include "calendar_fixtures.h"

#include "core/identity.h"
#include "world/campus.h"
#include "writes.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>

namespace {

// The personal office (active) including a shop in its briefing.
struct UpcomingCardTest : CommandCentreFixture {
    QUuid shop;

    void SetUp() override
    {
        CommandCentreFixture::SetUp();
        CampusSpace s = Campus::starter(QStringLiteral("Loja"), QString(), QStringLiteral("shippingbox"));
        shop = s.id;
        s.work = WorkspaceData();
        s.work->events = {WorkEvent(QStringLiteral("Entrega na loja"), Days::local(2026, 12, 14, 9))};
        ASSERT_TRUE(committed(*store, [&](World &w) {
            w.spaces->append(s);
            w.work->briefingSpaces = {shop};
            w.work->events = {WorkEvent(QStringLiteral("Dentista"), Days::local(2026, 12, 13, 11))};
        }));
    }
    template <class W = QWidget>
    W *cardChild(const QString &name, Here at = {}) const
    {
        return need<W>(find(QStringLiteral("upcomingCard"), at), name, at);
    }
    ::testing::AssertionResult cardLacks(const QString &name, Here at = {}) const
    {
        return absent(find(QStringLiteral("upcomingCard"), at), name);
    }
};

// Without access, a space that chose calendars makes the card ask (with
// none chosen there is nothing to ask for), and the local appointments are
// still listed under the request, which leads to the agenda with its
// calendar settings.
TEST_F(UpcomingCardTest, AsksForAccessAndStillListsLocalAppointments)
{
    open();
    EXPECT_TRUE(cardLacks(QStringLiteral("upcomingAccess")));
    ASSERT_TRUE(committed(*store, [&](World &w) { w.space(shop)->work->calendarIDs = QList<QString>{QStringLiteral("loja")}; }));
    open();
    EXPECT_TRUE(cardChild(QStringLiteral("upcomingAccess")));
    auto *first = cardChild<QPushButton>(QStringLiteral("upcoming:0"));
    EXPECT_EQ(first->accessibleName(), QStringLiteral("Dentista"));
    EXPECT_TRUE(cardChild(QStringLiteral("upcoming:1")));
    shoot(QStringLiteral("upcoming-access.png"));

    drive::click(need<QPushButton>(find(QStringLiteral("upcomingCard")), QStringLiteral("upcomingAuthorize")));
    EXPECT_EQ(frame->section(), SectionId::agenda);
    EXPECT_TRUE(frame->calendarSetup());
}

// An appointment of the active space opens in the record editor; one of
// another space, which the editor could never save there, opens that space.
TEST_F(UpcomingCardTest, RowsOpenTheEditorHereOrSwitchToTheirSpace)
{
    open();
    auto *here = cardChild<QPushButton>(QStringLiteral("upcoming:0"));
    drive::click(here);
    ASSERT_TRUE(editorSheet());
    EXPECT_EQ(editorSheet()->model().spaceID(), office);
    EXPECT_EQ(editorSheet()->model().record().kind(), QStringLiteral("Compromisso"));
    drive::click(need<QPushButton>(editorSheet(), QStringLiteral("editorCancel")));

    drive::click(need<QPushButton>(find(QStringLiteral("upcomingCard")), QStringLiteral("upcoming:1")));
    EXPECT_FALSE(editorOpen());
    EXPECT_EQ(store->world().activeSpaceID, shop);
}

// A calendar event opens the event editor for the row's space; with no
// appointment at all the card shows its empty state.
TEST_F(UpcomingCardTest, CalendarEventsOpenTheEventEditorAndNothingShowsTheEmptyState)
{
    ASSERT_TRUE(committed(*store, [&](World &w) {
        w.work->events.clear();
        w.space(shop)->work->events.clear();
    }));
    open();
    EXPECT_TRUE(cardChild(QStringLiteral("emptyState")));

    calendars.setAuthorized(true);
    calendars.setCalendars({{QStringLiteral("loja"), QStringLiteral("Loja · calendário"), true}});
    CalendarEvent e;
    e.calendarID = QStringLiteral("loja");
    e.calendarTitle = QStringLiteral("Loja · calendário");
    e.itemID = QStringLiteral("inventario");
    e.title = QStringLiteral("Inventário");
    e.start = Days::local(2026, 12, 15, 9);
    e.end = Days::local(2026, 12, 15, 10);
    calendars.setEvents({e});
    ASSERT_TRUE(committed(*store, [&](World &w) { w.space(shop)->work->calendarIDs = QList<QString>{QStringLiteral("loja")}; }));
    std::optional<QUuid> editedIn;
    frame->setEventEditorFactory([&](const Services &, const CalendarItem &item, const QUuid &space, QWidget *parent) {
        editedIn = space;
        auto *sheet = new QDialog(parent);
        sheet->setObjectName(QStringLiteral("eventSheet"));
        return sheet;
    });
    frame->refreshCalendar();
    ASSERT_TRUE(fixture::fetched(calendar));
    drive::settle();
    EXPECT_TRUE(cardLacks(QStringLiteral("emptyState")));
    auto *row = cardChild<QPushButton>(QStringLiteral("upcoming:0"));
    EXPECT_EQ(row->accessibleName(), QStringLiteral("Inventário"));
    drive::click(row);
    EXPECT_EQ(editedIn, shop);
    EXPECT_EQ(store->world().activeSpaceID, office);
}

} // namespace
