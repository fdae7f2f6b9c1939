#include "ui/kit.h"

#include "ui/accessible_pick_list.h"
#include "ui/date_typing.h"
#include "ui/focus.h"
#include "ui/icon_theme.h"
#include "ui/record_text.h"
#include "ui/text_size.h"
#include "ui/wheel_guard.h"

#include <QAccessible>
#include <QAbstractScrollArea>
#include <QAccessibleWidget>
#include <QApplication>
#include <QComboBox>
#include <QAbstractItemView>
#include <QAbstractListModel>
#include <QListView>
#include <QEvent>
#include <QFontInfo>
#include <QGuiApplication>
#include <QWindow>
#include <QHash>
#include <QLabel>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QPainterPath>
#include <QPalette>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QStyleFactory>
#include <QTimer>
#include <array>
#include <numeric>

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

// Qt's own font, which the platform gives where no desktop names one (a bare
// window manager, a desktop whose settings Qt cannot read): "Sans Serif" at
// 9 points. It says nothing of the user's choice, and the screens were never
// drawn that small.
bool isQtsOwnDefault(const QFont &f)
{
    return f.family() == QLatin1String("Sans Serif") && f.pointSizeF() == 9;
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
    keepTheWheelForThePage();
    QApplication::setPalette(darkPalette());
    // The desktop's font, at the size the user chose for it, is the body;
    // every other style follows it in proportion. Where no desktop named a
    // size, the body takes the one the screens were drawn with.
    QFont base = QApplication::font();
    bodyPoints = isQtsOwnDefault(base) ? 10.5 : pointsOf(base);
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

namespace {
// A label that keeps the last heights it was asked for: the layouts around
// a wrapping label ask for its height at the same few widths again and
// again as they settle, and each time it would lay its whole text out anew.
// Kept by everything the height follows, so a change of any is measured.
class Label final : public QLabel {
public:
    using QLabel::QLabel;
    int heightForWidth(int width) const override
    {
        const Asked asked{text(), font(), width, wordWrap(), margin(), indent(), int(alignment()), contentsMargins(),
                          textFormat()};
        for (const Known &known : m_known)
            if (known.valid && known.asked == asked)
                return known.height;
        const int height = QLabel::heightForWidth(width);
        m_known[m_next] = {asked, height, true};
        m_next = (m_next + 1) % int(m_known.size());
        return height;
    }

private:
    struct Asked {
        QString text;
        QFont font;
        int width = -1;
        bool wrap = false;
        int margin = 0, indent = 0, alignment = 0;
        QMargins contents;
        Qt::TextFormat format = Qt::AutoText;
        bool operator==(const Asked &) const = default;
    };
    struct Known {
        Asked asked;
        int height = 0;
        bool valid = false;
    };
    mutable std::array<Known, 4> m_known;
    mutable int m_next = 0;
};
} // namespace

QLabel *plainLabel(const QString &text, TextStyle style, QWidget *parent)
{
    auto *label = new Label(parent);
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

namespace {
// A symbol drawn when it is first painted: one out of sight, far down a
// long page, costs nothing until it is scrolled to. Until then the label
// holds a clear picture of the same size, so that it measures, lays out
// and reads as a label of a picture does.
class SymbolLabel final : public QLabel {
public:
    SymbolLabel(const QString &symbol, int side, QWidget *parent) : QLabel(parent), m_symbol(symbol), m_side(side)
    {
        static QHash<int, QPixmap> clear;
        auto known = clear.constFind(side);
        if (known == clear.cend()) {
            QPixmap blank(side, side);
            blank.fill(Qt::transparent);
            known = clear.insert(side, blank);
        }
        m_blank = *known;
        setPixmap(m_blank);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        // A picture set on it since is shown as a label shows it.
        if (pixmap().cacheKey() != m_blank.cacheKey()) {
            QLabel::paintEvent(event);
            return;
        }
        // On a screen of ordinary density the plain picture alone; the
        // sharper one is drawn only where it would be shown.
        QPixmap picture = qApp->devicePixelRatio() == 1.0 ? symbolPixmap(m_symbol, m_side)
                                                          : symbolIcon(m_symbol, m_side).pixmap(m_side, m_side);
        QStyleOption option;
        option.initFrom(this);
        if (!isEnabled())
            picture = style()->generatedIconPixmap(QIcon::Disabled, picture, &option);
        QPainter p(this);
        const QRect room = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
        style()->drawItemPixmap(&p, room, QStyle::visualAlignment(layoutDirection(), alignment()), picture);
    }

private:
    QString m_symbol;
    int m_side;
    QPixmap m_blank;
};
} // namespace

QLabel *symbolLabel(const QString &symbol, int size, QWidget *parent)
{
    // `size` is for a body of 14 pixels: a symbol grows with the text beside it.
    const int side = textScaled(size);
    auto *label = new SymbolLabel(symbol, side, parent);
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

// What the program says to assistive tools is shown as a notification: an
// object of that role, named by the text, that appears on the screen. Orca
// says a notification as it appears, whatever has the keyboard, and the
// control the user is on keeps its own words (a text given as a control's
// description would only be heard with the next move of the keyboard: Qt
// tells a changed description without its text, which Orca cannot say).
// It is a window of its own, out of sight and never active: a reader
// introduces a notification by the windows around it, and a sheet would be
// read out whole, every text in it, before the news. Each text is an object
// of its own, kept for the window it was told in: a reader that asks for
// its name a while later still gets that text, and not the next one's. It
// takes no click; it is hidden once the next one shows, or after a while,
// and deleted once no reader can still be asking, or with its window.
constexpr char noticeName[] = "kitNotice";
constexpr char noticeOrderProperty[] = "kitNoticeOrder";
constexpr char noticeWindowProperty[] = "kitNoticeWindow";

QList<QPointer<QWidget>> &notices()
{
    static QList<QPointer<QWidget>> shown;
    return shown;
}

void showNotice(QWidget *window, const QString &text)
{
    if (!window || !window->isVisible() || text.isEmpty())
        return;
    static qint64 told = 0;
    installRegionInterface();
    QList<QPointer<QWidget>> &all = notices();
    all.removeAll(nullptr);
    for (const QPointer<QWidget> &older : std::as_const(all))
        older->hide();
    // Its role is known before anything asks for its interface (naming it
    // does).
    auto *notice = new QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    notice->setObjectName(QLatin1String(noticeName));
    notice->setProperty(regionRoleProperty, int(QAccessible::Notification));
    notice->setProperty(noticeOrderProperty, ++told);
    notice->setProperty(noticeWindowProperty, QVariant::fromValue(static_cast<QObject *>(window)));
    notice->setAccessibleName(text);
    notice->setFocusPolicy(Qt::NoFocus);
    notice->setAttribute(Qt::WA_ShowWithoutActivating);
    notice->setAttribute(Qt::WA_TransparentForMouseEvents);
    QObject::connect(window, &QObject::destroyed, notice, &QObject::deleteLater);
    const QRect screen = window->screen() ? window->screen()->geometry() : QRect();
    notice->setGeometry(screen.left() - 10, screen.top() - 10, 1, 1);
    notice->show();
    // Qt tells nothing of a tip window showing (a screen reader on another
    // desktop reads tips twice): it is told here.
    QAccessibleEvent shown(notice, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
    all.append(notice);
    QTimer::singleShot(10000, notice, &QWidget::hide);
    QTimer::singleShot(60000, notice, &QObject::deleteLater);
}

} // namespace

void announce(QWidget *where, const QString &text)
{
    if (where)
        showNotice(where->window(), text);
}

QString lastAnnounced(const QWidget *window)
{
    QString text;
    qint64 order = 0;
    for (const QPointer<QWidget> &notice : std::as_const(notices()))
        if (notice && (!window || notice->property(noticeWindowProperty).value<QObject *>() == window))
            if (const qint64 o = notice->property(noticeOrderProperty).toLongLong(); o > order) {
                order = o;
                text = notice->accessibleName();
            }
    return text;
}

QList<QString> allAnnounced(const QWidget *window)
{
    QList<QString> texts;
    for (const QPointer<QWidget> &notice : std::as_const(notices()))
        if (notice && (!window || notice->property(noticeWindowProperty).value<QObject *>() == window))
            texts.append(notice->accessibleName());
    return texts;
}

namespace {

constexpr char passesOnProperty[] = "kitPassesKeyboardOn";

// The last outcome told, on its way to the window the user ends up in: it
// is said once the program is done with what told it (a sheet that closes,
// a view that hands the keyboard on), in the window where it was told or
// the one under it, however long the window manager takes to give that
// window the keyboard back (seconds, on a busy desktop); it is dropped as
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
        m_waiting = true;
        // The window in front as it is said and those under it: a sheet
        // closing (and going) hands the keyboard back to the window under
        // it, never to another.
        m_windows.clear();
        for (QWidget *w = QApplication::activeWindow(); w; w = w->parentWidget())
            if (m_windows.isEmpty() || w->window() != m_windows.last())
                m_windows.append(w->window());
        m_anchored = !m_windows.isEmpty();
        // Once what told it is done: the keyboard may still move.
        QTimer::singleShot(0, this, [this] { deliver(QApplication::focusWidget()); });
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
            m_waiting = false;
            break;
        default:
            break;
        }
        return false;
    }

private:
    explicit Herald(QObject *parent) : QObject(parent)
    {
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
            // After the move is told, so the reader says where the keyboard
            // is first.
            QTimer::singleShot(0, this, [this, now = QPointer<QWidget>(now)] { deliver(now); });
        });
        // A window given the keyboard back with no control in it to take it.
        connect(qApp, &QGuiApplication::focusWindowChanged, this,
                [this] { QTimer::singleShot(0, this, [this] { deliver(QApplication::focusWidget()); }); });
        qApp->installEventFilter(this);
    }

    void deliver(QWidget *to)
    {
        if (!m_waiting)
            return;
        // A control on its way out (a sheet closing) is no place to say it,
        // nor another window than the one where it was said or the one
        // under it.
        // The control that has the keyboard, else the window that has it.
        if (!to)
            to = QApplication::activeWindow();
        if (!to || !to->isVisible() || !to->isActiveWindow() ||
            (QApplication::focusWidget() && to != QApplication::focusWidget()))
            return;
        if (m_anchored && !under(to->window()))
            return;
        // Not while the keyboard rests on a control it is about to leave:
        // after the next one is heard.
        if (to->property(passesOnProperty).toBool())
            return;
        m_waiting = false;
        showNotice(to->window(), m_text);
    }

    // Whether `window` is the window where it was said or one under it.
    bool under(const QWidget *window) const
    {
        return std::any_of(m_windows.begin(), m_windows.end(),
                           [window](const QPointer<QWidget> &w) { return w && w == window; });
    }

    QString m_text;
    bool m_waiting = false;
    bool m_anchored = false;
    QList<QPointer<QWidget>> m_windows; // where it was said, and the windows under it
};

} // namespace

void announceOutcome(const QString &text)
{
    if (qApp && !text.isEmpty())
        Herald::instance().say(text);
}

void passesKeyboardOn(QWidget *control) { control->setProperty(passesOnProperty, true); }

void nameRegion(QAbstractScrollArea *area, const QString &name, Region kind)
{
    installRegionInterface();
    // A form, not a panel: a screen reader entering a panel reads out every
    // plain text inside it as one block (a whole list's rows, a refusal
    // before the field that it is about), and a form by its name alone.
    const QAccessible::Role role = kind == Region::chart   ? QAccessible::Chart
                                   : kind == Region::whole ? QAccessible::Section
                                                           : QAccessible::Form;
    area->setProperty(regionRoleProperty, int(role));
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

namespace {
// A picker's entries as one list: a pick list of thousands of clients or
// tasks costs a pair of texts each, where an item object per entry (each
// with its own variants) cost most of the opening of the screen holding it.
class PickerEntries final : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    void setEntries(const QList<std::pair<QString, QString>> &entries)
    {
        beginResetModel();
        m_entries = entries;
        endResetModel();
    }
    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : int(m_entries.size());
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_entries.size())
            return QVariant();
        const auto &[label, value] = m_entries.at(index.row());
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return label;
        if (role == Qt::UserRole)
            return value;
        return QVariant();
    }

private:
    QList<std::pair<QString, QString>> m_entries;
};

// Past this many entries a picker is not sized by measuring each of them:
// Qt lays out every entry's text for each size it is asked (twice at a
// refill), and an appointment's form, whose task picker lists the tasks of
// the space, took over 100 ms to open at 5 000 tasks and a second at 50 000.
constexpr qsizetype measuredEntries = 200;
// Of a longer list, this many of its longest texts are measured: the widest
// is nearly always among them, and one a little wider is elided (its whole
// text is in the list and the tooltip).
constexpr qsizetype widestCandidates = 64;
constexpr char sizePolicyProperty[] = "kitPickerSizePolicy";
constexpr char scrollPolicyProperty[] = "kitPickerScrollPolicy";

// Sizes `picker` for its entries: as Qt does for a short list; for a long
// one, as wide as the widest of its longest texts, and its list lays out
// its rows at one height, which one-line texts without icons share.
void sizeForEntries(QComboBox *picker, const QList<std::pair<QString, QString>> &entries)
{
    const QVariant kept = picker->property(sizePolicyProperty);
    if (entries.size() <= measuredEntries) {
        if (kept.isValid()) {
            picker->setProperty(sizePolicyProperty, QVariant());
            picker->setMinimumContentsLength(0);
            picker->setSizeAdjustPolicy(QComboBox::SizeAdjustPolicy(kept.toInt()));
            if (auto *list = qobject_cast<QListView *>(picker->view())) {
                list->setUniformItemSizes(false);
                list->setVerticalScrollBarPolicy(Qt::ScrollBarPolicy(picker->property(scrollPolicyProperty).toInt()));
            }
        }
        return;
    }
    auto *list = qobject_cast<QListView *>(picker->view());
    if (!kept.isValid()) {
        picker->setProperty(sizePolicyProperty, int(picker->sizeAdjustPolicy()));
        // A list made as a menu has no scroll bar (the menu scrolls by
        // arrows at its ends); dropped down, the bar shows there is more.
        picker->setProperty(scrollPolicyProperty, list ? int(list->verticalScrollBarPolicy()) : 0);
    }
    std::vector<qsizetype> longest(size_t(entries.size()));
    std::iota(longest.begin(), longest.end(), 0);
    const auto longer = [&entries](qsizetype a, qsizetype b) {
        return entries.at(a).first.size() > entries.at(b).first.size();
    };
    const auto candidates = longest.begin() + widestCandidates;
    std::nth_element(longest.begin(), candidates, longest.end(), longer);
    const QFontMetrics fm = picker->fontMetrics();
    int widest = 0;
    for (auto at = longest.begin(); at != candidates; ++at)
        widest = std::max(widest, fm.horizontalAdvance(entries.at(*at).first));
    // Qt sizes such a picker by a number of "X" and room for an icon.
    const int icon = picker->iconSize().width() + 4;
    const int letter = std::max(1, fm.horizontalAdvance(QLatin1Char('X')));
    picker->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    picker->setMinimumContentsLength(std::max(1, (std::max(0, widest - icon) + letter - 1) / letter));
    if (list) {
        list->setUniformItemSizes(true);
        list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    }
}
} // namespace

bool longPicker(const QWidget *widget) { return widget && widget->property(sizePolicyProperty).isValid(); }

void fillPicker(QComboBox *picker, const QList<std::pair<QString, QString>> &entries, const QString &current)
{
    const QSignalBlocker quiet(picker);
    // Every entry at once: the picker lays itself out once for them all.
    auto *model = dynamic_cast<PickerEntries *>(picker->model());
    if (!model) {
        model = new PickerEntries(picker);
        picker->setModel(model);
    }
    model->setEntries(entries);
    sizeForEntries(picker, entries);
    int selected = -1;
    for (qsizetype i = entries.size() - 1; i >= 0 && selected < 0; --i)
        if (entries.at(i).second == current)
            selected = int(i);
    picker->setCurrentIndex(selected);
}

} // namespace Kit
