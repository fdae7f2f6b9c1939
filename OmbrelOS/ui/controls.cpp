#include "ui/controls.h"

#include "ui/expander.h"
#include "ui/focus.h"
#include "ui/kit.h"
#include "ui/lines_label.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPointer>
#include <QStyleOptionButton>
#include <QStyleOptionToolButton>
#include <QStylePainter>

#include <algorithm>

namespace Kit {

namespace {

// Reports every change of `button`'s state that the model did not make.
template <class Button, class Signal>
void reportUserChanges(Button *button, const bool &quiet, Signal signal)
{
    QObject::connect(button, &QAbstractButton::toggled, button, [button, &quiet, signal](bool on) {
        if (!quiet)
            Q_EMIT (button->*signal)(on);
    });
}

template <class Button>
void setQuietly(Button *button, bool &quiet, bool on)
{
    quiet = true;
    button->setChecked(on);
    quiet = false;
}

// The user's change goes to the model, then the button shows what the
// model kept (a refused change springs back).
template <class Button, class Signal>
void bindTo(Button *button, Signal signal, std::function<bool()> read, std::function<void(bool)> write)
{
    button->setValue(read());
    QObject::connect(button, signal, button, [button = QPointer<Button>(button), read, write](bool on) {
        write(on);
        if (button)
            button->setValue(read());
    });
}

QString rgba(const QColor &c, int alpha)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(alpha);
}

// A segment of a Segmented row: the ring goes around the whole segment,
// over the lime of the chosen one too.
class SegmentButton final : public QPushButton {
public:
    SegmentButton(const QString &text, const QString &objectName, QWidget *parent) : QPushButton(buttonText(text), parent)
    {
        name(this, objectName, text);
        setAutoDefault(false);
        setCheckable(true);
        // One of many: assistive tools know it as a radio button of the
        // row's group, so a reader says the arrows choose another.
        setAutoExclusive(true);
        setMinimumWidth(10);
    }

    // An arrow: -1 towards the first segment, +1 towards the last.
    std::function<void(int)> onArrow;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        const int key = event->key();
        const int by = key == Qt::Key_Left || key == Qt::Key_Up ? -1 : key == Qt::Key_Right || key == Qt::Key_Down ? 1 : 0;
        if (by != 0 && onArrow && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            onArrow(by);
            return;
        }
        QPushButton::keyPressEvent(event);
    }

    void paintEvent(QPaintEvent *) override
    {
        QStyleOptionButton option;
        initStyleOption(&option);
        paintButton(this, option, 3);
    }
};

} // namespace

// ---- Switch ----------------------------------------------------------------

Switch::Switch(const QString &text, const QString &objectName, QWidget *parent)
    : QCheckBox(buttonText(text), parent), m_label(text)
{
    name(this, objectName, text);
    // It gives way to its row down to a few letters (a check box would not).
    setSizePolicy(QSizePolicy::Maximum, sizePolicy().verticalPolicy());
    reportUserChanges(this, m_quiet, &Switch::changed);
}

void Switch::setValue(bool on) { setQuietly(this, m_quiet, on); }

QSize Switch::sizeFor(const QString &text) const
{
    // As QCheckBox sizes itself.
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text = buttonText(text);
    const QSize content = style()->itemTextRect(fontMetrics(), QRect(), Qt::TextShowMnemonic, false, option.text).size();
    return style()->sizeFromContents(QStyle::CT_CheckBox, &option, content, this);
}

QSize Switch::sizeHint() const { return sizeFor(m_label); }

QSize Switch::minimumSizeHint() const
{
    // The indicator and a few letters.
    return sizeFor(m_label).boundedTo(sizeFor(QStringLiteral("MMMMM…")));
}

void Switch::resizeEvent(QResizeEvent *event)
{
    QCheckBox::resizeEvent(event);
    // Whole while the row gives it the room, else cut as every name is.
    const int chrome = sizeFor(m_label).width() - fontMetrics().horizontalAdvance(m_label);
    const int room = width() - chrome;
    // A label that fits stays exactly as given, its spaces included.
    const QString shown = fontMetrics().horizontalAdvance(m_label) <= room
        ? m_label
        : wrapLines(m_label, font(), std::max(room, 1), 1).value(0);
    if (buttonText(shown) != text())
        setText(buttonText(shown));
    if (const QString tip = shown == m_label ? QString() : plainToolTip(m_label); tip != toolTip())
        setToolTip(tip);
}

void Switch::bind(std::function<bool()> read, std::function<void(bool)> write)
{
    bindTo(this, &Switch::changed, std::move(read), std::move(write));
}

// ---- ToggleButton ------------------------------------------------------------

ToggleButton::ToggleButton(const QString &text, const QString &objectName, QWidget *parent)
    : QPushButton(buttonText(text), parent)
{
    name(this, objectName, text);
    setAutoDefault(false);
    setCheckable(true);
    // Pressed in, in a lime wash, while on; as wide either way, so that its
    // word is never cut once it is on.
    const QColor lime = color(Color::accent);
    setStyleSheet(QStringLiteral("QPushButton { padding: 3px 10px; } "
                                 "QPushButton:checked { background: %1; border: 1px solid %2; border-radius: 4px; "
                                 "padding: 3px 10px; }")
                      .arg(rgba(lime, 90), rgba(lime, 160)));
    reportUserChanges(this, m_quiet, &ToggleButton::changed);
}

void ToggleButton::setValue(bool on) { setQuietly(this, m_quiet, on); }

void ToggleButton::paintEvent(QPaintEvent *)
{
    QStyleOptionButton option;
    initStyleOption(&option);
    paintButton(this, option, 4);
}

void ToggleButton::bind(std::function<bool()> read, std::function<void(bool)> write)
{
    bindTo(this, &ToggleButton::changed, std::move(read), std::move(write));
}

// ---- Disclosure --------------------------------------------------------------

Disclosure::Disclosure(const QString &title, const QString &objectName, QWidget *parent) : QToolButton(parent)
{
    setObjectName(objectName);
    setTitle(title);
    setCheckable(true);
    // Heard as a button that opens its group, not as a check box.
    expander(this);
    setAutoRaise(true);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setArrowType(Qt::RightArrow);
    // A line that opens and closes, never a pressed-in button; ringed
    // while the keyboard is on it, with room for the ring around the text.
    setStyleSheet(QStringLiteral("QToolButton { border: none; border-radius: 4px; background: transparent; "
                                 "padding: 4px 5px; }"));
    // The arrow follows the state, whoever changed it.
    connect(this, &QAbstractButton::toggled, this,
            [this](bool open) { setArrowType(open ? Qt::DownArrow : Qt::RightArrow); });
    reportUserChanges(this, m_quiet, &Disclosure::changed);
}

void Disclosure::setOpen(bool open) { setQuietly(this, m_quiet, open); }

void Disclosure::paintEvent(QPaintEvent *)
{
    QStylePainter p(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    const bool focused = option.state & QStyle::State_HasFocus;
    option.state &= ~(QStyle::State_HasFocus | QStyle::State_KeyboardFocusChange);
    p.drawComplexControl(QStyle::CC_ToolButton, option);
    if (focused)
        paintFocusRing(p, rect(), 4);
}

void Disclosure::setTitle(const QString &title)
{
    setText(buttonText(title));
    setAccessibleName(title);
}

void Disclosure::fold(QWidget *body)
{
    body->setVisible(isOpen());
    connect(this, &QAbstractButton::toggled, body, &QWidget::setVisible);
}

void Disclosure::keepIn(bool &open)
{
    setOpen(open);
    connect(this, &Disclosure::changed, this, [&open](bool now) { open = now; });
}

void Disclosure::keepIn(QSet<QUuid> &open, const QUuid &key)
{
    setOpen(open.contains(key));
    connect(this, &Disclosure::changed, this, [&open, key](bool now) {
        if (now)
            open.insert(key);
        else
            open.remove(key);
    });
}

// ---- Segmented ---------------------------------------------------------------

Segmented::Segmented(const QString &label, const QString &objectName, const QList<Segment> &segments,
                     QWidget *parent)
    : QWidget(parent), m_group(new QButtonGroup(this))
{
    setObjectName(objectName);
    nameGroup(this, label);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The chosen segment in the accent; the one the keyboard is on, ringed.
    const QColor accent = color(Color::accent);
    setStyleSheet(QStringLiteral("QPushButton { padding: 4px 8px; border: 1px solid rgba(255,255,255,40); "
                                 "background: rgba(255,255,255,14); }"
                                 "QPushButton:checked { background: %1; color: %2; }")
                      .arg(accent.name(), color(Color::onAccent).name()));
    m_group->setExclusive(true);
    for (const Segment &s : segments) {
        auto *b = new SegmentButton(s.text, s.objectName, this);
        // Told apart from what it chooses ("Quadro", the view, and the
        // board itself) by what the row stands for.
        b->setAccessibleDescription(label);
        const int index = int(m_buttons.size());
        b->onArrow = [this, index](int by) { step(index, by); };
        m_group->addButton(b, index);
        m_buttons.append(b);
        row->addWidget(b, 1);
    }
    connect(m_group, &QButtonGroup::idToggled, this, [this](int id, bool on) {
        if (!on)
            return;
        keepTabStop();
        if (!m_quiet)
            Q_EMIT chosen(id);
    });
    keepTabStop();
}

// The room goes to the segments in proportion to what each word needs, so
// a longer word ("Semana" beside "Dia") is not the first one cut.
void Segmented::shareByWords()
{
    auto *row = static_cast<QHBoxLayout *>(layout());
    for (int i = 0; i < m_buttons.size(); ++i)
        row->setStretch(i, std::max(1, m_buttons.at(i)->sizeHint().width()));
}

void Segmented::showEvent(QShowEvent *event)
{
    shareByWords();
    QWidget::showEvent(event);
}

void Segmented::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        shareByWords();
}

void Segmented::keepTabStop()
{
    const int stop = std::max(0, current());
    for (int i = 0; i < m_buttons.size(); ++i)
        m_buttons[i]->setFocusPolicy(i == stop ? Qt::StrongFocus : Qt::ClickFocus);
}

void Segmented::step(int from, int by)
{
    const int count = int(m_buttons.size());
    if (count == 0)
        return;
    int to = from;
    // The next segment that can be chosen, round the row.
    for (int n = 0; n < count; ++n) {
        to = (to + by + count) % count;
        if (m_buttons[to]->isEnabled())
            break;
    }
    if (to == from || !m_buttons[to]->isEnabled())
        return;
    m_buttons[to]->setFocus(Qt::OtherFocusReason);
    m_buttons[to]->click(); // chosen, as a press would
}

int Segmented::current() const { return m_group->checkedId(); }

void Segmented::setCurrent(int index)
{
    m_quiet = true;
    if (QAbstractButton *b = m_group->button(index)) {
        b->setChecked(true);
    } else if (QAbstractButton *checked = m_group->checkedButton()) {
        // An exclusive group keeps one button checked: let go to show none.
        m_group->setExclusive(false);
        checked->setChecked(false);
        m_group->setExclusive(true);
    }
    m_quiet = false;
    keepTabStop();
}

// ---- TextField ---------------------------------------------------------------

TextField::TextField(const QString &label, const QString &objectName, QWidget *parent) : QLineEdit(parent)
{
    name(this, objectName, label);
    connect(this, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (!m_quiet)
            Q_EMIT changed(text);
    });
}

void TextField::setValue(const QString &text)
{
    if (text == this->text())
        return;
    m_quiet = true;
    setText(text);
    m_quiet = false;
    // setText leaves the cursor at the end, scrolled to the last words: a
    // field the screen fills shows its start, unless the user is in it.
    if (!hasFocus())
        setCursorPosition(0);
}

// ---- TextArea ----------------------------------------------------------------

TextArea::TextArea(const QString &label, const QString &objectName, QWidget *parent) : QPlainTextEdit(parent)
{
    name(this, objectName, label);
    setTabChangesFocus(true);
    // The text is painted by the area's viewport, over the frame the style
    // would mark: the ring goes over both.
    ringWhileFocused(this, 8);
}

} // namespace Kit
