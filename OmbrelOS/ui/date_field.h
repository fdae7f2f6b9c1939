#pragma once
// The program's one date field, and the date-and-time field built on it.
//
// A date field is a line of text shown dd/MM/yyyy, with a calendar to pick
// from (its button, Alt+Down or F4). What is typed is read by
// Text::readTypedDate: "5/1/27", "05-01-2027" or "30 out. 2027" give the
// day meant, and a text that is no date, or a day that does not exist, is
// refused, never moved to another day. A refused text stays as typed: on
// leaving the field, on Return and when the sheet asks (checkAll), a line
// under the field says in Portuguese why, and the field's accessible
// description says the same; the line goes as soon as the text is mended.
// An emptied field holds no day and is refused like any other text: an
// optional date is cleared by the switch beside it ("Definir prazo"),
// whatever its field holds.
//
// A sheet's save asks checkAll first, so nothing is saved from a refused
// text; a cell editor keeps the keyboard until it is mended or abandoned
// with Escape.
#include <QDate>
#include <QDateTime>
#include <QLineEdit>
#include <QPointer>
#include <QTimeEdit>

class QCalendarWidget;
class QLabel;

namespace Kit {

class DateField : public QLineEdit {
    Q_OBJECT
public:
    // `label` is what the field stands for, its accessible name.
    DateField(const QString &label, const QString &objectName, QWidget *parent = nullptr);
    ~DateField() override;

    // The day the text reads now; invalid while it reads none.
    QDate date() const { return m_day; }
    // Shows `day` without reporting it. The day the field last reported
    // leaves the user's text alone, refused or not: a view that shows its
    // model again never takes a typed text back.
    void setDate(const QDate &day);
    // Whether the text reads a day.
    bool holds() const { return m_day.isValid(); }
    // Why the text reads no day (empty while it does).
    const QString &refusal() const { return m_refusal; }
    // Shows the refusal line now when the text reads no day; says whether
    // it does.
    bool check();

    // The line that says why the text is refused, named after the field
    // ("<name>Refusal"). It belongs to the field (and goes with it) but is
    // laid out by whoever lays out the field: withLine() puts it under it.
    QLabel *refusalLine() const;
    // A box holding the field and, under it, its refusal line: what a form
    // lays out where the field goes.
    QWidget *withLine();
    // The label of a row that holds the field: as tall as the field, so
    // that at the top of the row (Qt::AlignTop) it stays beside the field
    // when the line opens under it.
    QLabel *rowLabel(const QString &text) const;

    // Opens the calendar under the field; a day picked there is the user's.
    void openCalendar();
    QCalendarWidget *calendar() const;

    // Checks every date field shown inside `within`: each refused one shows
    // its line and the first takes the keyboard. True when all hold.
    static bool checkAll(QWidget *within);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

Q_SIGNALS:
    // The user's text reads a day other than the one last shown or
    // reported: typed, pasted or picked.
    void dateChanged(const QDate &day);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void read(const QString &text);
    void showLine(bool shown);
    void pick(const QDate &day);
    // Writes the text as the program writes dates, keeping whether the user
    // changed it.
    void tidy();

    QDate m_day;      // what the text reads
    QDate m_reported; // the day last shown or reported
    QString m_refusal;
    bool m_quiet = false;
    bool m_lineShown = false;
    QPointer<QLabel> m_line;
    QPointer<QCalendarWidget> m_calendar;
};

// An hour:minute field. Assistive tools hear it by its name with the time
// it shows as its value ("14:30"), never as a number: Qt's own interface
// gives a time field no number but the bridge carries one, so a reader
// would say 0.
class TimeField : public QTimeEdit {
    Q_OBJECT
public:
    TimeField(const QString &label, const QString &objectName, QWidget *parent = nullptr);

protected:
    // A time typed over the whole text (after Ctrl+A) replaces the whole
    // time, from the hours on, whichever part the cursor was in.
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    // The time typed so far over the whole text, while it is being typed.
    QString m_typed;
    bool m_typing = false;
};

// A date field and an hour:minute field side by side, with the date
// field's refusal line under both; the date part keeps every rule of the
// date field. Named `objectName`, its parts `objectName` + "Date" and
// + "Time"; for assistive tools `label` and `timeLabel` ("Início" and
// "Hora de início").
class DateTimeField : public QWidget {
    Q_OBJECT
public:
    DateTimeField(const QString &label, const QString &timeLabel, const QString &objectName,
                  QWidget *parent = nullptr);

    // The moment shown, in local time; invalid while the date is refused.
    QDateTime dateTime() const;
    // Shows `at` (local time) without reporting it, as setDate does.
    void setDateTime(const QDateTime &at);
    bool holds() const;

    DateField *dateField() const { return m_date; }
    TimeField *timeField() const { return m_time; }

Q_SIGNALS:
    // The user changed the date or the time, and the date holds.
    void dateTimeChanged(const QDateTime &at);

private:
    DateField *m_date;
    TimeField *m_time;
    bool m_quiet = false;
};

} // namespace Kit
