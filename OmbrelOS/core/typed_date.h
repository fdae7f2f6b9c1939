#pragma once
// Dates as the user types them into a date field, and as the field shows
// them.
#include <QDate>
#include <QTime>
#include <QString>

namespace Text {

// The day as a date field shows it: "05/01/2027".
QString fieldDate(const QDate &day);

// What a date field makes of the text typed into it. A Portuguese user
// writes the day first, then the month, then the year, apart by "/", "-",
// "." or blanks ("5/1/27", "05-01-2027", "5.1.2027"), all together
// ("05012027", "050127"), or with the month by its name or abbreviation
// ("5 jan 2027", "30 out. 2027", "5 de janeiro de 2027", "5 de jan. de 2027",
// as the program writes dates); a year-first date ("2027-01-05") reads as
// well. A two-digit year is 20yy. A day that does not exist (31/02/2027,
// 0/1/2027) is refused, never moved to one that does, and a year left out
// is not guessed.
struct TypedDate {
    QDate day;       // valid when the text is a date
    QString refusal; // why it is not, in a line the user reads; empty for an empty text
    bool isEmpty() const { return !day.isValid() && refusal.isEmpty(); }
};
TypedDate readTypedDate(const QString &text);

// What an hour field makes of a time typed so far over its whole text:
// "10", "10:", "10:0", "10:00", "9:30", "930" and "1000" read as the time
// they begin; the hours and minutes apart by ":", "." or "h", or all
// together. Invalid for what cannot begin a time ("25", "10:75"). `whole`
// says the minutes are all there, so the typing is done.
struct TypedTime {
    QTime time;
    bool whole = false;
};
TypedTime readTypedTime(const QString &text);

// The line a date field shows when it must hold a date and holds nothing.
QString missingDateText();

} // namespace Text
