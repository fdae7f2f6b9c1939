/*
 * Turns a symbol's name into a picture in one colour, taken from an Adwaita icon, one of the kit's
 * own drawings or a placeholder, as a single table decides. symbolIcon and symbolPixmap both set
 * up the icon theme, settle the colour and look in a cache of their own that lasts as long as the
 * process; on a miss renderSymbol paints the picture. The words that name a symbol for a person
 * come from a separate list. The caches have no lock and hold pixmaps, so pictures are to be asked
 * for on the GUI thread.
 */
#include "ui/kit.h"

#include "ui/icon_theme.h"
#include "ui/symbol_drawings.h"

#include <QApplication>
#include <QHash>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QStandardPaths>

namespace Kit {

// The icon theme lives in the system's data folders; the offscreen and
// minimal platforms do not add them to Qt's search path on their own.
void useIconTheme()
{
    // symbolIcon and symbolPixmap call this every time, so the search through the data folders
    // runs only on the first call.
    static bool done = false;
    if (done)
        return;
    done = true;
    // setThemeSearchPaths replaces the whole list, so the folders Qt already has are read first
    // and stay in front; only those not yet in it are appended.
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

// ---- Symbols -----------------------------------------------------------

namespace {

using Drawing = void (*)(QPainter &);

// Each row sets either themeName or drawing. renderSymbol and pictureKey look at drawing first, so
// a row with both would not show its theme icon.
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

// Gives null for a symbol the table lacks, which renderSymbol turns into the placeholder. The hash
// is built on the first call and points into symbolTable, whose static storage keeps the pointers
// valid; if a name stood in two rows, the later one would win.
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
    // A twelfth of the size, but at least one pixel: 36 gives a pen of 3, while 8 would give 0.67
    // and is raised to 1.
    const qreal pen = qMax<qreal>(1.0, px / 12.0);
    // The inset leaves room for the half of the outline that falls outside the box: at 100 pixels
    // the box runs from 14 to 86 and the pen reaches about 4 further.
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

// Paints px by px real pixels and leaves any device pixel ratio to the caller. A null entry, an
// icon the theme lacks and an icon that yields no pixmap all end in the placeholder.
QPixmap renderSymbol(const SymbolEntry *entry, int px, const QColor &c)
{
    QImage image(px, px, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    if (entry && entry->drawing) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        // Maps the drawings' 24-unit grid onto the image: for 36 pixels the scale is 1.5, so the
        // grid's centre at 12, 12 lands on 18, 18.
        p.scale(px / 24.0, px / 24.0);
        entry->drawing(p);
        p.end();
        return QPixmap::fromImage(image);
    }
    const QString themeName = entry ? QString::fromLatin1(entry->themeName) : QString();
    const QIcon themed = themeName.isEmpty() ? QIcon() : QIcon::fromTheme(themeName);
    // The ratio of 1.0 asks for px real pixels whatever the screen's scale; symbolIcon serves
    // sharper screens with a second picture.
    const QPixmap source = themed.isNull() ? QPixmap() : themed.pixmap(QSize(px, px), 1.0);
    if (source.isNull()) {
        drawPlaceholder(p, px, c);
    } else {
        // Symbolic icons are one-colour shapes: keep their coverage, paint
        // it in the asked colour.
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // QIcon may return a pixmap smaller than asked, so it is stretched over the full square
        // rather than drawn at its own size.
        p.drawPixmap(QRect(0, 0, px, px), source);
        // The icon must already be in the image here, since SourceIn weighs the colour by the
        // alpha it finds: a half covered edge pixel gets half of c's opacity, an empty one stays
        // transparent.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(image.rect(), c);
    }
    p.end();
    return QPixmap::fromImage(image);
}

} // namespace

// Empty both for a symbol the kit draws itself and for an unknown one; drawnSymbol tells the two
// apart.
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
    // Keeps the table's order, which the hash behind symbolEntry would not.
    QList<QString> out;
    for (const SymbolEntry &e : symbolTable)
        out << QString::fromLatin1(e.symbol);
    return out;
}

// A symbol may have an icon and still no words here: "trash" gets the general "Ícone", just as an
// unknown name does.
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

namespace {
// Symbols that share an icon share its pictures; unknown ones share the
// placeholder's.
QString pictureKey(const SymbolEntry *entry, int size, const QColor &c)
{
    // The slash keeps icon names apart from the names of drawn symbols. At size 18 in opaque
    // black, "plus" and "plus.circle" both give "/list-add-symbolic|18|ff000000", while "sparkles"
    // gives "sparkles|18|ff000000".
    const QString source = !entry ? QString() : entry->drawing ? QString::fromLatin1(entry->symbol)
                                                                : QLatin1Char('/') + QString::fromLatin1(entry->themeName);
    return source + QLatin1Char('|') + QString::number(size) + QLatin1Char('|') + QString::number(c.rgba(), 16);
}

// Settled before the key is built, so after a palette change a caller without a colour gets a new
// key and not a picture in the old text colour.
QColor symbolColor(const QColor &wanted)
{
    return wanted.isValid() ? wanted : QApplication::palette().color(QPalette::WindowText);
}
} // namespace

QIcon symbolIcon(const QString &symbol, int size, const QColor &wanted)
{
    // Has to come before any rendering, or a placeholder painted for want of the theme would stay
    // in the cache.
    useIconTheme();
    const QColor c = symbolColor(wanted);
    const SymbolEntry *entry = symbolEntry(symbol);
    static QHash<QString, QIcon> cache;
    const QString key = pictureKey(entry, size, c);
    if (auto it = cache.constFind(key); it != cache.constEnd())
        return *it;
    QIcon icon;
    // c is valid by now, so symbolPixmap uses it unchanged and its cache shares the plain picture.
    icon.addPixmap(symbolPixmap(symbol, size, c));
    // Twice the pixels at a ratio of 2: size 18 is painted at 36 and still measures 18 in the
    // layout. The ratio is set before addPixmap, so that the icon files it as the sharp version of
    // the same size.
    QPixmap sharp = renderSymbol(entry, size * 2, c);
    sharp.setDevicePixelRatio(2.0);
    icon.addPixmap(sharp);
    cache.insert(key, icon);
    return icon;
}

// The result has size real pixels at a ratio of 1; for a picture that stays crisp on a scaled
// screen, symbolIcon carries both versions.
QPixmap symbolPixmap(const QString &symbol, int size, const QColor &wanted)
{
    useIconTheme();
    const QColor c = symbolColor(wanted);
    const SymbolEntry *entry = symbolEntry(symbol);
    static QHash<QString, QPixmap> cache;
    const QString key = pictureKey(entry, size, c);
    if (auto it = cache.constFind(key); it != cache.constEnd())
        return *it;
    const QPixmap picture = renderSymbol(entry, size, c);
    cache.insert(key, picture);
    return picture;
}

} // namespace Kit
