/*
 * Builds one form row: a label of scaled minimum width, the field, and a stretch that takes the
 * spare width.
 */
#include "ui/date_time_row.h"

#include "ui/date_field.h"
#include "ui/kit.h"
#include "ui/text_size.h"

#include <QBoxLayout>
#include <QLabel>

Kit::DateTimeField *Kit::dateTimeRow(QBoxLayout *form, const QString &title, const QString &timeTitle,
                                     const QString &objectName)
{
    auto *row = new QHBoxLayout;
    // Made without a parent; Qt gives it one once `form` belongs to a widget.
    auto *field = new DateTimeField(title, timeTitle, objectName);
    QLabel *label = field->dateField()->rowLabel(title);
    label->setMinimumWidth(Kit::textScaled(48));
    row->addWidget(label, 0, Qt::AlignTop);
    row->addWidget(field);
    row->addStretch();
    form->addLayout(row);
    return field;
}
