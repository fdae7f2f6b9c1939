#include "ui/buttons.h"

#include "ui/accessible_parent.h"
#include "ui/focus.h"
#include "ui/kit.h"
#include "ui/pressable_accessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOptionButton>

namespace Kit {

namespace {
// The corners of a face button, its wash and its focus ring.
constexpr qreal faceRadius = 8;

// A button is polished once, just before it first shows, when its face is
// built: from then on the widgets of the face take no mouse event.
void leaveMouseToButton(QWidget *button, QEvent *event)
{
    if (event->type() == QEvent::Polish)
        for (QWidget *child : button->findChildren<QWidget *>())
            child->setAttribute(Qt::WA_TransparentForMouseEvents);
}
} // namespace

// ---- FaceButton --------------------------------------------------------------

FaceButton::FaceButton(const QString &objectName, const QString &accessibleName, QWidget *parent)
    : QAbstractButton(parent)
{
    name(this, objectName, accessibleName);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
}

bool FaceButton::event(QEvent *event)
{
    leaveMouseToButton(this, event);
    return QAbstractButton::event(event);
}

void FaceButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), faceRadius, faceRadius);
    paintFace(p, shape);
    if (hasFocus())
        paintFocusRing(p, rect(), faceRadius);
}

void FaceButton::paintFace(QPainter &p, const QPainterPath &shape)
{
    if (isDown() || underMouse())
        p.fillPath(shape, QColor(255, 255, 255, isDown() ? 28 : 14));
}

// ---- ChoiceButton ------------------------------------------------------------

namespace {

class ChoiceAccessible final : public PressableAccessible {
public:
    explicit ChoiceAccessible(ChoiceButton *choice) : PressableAccessible(choice, QAccessible::RadioButton) {}

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.checkable = true;
        s.checked = static_cast<ChoiceButton *>(widget())->chosen();
        return s;
    }
};

} // namespace

ChoiceButton::ChoiceButton(const QString &objectName, const QString &accessibleName, QWidget *parent)
    : QPushButton(parent)
{
    installAccessible<ChoiceButton, ChoiceAccessible>();
    name(this, objectName, accessibleName);
    setAutoDefault(false);
}

void ChoiceButton::setChosen(bool chosen)
{
    if (m_chosen == chosen)
        return;
    m_chosen = chosen;
    QAccessible::State changed;
    changed.checked = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
}

// ---- RowButton ---------------------------------------------------------------

RowButton::RowButton(const QString &text, const QString &objectName, QWidget *parent)
    : QPushButton(buttonText(text), parent)
{
    name(this, objectName, text);
    setFlat(true);
    setAutoDefault(false);
    setCursor(Qt::PointingHandCursor);
    restyle();
}

RowButton *RowButton::withFace(const QString &objectName, const QString &accessibleName, QWidget *parent)
{
    auto *row = new RowButton(QString(), objectName, parent);
    row->setAccessibleName(accessibleName);
    return row;
}

void RowButton::setPadding(int vertical, int horizontal)
{
    // A style sheet set again restyles the row and its face for nothing.
    if (vertical == m_vertical && horizontal == m_horizontal)
        return;
    m_vertical = vertical;
    m_horizontal = horizontal;
    restyle();
}

void RowButton::setFill(const QColor &fill, int radius)
{
    if (fill == m_fill && radius == m_radius)
        return;
    m_fill = fill;
    m_radius = radius;
    restyle();
}

void RowButton::restyle()
{
    const QString background = m_fill.isValid() ? m_fill.name(QColor::HexArgb) : QStringLiteral("transparent");
    setStyleSheet(QStringLiteral("QPushButton { border: none; background: %1; border-radius: %2px; text-align: left; "
                                 "padding: %3px %4px; }")
                      .arg(background)
                      .arg(m_radius)
                      .arg(m_vertical)
                      .arg(m_horizontal));
}

bool RowButton::event(QEvent *event)
{
    leaveMouseToButton(this, event);
    return QPushButton::event(event);
}

void RowButton::paintEvent(QPaintEvent *)
{
    QStyleOptionButton option;
    initStyleOption(&option);
    paintButton(this, option, std::max(m_radius, 4));
}

// ---- ElidingButton -----------------------------------------------------------

ElidingButton::ElidingButton(const QString &objectName, QWidget *parent)
    : ElidingButton(objectName, QWIDGETSIZE_MAX, parent)
{
}

ElidingButton::ElidingButton(const QString &objectName, int widest, QWidget *parent)
    : QPushButton(parent), m_widest(widest)
{
    name(this, objectName, QString());
    setAutoDefault(false);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void ElidingButton::setLine(const QString &text)
{
    QString line = text;
    line.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    m_line = line;
    setAccessibleName(text);
    setPlainToolTip(this, text);
    fit();
    updateGeometry();
}

QSize ElidingButton::sizeHint() const
{
    QSize hint = QPushButton::sizeHint();
    hint.setWidth(chrome() + fontMetrics().horizontalAdvance(shortened(m_widest)));
    return hint;
}

QSize ElidingButton::minimumSizeHint() const
{
    return {std::min(sizeHint().width(), chrome() + fontMetrics().horizontalAdvance(QStringLiteral("MMMMM…"))),
            sizeHint().height()};
}

void ElidingButton::resizeEvent(QResizeEvent *event)
{
    QPushButton::resizeEvent(event);
    fit();
}

int ElidingButton::chrome() const { return buttonWidth(this, QString()); }

int buttonWidth(const QPushButton *button, const QString &text)
{
    // As QPushButton sizes itself, for `text` rather than what it shows now:
    // measuring the shown text would count the "XXXX" an empty button asks
    // room for, the style's least width of a short one, or a doubled "&".
    QStyleOptionButton option;
    option.initFrom(button);
    option.features = QStyleOptionButton::None;
    if (button->isFlat())
        option.features |= QStyleOptionButton::Flat;
    if (button->menu())
        option.features |= QStyleOptionButton::HasMenu;
    if (button->autoDefault())
        option.features |= QStyleOptionButton::AutoDefaultButton;
    if (button->isDefault())
        option.features |= QStyleOptionButton::DefaultButton;
    option.text = text;
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    // Measured as QPushButton measures its own text (the whole line's
    // bounding size, with "&&" for an "&"): an advance can come out a pixel
    // or two short of it, and a row fitted by it would squeeze its neighbours.
    const QFontMetrics fm = button->fontMetrics();
    QSize content(text.isEmpty() ? 0 : fm.size(Qt::TextShowMnemonic, buttonText(text)).width(), fm.height());
    if (!button->icon().isNull()) {
        content.rwidth() += button->iconSize().width() + 4;
        content.setHeight(std::max(content.height(), button->iconSize().height()));
    }
    return button->style()->sizeFromContents(QStyle::CT_PushButton, &option, content, button).width();
}

void showSymbolOnly(QPushButton *button, const QString &text, bool symbolOnly)
{
    const QString shown = symbolOnly ? QString() : buttonText(text);
    if (button->text() != shown)
        button->setText(shown);
    button->setAccessibleName(text);
    // The tip's markup keeps it on one line; a reader hears the words alone.
    setPlainToolTip(button, symbolOnly ? text : QString());
}

QString ElidingButton::shortened(int room) const
{
    // The room sizeHint asks for is the whole line's advance; elidedText
    // measures to a fraction of a pixel and could cut a line given just that.
    if (fontMetrics().horizontalAdvance(m_line) <= room)
        return m_line;
    return fontMetrics().elidedText(m_line, Qt::ElideRight, room);
}

void ElidingButton::fit()
{
    const int room = std::min(m_widest, width() - chrome());
    const QString shown = buttonText(shortened(std::max(room, 0)));
    if (shown != text())
        setText(shown);
}

} // namespace Kit
