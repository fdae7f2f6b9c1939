#include "ui/space_icon_picker.h"
#include "ui/accessible_parent.h"
#include "ui/kit.h"
#include "ui/pressable_accessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QBoxLayout>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

const QList<QString> &SpaceIconPicker::symbols()
{
    static const QList<QString> list = {
        QStringLiteral("building.2"),  QStringLiteral("paintbrush.pointed"), QStringLiteral("books.vertical"),
        QStringLiteral("graduationcap"), QStringLiteral("printer"),        QStringLiteral("leaf"),
        QStringLiteral("music.note"),  QStringLiteral("camera"),             QStringLiteral("briefcase"),
        QStringLiteral("shippingbox"), QStringLiteral("heart"),              QStringLiteral("sparkles"),
    };
    return list;
}

SpaceIconPicker::SpaceIconPicker(const QString &symbol, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("spaceIconPicker"));
    Kit::nameGroup(this, QStringLiteral("Ícone"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(Kit::secondaryLabel(QStringLiteral("Ícone"), Kit::TextStyle::caption, this), 0, Qt::AlignVCenter);
    for (const QString &name : symbols()) {
        auto *choice = new SymbolChoice(name, this);
        const int index = int(choices.size());
        choice->onArrow = [this, index](int by) { step(index, by); };
        connect(choice, &QAbstractButton::clicked, this, [this, name] {
            setSymbol(name);
            Q_EMIT symbolChosen(name);
        });
        choices << choice;
        row->addWidget(choice, 0, Qt::AlignVCenter);
    }
    row->addStretch(1);
    setSymbol(symbol);
}

void SpaceIconPicker::setSymbol(const QString &symbol)
{
    current = symbol;
    // Plain comparison: a value outside the list lights no button.
    bool lit = false;
    for (SymbolChoice *choice : choices) {
        choice->setHighlighted(choice->symbol() == symbol);
        lit = lit || choice->highlighted();
    }
    // The one Tab stop of the row: the lit button, else the first.
    for (int i = 0; i < choices.size(); ++i)
        choices[i]->setFocusPolicy(choices[i]->highlighted() || (!lit && i == 0) ? Qt::TabFocus : Qt::NoFocus);
}

void SpaceIconPicker::step(int from, int by)
{
    const int count = int(choices.size());
    if (count == 0)
        return;
    SymbolChoice *to = choices[(from + by + count) % count];
    to->takeKeyboard();
    to->click(); // chosen, as a press would
}

namespace {

// A choice of the row as a radio button: named by what its symbol shows,
// checked while it is the value, pressed as a click would.
class SymbolChoiceAccessible final : public Kit::PressableAccessible {
public:
    explicit SymbolChoiceAccessible(SymbolChoice *choice) : Kit::PressableAccessible(choice, QAccessible::RadioButton) {}

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.checkable = true;
        s.checked = static_cast<SymbolChoice *>(widget())->highlighted();
        return s;
    }
};

} // namespace

SymbolChoice::SymbolChoice(const QString &symbol, QWidget *parent) : QAbstractButton(parent), name(symbol)
{
    installAccessible<SymbolChoice, SymbolChoiceAccessible>();
    Kit::name(this, QStringLiteral("symbol:") + symbol, Kit::symbolWords(symbol));
    setFixedSize(28, 28);
    setCursor(Qt::PointingHandCursor);
    // The picker makes one of its buttons the row's Tab stop.
    setFocusPolicy(Qt::NoFocus);
}

void SymbolChoice::setHighlighted(bool on)
{
    if (lit == on)
        return;
    lit = on;
    update();
    QAccessible::State changed;
    changed.checked = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
}

void SymbolChoice::takeKeyboard()
{
    arrowed = true;
    setFocus(Qt::OtherFocusReason);
    arrowed = false;
}

void SymbolChoice::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    const int by = key == Qt::Key_Left || key == Qt::Key_Up ? -1 : key == Qt::Key_Right || key == Qt::Key_Down ? 1 : 0;
    if (by != 0 && onArrow && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        onArrow(by);
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

// The ring shows where the keyboard is, not which button was last clicked.
void SymbolChoice::focusInEvent(QFocusEvent *event)
{
    const auto why = event->reason();
    keyboardFocus = arrowed || why == Qt::TabFocusReason || why == Qt::BacktabFocusReason ||
                    why == Qt::ShortcutFocusReason;
    QAbstractButton::focusInEvent(event);
}

void SymbolChoice::focusOutEvent(QFocusEvent *event)
{
    keyboardFocus = false;
    QAbstractButton::focusOutEvent(event);
}

void SymbolChoice::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 6, 6);
    if (lit) {
        QColor fill = Kit::color(Kit::Color::accent);
        fill.setAlphaF(0.25f);
        p.fillPath(shape, fill);
    }
    if (keyboardFocus && hasFocus())
        Kit::paintFocusRing(p, rect(), 6);
    // The icon takes the text colour, which the palette, the enabled state
    // and the window's activation decide; it is fetched again only when
    // that colour changes.
    if (const QColor ink = palette().color(QPalette::ButtonText); ink != iconInk) {
        iconInk = ink;
        icon = Kit::symbolIcon(name, iconSize, ink);
    }
    const QRect at((width() - iconSize) / 2, (height() - iconSize) / 2, iconSize, iconSize);
    icon.paint(&p, at);
}
