// Every screen at the size the window opens (its minimum, 1050 × 720), over
// a world with long names and texts: no text is cut, and every control is
// where the user can reach it (inside the window or its sheet, or inside a
// scrolling area in the direction it scrolls).
#include "testing.h"
#include "seeded_office.h"

#include "ui/lines_label.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QLayout>
#include <QScrollBar>

namespace {

QString describe(const QWidget *w)
{
    QString text;
    if (auto *label = qobject_cast<const QLabel *>(w))
        text = label->text();
    else if (auto *button = qobject_cast<const QAbstractButton *>(w))
        text = button->text();
    return QStringLiteral("%1 %2 \"%3\"").arg(QString::fromLatin1(w->metaObject()->className()), w->objectName(),
                                              text.left(40));
}

// The agenda's day cells cut their titles to one or two lines on purpose
// (their own test checks how): a cut there is no fault.
const QStringList laidOutElsewhere{QStringLiteral("cellItem")};

// Labels whose text does not fit them: a wrapped one shorter than its lines,
// a single line narrower than its text.
QStringList cutTexts(QWidget *root)
{
    QStringList out;
    for (QLabel *l : every<QLabel>(root)) {
        if (!l->isVisibleTo(root) || l->text().isEmpty() || !l->pixmap().isNull() ||
            laidOutElsewhere.contains(l->objectName()))
            continue;
        const bool cut = l->wordWrap() ? l->height() < l->heightForWidth(l->width())
                                       : l->width() < l->sizeHint().width() || l->height() < l->sizeHint().height();
        if (cut)
            out << describe(l);
    }
    return out;
}

bool isControl(const QWidget *w)
{
    if (qobject_cast<const QAbstractButton *>(w) || qobject_cast<const QComboBox *>(w) ||
        qobject_cast<const QAbstractSpinBox *>(w))
        return true;
    // A field of its own, not the one inside a spin box or a combo box.
    return qobject_cast<const QLineEdit *>(w) && !qobject_cast<QAbstractSpinBox *>(w->parentWidget()) &&
           !qobject_cast<QComboBox *>(w->parentWidget());
}

// Scrolling areas inside a section's content that scroll up and down in
// less than the content area's height: a box of their own, the rest of the
// window left empty below it.
QStringList shorterScrolls(QWidget *window)
{
    QStringList out;
    auto *content = need<QScrollArea>(window, QStringLiteral("sectionContent"));
    if (!content->widget())
        return out;
    // One that takes the rest of the content area down to its bottom margin
    // (a grid under its controls) is the section's own list, not a box.
    QWidget *viewport = content->viewport();
    const int margin = content->widget()->layout() ? content->widget()->layout()->contentsMargins().bottom() : 0;
    for (QAbstractScrollArea *inner : every<QAbstractScrollArea>(content->widget())) {
        if (!inner->isVisibleTo(window) || inner->verticalScrollBar()->maximum() == 0)
            continue;
        const int gap = viewport->height() - inner->mapTo(viewport, QPoint(0, inner->height())).y();
        if (gap > margin + 1)
            out << QStringLiteral("%1 %2 ends %3 px above the bottom")
                       .arg(QString::fromLatin1(inner->metaObject()->className()), inner->objectName())
                       .arg(gap);
    }
    return out;
}

// Controls the user cannot bring into view: cut off by a parent in a
// direction that parent does not scroll.
QStringList outOfReach(QWidget *root)
{
    QStringList out;
    for (QWidget *w : every(root)) {
        if (!isControl(w) || !w->isVisibleTo(root))
            continue;
        QRect r = w->rect();
        for (QWidget *child = w; child != root && child->parentWidget(); child = child->parentWidget()) {
            QWidget *parent = child->parentWidget();
            r.translate(child->pos());
            auto *area = qobject_cast<QAbstractScrollArea *>(parent->parentWidget());
            const bool viewport = area && area->viewport() == parent;
            const bool acrossOK = viewport && area->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff;
            const bool downOK = viewport && area->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff;
            const QRect inside = parent->rect();
            if ((!acrossOK && (r.left() < inside.left() || r.right() > inside.right())) ||
                (!downOK && (r.top() < inside.top() || r.bottom() > inside.bottom()))) {
                out << describe(w) + QStringLiteral(" outside ") + describe(parent);
                break;
            }
            if (viewport)
                break; // scrolled into view from here on
        }
    }
    return out;
}

// Widgets that stick out sideways past what holds them: past the viewport of
// the nearest scrolling area that does not scroll sideways, or past the
// window or sheet itself. A scroll bar covers or the window cuts them.
QStringList pastTheSide(QWidget *root)
{
    QStringList out;
    for (QWidget *w : every(root)) {
        if (!w->isVisibleTo(root) || w->width() == 0)
            continue;
        QWidget *frame = root;
        for (QWidget *up = w->parentWidget(); up && up != root; up = up->parentWidget())
            if (auto *area = qobject_cast<QAbstractScrollArea *>(up->parentWidget()); area && area->viewport() == up) {
                frame = area->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff ? up : nullptr;
                break;
            }
        if (!frame)
            continue; // it scrolls sideways into view
        const int left = w->mapTo(frame, QPoint(0, 0)).x();
        if (left < 0 || left + w->width() > frame->width())
            out << QStringLiteral("%1 spans %2..%3 of %4").arg(describe(w)).arg(left).arg(left + w->width()).arg(frame->width());
    }
    return out;
}

// What a label or a button shows of `text`: whole, or cut with "…". A label
// narrower than its one line shows it cut mid-letter, with no "…".
struct Shown {
    QString what;
    bool whole = false, elided = false;
};

QList<Shown> showings(QWidget *root, const QString &text)
{
    QList<Shown> out;
    for (QWidget *w : every(root)) {
        if (!w->isVisibleTo(root))
            continue;
        QString full, drawn;
        bool fits = true;
        if (auto *lines = qobject_cast<Kit::LinesLabel *>(w)) {
            full = lines->text();
            drawn = lines->lines(lines->contentsRect().width()).join(u' ');
            fits = lines->height() >= lines->heightForWidth(lines->width());
        } else if (auto *label = qobject_cast<QLabel *>(w)) {
            full = drawn = label->text();
            fits = label->wordWrap() ? label->height() >= label->heightForWidth(label->width())
                                     : label->width() >= label->sizeHint().width();
        } else if (auto *button = qobject_cast<QAbstractButton *>(w); button && !button->text().isEmpty()) {
            full = button->accessibleName();
            drawn = button->text();
            fits = button->width() >= button->fontMetrics().horizontalAdvance(drawn);
        }
        if (!full.contains(text))
            continue;
        const bool whole = fits && drawn.simplified() == full.simplified();
        out << Shown{describe(w), whole, fits && !whole && drawn.endsWith(QChar(0x2026))};
    }
    return out;
}

struct OpeningSize : ::testing::Test {
    seeded::Office office; // shown at the opening size
};

} // namespace

TEST_F(OpeningSize, EveryScreenShowsItsTextsWholeAndItsControlsInReach)
{
    ASSERT_EQ(office.content()->size(), seeded::opening);
    const auto check = [](const QString &name, QWidget *shown) {
        EXPECT_EQ(cutTexts(shown), QStringList()) << name.toStdString();
        EXPECT_EQ(outOfReach(shown), QStringList()) << name.toStdString();
    };
    seeded::visitScreens(office, check);
    seeded::visitSheets(office, check);
}

TEST_F(OpeningSize, EverySectionFillsTheContentArea)
{
    // Every section's content lies in the one scrolling content area, and
    // is at least as tall as it.
    seeded::visitScreens(office, [](const QString &name, QWidget *shown) {
        if (name == QStringLiteral("office")) {
            // The living office in its place.
            EXPECT_FALSE(isShown<QScrollArea>(shown, QStringLiteral("sectionContent")));
            return;
        }
        auto *content = need<QScrollArea>(shown, QStringLiteral("sectionContent"));
        ASSERT_TRUE(content->isVisible()) << name.toStdString();
        ASSERT_TRUE(content->widget()) << name.toStdString();
        EXPECT_GE(content->widget()->height(), content->viewport()->height()) << name.toStdString();
        EXPECT_EQ(shorterScrolls(shown), QStringList()) << name.toStdString();
    });
}

TEST_F(OpeningSize, TheHeaderButtonsAndConfigurarIAAreInTheWindow)
{
    office.openSection(QStringLiteral("Agentes"));
    // The space's long name gives way: every header button lies whole in the
    // window, after the wordmark, none over another.
    QRect before = office.find(QStringLiteral("teravinWordmark"))->geometry();
    for (const char *name : {"spaceButton", "modeToggle", "buildButton", "teamButton", "chatButton", "searchButton"}) {
        QWidget *b = office.find(QString::fromLatin1(name));
        ASSERT_TRUE(b) << name;
        const QRect at(b->mapTo(office.content(), QPoint(0, 0)), b->size());
        EXPECT_TRUE(office.content()->rect().contains(at)) << name;
        EXPECT_GT(at.left(), before.right()) << name;
        before = at;
    }
    EXPECT_EQ(office.find<QPushButton>(QStringLiteral("spaceButton"))->accessibleName(),
              seeded::longSpaceName());
    // With the room for it, the name is shown whole.
    office.show(QSize(1920, 1080));
    EXPECT_EQ(office.find<QPushButton>(QStringLiteral("spaceButton"))->text(),
              seeded::longSpaceName());
    office.show(seeded::opening);

    // "Configurar IA", with an agent whose texts are long and no AI key.
    auto *viewport = office.find<QScrollArea>(QStringLiteral("sectionContent"))->viewport();
    QWidget *configure = office.find(QStringLiteral("agentsConfigureAI"));
    ASSERT_TRUE(configure && configure->isVisible());
    EXPECT_TRUE(viewport->rect().contains(QRect(configure->mapTo(viewport, QPoint(0, 0)), configure->size())));
    for (QWidget *w : office.findAll(QStringLiteral("localFunctionDetail")))
        EXPECT_LE(w->mapTo(viewport, QPoint(w->width(), 0)).x(), viewport->width()) << describe(w).toStdString();
}

TEST_F(OpeningSize, EverySidebarRowShowsItsWholeName)
{
    int rows = 0;
    for (QPushButton *row : every<QPushButton>(office.window.get())) {
        if (!row->objectName().startsWith(QStringLiteral("section:")))
            continue;
        ++rows;
        const QString name = row->objectName().mid(8);
        for (QLabel *label : every<QLabel>(row)) {
            if (!label->text().isEmpty()) {
                EXPECT_GE(label->width(), label->sizeHint().width()) << name.toStdString();
            }
        }
    }
    EXPECT_EQ(rows, 14);
    // The rows scroll at this height; the bar stands beside them.
    QWidget *list = office.find(QStringLiteral("sectionList"));
    QWidget *inbox = office.find(QStringLiteral("section:Caixa de entrada"));
    QWidget *count = office.find(QStringLiteral("inboxCount"));
    EXPECT_EQ(count->property("text").toString(), QStringLiteral("2"));
    EXPECT_LE(count->mapTo(list, QPoint(count->width(), 0)).x(), inbox->mapTo(list, QPoint(inbox->width(), 0)).x());
}

// A company's whole legal name as the name of the active space: each screen
// that shows it keeps every widget inside its area, and shows the name whole
// or cut with "…", never cut off mid-letter.
TEST_F(OpeningSize, ALongSpaceNameKeepsEveryScreenInsideItsArea)
{
    const QString name = seeded::longSpaceName();
    ASSERT_EQ(name.size(), 75);
    struct Screen {
        const char *what;
        std::function<QWidget *()> open;
    };
    seeded::Office *o = &office;
    const auto section = [o](const char *title) {
        return [o, title]() -> QWidget * {
            o->openSection(QString::fromUtf8(title));
            return o->window.get();
        };
    };
    const Screen screens[] = {
        {"campus sheet",
         [o]() -> QWidget * {
             o->content()->present(ScreenTable::campus);
             seeded::Office::settle();
             return seeded::Office::sheet();
         }},
        {"Hoje", section("Hoje")},
        {"Tarefas", section("Tarefas")},
        {"Projetos", section("Projetos")},
    };
    for (const Screen &s : screens) {
        QWidget *shown = s.open();
        ASSERT_TRUE(shown) << s.what;
        EXPECT_EQ(pastTheSide(shown), QStringList()) << s.what;
        EXPECT_EQ(outOfReach(shown), QStringList()) << s.what;
        const QList<Shown> names = showings(shown, name);
        EXPECT_FALSE(names.isEmpty()) << s.what;
        for (const Shown &n : names)
            EXPECT_TRUE(n.whole || n.elided) << s.what << ": " << n.what.toStdString();
        seeded::Office::closeSheet();
    }
}
