// The kit's date field as a user meets it: typed into, left with Tab, its
// calendar opened from the keyboard. A text is the day it says or a
// refusal the field shows and keeps; never another day.
#include "testing.h"
#include "drive.h"

#include "ui/date_field.h"

#include <QBoxLayout>
#include <QCalendarWidget>
#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QTimeEdit>
#include <memory>

namespace {

// A window holding the field (its line under it) and a field after it,
// where Tab goes; every day the field reports is kept.
struct DateFieldTest : ::testing::Test {
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    Kit::DateField *field = new Kit::DateField(QStringLiteral("Prazo"), QStringLiteral("due"));
    QLineEdit *next = new QLineEdit;
    QList<QDate> reported;

    void SetUp() override
    {
        auto *column = new QVBoxLayout(window.get());
        column->addWidget(field->withLine());
        column->addWidget(next);
        field->setDate(QDate(2026, 12, 13));
        QObject::connect(field, &Kit::DateField::dateChanged, [this](QDate day) { reported << day; });
        window->show();
        drive::activate(window.get());
    }
    QLabel *line() const { return need<QLabel>(window.get(), QStringLiteral("dueRefusal")); }
    void altDown(QWidget *to) const
    {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Down, Qt::AltModifier);
        QApplication::sendEvent(to, &press);
        drive::settle();
    }
};

} // namespace

TEST_F(DateFieldTest, ATypedTextIsTheDayItSaysOrARefusalThatStays)
{
    const struct {
        const char *typed;
        QDate day;      // reported and held, or none
        const char *shown; // the text once the field is left
        const char *refusal;
    } rows[] = {
        {"05/01/2027", QDate(2027, 1, 5), "05/01/2027", ""},
        {"5/1/2027", QDate(2027, 1, 5), "05/01/2027", ""},
        {"5/1/27", QDate(2027, 1, 5), "05/01/2027", ""},
        {"5-1-2027", QDate(2027, 1, 5), "05/01/2027", ""},
        {"5.1.2027", QDate(2027, 1, 5), "05/01/2027", ""},
        {"31/12/2026", QDate(2026, 12, 31), "31/12/2026", ""},
        {"5 jan 2027", QDate(2027, 1, 5), "05/01/2027", ""},
        {"30 out. 2027", QDate(2027, 10, 30), "30/10/2027", ""},
        {"31/02/2027", {}, "31/02/2027", "O dia 31 não existe em fevereiro de 2027, que tem 28 dias."},
        {"00/00/0000", {}, "00/00/0000", "O ano 0000 não serve: escreve-o com 4 algarismos (2027) ou com 2 (27)."},
        {"5/1", {}, "5/1", "Falta o ano. Escreve dia/mês/ano, por exemplo 05/01/2027."},
        {"amanhã", {}, "amanhã", "Não é uma data. Escreve dia/mês/ano, por exemplo 05/01/2027."},
        {"", {}, "", "Escreve uma data, por exemplo 05/01/2027."},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.typed);
        field->setDate(QDate(2026, 12, 13));
        reported.clear();
        drive::retype(field, QString::fromUtf8(row.typed));
        EXPECT_TRUE(next->hasFocus()) << "Tab leaves the field, refused or not";
        EXPECT_EQ(field->text(), QString::fromUtf8(row.shown));
        EXPECT_EQ(field->date(), row.day);
        EXPECT_EQ(field->holds(), row.day.isValid());
        const QString refusal = QString::fromUtf8(row.refusal);
        EXPECT_EQ(line()->isVisible(), !refusal.isEmpty());
        EXPECT_EQ(line()->text(), refusal);
        EXPECT_EQ(field->accessibleDescription(), refusal);
        // A refused text reports no day, on the way or at the end: the
        // last one reported stands, unmoved.
        if (row.day.isValid())
            EXPECT_EQ(reported.value(reported.size() - 1), row.day);
        else
            EXPECT_EQ(reported, QList<QDate>());
    }
}

TEST_F(DateFieldTest, ARefusalIsNeverTakenBackAndGoesOnceMended)
{
    drive::retype(field, QStringLiteral("31/02/2027"));
    ASSERT_TRUE(line()->isVisible());

    // The view showing its model again leaves the typed text alone.
    field->setDate(QDate(2026, 12, 13));
    EXPECT_EQ(field->text(), QStringLiteral("31/02/2027"));
    EXPECT_TRUE(line()->isVisible());

    // A save asks first: the field says why and takes the keyboard.
    next->setFocus();
    EXPECT_FALSE(Kit::DateField::checkAll(window.get()));
    EXPECT_TRUE(field->hasFocus());
    // A hidden field is not asked.
    field->parentWidget()->hide();
    EXPECT_TRUE(Kit::DateField::checkAll(window.get()));
    field->parentWidget()->show();
    drive::activate(window.get());
    field->setFocus();

    // Mending the text takes the line away as it is typed.
    field->end(false);
    for (int i = 0; i < 7; ++i) // "31/"
        drive::key(field, Qt::Key_Backspace);
    EXPECT_TRUE(line()->isVisible());
    drive::type(field, QStringLiteral("3/27"));
    EXPECT_FALSE(line()->isVisible());
    EXPECT_TRUE(field->accessibleDescription().isEmpty());
    EXPECT_EQ(reported, QList<QDate>{QDate(2027, 3, 31)});
    EXPECT_TRUE(Kit::DateField::checkAll(window.get()));
    EXPECT_EQ(field->text(), QStringLiteral("31/03/2027"));
}

TEST_F(DateFieldTest, TheCalendarOpensFromTheKeyboardAndPicksADay)
{
    field->setFocus();
    altDown(field);
    QCalendarWidget *calendar = field->calendar();
    ASSERT_TRUE(calendar && calendar->isVisible());
    EXPECT_EQ(calendar->selectedDate(), QDate(2026, 12, 13));
    EXPECT_EQ(calendar->firstDayOfWeek(), Qt::Monday);

    // Escape closes it and picks nothing.
    drive::key(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(calendar->isVisible());
    EXPECT_TRUE(field->hasFocus());
    EXPECT_TRUE(reported.isEmpty());

    // The arrows move through the days, Return picks one.
    altDown(field);
    ASSERT_TRUE(calendar->isVisible());
    drive::key(QApplication::focusWidget(), Qt::Key_Right);
    drive::key(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_FALSE(calendar->isVisible());
    EXPECT_EQ(field->text(), QStringLiteral("14/12/2026"));
    EXPECT_EQ(reported, QList<QDate>{QDate(2026, 12, 14)});
    EXPECT_TRUE(field->hasFocus());
}

// The date of a date-and-time field keeps every rule of the date field;
// the moment is reported only while the date holds.
TEST(DateTimeField, TakesTheDateRulesForItsDate)
{
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    auto *at = new Kit::DateTimeField(QStringLiteral("Início"), QStringLiteral("Hora de início"), QStringLiteral("start"));
    column->addWidget(at);
    column->addWidget(new QLineEdit);
    at->setDateTime(QDateTime(QDate(2026, 12, 13), QTime(18, 0)));
    QList<QDateTime> reported;
    QObject::connect(at, &Kit::DateTimeField::dateTimeChanged, [&](const QDateTime &t) { reported << t; });
    window.show();

    EXPECT_EQ(at->dateField()->accessibleName(), QStringLiteral("Início"));
    // The hour is heard by its own name, with the time it shows as its
    // value: no number, which a reader would say as 0.
    QAccessibleInterface *hour = QAccessible::queryAccessibleInterface(at->timeField());
    ASSERT_TRUE(hour);
    EXPECT_EQ(hour->role(), QAccessible::SpinBox);
    EXPECT_EQ(hour->text(QAccessible::Name), QStringLiteral("Hora de início"));
    EXPECT_EQ(hour->text(QAccessible::Value), QStringLiteral("18:00"));
    EXPECT_FALSE(hour->valueInterface());
    ASSERT_TRUE(hour->textInterface());
    EXPECT_EQ(hour->textInterface()->text(0, -1), QStringLiteral("18:00"));
    at->timeField()->setTime(QTime(9, 5));
    EXPECT_EQ(hour->text(QAccessible::Value), QStringLiteral("09:05"));
    at->timeField()->setTime(QTime(18, 0));
    reported.clear();
    drive::retype(at->dateField(), QStringLiteral("5/1/27"));
    EXPECT_EQ(reported, QList<QDateTime>{QDateTime(QDate(2027, 1, 5), QTime(18, 0))});

    drive::retype(at->dateField(), QStringLiteral("29/02/2027"));
    const qsizetype before = reported.size(); // 29/02/20 was a day on the way
    EXPECT_FALSE(at->holds());
    EXPECT_FALSE(at->dateTime().isValid());
    EXPECT_EQ(need<QLabel>(&window, QStringLiteral("startDateRefusal"))->text(),
              QStringLiteral("O dia 29 não existe em fevereiro de 2027, que tem 28 dias."));
    at->timeField()->setTime(QTime(9, 30));
    EXPECT_EQ(reported.size(), before);
    EXPECT_FALSE(Kit::DateField::checkAll(&window));
}

// Ctrl+A and a time typed over it replace the whole time, wherever the
// cursor was: 19:13 becomes 10:00, not 19:00.
TEST(TimeField, ATimeTypedOverEverythingReplacesTheWholeTime)
{
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    auto *field = new Kit::TimeField(QStringLiteral("Hora"), QStringLiteral("hour"), &window);
    column->addWidget(field);
    window.show();
    drive::activate(&window);
    for (const QDateTimeEdit::Section cursorIn : {QDateTimeEdit::MinuteSection, QDateTimeEdit::HourSection}) {
        field->setTime(QTime(19, 13));
        field->setFocus(Qt::TabFocusReason);
        field->setCurrentSection(cursorIn);
        QKeyEvent all(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier, QStringLiteral("\x01"));
        QApplication::sendEvent(field, &all);
        std::string trace =
            required(field->findChild<QLineEdit *>(), QStringLiteral("the time field's line"))->selectedText().toStdString() + "|";
        for (QChar c : QStringLiteral("10:00")) {
            drive::type(field, QString(c));
            trace += field->text().toStdString() + " ";
        }
        EXPECT_EQ(field->time(), QTime(10, 0)) << int(cursorIn) << trace;
    }
}
