#include "ui/date_field.h"

#include "core/typed_date.h"
#include "core/text.h"
#include "ui/accessible_parent.h"
#include "ui/accessible_text.h"
#include "ui/kit.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QBoxLayout>
#include <QCalendarWidget>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTimeEdit>
#include <QValidator>
#include <algorithm>

namespace Kit {

namespace {

// Acceptable exactly when the text reads a day, and never Invalid, so no
// keystroke is swallowed: a text on its way to a date is typed freely.
// Item views read it (QLineEdit::hasAcceptableInput) to keep a cell's
// editor open while its text is refused.
class DayValidator final : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString &input, int &) const override
    {
        return Text::readTypedDate(input).day.isValid() ? Acceptable : Intermediate;
    }
};

} // namespace

DateField::DateField(const QString &label, const QString &objectName, QWidget *parent) : QLineEdit(parent)
{
    name(this, objectName, label);
    setValidator(new DayValidator(this));
    setPlaceholderText(QStringLiteral("dd/mm/aaaa"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    QAction *open = addAction(symbolIcon(QStringLiteral("calendar"), 16), QLineEdit::TrailingPosition);
    open->setText(QStringLiteral("Escolher no calendário"));
    open->setToolTip(QStringLiteral("Escolher no calendário (Alt+Seta para baixo)"));
    connect(open, &QAction::triggered, this, &DateField::openCalendar);

    m_line = plainLabel(QString(), TextStyle::caption);
    m_line->setObjectName(objectName + QStringLiteral("Refusal"));
    m_line->setWordWrap(true);
    setTextColor(m_line, Color::red);
    m_line->hide();

    m_refusal = Text::missingDateText();
    connect(this, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (!m_quiet)
            read(text);
    });
}

DateField::~DateField()
{
    // The line may have been laid out elsewhere (a cell's editor puts it on
    // the grid); it never outlives its field.
    if (m_line && m_line->parent() != this)
        m_line->deleteLater();
    if (m_calendar)
        m_calendar->deleteLater();
}

void DateField::read(const QString &text)
{
    const Text::TypedDate typed = Text::readTypedDate(text);
    m_day = typed.day;
    m_refusal = typed.isEmpty() ? Text::missingDateText() : typed.refusal;
    if (m_lineShown)
        showLine(!holds()); // a shown line follows the text, and goes once it is mended
    if (holds() && m_day != m_reported) {
        m_reported = m_day;
        Q_EMIT dateChanged(m_day);
    }
}

void DateField::setDate(const QDate &day)
{
    if (day == m_reported && (day.isValid() || !text().isEmpty()))
        return;
    m_reported = day;
    m_quiet = true;
    setText(day.isValid() ? Text::fieldDate(day) : QString());
    m_quiet = false;
    const Text::TypedDate typed = Text::readTypedDate(text());
    m_day = typed.day;
    m_refusal = holds() ? QString() : Text::missingDateText();
    showLine(false);
    if (!hasFocus())
        setCursorPosition(0);
}

bool DateField::check()
{
    if (holds())
        tidy();
    showLine(!holds());
    return holds();
}

void DateField::tidy()
{
    const QString written = Text::fieldDate(m_day);
    if (text() == written)
        return;
    const bool modified = isModified();
    m_quiet = true;
    setText(written);
    m_quiet = false;
    setModified(modified);
}

void DateField::showLine(bool shown)
{
    m_lineShown = shown;
    const QString line = shown ? m_refusal : QString();
    if (m_line) {
        m_line->setText(line);
        m_line->setVisible(shown && m_line->parentWidget()); // a line nobody laid out never becomes a window
    }
    // Assistive tools hear the refusal with the field (the change of the
    // description is announced), and no more once it is mended.
    if (accessibleDescription() != line)
        setAccessibleDescription(line);
}

QLabel *DateField::refusalLine() const { return m_line; }

QCalendarWidget *DateField::calendar() const { return m_calendar; }

QWidget *DateField::withLine()
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(this, 0, Qt::AlignLeft);
    column->addWidget(m_line);
    return box;
}

QLabel *DateField::rowLabel(const QString &text) const
{
    QLabel *label = plainLabel(text);
    label->setMinimumHeight(sizeHint().height());
    return label;
}

QSize DateField::sizeHint() const
{
    // Room for the widest date and the calendar button, as a date field
    // of the platform has.
    ensurePolished();
    const QFontMetrics metrics(font());
    QStyleOptionFrame option;
    initStyleOption(&option);
    const int widest = std::max(metrics.horizontalAdvance(QStringLiteral("00/00/0000")),
                                metrics.horizontalAdvance(placeholderText()));
    const int text = widest + metrics.averageCharWidth() + 16 + 16; // the calendar button and its room
    return style()->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(text, metrics.height() + 4), this);
}

void DateField::keyPressEvent(QKeyEvent *event)
{
    const bool alt = event->modifiers() & Qt::AltModifier;
    if ((alt && event->key() == Qt::Key_Down) || (event->key() == Qt::Key_F4 && !event->modifiers())) {
        openCalendar();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        check();
    QLineEdit::keyPressEvent(event);
}

void DateField::focusOutEvent(QFocusEvent *event)
{
    // Its own calendar taking the keyboard is no leaving.
    if (event->reason() != Qt::PopupFocusReason)
        check();
    QLineEdit::focusOutEvent(event);
}

void DateField::openCalendar()
{
    if (!m_calendar) {
        m_calendar = new QCalendarWidget;
        m_calendar->setWindowFlag(Qt::Popup);
        m_calendar->setObjectName(objectName() + QStringLiteral("Calendar"));
        m_calendar->setAccessibleName(accessibleName());
        m_calendar->setLocale(Text::locale());
        m_calendar->setFirstDayOfWeek(Qt::Monday);
        m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
        // A click picks; so does Return on the day the arrows reached.
        connect(m_calendar, &QCalendarWidget::clicked, this, &DateField::pick);
        connect(m_calendar, &QCalendarWidget::activated, this, &DateField::pick);
        m_calendar->installEventFilter(this);
    }
    const QDate shown = holds() ? m_day : m_reported;
    if (shown.isValid())
        m_calendar->setSelectedDate(shown);
    m_calendar->adjustSize();
    QPoint at = mapToGlobal(QPoint(0, height()));
    if (const QScreen *screen = this->screen()) {
        const QRect room = screen->availableGeometry();
        const QSize size = m_calendar->sizeHint();
        if (at.y() + size.height() > room.bottom())
            at.setY(mapToGlobal(QPoint(0, 0)).y() - size.height());
        at.setX(std::clamp(at.x(), room.left(), std::max(room.left(), room.right() - size.width())));
    }
    m_calendar->move(at);
    m_calendar->show();
    m_calendar->setFocus(Qt::PopupFocusReason);
}

bool DateField::eventFilter(QObject *watched, QEvent *event)
{
    // Escape closes the calendar and gives the keyboard back, picking nothing.
    if (watched == m_calendar && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        pick(QDate());
        return true;
    }
    return QLineEdit::eventFilter(watched, event);
}

void DateField::pick(const QDate &day)
{
    if (m_calendar)
        m_calendar->hide();
    setFocus(Qt::PopupFocusReason);
    if (!day.isValid())
        return;
    setText(Text::fieldDate(day)); // read and reported as typed
    setModified(true);
    showLine(false);
}

bool DateField::checkAll(QWidget *within)
{
    DateField *first = nullptr;
    for (DateField *field : within->findChildren<DateField *>())
        if (field->isVisibleTo(within) && !field->check() && !first)
            first = field;
    if (first) {
        first->setFocus(Qt::OtherFocusReason);
        // Said again at each refused try, even when the keyboard was there.
        announce(first, first->refusal());
    }
    return !first;
}

// ---- TimeField -----------------------------------------------------------------

namespace {

// A spin button whose value is the time it shows, as text, with no number
// for the bridge to carry. A leaf: its inner field is its own text.
class TimeFieldAccessible final : public QAccessibleWidget, public ReadOnlyText {
public:
    explicit TimeFieldAccessible(TimeField *field) : QAccessibleWidget(field, QAccessible::SpinBox) {}

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return static_cast<const QTimeEdit *>(widget())->text();
        return QAccessibleWidget::text(t);
    }
    using ReadOnlyText::text;
    QString shownText() const override { return text(QAccessible::Value); }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.editable = true;
        return s;
    }
    int childCount() const override { return 0; }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
};

} // namespace

TimeField::TimeField(const QString &label, const QString &objectName, QWidget *parent) : QTimeEdit(parent)
{
    installAccessible<TimeField, TimeFieldAccessible>();
    name(this, objectName, label);
    setDisplayFormat(QStringLiteral("HH:mm"));
    setLocale(Text::locale());
}

void TimeField::keyPressEvent(QKeyEvent *event)
{
    QLineEdit *text = lineEdit();
    if (event->matches(QKeySequence::SelectAll)) {
        m_typing = false;
        text->selectAll();
        event->accept();
        return;
    }
    // Typed over the whole text, a time replaces the whole time as it is
    // typed ("10:00" over 19:13 is 10:00): the field's own typing would
    // change only the part the cursor was in.
    const QString typed = event->text();
    const bool timeKey = typed.size() == 1 && (typed.front().isDigit() || QStringLiteral(":.h").contains(typed));
    const bool whole = text->hasSelectedText() && text->selectedText() == text->text();
    if (timeKey && (m_typing || (whole && typed.front().isDigit()))) {
        if (!m_typing)
            m_typed.clear();
        const Text::TypedTime read = Text::readTypedTime(m_typed + typed);
        if (read.time.isValid()) {
            m_typed += typed;
            m_typing = !read.whole;
            setTime(read.time);
        }
        event->accept();
        return;
    }
    m_typing = false;
    QTimeEdit::keyPressEvent(event);
}

void TimeField::focusOutEvent(QFocusEvent *event)
{
    m_typing = false;
    QTimeEdit::focusOutEvent(event);
}

// ---- DateTimeField -------------------------------------------------------------

DateTimeField::DateTimeField(const QString &label, const QString &timeLabel, const QString &objectName,
                             QWidget *parent)
    : QWidget(parent)
{
    setObjectName(objectName);
    m_date = new DateField(label, objectName + QStringLiteral("Date"), this);
    m_time = new TimeField(timeLabel, objectName + QStringLiteral("Time"), this);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto *row = new QHBoxLayout;
    row->setSpacing(6);
    row->addWidget(m_date);
    row->addWidget(m_time);
    row->addStretch();
    column->addLayout(row);
    column->addWidget(m_date->refusalLine());

    const auto report = [this] {
        if (!m_quiet && m_date->holds())
            Q_EMIT dateTimeChanged(dateTime());
    };
    connect(m_date, &DateField::dateChanged, this, report);
    connect(m_time, &QTimeEdit::timeChanged, this, report);
}

QDateTime DateTimeField::dateTime() const
{
    return m_date->holds() ? QDateTime(m_date->date(), m_time->time()) : QDateTime();
}

void DateTimeField::setDateTime(const QDateTime &at)
{
    m_quiet = true;
    m_date->setDate(at.date());
    m_time->setTime(at.time());
    m_quiet = false;
}

bool DateTimeField::holds() const { return m_date->holds(); }

} // namespace Kit
