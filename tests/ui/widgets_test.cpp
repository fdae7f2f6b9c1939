/*
 * Tests the brand mark, the priority badge and the row of symbol choices by what they compute,
 * draw and tell a screen reader. Drawings are judged by grabbing a widget into an image and
 * sampling or counting pixels through near(), after its host has been shown and events have
 * settled. The picker tests go through PickerFixture, which plays the embedding view: a choice
 * made by mouse, key or reader arrives by the symbolChosen signal and is kept in the fixture,
 * while setSymbol() carries a value the other way. The tests then check that the stored value, the
 * lit symbol, the checked state and the Tab stop agree.
 */
#include "testing.h"
#include "drive.h"

#include "ui/brand.h"
#include "ui/kit.h"
#include "ui/priority_badge.h"
#include "ui/space_icon_picker.h"

#include <QAccessible>
#include <QApplication>
#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSet>

namespace {

using Widgets = ::testing::Test;

// Compares red, green and blue one by one and ignores alpha. The tolerance is inclusive and holds
// per channel: with the default of 2, 237 against 235 passes and 238 against 235 fails, however
// well the other channels match.
bool near(QRgb a, const QColor &b, int tolerance = 2)
{
    return qAbs(qRed(a) - b.red()) <= tolerance && qAbs(qGreen(a) - b.green()) <= tolerance &&
           qAbs(qBlue(a) - b.blue()) <= tolerance;
}

} // namespace

// ---- Brand -------------------------------------------------------------

TEST_F(Widgets, TheMarkIsTheCentreLineWidenedByThirteenUnitsEachSide)
{
    // In a square of 340 the scale is 1, so the centre line spans 100 to 240 across and 84 to 266
    // down. Thirteen units more on each side give 87, 253, 71 and 279.
    const QRectF square = TeravinMark::path(QRectF(0, 0, 340, 340)).boundingRect();
    EXPECT_NEAR(square.left(), 87, 0.5);
    EXPECT_NEAR(square.right(), 253, 0.5);
    EXPECT_NEAR(square.top(), 71, 0.5);
    EXPECT_NEAR(square.bottom(), 279, 0.5);

    // Twice as wide as high: the stroke follows the width only.
    const QRectF wide = TeravinMark::path(QRectF(10, 20, 680, 340)).boundingRect();
    // Across, the scale is 680 / 340 = 2, so the centre line's 100 becomes 200 and the half stroke
    // 13 becomes 26; the rectangle's own offset of 10 comes on top.
    EXPECT_NEAR(wide.left(), 10 + 200 - 26, 0.5);
    EXPECT_NEAR(wide.right(), 10 + 480 + 26, 0.5);
    // Down, the scale is 1: the centre line keeps its 84 and 266, yet the half stroke is still 26,
    // because it is taken from the width. Scaling it by the height would give 13 here.
    EXPECT_NEAR(wide.top(), 20 + 84 - 26, 0.5);
    EXPECT_NEAR(wide.bottom(), 20 + 266 + 26, 0.5);
}

TEST_F(Widgets, TheMarkIsAnOpenStroke)
{
    // contains() asks about the filled area and treats open subpaths as closed, so path() has to
    // return the outline of the stroke. A bare centre line would be judged by the region it
    // encloses, and the points below would not tell a stroke from a filled shape.
    const QPainterPath mark = TeravinMark::path(QRectF(0, 0, 340, 340));
    EXPECT_TRUE(mark.contains(QPointF(100, 200)));  // on the stem
    EXPECT_TRUE(mark.contains(QPointF(206, 206)));  // on the last bar
    // The centre line ends at 266 and the cap's radius is 13, so the cap reaches 279. A flat end
    // would stop at 266 and leave this point outside.
    EXPECT_TRUE(mark.contains(QPointF(100, 276)));  // inside the round cap
    EXPECT_FALSE(mark.contains(QPointF(170, 236))); // where a closing line would run
    EXPECT_FALSE(mark.contains(QPointF(140, 180))); // the inside of the loop stays open
}

TEST_F(Widgets, TheWordmarkReadsAsTheProductName)
{
    TeravinWordmark wordmark;
    // The name for a screen reader is set apart from the drawn text, which is in lower case and
    // ends with a full stop.
    EXPECT_EQ(wordmark.accessibleName(), QStringLiteral("Teravin"));
    auto *text = need<QLabel>(&wordmark, QString());
    EXPECT_EQ(text->text(), QStringLiteral("teravin."));
    EXPECT_TRUE(text->font().bold());
    auto *mark = need<TeravinMark>(&wordmark, QString());
    EXPECT_EQ(mark->size(), QSize(30, 30));
}

// ---- Priority badge ----------------------------------------------------

TEST_F(Widgets, ABadgeShowsThePriorityLabelInItsColourOnAPaleTint)
{
    // The expected texts and colours are written out here, so a change to a priority's label or
    // colour has to be made in this table too.
    struct Case {
        WorkPriority priority;
        const char *text;
        QColor color;
    } cases[] = {
        {WorkPriority::normal, "Normal", QColor::fromRgbF(0.45f, 0.74f, 0.98f)},
        {WorkPriority::high, "Alta", QColor::fromRgbF(1.0f, 0.72f, 0.24f)},
        {WorkPriority::urgent, "Urgente", QColor::fromRgbF(1.0f, 0.43f, 0.43f)},
    };
    for (const Case &c : cases) {
        QWidget host;
        // Makes the host paint its Window palette colour, the one read as `back` below to work out
        // the expected tint.
        host.setAutoFillBackground(true);
        auto *row = new QHBoxLayout(&host);
        auto *badge = new PriorityBadge(c.priority, &host);
        row->addWidget(badge);
        host.show();
        drive::settle();

        EXPECT_EQ(badge->text(), QString::fromUtf8(c.text));
        EXPECT_EQ(badge->accessibleName(), QStringLiteral("Prioridade ") + QString::fromUtf8(c.text));
        EXPECT_EQ(badge->color(), c.color) << c.text;

        // The pill is the text colour at 13 % over what lies behind it.
        const QImage img = badge->grab().toImage();
        const QColor back = host.palette().color(QPalette::Window);
        // One channel of the blend: 255 behind and 100 in the text colour give 221.85 + 13 =
        // 234.85, rounded to 235.
        auto mix = [&](int a, int b) { return qRound(a * 0.87 + b * 0.13); };
        const QColor tint(mix(back.red(), c.color.red()), mix(back.green(), c.color.green()),
                          mix(back.blue(), c.color.blue()));
        // Sampled near the right end at half height, where the bare pill is expected with no
        // letter over it.
        EXPECT_TRUE(near(img.pixel(img.width() - 4, img.height() / 2), tint)) << c.text;

        // Symbol and text are drawn in the full colour.
        int full = 0;
        // Each match adds 1, as a bool converts to int. The tolerance of 8 takes in slightly
        // blended pixels, but not the tint, which is mostly background.
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                full += near(img.pixel(x, y), c.color, 8);
        EXPECT_GT(full, 10) << c.text;
    }
}

TEST_F(Widgets, ABadgeFollowsAChangeOfPriority)
{
    // This badge has no host and is never shown, so text, accessible name and size hint must all
    // follow from setPriority() itself, without waiting for a paint or a show event.
    PriorityBadge badge(WorkPriority::normal);
    const int narrow = badge.sizeHint().width();
    badge.setPriority(WorkPriority::urgent);
    EXPECT_EQ(badge.text(), QStringLiteral("Urgente"));
    EXPECT_EQ(badge.accessibleName(), QStringLiteral("Prioridade Urgente"));
    EXPECT_GT(badge.sizeHint().width(), narrow);
}

// ---- Space symbol picker -----------------------------------------------

namespace {

// Plays the view that embeds the picker. The host owns the picker as its child, so the raw pointer
// is valid as long as the fixture lives and must not be deleted.
struct PickerFixture {
    QWidget host;
    SpaceIconPicker *picker;
    QString owned; // the embedding view's value
    // Counts signals, not changes of value: choosing the lit symbol again adds one too.
    int reports = 0;

    explicit PickerFixture(const QString &start) : owned(start)
    {
        auto *row = new QHBoxLayout(&host);
        picker = new SpaceIconPicker(start, &host);
        row->addWidget(picker);
        // The lambda writes through `this`, so the fixture must stay where it was built while the
        // picker can emit. `owned` changes only here, which is why a test can read it as proof
        // that the choice was reported.
        QObject::connect(picker, &SpaceIconPicker::symbolChosen, picker, [this](const QString &s) {
            owned = s;
            ++reports;
        });
        host.show();
        drive::settle();
    }
    SymbolChoice *choice(const QString &symbol, Here at = {})
    {
        return need<SymbolChoice>(picker, QStringLiteral("symbol:") + symbol, at);
    }
    // Collects every highlighted symbol in list order, so comparing with a list of one also proves
    // that no second symbol is lit.
    QList<QString> lit()
    {
        QList<QString> out;
        for (const QString &s : SpaceIconPicker::symbols())
            if (choice(s)->highlighted())
                out << s;
        return out;
    }
};

} // namespace

TEST_F(Widgets, ThePickerOffersTheTwelveSymbolsInOrder)
{
    const QList<QString> expected = {"building.2", "paintbrush.pointed", "books.vertical", "graduationcap",
                                     "printer",    "leaf",               "music.note",     "camera",
                                     "briefcase",  "shippingbox",        "heart",          "sparkles"};
    EXPECT_EQ(SpaceIconPicker::symbols(), expected);
    PickerFixture f(QStringLiteral("building.2"));
    const QList<SymbolChoice *> buttons = needAll<SymbolChoice>(f.picker, {});
    // Stops the test on a wrong count, since the loop below indexes both lists up to 11.
    ASSERT_EQ(buttons.size(), 12);
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(buttons[i]->symbol(), expected[i]);
        // The last button has no neighbour, so it is compared with INT_MAX instead of reading past
        // the end.
        EXPECT_LT(buttons[i]->x(), i + 1 < 12 ? buttons[i + 1]->x() : INT_MAX) << "one row, list order";
    }
    auto *caption = need<QLabel>(f.picker, {});
    EXPECT_EQ(caption->text(), QStringLiteral("Ícone"));
    EXPECT_EQ(f.lit(), QList<QString>{QStringLiteral("building.2")});
}

TEST_F(Widgets, ClickingASymbolChoosesIt)
{
    PickerFixture f(QStringLiteral("building.2"));
    drive::click(f.choice(QStringLiteral("printer")));
    EXPECT_EQ(f.owned, QStringLiteral("printer"));
    EXPECT_EQ(f.picker->symbol(), QStringLiteral("printer"));
    EXPECT_EQ(f.lit(), QList<QString>{QStringLiteral("printer")});

    // Again on the lit one: reported again, still lit.
    drive::click(f.choice(QStringLiteral("printer")));
    // Both clicks count, although the second left the value as it was.
    EXPECT_EQ(f.reports, 2);
    EXPECT_EQ(f.lit(), QList<QString>{QStringLiteral("printer")});
}

// A reader hears the row as the group "Ícone" of radio buttons, each named
// in words by what its symbol shows, the chosen one checked; choosing
// through the reader's press moves the check.
TEST_F(Widgets, AReaderHearsEachSymbolByWhatItShowsAndWhichIsChosen)
{
    PickerFixture f(QStringLiteral("sun.max"));
    QAccessibleInterface *group = QAccessible::queryAccessibleInterface(f.picker);
    EXPECT_EQ(group->role(), QAccessible::Grouping);
    EXPECT_EQ(group->text(QAccessible::Name), QStringLiteral("Ícone"));
    const auto heard = [&f](const QString &symbol) { return QAccessible::queryAccessibleInterface(f.choice(symbol)); };
    const auto checked = [&] {
        QList<QString> out;
        for (const QString &s : SpaceIconPicker::symbols())
            if (heard(s)->state().checked)
                out << s;
        return out;
    };
    // A set drops duplicates, so twelve entries after the loop mean twelve different names.
    QSet<QString> names;
    for (const QString &s : SpaceIconPicker::symbols()) {
        QAccessibleInterface *choice = heard(s);
        EXPECT_EQ(choice->role(), QAccessible::RadioButton) << s.toStdString();
        EXPECT_TRUE(choice->state().checkable) << s.toStdString();
        const QString name = choice->text(QAccessible::Name);
        // A dot would mean that a raw symbol string such as "music.note" is read out; "Ícone" is
        // the name of the group and would not tell the choices apart.
        EXPECT_FALSE(name.contains(u'.') || name == QStringLiteral("Ícone")) << name.toStdString();
        names.insert(name);
    }
    EXPECT_EQ(names.size(), 12) << "two symbols sound alike";
    EXPECT_EQ(heard(QStringLiteral("building.2"))->text(QAccessible::Name), QStringLiteral("Edifícios"));
    EXPECT_EQ(checked(), QList<QString>()); // a value outside the list
    QAccessibleActionInterface *press = heard(QStringLiteral("heart"))->actionInterface();
    ASSERT_TRUE(press);
    // The reader's press must take the same way as a click: it reaches `owned` through the signal
    // and moves the check.
    press->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(f.owned, QStringLiteral("heart"));
    EXPECT_EQ(checked(), QList<QString>{QStringLiteral("heart")});
    f.picker->setSymbol(QStringLiteral("leaf"));
    EXPECT_EQ(checked(), QList<QString>{QStringLiteral("leaf")});
}

// The row is one Tab stop, at the chosen symbol, as a row of segments is;
// the arrows move to the symbol beside, round the row, and choose it.
TEST_F(Widgets, TheSymbolsAreOneTabStopWhoseArrowsChoose)
{
    PickerFixture f(QStringLiteral("printer"));
    auto *field = new QLineEdit(&f.host);
    field->setObjectName(QStringLiteral("after"));
    f.host.layout()->addWidget(field);
    drive::settle();
    // QApplication::focusWidget() returns a widget only while one of the application's windows is
    // active, and the key presses below are sent to that widget.
    drive::activate(&f.host);
    const auto stops = [&f] {
        QList<QString> out;
        // Tests the Tab bit rather than equality, so a policy such as Qt::StrongFocus, which
        // includes it, counts as a stop.
        for (const QString &s : SpaceIconPicker::symbols())
            if (f.choice(s)->focusPolicy() & Qt::TabFocus)
                out << s;
        return out;
    };
    const auto focused = [] {
        auto *choice = qobject_cast<SymbolChoice *>(QApplication::focusWidget());
        return choice ? choice->symbol() : QString();
    };
    EXPECT_EQ(stops(), QList<QString>{QStringLiteral("printer")});
    f.choice(QStringLiteral("printer"))->setFocus(Qt::TabFocusReason);
    // Were the other symbols stops as well, Tab would land on "leaf", the next in the row, and not
    // on the field after it.
    drive::key(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), field) << "Tab stays in the row";

    f.choice(QStringLiteral("printer"))->setFocus(Qt::TabFocusReason);
    // Each move starts where the last one landed. From "printer", Right gives "leaf", Down goes on
    // to "music.note", and Left and Up come back the same way, so Down acts as Right and Up as
    // Left.
    const struct {
        int key;
        const char *lands;
    } moves[] = {{Qt::Key_Right, "leaf"}, {Qt::Key_Down, "music.note"}, {Qt::Key_Left, "leaf"}, {Qt::Key_Up, "printer"}};
    for (const auto &m : moves) {
        drive::key(QApplication::focusWidget(), m.key);
        EXPECT_EQ(focused(), QString::fromLatin1(m.lands));
        EXPECT_EQ(f.owned, QString::fromLatin1(m.lands)) << "the arrow chose nothing";
        EXPECT_EQ(f.lit(), QList<QString>{QString::fromLatin1(m.lands)});
        EXPECT_EQ(stops(), QList<QString>{QString::fromLatin1(m.lands)});
    }
    // One report for each arrow; giving a symbol the focus, done twice above, reports nothing.
    EXPECT_EQ(f.reports, 4);
    // Round the row, both ways.
    f.choice(QStringLiteral("building.2"))->click();
    f.choice(QStringLiteral("building.2"))->setFocus(Qt::TabFocusReason);
    // From the first symbol Left wraps to the last, "sparkles", and Right wraps back to the first.
    drive::key(QApplication::focusWidget(), Qt::Key_Left);
    EXPECT_EQ(f.owned, QStringLiteral("sparkles"));
    drive::key(QApplication::focusWidget(), Qt::Key_Right);
    EXPECT_EQ(f.owned, QStringLiteral("building.2"));

    // A value outside the list: the first symbol is the row's stop.
    f.picker->setSymbol(QStringLiteral("sun.max"));
    // Without this fallback no symbol would be a stop, and Tab could not reach the row while
    // nothing is chosen.
    EXPECT_EQ(stops(), QList<QString>{QStringLiteral("building.2")});
}

TEST_F(Widgets, AValueOutsideTheListLightsNothingUntilASymbolIsChosen)
{
    PickerFixture f(QStringLiteral("sun.max"));
    EXPECT_TRUE(f.lit().isEmpty());
    drive::click(f.choice(QStringLiteral("heart")));
    EXPECT_EQ(f.owned, QStringLiteral("heart"));
    EXPECT_EQ(f.lit(), QList<QString>{QStringLiteral("heart")});

    // The embedding view sets the value; the picker follows.
    f.picker->setSymbol(QStringLiteral("leaf"));
    EXPECT_EQ(f.lit(), QList<QString>{QStringLiteral("leaf")});
    // Only the click was reported. setSymbol() stays silent, so a view that sets the value does
    // not get its own change back as a user's choice.
    EXPECT_EQ(f.reports, 1);
}

// ---- Kept icons ----------------------------------------------------------

namespace {

// Pixels of `img` inside `area` drawn in `c` (within a small tolerance).
int inColour(const QImage &img, const QRect &area, const QColor &c)
{
    int n = 0;
    // The bounds are inclusive because QRect::bottom() and right() name the last row and column
    // inside. The area must lie within the image, as pixel() needs valid coordinates.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += near(img.pixel(x, y), c, 8);
    return n;
}

} // namespace

TEST_F(Widgets, ABadgesSymbolTakesTheColourOfItsNewPriority)
{
    QWidget host;
    auto *row = new QHBoxLayout(&host);
    auto *badge = new PriorityBadge(WorkPriority::normal, &host);
    row->addWidget(badge);
    host.show();
    // Lets the badge settle in its first colour, so that a symbol kept from then would show in the
    // grab after the change.
    drive::settle();
    badge->setPriority(WorkPriority::urgent);
    drive::settle();
    const QImage img = badge->grab().toImage();
    // Only the symbol's square: the text is drawn in the colour anyway.
    const int side = badge->fontMetrics().height() - 2;
    // Starts 8 pixels from the left and is centred in height: an image 24 high with a side of 14
    // gives a top of 5 and rows 5 to 18.
    const QRect symbol(8, (img.height() - side) / 2, side, side);
    EXPECT_GT(inColour(img, symbol, badge->color()), 5);
    // No pixel may keep the former colour. The two colours lie far apart in red, about 115 against
    // 255, so the tolerance of 8 cannot mix them up.
    EXPECT_EQ(inColour(img, symbol, Kit::rgb(WorkPriorities::rgb(WorkPriority::normal))), 0);
}

TEST_F(Widgets, ASymbolChoiceDrawsInTheTextColourOfItsState)
{
    PickerFixture f(QStringLiteral("building.2"));
    SymbolChoice *printer = f.choice(QStringLiteral("printer"));
    // Grabs anew at each call, so every count shows the state at that moment. "printer" is used
    // because it is not the chosen symbol.
    const auto drawn = [printer](Kit::Color c) {
        const QImage img = printer->grab().toImage();
        return inColour(img, img.rect(), Kit::color(c));
    };
    EXPECT_GT(drawn(Kit::Color::text), 10);
    // Disabling the picker disables its child buttons too, so the symbol must change to the
    // tertiary colour with no call on the button itself.
    f.picker->setEnabled(false);
    EXPECT_EQ(drawn(Kit::Color::text), 0);
    EXPECT_GT(drawn(Kit::Color::tertiary), 10);
    f.picker->setEnabled(true);
    // Enabling again must bring the first colour back, so a drawing kept from the disabled state
    // may not be reused.
    EXPECT_GT(drawn(Kit::Color::text), 10);
}
