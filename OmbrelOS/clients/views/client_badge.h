#pragma once
// The square picture of a client: its logo when one is stored and can be
// read, otherwise its symbol in its colour, on a tint of that colour. The
// logo comes decoded (see ClientLogos): painting never decodes.
#include "records/client.h"

#include <QHash>
#include <QImage>
#include <QWidget>

namespace ClientLogo {
// Pixels a logo may have before it is decoded at all: a small file can
// announce a huge picture.
inline constexpr qint64 maxPixels = 4096LL * 4096LL;
// The longer side a decoded logo is kept at; the badge shows it far smaller.
inline constexpr int keptSide = 192;
// Decodes PNG or JPEG bytes (told by their content, not by a name) within
// the pixel cap. A null image for anything else.
QImage decode(const QByteArray &bytes);
} // namespace ClientLogo

// Decoded logos by client, so a screen that rebuilds decodes each logo once,
// and again only when its bytes change.
class ClientLogos {
public:
    QImage logo(const WorkClient &client);

private:
    struct Entry {
        Bytes bytes;
        QImage image;
    };
    QHash<QUuid, Entry> m_entries;
};

class ClientBadge final : public QWidget {
    Q_OBJECT
public:
    // `logo`: the client's decoded logo, or null to show the symbol.
    ClientBadge(const WorkClient &client, const QImage &logo, QWidget *parent = nullptr);
    // The same from the client's symbol and colour as stored.
    ClientBadge(const std::optional<QString> &symbol, const std::optional<QString> &color, const QImage &logo,
                QWidget *parent = nullptr);

    static QString defaultSymbol(); // "person.crop.square"
    static QString defaultColor();  // "Lima"

    bool showsLogo() const { return !m_logo.isNull(); }
    QString symbol() const { return m_symbol; }
    QColor ink() const { return m_ink; }   // of the symbol
    QColor tint() const { return m_tint; } // of the background

    QSize sizeHint() const override { return {54, 54}; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QImage m_logo;
    QString m_symbol;
    QColor m_ink, m_tint;
    QIcon m_icon;
};
