/*
 * Paints the combo box itself so that the shown text can be shortened on a copy, leaving the
 * item's own text whole, while the small minimum hint lets a layout squeeze the box.
 */
#include "ui/eliding_picker.h"

#include "ui/kit.h"

#include <QStyleOptionComboBox>
#include <QStylePainter>

namespace Kit {

ElidingPicker::ElidingPicker(QWidget *parent) : QComboBox(parent)
{
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
}

QSize ElidingPicker::minimumSizeHint() const
{
    QSize size = QComboBox::minimumSizeHint();
    // A minimum width set on the widget replaces the 180: by default a hint of 260 gives 180, and
    // one of 120 stays 120.
    size.setWidth(std::min(size.width(), minimumWidth() > 0 ? minimumWidth() : 180));
    return size;
}

void ElidingPicker::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    // A 100-pixel field with a 16-pixel icon leaves 78 for the text.
    const int room = field.width() - (option.currentIcon.isNull() ? 0 : option.iconSize.width() + 4) - 2;
    const QString whole = option.currentText;
    option.currentText = fontMetrics().elidedText(whole, Qt::ElideRight, std::max(room, 0));
    // Painting must not send the widget a change each time.
    if (const QString tip = option.currentText == whole ? QString() : plainToolTip(whole); tip != toolTip())
        setToolTip(tip);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

} // namespace Kit
