// Texts read against what lies behind them at 4.5:1 at least (WCAG's
// relative luminance): the colour each text is drawn in, from the theme,
// laid over the background as the screen paints it (taken from the window
// with the text itself left out).
#include "testing.h"
#include "seeded_office.h"

#include "calendar/views/day_cells.h"
#include "dashboard/views/task_card.h"
#include "ui/focus.h"
#include "ui/kit.h"

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <cmath>

namespace {

double luminance(const QColor &c)
{
    const auto channel = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// `text`, translucent or not, over the opaque `background`.
double contrast(const QColor &text, const QColor &background)
{
    const double a = text.alphaF();
    const QColor shown = QColor::fromRgbF(float(text.redF() * a + background.redF() * (1 - a)),
                                          float(text.greenF() * a + background.greenF() * (1 - a)),
                                          float(text.blueF() * a + background.blueF() * (1 - a)));
    const double one = luminance(shown), two = luminance(background);
    return (std::max(one, two) + 0.05) / (std::min(one, two) + 0.05);
}

// The colour the window shows at `at` of `w`, brought into view first: the
// control as the keyboard would show it, then that point of it where the
// control is taller than its view (a board at a large text size).
QColor pixel(QWidget *window, QWidget *w, QPoint at)
{
    Kit::revealInScrollAreas(w, 0);
    seeded::Office::settle();
    for (QWidget *up = w->parentWidget(); up && up != window; up = up->parentWidget())
        if (auto *area = qobject_cast<QScrollArea *>(up); area && area->widget() && area->widget()->isAncestorOf(w)) {
            const QPoint in = w->mapTo(area->widget(), at);
            area->ensureVisible(in.x(), in.y(), 8, 8);
        }
    seeded::Office::settle();
    const QImage shown = window->grab().toImage();
    const QPoint where = w->mapTo(window, at);
    EXPECT_TRUE(shown.rect().contains(where)) << w->objectName().toStdString();
    return shown.pixelColor(where);
}

struct Reading {
    const char *what;
    QColor text, background;
};

} // namespace

TEST(Contrast, TextsReadAtFourAndAHalfToOneAgainstTheirBackgrounds)
{
    seeded::Office office;
    QWidget *window = office.window.get();
    QList<Reading> readings;

    // The search field's placeholder, on the field.
    office.openSection(SectionId::tasks);
    auto *search = office.find<QLineEdit>(QStringLiteral("commandCentreSearch"));
    ASSERT_TRUE(search->text().isEmpty());
    ASSERT_EQ(search->placeholderText(), QStringLiteral("Pesquisar"));
    const QString placeholder = search->placeholderText();
    search->setPlaceholderText(QString());
    readings.append({"placeholder \"Pesquisar\"", search->palette().color(QPalette::PlaceholderText),
                     pixel(window, search, search->rect().center())});
    search->setPlaceholderText(placeholder);

    // A card's assignment line, on a card of the board.
    auto *board = office.find<TaskCards>(QStringLiteral("taskBoard"));
    int assigned = -1;
    for (int i = 0; i < board->cardCount() && assigned < 0; ++i)
        if (board->cardLines(i)->assignment == QStringLiteral("Atribuída · prepara a proposta em Agentes"))
            assigned = i;
    ASSERT_GE(assigned, 0);
    const QRect card = board->cardPartRect(assigned, TaskCards::Part::card);
    readings.append({"card line \"Atribuída · prepara a proposta em Agentes\"", Kit::color(Kit::Color::secondary),
                     pixel(window, board, QPoint(card.left() + 3, card.center().y()))});

    // The briefing's note on where its data comes from.
    office.openSection(SectionId::today);
    QLabel *local = nullptr;
    for (QLabel *l : every<QLabel>(window))
        if (l->text().startsWith(QStringLiteral("Dados locais e calendários autorizados")) && l->isVisible())
            local = l;
    required(local, QStringLiteral("the shown label \"Dados locais e calendários autorizados…\""));
    const QString note = local->text();
    local->setText(QString());
    readings.append({"\"Dados locais e calendários autorizados…\"", local->palette().color(local->foregroundRole()),
                     pixel(window, local, QPoint(2, local->height() / 2))});
    local->setText(note);

    // A day of another month in the agenda's month, and what it lists.
    office.openSection(SectionId::agenda);
    drive::click(office.find<QAbstractButton>(QStringLiteral("modeMês")));
    seeded::Office::settle();
    int outside = 0;
    for (DayCellButton *day : every<DayCellButton>(window)) {
        if (!day->cell().outside || !day->isVisible())
            continue;
        ++outside;
        // Inside the cell's padding, where nothing is drawn.
        const QColor behind = pixel(window, day, QPoint(day->width() - 4, day->height() / 2));
        for (const QColor &c : day->drawnColours())
            readings.append({"a day of another month", c, behind});
    }
    EXPECT_GT(outside, 0);

    for (const Reading &r : readings)
        EXPECT_GE(contrast(r.text, r.background), 4.5)
            << r.what << ": " << r.text.name(QColor::HexArgb).toStdString() << " on "
            << r.background.name().toStdString();
}
