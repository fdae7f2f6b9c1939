// Where the keyboard is, the window shows it: at the size the window opens,
// Tab and Shift+Tab into a section, out of it and round the window never
// leave the focus on a control scrolled out of sight, and the sidebar
// shows the chosen section's row however it was chosen.
#include "testing.h"
#include "seeded_office.h"

#include "dashboard/views/dashboard_view.h"
#include "ui/screens.h"

#include <QAbstractScrollArea>
#include <QScrollArea>

namespace {

// Where a scroll area around `w` hides it, or nothing when every one shows
// it: whole, or, along a side longer than the area, over the whole area.
QString outOfSight(const QWidget *w)
{
    if (!w)
        return QStringLiteral("nothing has the keyboard");
    for (const QWidget *p = w->parentWidget(); p && !p->isWindow(); p = p->parentWidget()) {
        const auto *area = qobject_cast<const QAbstractScrollArea *>(p);
        if (!area || !area->viewport()->isAncestorOf(w))
            continue;
        const QRect shown = area->viewport()->rect();
        const QRect at(w->mapTo(area->viewport(), QPoint(0, 0)), w->size());
        const auto fits = [](int lo, int hi, int from, int to) { return (lo >= from && hi <= to) || (lo <= from && hi >= to); };
        if (!fits(at.left(), at.right(), shown.left(), shown.right()) ||
            !fits(at.top(), at.bottom(), shown.top(), shown.bottom()))
            return QStringLiteral("%1 %2 \"%3\" at y = %4 in %5 (%6 high)")
                .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName(), w->accessibleName())
                .arg(at.top())
                .arg(area->objectName())
                .arg(shown.height());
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
    QWidget *row(const QString &section, Here at = {}) const
    {
        return office.find(QStringLiteral("section:") + section, at);
    }
};

} // namespace

TEST_F(KeepInView, TabAndShiftTabInAndOutOfEverySectionShowTheFocusedControl)
{
    ScreenRegistry registry;
    ScreenTable::registerAll(registry);
    for (const SectionEntry &s : registry.sections()) {
        SCOPED_TRACE(s.title.toStdString());
        office.openSection(s.title);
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
        EXPECT_TRUE(inSidebar(focused())) << "Shift+Tab never reaches the sidebar";
    }
    EXPECT_EQ(hidden, QStringList());
}

TEST_F(KeepInView, TheChosenSectionsRowShowsInTheSidebarHoweverItIsChosen)
{
    ScreenRegistry registry;
    ScreenTable::registerAll(registry);
    QList<QString> sections;
    for (const SectionEntry &s : registry.sections())
        sections << s.title;

    // From another screen: a command centre opens on the section.
    for (const QString &s : sections) {
        office.openSection(s);
        EXPECT_EQ(outOfSight(row(s)), QString()) << "opened on " << s.toStdString();
    }
    // By the command centre itself (a row pressed from the keyboard, a
    // panel's button), from one end of the list to the other.
    office.openSection(sections.first());
    auto *frame = office.find<DashboardView>(QStringLiteral("commandCentre"));
    for (const QList<QString> &order : {sections, QList<QString>(sections.crbegin(), sections.crend())})
        for (const QString &s : order) {
            frame->setSection(s);
            seeded::Office::settle();
            EXPECT_EQ(outOfSight(row(s)), QString()) << "moved to " << s.toStdString();
        }
}
