#include "ui/kit.h"

#include "ui/accessible_pick_list.h"
#include "ui/date_typing.h"
#include "ui/focus.h"
#include "ui/icon_theme.h"
#include "ui/record_text.h"
#include "ui/text_size.h"

#include <QAccessible>
#include <QAbstractScrollArea>
#include <QAccessibleWidget>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEvent>
#include <QFontInfo>
#include <QGuiApplication>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QStyleFactory>
#include <QTimer>

namespace Kit {

// ---- Look --------------------------------------------------------------

namespace {

struct ColorEntry {
    Color name;
    QRgb value;
};

// Dark surfaces, light text, one lime accent. Keep the rows in enum order.
constexpr ColorEntry colorTable[] = {
    {Color::window, qRgb(0x1e, 0x1f, 0x22)},
    {Color::surface, qRgb(0x28, 0x2a, 0x2e)},
    {Color::raised, qRgb(0x34, 0x36, 0x3b)},
    {Color::separator, qRgb(0x46, 0x48, 0x4e)},
    {Color::text, qRgb(0xec, 0xec, 0xee)},
    {Color::secondary, qRgb(0xa4, 0xa7, 0xae)},
    {Color::tertiary, qRgb(0x6e, 0x72, 0x79)},
    {Color::accent, qRgb(194, 224, 110)}, // the palette's "Lima": 0.76, 0.88, 0.43
    {Color::onAccent, qRgb(0x10, 0x10, 0x10)},
    {Color::brand, qRgb(241, 190, 155)}, // 0.945, 0.745, 0.608
    {Color::orange, qRgb(255, 159, 10)},
    {Color::red, qRgb(255, 105, 97)},
    {Color::green, qRgb(70, 208, 110)},
    {Color::blue, qRgb(100, 170, 255)},
    // A light sky blue, apart from the lime of choices: over 9:1 against the
    // ring's dark lines, so one of the two stands out from any colour.
    {Color::focus, qRgb(150, 200, 255)},
};

struct StyleEntry {
    TextStyle name;
    double size; // against a body of bodyDesign
    QFont::Weight weight;
};

// The styles' sizes as the screens were drawn, with a body of 14: each
// style keeps this proportion to the body, whatever size the desktop's text
// has.
constexpr double bodyDesign = 14;

constexpr StyleEntry styleTable[] = {
    {TextStyle::title, 24, QFont::Normal},
    {TextStyle::title2, 19, QFont::Normal},
    {TextStyle::headline, 14, QFont::DemiBold},
    {TextStyle::body, 14, QFont::Normal},
    {TextStyle::callout, 13, QFont::Normal},
    {TextStyle::caption, 12, QFont::Normal},
    {TextStyle::boldTitle, 24, QFont::Bold},
    {TextStyle::boldTitle2, 19, QFont::Bold},
    {TextStyle::boldBody, 14, QFont::Bold},
    {TextStyle::boldCaption, 12, QFont::Bold},
};

// The body's size in points: the desktop's text size, as the platform gave
// it when the theme was applied (10.5 points, 14 pixels on a screen of 96
// dots per inch, until then).
double bodyPoints = 10.5;

// A font's size in points, also for one the platform gave in pixels.
double pointsOf(const QFont &f)
{
    if (f.pointSizeF() > 0)
        return f.pointSizeF();
    const QScreen *screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInchY() : 96;
    if (f.pixelSize() > 0 && dpi > 0)
        return f.pixelSize() * 72.0 / dpi;
    return bodyPoints;
}

QPalette darkPalette()
{
    QPalette p;
    auto set = [&p](QPalette::ColorRole role, Color c) { p.setColor(role, color(c)); };
    set(QPalette::Window, Color::window);
    set(QPalette::WindowText, Color::text);
    set(QPalette::Base, Color::surface);
    set(QPalette::AlternateBase, Color::raised);
    set(QPalette::ToolTipBase, Color::raised);
    set(QPalette::ToolTipText, Color::text);
    // A placeholder is read before anything is typed: as legible as any
    // secondary text.
    set(QPalette::PlaceholderText, Color::secondary);
    set(QPalette::Text, Color::text);
    set(QPalette::Button, Color::raised);
    set(QPalette::ButtonText, Color::text);
    set(QPalette::BrightText, Color::red);
    set(QPalette::Highlight, Color::accent);
    set(QPalette::HighlightedText, Color::onAccent);
    set(QPalette::Link, Color::blue);
    set(QPalette::LinkVisited, Color::blue);
    p.setColor(QPalette::Light, color(Color::raised).lighter(130));
    p.setColor(QPalette::Midlight, color(Color::raised).lighter(115));
    set(QPalette::Mid, Color::separator);
    p.setColor(QPalette::Dark, color(Color::window).darker(130));
    p.setColor(QPalette::Shadow, QColor(0, 0, 0));
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, color(Color::tertiary));
    p.setColor(QPalette::Disabled, QPalette::Button, color(Color::surface));
    p.setColor(QPalette::Disabled, QPalette::Highlight, color(Color::separator));
    return p;
}

} // namespace

void applyTheme(QApplication &app)
{
    QApplication::setStyle(focusStyle(QStyleFactory::create(QStringLiteral("Fusion"))));
    keepFocusInView();
    pressButtonsByReturn();
    namePickListsByLabel();
    typeDatesAsWritten();
    QApplication::setPalette(darkPalette());
    // The desktop's font, at the size the user chose for it, is the body;
    // every other style follows it in proportion.
    QFont base = QApplication::font();
    bodyPoints = pointsOf(base);
    base.setPointSizeF(bodyPoints);
    QApplication::setFont(base);
    useIconTheme();
    Q_UNUSED(app);
}

QFont font(TextStyle style) { return font(style, 1.0); }

QFont font(TextStyle style, double scale)
{
    const StyleEntry &e = styleTable[int(style)];
    QFont f = QApplication::font();
    f.setPointSizeF(bodyPoints * e.size / bodyDesign * scale);
    f.setWeight(e.weight);
    return f;
}

int textScaled(int pixels)
{
    const QFontInfo body(font(TextStyle::body));
    return qRound(pixels * body.pixelSize() / bodyDesign);
}

void setTextStyle(QWidget *widget, TextStyle style) { widget->setFont(font(style)); }

QColor color(Color c) { return QColor(colorTable[int(c)].value); }

QColor rgb(const std::array<double, 3> &c, double alpha)
{
    return QColor::fromRgbF(float(c[0]), float(c[1]), float(c[2]), float(alpha));
}

void setTextColor(QWidget *widget, const QColor &c)
{
    QPalette p = widget->palette();
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        p.setColor(QPalette::Active, role, c);
        p.setColor(QPalette::Inactive, role, c);
    }
    widget->setPalette(p);
}

void paintFocusRing(QPainter &p, const QRectF &box, qreal radius)
{
    // Whole pixels, so that each band keeps its own colour and is not
    // blended with its neighbour into a colour of neither.
    const QRectF outer = box.toAlignedRect();
    const auto band = [&](qreal inset, qreal width, const QColor &c) {
        QPainterPath path;
        const qreal r = std::max<qreal>(0, radius - inset);
        path.addRoundedRect(outer.adjusted(inset, inset, -inset, -inset), r, r);
        const qreal in = inset + width;
        const qreal ri = std::max<qreal>(0, radius - in);
        QPainterPath hole;
        hole.addRoundedRect(outer.adjusted(in, in, -in, -in), ri, ri);
        p.fillPath(path.subtracted(hole), c);
    };
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QColor dark = color(Color::onAccent);
    band(0, 1, dark);
    band(1, 2, color(Color::focus));
    band(3, 1, dark);
    p.restore();
}

// ---- Text and names ----------------------------------------------------

namespace {
// The symbol a kit button shows, so a later restyle can redraw it.
constexpr char symbolProperty[] = "kitSymbol";
} // namespace

QLabel *plainLabel(const QString &text, TextStyle style, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(font(style));
    alignAsRecord(label);
    return label;
}

QLabel *secondaryLabel(const QString &text, TextStyle style, QWidget *parent)
{
    QLabel *label = plainLabel(text, style, parent);
    setTextColor(label, Color::secondary);
    return label;
}

QLabel *symbolLabel(const QString &symbol, int size, QWidget *parent)
{
    // `size` is for a body of 14 pixels: a symbol grows with the text beside it.
    const int side = textScaled(size);
    auto *label = new QLabel(parent);
    label->setPixmap(symbolIcon(symbol, side).pixmap(side, side));
    label->setFixedSize(side, side);
    return label;
}

QLabel *fieldLabel(const QString &text, QWidget *field, TextStyle style, QWidget *parent)
{
    // A label with a buddy reads '&' as a mnemonic, as a button does: it is
    // doubled so that a name holding one shows as typed and grabs no key.
    QLabel *label = plainLabel(buttonText(text), style, parent);
    label->setBuddy(field);
    return label;
}

void hiddenLabel(QWidget *field, const QString &text)
{
    QLabel *label = fieldLabel(text, field, TextStyle::body, field->parentWidget());
    label->hide();
    // It names the field alone, and goes with it.
    QObject::connect(field, &QObject::destroyed, label, [label] { delete label; });
}

namespace {

// Takes an announcement back from its widget once the user types into it
// or leaves it: the description the view gave it, if any, comes back.
class Announcement final : public QObject {
public:
    static constexpr char name[] = "kitAnnouncement";

    Announcement(QWidget *where, const QString &before) : QObject(where), owner(where), before(before)
    {
        setObjectName(QLatin1String(name));
        where->installEventFilter(this);
    }

    QWidget *const owner; // the parent
    const QString before;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        const auto type = event->type();
        // Tab leaves the control, which takes the text back below: it is no typing.
        const auto *key = type == QEvent::KeyPress ? static_cast<QKeyEvent *>(event) : nullptr;
        const bool typing = key && !key->text().isEmpty() && key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab;
        if (typing) {
            owner->setAccessibleDescription(before);
            deleteLater();
            owner->removeEventFilter(this);
        } else if (type == QEvent::FocusOut || type == QEvent::Hide) {
            // Taken back once the keyboard is on the next control: a
            // description that changes on the control a screen reader is
            // still on is said, and the user would hear it as they leave.
            owner->removeEventFilter(this);
            QTimer::singleShot(0, this, [this] {
                owner->setAccessibleDescription(before);
                deleteLater();
            });
        }
        return false;
    }
};

} // namespace

void announce(QWidget *where, const QString &text)
{
    if (!where)
        return;
    QString before = where->accessibleDescription();
    // One announcement after another: the view's own description is the
    // one the first kept.
    if (auto *pending = where->findChild<QObject *>(QLatin1String(Announcement::name), Qt::FindDirectChildrenOnly)) {
        before = static_cast<Announcement *>(pending)->before;
        delete pending;
    }
    // Said again even when it is the text said last; else in one change, so
    // that a reader hears it once.
    if (where->accessibleDescription() == text)
        where->setAccessibleDescription(QString());
    where->setAccessibleDescription(text);
    new Announcement(where, before);
}

namespace {

constexpr char passesOnProperty[] = "kitPassesKeyboardOn";

// The last outcome told, on its way to the control the user ends up on: it
// waits for the keyboard within the window where it was said (or the one
// under it) however long the window takes to get it back (a window manager
// on a busy desktop may take seconds), and once said it goes along while
// the program moves the keyboard on, for a few seconds; it is dropped as
// soon as the user presses a key or a button, who has gone on meanwhile.
class Herald final : public QObject {
public:
    static Herald &instance()
    {
        static QPointer<Herald> herald;
        if (!herald)
            herald = new Herald(qApp);
        return *herald;
    }

    void say(const QString &text)
    {
        m_text = text;
        m_following = true;
        // The window in front as it is said: a sheet closing hands the
        // keyboard back to the window under it, never to another.
        m_window = QApplication::activeWindow();
        m_anchored = bool(m_window);
        m_said = false;
        deliver(QApplication::focusWidget());
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
            m_following = false;
            break;
        default:
            break;
        }
        return false;
    }

private:
    explicit Herald(QObject *parent) : QObject(parent)
    {
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { deliver(now); });
        qApp->installEventFilter(this);
    }

    void deliver(QWidget *to)
    {
        if (!m_following)
            return;
        // Said, and the program done moving the keyboard on long since.
        if (m_said && m_since.elapsed() > 3000) {
            m_following = false;
            return;
        }
        // A control on its way out (a sheet closing) is no place to say it,
        // nor another window than the one where it was said or the one
        // under it.
        if (!to || !to->isVisible() || !to->isActiveWindow())
            return;
        if (m_anchored && !under(to->window()))
            return;
        // Not on a control the keyboard is about to leave: on the next one.
        if (to->property(passesOnProperty).toBool())
            return;
        announce(to, m_text);
        m_window = to->window();
        m_anchored = true;
        if (!m_said)
            m_since.start();
        m_said = true;
    }

    // Whether `window` is the window where it was said or one under it.
    bool under(const QWidget *window) const
    {
        for (const QWidget *w = m_window; w; w = w->parentWidget())
            if (w->window() == window)
                return true;
        return false;
    }

    QString m_text;
    bool m_following = false;
    bool m_anchored = false;
    bool m_said = false; // heard once already, somewhere
    QPointer<QWidget> m_window; // where it was said
    QElapsedTimer m_since;
};

} // namespace

void announceOutcome(const QString &text)
{
    if (qApp && !text.isEmpty())
        Herald::instance().say(text);
}

void passesKeyboardOn(QWidget *control) { control->setProperty(passesOnProperty, true); }

namespace {

// The role a named region has, kept on the widget for the factory below.
constexpr char regionRoleProperty[] = "kitAccessibleRole";

QAccessibleInterface *regionInterface(const QString &, QObject *object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    const QVariant role = object->property(regionRoleProperty);
    if (!role.isValid())
        return nullptr;
    return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Role(role.toInt()));
}

void installRegionInterface()
{
    static const bool installed = [] {
        QAccessible::installFactory(regionInterface);
        return true;
    }();
    (void)installed;
}

} // namespace

void nameRegion(QAbstractScrollArea *area, const QString &name, Region kind)
{
    installRegionInterface();
    area->setProperty(regionRoleProperty, int(kind == Region::chart ? QAccessible::Chart : QAccessible::Pane));
    area->setAccessibleName(name);
}

void nameGroup(QWidget *row, const QString &name)
{
    installRegionInterface();
    row->setProperty(regionRoleProperty, int(QAccessible::Grouping));
    row->setAccessibleName(name);
}

QString buttonText(const QString &text)
{
    QString out = text;
    out.replace(QLatin1Char('&'), QLatin1String("&&"));
    return out;
}

QPushButton *button(const QString &text, const QString &objectName, QWidget *parent, const QString &symbol)
{
    auto *b = new QPushButton(buttonText(text), parent);
    if (!symbol.isEmpty())
        setSymbol(b, symbol);
    b->setAutoDefault(false);
    name(b, objectName, text);
    return b;
}

void setSymbol(QAbstractButton *button, const QString &symbol, const QColor &color)
{
    const int side = textScaled(16);
    button->setIcon(symbolIcon(symbol, side, color));
    button->setIconSize(QSize(side, side));
    // Kept, so that a later change of look redraws it.
    button->setProperty(symbolProperty, symbol);
}

QString plainToolTip(const QString &text)
{
    return QStringLiteral("<qt>") + text.toHtmlEscaped() + QStringLiteral("</qt>");
}

namespace {
// The description setPlainToolTip gave a widget, told apart from one the
// view gave it.
constexpr char toolTipDescriptionProperty[] = "kitToolTipDescription";
} // namespace

void setPlainToolTip(QWidget *widget, const QString &text)
{
    widget->setToolTip(text.isEmpty() ? QString() : plainToolTip(text));
    const QString own = widget->accessibleDescription();
    if (!own.isEmpty() && own != widget->property(toolTipDescriptionProperty).toString())
        return;
    widget->setAccessibleDescription(text);
    widget->setProperty(toolTipDescriptionProperty, text);
}

void setProminent(QPushButton *button)
{
    QPalette p = button->palette();
    p.setColor(QPalette::Button, color(Color::accent));
    p.setColor(QPalette::ButtonText, color(Color::onAccent));
    // A disabled confirming button must not look pressable.
    QColor dimmed = color(Color::accent);
    dimmed.setAlphaF(0.3);
    p.setColor(QPalette::Disabled, QPalette::Button, dimmed);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, color(Color::secondary));
    button->setPalette(p);
    // The symbol follows the text onto the accent.
    if (const QString symbol = button->property(symbolProperty).toString(); !symbol.isEmpty())
        setSymbol(button, symbol, color(Color::onAccent));
}

void fillPicker(QComboBox *picker, const QList<std::pair<QString, QString>> &entries, const QString &current)
{
    const QSignalBlocker quiet(picker);
    picker->clear();
    int selected = -1;
    for (const auto &[label, value] : entries) {
        if (value == current)
            selected = picker->count();
        picker->addItem(label, value);
    }
    picker->setCurrentIndex(selected);
}

} // namespace Kit
