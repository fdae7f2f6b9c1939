/*
 * Turns a client's stored picture into a small image and paints it, or a symbol, as a rounded
 * badge. Bytes pass the format and size checks once, then wait in a per-client cache, so the
 * widget receives a ready image and decides in its constructor whether it needs an icon.
 */
#include "clients/views/client_badge.h"

#include "office/palette.h"
#include "ui/kit.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>

QImage ClientLogo::decode(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    // Detected from the content, then handed to the reader so that it tries no other format. The
    // rewind below makes the reader start at the first byte.
    const QByteArray format = QImageReader::imageFormat(&buffer);
    if (format != "png" && format != "jpeg" && format != "jpg")
        return {};
    buffer.seek(0);
    QImageReader reader(&buffer, format);
    reader.setAutoTransform(true);
    reader.setAllocationLimit(128); // MB; the pixel cap below is the real bound
    // Asked before any pixels are decoded; a picture whose size cannot be told is refused. The
    // product is taken in 64 bits, and 4096 × 4096 exactly still passes.
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty() || qint64(size.width()) * size.height() > maxPixels)
        return {};
    // 1920 × 1080 becomes 192 × 108. A 4000 × 10 strip would round down to 192 × 0, so each side
    // is kept at 1 or more.
    if (qMax(size.width(), size.height()) > keptSide)
        reader.setScaledSize(size.scaled(keptSide, keptSide, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    QImage image = reader.read();
    return image.isNull() ? QImage() : image;
}

QImage ClientLogos::logo(const WorkClient &client)
{
    if (!client.image || client.image->isEmpty()) {
        m_entries.remove(client.id);
        return {};
    }
    auto found = m_entries.find(client.id);
    // A failed decode is cached too, as a null image, so unreadable bytes are not tried again
    // until they change.
    if (found != m_entries.end() && found->bytes == *client.image)
        return found->image;
    Entry entry{*client.image, ClientLogo::decode(client.image->data())};
    m_entries.insert(client.id, entry);
    return entry.image;
}

QString ClientBadge::defaultSymbol() { return QStringLiteral("person.crop.square"); }
QString ClientBadge::defaultColor() { return QStringLiteral("Lima"); }

ClientBadge::ClientBadge(const WorkClient &client, const QImage &logo, QWidget *parent)
    : ClientBadge(client.symbol, client.color, logo, parent)
{
}

ClientBadge::ClientBadge(const std::optional<QString> &symbol, const std::optional<QString> &color, const QImage &logo,
                         QWidget *parent)
    : QWidget(parent), m_logo(logo), m_symbol(symbol.value_or(defaultSymbol()))
{
    setObjectName(QStringLiteral("clientBadge"));
    const Palette::Rgb c = Palette::color(color.value_or(defaultColor()));
    m_ink = Kit::rgb({c.r, c.g, c.b});
    m_tint = Kit::rgb({c.r, c.g, c.b}, 0.12);
    if (m_logo.isNull())
        m_icon = Kit::symbolIcon(m_symbol, 28, m_ink);
    setFixedSize(54, 54);
}

void ClientBadge::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), 12, 12);
    p.setClipPath(clip);
    p.fillRect(rect(), m_tint);
    const QRect content = rect().adjusted(6, 6, -6, -6);
    if (!m_logo.isNull()) {
        // The content square is 42 a side, so a 192 × 108 logo is drawn at 42 × 23. Smaller logos
        // are enlarged to fit.
        const QSize fitted = m_logo.size().scaled(content.size(), Qt::KeepAspectRatio);
        QRect target(QPoint(0, 0), fitted);
        target.moveCenter(content.center());
        p.drawImage(target, m_logo);
        return;
    }
    const int side = 28;
    QRect icon(0, 0, side, side);
    icon.moveCenter(content.center());
    m_icon.paint(&p, icon);
}
