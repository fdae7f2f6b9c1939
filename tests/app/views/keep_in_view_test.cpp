// Where the keyboard is, the window shows it: at the size the window opens,
// Tab and Shift+Tab into a section, out of it and round the window never
// leave the focus on a control scrolled out of sight, and the sidebar
// shows the chosen section's row however it was chosen.
#include "testing.h"
#include "seeded_office.h"

#include "dashboard/views/dashboard_view.h"
#include "dashboard/views/task_card.h"
#include "ui/screens.h"
#include "writes.h"

#include <QAbstractScrollArea>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

namespace {

// Where a scroll area around `w` hides it, or nothing when every one shows
// it: whole, or, along a side longer than the area, from its start (near
// the area's edge) on over the rest of the area. A control that holds a
// current item (its micro focus) shows that item. An area further out
// shows what the one inside it shows of it.
QString outOfSight(const QWidget *w)
{
    if (!w)
        return QStringLiteral("nothing has the keyboard");
    const QRect item = w->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    const bool holdsItem = item != w->QWidget::inputMethodQuery(Qt::ImCursorRectangle).toRect() &&
                           !qobject_cast<const QAbstractScrollArea *>(w) && !w->inherits("QLineEdit");
    QRect target = holdsItem ? item : w->rect();
    const QWidget *in = w; // what `target` is measured in
    for (const QWidget *p = w->parentWidget(); p && !p->isWindow(); p = p->parentWidget()) {
        const auto *area = qobject_cast<const QAbstractScrollArea *>(p);
        if (!area || !area->viewport()->isAncestorOf(w))
            continue;
        const QRect shown = area->viewport()->rect();
        const QRect at(in->mapTo(area->viewport(), target.topLeft()), target.size());
        const auto fits = [](int lo, int hi, int from, int to) {
            return (lo >= from && hi <= to) || (hi - lo > to - from && lo >= from && lo - from < (to - from) / 4 && hi >= to);
        };
        if (!fits(at.left(), at.right(), shown.left(), shown.right()) ||
            !fits(at.top(), at.bottom(), shown.top(), shown.bottom()))
            return QStringLiteral("%1 %2 \"%3\" at y = %4 in %5 (%6 high)")
                .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName(), w->accessibleName())
                .arg(at.top())
                .arg(area->objectName())
                .arg(shown.height());
        target = at.intersected(shown);
        in = area->viewport();
    }
    return {};
}

struct KeepInView : ::testing::Test {
    seeded::Office office; // at the opening size
    QStringList hidden;

    KeepInView() { drive::activate(office.window.get()); }

    static QWidget *focused() { return QApplication::focusWidget(); }
    // One key where the keyboard is; what it lands on must show.
    void press(int key)
    {
        ASSERT_TRUE(focused());
        drive::key(focused(), key);
        if (const QString why = outOfSight(focused()); !why.isEmpty())
            hidden << why;
    }
    static bool inSidebar(const QWidget *w) { return w && w->objectName().startsWith(QStringLiteral("section:")); }
    // The sidebar's row of `section`, found by what it shows.
    QWidget *row(SectionId section, Here at = {}) const
    {
        return office.find(QStringLiteral("section:") + Sections::title(section), at);
    }
};

} // namespace

TEST_F(KeepInView, TabAndShiftTabInAndOutOfEverySectionShowTheFocusedControl)
{
    ScreenRegistry registry;
    ScreenTable::registerAll(registry);
    for (const SectionEntry &s : registry.sections()) {
        SCOPED_TRACE(Sections::title(s.id).toStdString());
        office.openSection(s.id);
        QWidget *content = office.find(QStringLiteral("sectionContent"));
        const auto inContent = [content] { return focused() && content->isAncestorOf(focused()); };

        // Round the window: Shift+Tab from the header's first control comes
        // to the content's last.
        office.find(QStringLiteral("spaceButton"))->setFocus(Qt::BacktabFocusReason);
        press(Qt::Key_Backtab);
        EXPECT_TRUE(inContent()) << "Shift+Tab from the header lands outside the content";

        // From the header's last control through the sidebar into the
        // content, which is scrolled to its end.
        office.find(QStringLiteral("searchButton"))->setFocus(Qt::TabFocusReason);
        for (int n = 0; n < 40 && !inContent(); ++n)
            press(Qt::Key_Tab);
        EXPECT_TRUE(inContent()) << "Tab never reaches the content";

        // And back into the sidebar, at its far end.
        for (int n = 0; n < 40 && !inSidebar(focused()); ++n)
            press(Qt::Key_Backtab);
        EXPECT_TRUE(inSidebar(focused())) << "Shift+Tab never reaches the sidebar's rows (named \"section:…\")";
    }
    EXPECT_EQ(hidden, QStringList());
}

TEST_F(KeepInView, TheChosenSectionsRowShowsInTheSidebarHoweverItIsChosen)
{
    ScreenRegistry registry;
    ScreenTable::registerAll(registry);
    QList<SectionId> sections;
    for (const SectionEntry &s : registry.sections())
        sections << s.id;

    // From another screen: a command centre opens on the section.
    for (SectionId s : sections) {
        office.openSection(s);
        EXPECT_EQ(outOfSight(row(s)), QString()) << "opened on " << Sections::title(s).toStdString();
    }
    // By the command centre itself (a row pressed from the keyboard, a
    // panel's button), from one end of the list to the other.
    office.openSection(sections.first());
    auto *frame = office.find<DashboardView>(QStringLiteral("commandCentre"));
    for (const QList<SectionId> &order : {sections, QList<SectionId>(sections.crbegin(), sections.crend())})
        for (SectionId s : order) {
            frame->setSection(s);
            seeded::Office::settle();
            EXPECT_EQ(outOfSight(row(s)), QString()) << "moved to " << Sections::title(s).toStdString();
        }
}

// A board taller than its view: Tab into it, from the end of the page,
// shows the card the keyboard is on, and so do the arrows that move it.
TEST_F(KeepInView, ABoardTallerThanTheViewKeepsItsCurrentCardInSight)
{
    ASSERT_TRUE(updated(*office.store, [](WorkspaceData &d) {
        for (int i = 0; i < 16; ++i)
            d.tasks.append(WorkTask(QStringLiteral("Tarefa de preparação número %1 da campanha").arg(i + 1)));
    }));
    office.openSection(SectionId::tasks);
    auto *board = office.find<TaskCards>(QStringLiteral("taskBoard"));
    auto *page = office.find<QScrollArea>(QStringLiteral("sectionContent"));
    ASSERT_GT(board->height(), page->viewport()->height()) << "the board fits: nothing to keep in sight";
    // The card's frame where the page shows it, or why it does not: whole,
    // or, where it is taller than the view (a short window, larger text),
    // from its top down, where its title is.
    const auto cardInSight = [&]() -> QString {
        if (!board->currentTask())
            return QStringLiteral("no current card");
        const QRect card = board->partRect(*board->currentTask(), TaskCards::Part::card);
        const QRect shown(board->mapTo(page->viewport(), card.topLeft()), card.size());
        const QRect view = page->viewport()->rect();
        const bool fromItsTop = shown.height() > view.height() && shown.top() >= 0 && shown.top() < view.height() / 4 &&
                                shown.bottom() >= view.bottom();
        return view.contains(shown) || fromItsTop
                   ? QString()
                   : QStringLiteral("the card at y = %1 (%2 high) in a view %3 high")
                         .arg(shown.top())
                         .arg(shown.height())
                         .arg(view.height());
    };

    page->verticalScrollBar()->setValue(page->verticalScrollBar()->maximum());
    seeded::Office::settle();
    board->setFocus(Qt::TabFocusReason);
    seeded::Office::settle();
    EXPECT_EQ(cardInSight(), QString()) << "after Tab";
    for (int n = 0; n < 12; ++n)
        drive::key(board, Qt::Key_Down);
    seeded::Office::settle();
    EXPECT_EQ(cardInSight(), QString()) << "after the arrows";
}

// An action that takes the focused control away (a request made a task
// disables its "Criar tarefa") leaves the keyboard on the next request,
// without passing by the rest of the window.
TEST_F(KeepInView, AfterCreatingATaskFromARequestTheKeyboardIsOnTheNextRequest)
{
    office.openSection(SectionId::inbox);
    QWidget *area = office.find(QStringLiteral("inboxArea"));
    const auto converts = [&] { return needAll<QPushButton>(area, QStringLiteral("requestConvert")); };
    ASSERT_GE(converts().size(), 2);
    QPushButton *first = converts().at(0);
    ASSERT_TRUE(first->isEnabled() && converts().at(1)->isEnabled());
    const QString second = converts().at(1)->accessibleDescription();

    first->setFocus(Qt::TabFocusReason);
    QStringList passedBy;
    const QMetaObject::Connection watch =
        QObject::connect(qApp, &QApplication::focusChanged, [&](QWidget *, QWidget *now) {
            if (now && !area->isAncestorOf(now))
                passedBy << now->objectName();
        });
    drive::key(first, Qt::Key_Return);
    seeded::Office::settle();
    QObject::disconnect(watch);

    ASSERT_TRUE(focused());
    EXPECT_EQ(focused()->objectName(), QStringLiteral("requestConvert"));
    EXPECT_EQ(focused()->accessibleDescription(), second);
    EXPECT_EQ(passedBy, QStringList());
    EXPECT_EQ(office.store->world().workspace().inbox.first().processed, true);
}
