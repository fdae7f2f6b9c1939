#include "ui/kit.h"

#include "ui/accessible_pick_list.h"
#include "ui/date_typing.h"
#include "ui/focus.h"
#include "ui/lazy_rows.h"
#include "ui/screen_fit.h"
#include "ui/symbol_drawings.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QEvent>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStandardPaths>
#include <QStyleFactory>
#include <QTimer>
#include <memory>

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
    int pixelSize;
    QFont::Weight weight;
};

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

// The icon theme lives in the system's data folders; the offscreen and
// minimal platforms do not add them to Qt's search path on their own.
void useIconTheme()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    QStringList paths = QIcon::themeSearchPaths();
    const QStringList icons =
        QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("icons"),
                                  QStandardPaths::LocateDirectory);
    for (const QString &dir : icons)
        if (!paths.contains(dir))
            paths << dir;
    QIcon::setThemeSearchPaths(paths);
    QIcon::setThemeName(QStringLiteral("Adwaita"));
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
    QFont base = QApplication::font();
    base.setPixelSize(styleTable[int(TextStyle::body)].pixelSize);
    QApplication::setFont(base);
    useIconTheme();
    Q_UNUSED(app);
}

QFont font(TextStyle style)
{
    const StyleEntry &e = styleTable[int(style)];
    QFont f = QApplication::font();
    f.setPixelSize(e.pixelSize);
    f.setWeight(e.weight);
    return f;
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
    auto *label = new QLabel(parent);
    label->setPixmap(symbolIcon(symbol, size).pixmap(size, size));
    label->setFixedSize(size, size);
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
        const bool typing = type == QEvent::KeyPress && !static_cast<QKeyEvent *>(event)->text().isEmpty();
        if (typing || type == QEvent::FocusOut || type == QEvent::Hide) {
            owner->setAccessibleDescription(before);
            deleteLater();
            owner->removeEventFilter(this);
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
    // Said again even when it is the text said last.
    where->setAccessibleDescription(QString());
    where->setAccessibleDescription(text);
    new Announcement(where, before);
}

namespace {

// The last outcome told, on its way to the control the user ends up on: it
// follows the keyboard within the window where it was said (or the one
// under it) until the user presses a key or a button, or for a few seconds
// at most, which a window handing the keyboard back never takes.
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
        m_since.start();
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
        if (m_since.elapsed() > 3000) {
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
        announce(to, m_text);
        m_window = to->window();
        m_anchored = true;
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
    QPointer<QWidget> m_window; // where it was said
    QElapsedTimer m_since;
};

} // namespace

void announceOutcome(const QString &text)
{
    if (qApp && !text.isEmpty())
        Herald::instance().say(text);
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
    if (!symbol.isEmpty()) {
        b->setIcon(symbolIcon(symbol, 16));
        b->setProperty(symbolProperty, symbol);
    }
    b->setAutoDefault(false);
    name(b, objectName, text);
    return b;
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
        button->setIcon(symbolIcon(symbol, 16, color(Color::onAccent)));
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

// ---- Symbols -----------------------------------------------------------

namespace {

using Drawing = void (*)(QPainter &);

struct SymbolEntry {
    const char *symbol;
    const char *themeName; // null: drawn by the kit
    Drawing drawing = nullptr;
};

// Symbol names stored in the data or used by the screens, and the
// Adwaita icon that stands for each, or the kit's own drawing where the
// theme has nothing that shows the thing the name says. The only place a
// symbol becomes an icon name; several symbols may share one icon.
constexpr SymbolEntry symbolTable[] = {
    // spaces
    {"building.2", nullptr, Drawings::officeBuildings},
    {"building.2.crop.circle", nullptr, Drawings::buildingsInCircle},
    {"paintbrush.pointed", "applications-graphics-symbolic"},
    {"paintbrush", "applications-graphics-symbolic"},
    {"books.vertical", nullptr, Drawings::booksStanding},
    {"graduationcap", nullptr, Drawings::mortarboard},
    {"printer", "printer-symbolic"},
    {"leaf", "emoji-nature-symbolic"},
    {"music.note", "audio-x-generic-symbolic"},
    {"camera", "camera-photo-symbolic"},
    {"briefcase", nullptr, Drawings::briefcase},
    {"shippingbox", "package-x-generic-symbolic"},
    {"heart", "emote-love-symbolic"},
    {"sparkles", nullptr, Drawings::sparkles},
    {"sun.max", "weather-clear-symbolic"},
    // priorities
    {"circle.fill", "media-record-symbolic"},
    {"arrow.up", "go-up-symbolic"},
    {"exclamationmark", "dialog-warning-symbolic"},
    // furniture
    {"square.grid.2x2", "view-grid-symbolic"},
    {"table.furniture", "tablet-symbolic"},
    {"chair", "checkbox-symbolic"},
    {"sofa", "preferences-desktop-multitasking-symbolic"},
    {"lamp.floor", "emoji-objects-symbolic"},
    {"rectangle.pattern.checkered", "view-app-grid-symbolic"},
    {"desktopcomputer", "computer-symbolic"},
    {"cabinet", "system-file-manager-symbolic"},
    {"rectangle.inset.filled", "x-office-presentation-symbolic"},
    // people
    {"person.crop.circle", "avatar-default-symbolic"},
    {"person.crop.square", "avatar-default-symbolic"},
    {"person.2", "system-users-symbolic"},
    {"person.2.wave.2", "system-switch-user-symbolic"},
    // navigation and sections
    {"hammer", "applications-engineering-symbolic"},
    {"bubble.left.and.bubble.right", "user-available-symbolic"},
    {"magnifyingglass", "system-search-symbolic"},
    {"checklist", "view-list-bullet-symbolic"},
    {"square.stack.3d.up", "view-paged-symbolic"},
    {"square.stack", "view-paged-symbolic"},
    {"calendar", "x-office-calendar-symbolic"},
    {"tray", "mail-read-symbolic"},
    {"tablecells", "x-office-spreadsheet-symbolic"},
    {"checkmark.seal", "emblem-default-symbolic"},
    {"chart.bar", "network-cellular-signal-excellent-symbolic"},
    {"link", "insert-link-symbolic"},
    {"chevron.left", "go-previous-symbolic"},
    {"chevron.right", "go-next-symbolic"},
    // actions and states
    {"plus", "list-add-symbolic"},
    {"plus.circle", "list-add-symbolic"},
    {"minus.circle", "radio-mixed-symbolic"},
    {"pause.circle", "media-playback-pause-symbolic"},
    {"info.circle", "help-about-symbolic"},
    {"exclamationmark.circle", "emblem-important-symbolic"},
    {"archivebox", "system-file-manager-symbolic"},
    {"arrow.uturn.backward", "edit-undo-symbolic"},
    {"trash", "user-trash-symbolic"},
    {"flag", "emoji-flags-symbolic"},
    {"bell", "preferences-system-notifications-symbolic"},
    {"move.3d", "view-fullscreen-symbolic"},
    {"cursorarrow", "input-mouse-symbolic"},
    // documents, storage, services
    {"doc.text", "x-office-document-symbolic"},
    {"externaldrive", "drive-harddisk-symbolic"},
    {"folder", "folder-symbolic"},
    {"envelope", "mail-unread-symbolic"},
    {"creditcard", "auth-smartcard-symbolic"},
    {"bolt", "thunderbolt-symbolic"},
    {"rectangle.split.3x1", "view-dual-symbolic"},
};

const SymbolEntry *symbolEntry(const QString &symbol)
{
    static const QHash<QString, const SymbolEntry *> map = [] {
        QHash<QString, const SymbolEntry *> m;
        for (const SymbolEntry &e : symbolTable)
            m.insert(QString::fromLatin1(e.symbol), &e);
        return m;
    }();
    return map.value(symbol);
}

// A symbol the table does not know: a rounded square with a dot, so the
// place of the icon stays visible and no text leaks into the drawing.
void drawPlaceholder(QPainter &p, int px, const QColor &c)
{
    const qreal pen = qMax<qreal>(1.0, px / 12.0);
    const QRectF box = QRectF(0, 0, px, px).adjusted(px * 0.14, px * 0.14, -px * 0.14, -px * 0.14);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(c, pen));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(box, px * 0.16, px * 0.16);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    const qreal r = px * 0.1;
    p.drawEllipse(box.center(), r, r);
}

QPixmap renderSymbol(const SymbolEntry *entry, int px, const QColor &c)
{
    QImage image(px, px, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    if (entry && entry->drawing) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.scale(px / 24.0, px / 24.0);
        entry->drawing(p);
        p.end();
        return QPixmap::fromImage(image);
    }
    const QString themeName = entry ? QString::fromLatin1(entry->themeName) : QString();
    const QIcon themed = themeName.isEmpty() ? QIcon() : QIcon::fromTheme(themeName);
    const QPixmap source = themed.isNull() ? QPixmap() : themed.pixmap(QSize(px, px), 1.0);
    if (source.isNull()) {
        drawPlaceholder(p, px, c);
    } else {
        // Symbolic icons are one-colour shapes: keep their coverage, paint
        // it in the asked colour.
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawPixmap(QRect(0, 0, px, px), source);
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(image.rect(), c);
    }
    p.end();
    return QPixmap::fromImage(image);
}

} // namespace

QString themeIconName(const QString &symbol)
{
    const SymbolEntry *entry = symbolEntry(symbol);
    return entry && entry->themeName ? QString::fromLatin1(entry->themeName) : QString();
}

bool drawnSymbol(const QString &symbol)
{
    const SymbolEntry *entry = symbolEntry(symbol);
    return entry && entry->drawing;
}

QList<QString> knownSymbols()
{
    QList<QString> out;
    for (const SymbolEntry &e : symbolTable)
        out << QString::fromLatin1(e.symbol);
    return out;
}

QString symbolWords(const QString &symbol)
{
    // The symbols offered for a space and a client, as a person would say
    // what the picture shows.
    static const QHash<QString, QString> words = {
        {QStringLiteral("building.2"), QStringLiteral("Edifícios")},
        {QStringLiteral("paintbrush.pointed"), QStringLiteral("Pincel")},
        {QStringLiteral("paintbrush"), QStringLiteral("Pincel")},
        {QStringLiteral("books.vertical"), QStringLiteral("Livros")},
        {QStringLiteral("graduationcap"), QStringLiteral("Chapéu de formatura")},
        {QStringLiteral("printer"), QStringLiteral("Impressora")},
        {QStringLiteral("leaf"), QStringLiteral("Folha")},
        {QStringLiteral("music.note"), QStringLiteral("Nota musical")},
        {QStringLiteral("camera"), QStringLiteral("Máquina fotográfica")},
        {QStringLiteral("briefcase"), QStringLiteral("Pasta executiva")},
        {QStringLiteral("shippingbox"), QStringLiteral("Caixa de encomenda")},
        {QStringLiteral("heart"), QStringLiteral("Coração")},
        {QStringLiteral("sparkles"), QStringLiteral("Brilhos")},
        {QStringLiteral("sun.max"), QStringLiteral("Sol")},
        {QStringLiteral("person.crop.square"), QStringLiteral("Pessoa")},
    };
    return words.value(symbol, QStringLiteral("Ícone"));
}

QIcon symbolIcon(const QString &symbol, int size, const QColor &wanted)
{
    useIconTheme();
    const QColor c = wanted.isValid() ? wanted : QApplication::palette().color(QPalette::WindowText);
    const SymbolEntry *entry = symbolEntry(symbol);
    // Symbols that share an icon share its pictures; unknown ones share the
    // placeholder's.
    const QString source = !entry ? QString() : entry->drawing ? QString::fromLatin1(entry->symbol)
                                                                : QLatin1Char('/') + QString::fromLatin1(entry->themeName);
    static QHash<QString, QIcon> cache;
    const QString key = source + QLatin1Char('|') + QString::number(size) + QLatin1Char('|') +
                        QString::number(c.rgba(), 16);
    if (auto it = cache.constFind(key); it != cache.constEnd())
        return *it;
    QIcon icon;
    icon.addPixmap(renderSymbol(entry, size, c));
    QPixmap sharp = renderSymbol(entry, size * 2, c);
    sharp.setDevicePixelRatio(2.0);
    icon.addPixmap(sharp);
    cache.insert(key, icon);
    return icon;
}

// ---- Rebuilt views -----------------------------------------------------

namespace {

// The keyboard focus inside a body being replaced goes, once the new body
// shows, to the widget of the same name in it (the same one of several of
// that name): a key that rebuilds the view leaves the user where they were.
// A control in a row of a lazy list goes to the same control of the row of
// the same record, made for it. When that one no longer takes the keyboard
// (its row is gone, or the action that rebuilt the view disabled it), the
// next of that name that does takes it, else the one before (the next row,
// else the row that now ends the list), else the control that came after it
// in the old body (the first of those that the new body still has and that
// takes the keyboard), else the one that came before it (the nearest
// first), else the body's first control, else the nearest control around
// the body that takes Tab (the list itself): never the window's first
// control, far from where the user was.
//
// The same holds for the control a window gives the keyboard back to when
// the sheet or the alert in front of it closes, however often the view is
// rebuilt meanwhile: the place the user left is kept until they are back.
class FocusKeeper : public QObject {
public:
    struct Place {
        QString name;
        qsizetype nth = 0;
    };
    // A control in a row of a lazy list: the list, the row's record and
    // index, and the control within the row.
    struct RowPlace {
        Place list;
        QString key;
        qsizetype row = 0;
        Place inner;
    };
    struct Where {
        Place at;
        QList<Place> after, before; // the nearest first
        std::optional<RowPlace> row;
        QElapsedTimer since; // when the user was there
    };

    FocusKeeper(QWidget *body, Where where) : QObject(body), m_body(body), m_where(std::move(where))
    {
        setObjectName(QLatin1String(keeperName));
        body->installEventFilter(this);
    }

    static constexpr char keeperName[] = "kitFocusKeeper";

    const Where &where() const { return m_where; }
    // Whether the user is back at the place kept (or the keeper gave up).
    bool done() const { return m_done; }
    // Another body has taken the place over.
    void retire()
    {
        m_done = true;
        deleteLater();
    }

    static bool takesKeyboard(const QWidget *w, const QWidget *body)
    {
        return w->isEnabled() && w->isVisibleTo(body) && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy();
    }

    // Where `w` is in `root`: its name and which of that name it is.
    static Place placeOf(QWidget *w, const QWidget *root)
    {
        return {w->objectName(), root->findChildren<QWidget *>(w->objectName()).indexOf(w)};
    }

    // The widgets named `name` in `root`, `root` first when it is one.
    static QList<QWidget *> named(const QWidget *root, const QString &name)
    {
        QList<QWidget *> out;
        if (root->objectName() == name)
            out.append(const_cast<QWidget *>(root));
        out.append(root->findChildren<QWidget *>(name));
        return out;
    }

    // Where the user is, told by the control that has the keyboard in `old`.
    static Where whereOf(QWidget *focus, QWidget *old)
    {
        Where where{placeOf(focus, old), {}, {}, std::nullopt, {}};
        where.since.start();
        // The named controls after it and before it, in the order Tab takes.
        const auto around = [&](QList<Place> &into, QWidget *(QWidget::*step)() const) {
            for (QWidget *w = (focus->*step)(); w && w != focus && w != old->window(); w = (w->*step)())
                if (old->isAncestorOf(w) && !w->objectName().isEmpty() && takesKeyboard(w, old))
                    into.append(placeOf(w, old));
        };
        around(where.after, &QWidget::nextInFocusChain);
        around(where.before, &QWidget::previousInFocusChain);
        for (QWidget *w = focus->parentWidget(); w && w != old; w = w->parentWidget())
            if (auto *list = qobject_cast<LazyRows *>(w)) {
                const qsizetype row = list->rowOf(focus);
                if (row >= 0)
                    where.row = RowPlace{placeOf(list, old), list->keyAt(row), row,
                                         {focus->objectName(), named(list->rowWidget(row), focus->objectName()).indexOf(focus)}};
                break;
            }
        return where;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Show:
            if (watched == m_body && !m_asked) {
                // A lazy list shown with the body makes its rows a turn later.
                m_asked = true;
                QTimer::singleShot(0, this, [this] { settle(); });
            }
            break;
        case QEvent::WindowActivate:
            if (watched == m_body->window() && m_exact)
                retire();
            break;
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
            // The user goes on from where the keyboard went.
            if (watched->isWidgetType() && static_cast<QWidget *>(watched)->window() == m_body->window() &&
                m_body->window()->isActiveWindow())
                retire();
            break;
        default:
            break;
        }
        return false;
    }

private:
    void settle()
    {
        // Replaced meanwhile (the body after it took the place over), or
        // no longer on screen: the user is elsewhere.
        if (!m_body->isVisible()) {
            retire();
            return;
        }
        if (QWidget *next = successor(m_exact))
            next->setFocus(Qt::OtherFocusReason);
        QWidget *window = m_body->window();
        if (window->isActiveWindow() && m_exact) {
            retire();
            return;
        }
        // The place is kept for a rebuild before the window is back in front,
        // and, when the control itself was not there (its list still
        // loading), for a rebuild soon after that brings it, until the user
        // goes on.
        window->installEventFilter(this);
        if (!m_exact)
            qApp->installEventFilter(this);
    }

    // `exact` tells whether it is the control itself, in the new body.
    QWidget *successor(bool &exact) const
    {
        QWidget *body = m_body;
        exact = false;
        if (m_where.row)
            if (QWidget *w = inRow(*m_where.row, exact))
                return w;
        const Place &at = m_where.at;
        const QList<QWidget *> same = body->findChildren<QWidget *>(at.name);
        exact = !m_where.row && at.nth < same.size() && takesKeyboard(same.at(at.nth), body);
        for (qsizetype i = at.nth; i < same.size(); ++i)
            if (takesKeyboard(same.at(i), body))
                return same.at(i);
        for (qsizetype i = std::min(at.nth, same.size()) - 1; i >= 0; --i)
            if (takesKeyboard(same.at(i), body))
                return same.at(i);
        for (const QList<Place> *near : {&m_where.after, &m_where.before})
            for (const Place &p : *near)
                if (QWidget *w = body->findChildren<QWidget *>(p.name).value(p.nth); w && takesKeyboard(w, body))
                    return w;
        for (QWidget *w = body->nextInFocusChain(); w && w != body; w = w->nextInFocusChain()) {
            if (!body->isAncestorOf(w))
                continue;
            if (takesKeyboard(w, body))
                return w;
        }
        for (QWidget *w = body->parentWidget(); w && !w->isWindow(); w = w->parentWidget())
            if (w->isEnabled() && w->isVisible() && (w->focusPolicy() & Qt::TabFocus))
                return w;
        return nullptr;
    }

    // The same control of the same record's row, made for it, or of the row
    // now in its place.
    QWidget *inRow(const RowPlace &place, bool &exact) const
    {
        auto *list = qobject_cast<LazyRows *>(m_body->findChildren<QWidget *>(place.list.name).value(place.list.nth));
        if (!list || list->count() == 0)
            return nullptr;
        qsizetype i = list->indexOf(place.key);
        exact = i >= 0;
        if (i < 0)
            i = std::min(place.row, list->count() - 1);
        QWidget *row = list->reveal(i);
        if (!row)
            return nullptr;
        const QList<QWidget *> same = named(row, place.inner.name);
        QWidget *w = same.value(place.inner.nth, same.value(0));
        if (w && takesKeyboard(w, m_body))
            return w;
        exact = false;
        return nullptr;
    }

    QWidget *m_body; // the parent
    Where m_where;
    bool m_asked = false;
    bool m_exact = false;
    bool m_done = false;
};

void keepFocus(QWidget *old, QWidget *body)
{
    // A place still kept for the user, who has not been back since.
    auto *kept = static_cast<FocusKeeper *>(
        old->findChild<QObject *>(QLatin1String(FocusKeeper::keeperName), Qt::FindDirectChildrenOnly));
    if (kept && !kept->done() && kept->where().since.elapsed() < 5000) {
        new FocusKeeper(body, kept->where());
        kept->retire();
        if (QWidget *focus = old->window()->focusWidget(); focus && old->isAncestorOf(focus))
            focus->clearFocus();
        return;
    }
    // The control that has the keyboard, or the one the window gives it back
    // to once the sheet or alert in front of it closes.
    QWidget *focus = QApplication::focusWidget();
    if (!focus || !old->isAncestorOf(focus)) {
        QWidget *window = old->window();
        focus = window->isActiveWindow() ? nullptr : window->focusWidget();
    }
    if (!focus || !old->isAncestorOf(focus) || focus->objectName().isEmpty())
        return;
    FocusKeeper::Where where = FocusKeeper::whereOf(focus, old);
    if (where.at.nth < 0)
        return;
    new FocusKeeper(body, std::move(where));
    // Hiding the old body would hand the keyboard to the window's next
    // control, which a screen reader would announce before the new body
    // takes it back: it has none in between.
    focus->clearFocus();
}

} // namespace

QVBoxLayout *freshBody(QLayout *holder, QWidget *old, QWidget *parent, int spacing)
{
    auto *body = new QWidget(parent);
    if (old) {
        keepFocus(old, body);
        holder->removeWidget(old);
        old->hide();
        old->deleteLater();
    }
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    return column;
}

// ---- Sheets and alerts -------------------------------------------------

namespace {

// Notices a hide() that bypasses done(): Qt closes a dialog that way
// without emitting finished().
class HideWatch : public QObject {
public:
    HideWatch(QDialog *dialog, std::function<void()> onHidden) : QObject(dialog), onHidden(std::move(onHidden)) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Hide && !event->spontaneous()) {
            // done() hides first and emits finished() right after; look
            // again once that has had its turn.
            QPointer<QDialog> dialog = static_cast<QDialog *>(watched);
            QTimer::singleShot(0, this, [this, dialog] {
                if (dialog && !dialog->isVisible())
                    onHidden();
            });
        }
        return false;
    }

private:
    std::function<void()> onHidden;
};

} // namespace

void setAlertText(QMessageBox *alert, const QString &text)
{
    alert->setInformativeText(text);
    // The informative text may come from outside (error messages quote
    // names); it is shown as typed, never as markup. The box makes its
    // label anew whenever the text goes from empty to non-empty, with the
    // format guessed from the text: set it each time, also on a label it
    // has dropped but not yet deleted.
    for (QLabel *info : alert->findChildren<QLabel *>(QStringLiteral("qt_msgbox_informativelabel"))) {
        info->setTextFormat(Qt::PlainText);
        info->setMinimumWidth(320); // reads as a paragraph, not a column
    }
}

void openSheet(QDialog *dialog, std::function<void()> onClose)
{
    struct State {
        bool closed = false;
        bool ownerGone = false;
        std::function<void()> onClose;
    };
    auto state = std::make_shared<State>();
    state->onClose = std::move(onClose);
    auto finish = [state] {
        if (state->closed || state->ownerGone)
            return;
        state->closed = true;
        if (auto action = std::move(state->onClose))
            action();
    };
    // A closed sheet is done for: it runs its action and goes away, even
    // when closed by hide().
    auto closeNow = [dialog, finish] {
        finish();
        dialog->deleteLater();
    };
    if (QWidget *owner = dialog->parentWidget())
        QObject::connect(owner, &QObject::destroyed, [state] { state->ownerGone = true; });
    QObject::connect(dialog, &QDialog::finished, dialog, closeNow);
    QObject::connect(dialog, &QObject::destroyed, [finish] { finish(); });
    dialog->installEventFilter(new HideWatch(dialog, closeNow));
    dialog->setWindowModality(Qt::WindowModal);
    fitToScreen(dialog);
    dialog->open();
}

void clearRows(QLayout *list)
{
    while (QLayoutItem *item = list->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
}

QVBoxLayout *sheetStack(QDialog *dialog, int width, int spacing, int margin)
{
    auto *stack = new QVBoxLayout(dialog);
    stack->setSpacing(spacing);
    stack->setContentsMargins(margin, margin, margin, margin);
    stack->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    if (width > 0)
        dialog->setFixedWidth(width);
    return stack;
}

void sheetForm(QVBoxLayout *stack, const QString &objectName, int spacing,
               const std::function<void(QVBoxLayout *form)> &fill)
{
    auto *scroll = new QScrollArea;
    scroll->setObjectName(objectName);
    nameRegion(scroll, stack->parentWidget() ? stack->parentWidget()->windowTitle() : QString());
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget;
    auto *form = new QVBoxLayout(content);
    form->setContentsMargins(0, 0, 12, 0);
    form->setSpacing(spacing);
    fill(form);
    // Top-aligned through the space after it: a top-aligned layout would
    // lay its wrapped lines out too short.
    form->addStretch(1);
    scroll->setWidget(content);
    tabThrough(scroll);
    stack->addWidget(scroll, 1);
}

QMessageBox *alert(QWidget *parent, const QString &title, const QString &text, QList<AlertButton> buttons,
                   std::function<void(int)> onResult)
{
    if (buttons.isEmpty())
        buttons << AlertButton{QStringLiteral("OK"), AlertRole::cancel, {}};
    int cancel = int(buttons.size()) - 1;
    for (int i = 0; i < buttons.size(); ++i)
        if (buttons[i].role == AlertRole::cancel) {
            cancel = i;
            break;
        }

    auto *box = new QMessageBox(parent);
    box->setWindowTitle(title);
    box->setTextFormat(Qt::PlainText);
    box->setText(title);
    setAlertText(box, text);
    if (auto *heading = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label")))
        heading->setFont(font(TextStyle::headline));

    auto chosen = std::make_shared<int>(cancel);
    QList<QAbstractButton *> made;
    bool destroys = false;
    for (int i = 0; i < buttons.size(); ++i) {
        const AlertButton &b = buttons[i];
        const auto role = b.role == AlertRole::cancel        ? QMessageBox::RejectRole
                          : b.role == AlertRole::destructive ? QMessageBox::DestructiveRole
                                                             : QMessageBox::AcceptRole;
        QPushButton *pb = box->addButton(buttonText(b.text), role);
        name(pb, b.objectName.isEmpty() ? QStringLiteral("alertButton%1").arg(i) : b.objectName, b.text);
        if (b.role == AlertRole::destructive) {
            setTextColor(pb, Color::red);
            destroys = true;
        }
        made << pb;
        if (i == cancel)
            box->setEscapeButton(pb);
    }
    // A question whose answer destroys opens on the safe answer: a Return
    // or a Space pressed at once, like Escape, keeps everything.
    if (destroys)
        box->setDefaultButton(static_cast<QPushButton *>(made.at(cancel)));
    // buttonClicked comes before the box closes; a button's own clicked()
    // would come after.
    QObject::connect(box, &QMessageBox::buttonClicked, box, [chosen, made](QAbstractButton *b) {
        if (int i = int(made.indexOf(b)); i >= 0)
            *chosen = i;
    });
    openSheet(box, [chosen, onResult = std::move(onResult)] {
        if (onResult)
            onResult(*chosen);
    });
    return box;
}

} // namespace Kit
