#include "ui/date_time_row.h"

#include "ui/kit.h"

#include <QBoxLayout>
#include <QDateTimeEdit>
#include <QLabel>

QDateTimeEdit *Kit::dateTimeRow(QBoxLayout *form, const QString &title, const QString &objectName)
{
    auto *row = new QHBoxLayout;
    QLabel *label = plainLabel(title);
    label->setMinimumWidth(48);
    row->addWidget(label);
    auto *edit = name(new QDateTimeEdit, objectName, title);
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(QStringLiteral("dd/MM/yyyy HH:mm"));
    row->addWidget(edit);
    row->addStretch();
    form->addLayout(row);
    return edit;
}
