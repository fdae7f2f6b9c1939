#pragma once
// The row in which an editor takes a moment: a label and a date-and-time
// field with its calendar pop-up, shown day/month/year hour:minute.
class QBoxLayout;
class QDateTimeEdit;
class QString;

namespace Kit {

// Adds the row of `title` to `form` and gives back its field, named
// `objectName` and, for assistive tools, `title`. The labels of rows one
// under the other take one width, so their fields line up.
QDateTimeEdit *dateTimeRow(QBoxLayout *form, const QString &title, const QString &objectName);

} // namespace Kit
