#pragma once
// The row in which an editor takes a moment: a label and a date-and-time
// field (the kit's date field with its calendar, and the hour and minute).
class QBoxLayout;
class QString;

namespace Kit {

class DateTimeField;

// Adds the row of `title` to `form` and gives back its field, named
// `objectName` and, for assistive tools, `title` and `timeTitle` (its
// hour: "Hora de início"). The labels of rows one under the other take
// one width, so their fields line up.
DateTimeField *dateTimeRow(QBoxLayout *form, const QString &title, const QString &timeTitle,
                           const QString &objectName);

} // namespace Kit
