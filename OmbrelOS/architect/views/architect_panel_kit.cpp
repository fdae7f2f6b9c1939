/*
 * Small helpers without state of their own, from which the panel's pages are put together. The
 * picker carries a user's choice through the page's Act to the model; its items and current value
 * are filled in later by the page. The others give colours, style-sheet text, a line and value
 * lists.
 */
#include "architect/views/architect_panel_kit.h"

#include "office/palette.h"
#include "ui/kit.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QFrame>
#include <QLabel>

namespace ArchitectPanel {

QColor paletteColour(const QString &name, double alpha)
{
    const Palette::Rgb c = Palette::color(name);
    return QColor::fromRgbF(float(c.r), float(c.g), float(c.b), float(alpha));
}

QString rgba(const QColor &c)
{
    // The alpha is written as a whole number from 0 to 255, so an opacity of 0.2 comes out as 51.
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

QFrame *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setStyleSheet(QStringLiteral("color: rgba(255,255,255,40);"));
    return line;
}

QList<std::pair<QString, QString>> same(const QStringList &values)
{
    QList<std::pair<QString, QString>> out;
    for (const QString &v : values)
        out.append({v, v});
    return out;
}

QComboBox *picker(const QString &objectName, const QString &label, QVBoxLayout *into, const Act &act,
                  std::function<void(const QString &)> chosen)
{
    auto *row = new QVBoxLayout;
    row->setSpacing(4);
    // Has no parent until addLayout() below gives it the widget that `into` lays out.
    auto *combo = Kit::name(new QComboBox, objectName, label);
    QLabel *title = Kit::fieldLabel(label, combo);
    title->setWordWrap(true);
    row->addWidget(title);
    // Asks for the width of eight characters instead of the longest item, so long values do not
    // widen the panel.
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(8);
    row->addWidget(combo);
    into->addLayout(row);
    // Qt emits activated only for a user's choice, so refilling the picker during a refresh does
    // not start another action. The value is read before act runs, as the refresh that follows may
    // replace the items.
    QObject::connect(combo, &QComboBox::activated, combo, [combo, act, chosen](int i) {
        const QString value = combo->itemData(i).toString();
        act([=] { chosen(value); });
    });
    return combo;
}

} // namespace ArchitectPanel
