// Pictures of every screen for a person to look at: each section of the
// command centre, the living office, every sheet of the window and the main
// sheets of the sections, at the size the window opens (1050 × 720) and at
// 1920 × 1080, over a world with realistic content. The PNG files go to
// $OMBREL_GALLERY_DIR when it is set, named after the screen and the size;
// a section also gets a picture of its whole scrolling content ("-whole").
// Without the variable the tour still runs at both sizes, so a screen that
// can no longer be reached or shown fails here. The space symbols get a
// picture of their own: each drawn large and small, with its name under it.
#include "testing.h"
#include "seeded_office.h"

#include "ui/kit.h"
#include "ui/space_icon_picker.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QScrollArea>

namespace {

class ScreenGallery : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = qEnvironmentVariable("OMBREL_GALLERY_DIR");
        if (!folder.isEmpty()) {
            ASSERT_TRUE(QDir().mkpath(folder));
        }
    }

    // The window as it stands, with a sheet drawn over it where the desktop
    // puts a window-modal sheet: centred on the window.
    QImage picture(QWidget *shown) const
    {
        QImage image = office.window->grab().toImage();
        if (shown != office.window.get()) {
            const QImage front = shown->grab().toImage();
            QPainter painter(&image);
            painter.fillRect(image.rect(), QColor(0, 0, 0, 90));
            painter.drawImage((image.width() - front.width()) / 2, (image.height() - front.height()) / 2, front);
        }
        return image;
    }

    void save(const QImage &image, const QString &name) const
    {
        ASSERT_FALSE(image.isNull()) << name.toStdString();
        if (folder.isEmpty())
            return;
        const QSize at = office.content()->size();
        const QString file = QStringLiteral("%1/%2-%3x%4.png").arg(folder, name).arg(at.width()).arg(at.height());
        EXPECT_TRUE(image.save(file)) << file.toStdString();
    }

    void shoot(const QString &name, QWidget *shown)
    {
        save(picture(shown), name);
        // All of a section, as far down as it scrolls.
        if (shown != office.window.get() || !office.shownNow<QScrollArea>(QStringLiteral("sectionContent")))
            return; // a sheet, or the living office
        if (QWidget *whole = office.find<QScrollArea>(QStringLiteral("sectionContent"))->widget())
            save(whole->grab().toImage(), name + QStringLiteral("-whole"));
    }

    seeded::Office office;
    QString folder;
};

} // namespace

TEST_F(ScreenGallery, EverySectionAndTheLivingOffice)
{
    for (const QSize size : {office.opening(), QSize(1920, 1080)}) {
        office.show(size);
        seeded::visitScreens(office, [this](const QString &name, QWidget *shown) { shoot(name, shown); });
    }
}

TEST_F(ScreenGallery, EverySheet)
{
    for (const QSize size : {office.opening(), QSize(1920, 1080)}) {
        office.show(size);
        seeded::visitSheets(office, [this](const QString &name, QWidget *shown) { shoot(name, shown); });
    }
}

TEST(ScreenGallerySymbols, EverySpaceSymbolWithItsName)
{
    const QList<QString> symbols = SpaceIconPicker::symbols();
    constexpr int cell = 120;
    QImage sheet(cell * int(symbols.size()), cell, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(Kit::color(Kit::Color::window));
    QPainter p(&sheet);
    p.setFont(Kit::font(Kit::TextStyle::caption));
    p.setPen(Kit::color(Kit::Color::text));
    for (qsizetype i = 0; i < symbols.size(); ++i) {
        const int x = int(i) * cell;
        // As the picker and the cards show them, and large enough to judge.
        Kit::symbolIcon(symbols[i], 64).paint(&p, QRect(x + (cell - 64) / 2, 8, 64, 64));
        Kit::symbolIcon(symbols[i], 18).paint(&p, QRect(x + (cell - 18) / 2, 76, 18, 18));
        p.drawText(QRect(x, 96, cell, 20), Qt::AlignCenter, symbols[i]);
    }
    p.end();
    const QString folder = qEnvironmentVariable("OMBREL_GALLERY_DIR");
    if (!folder.isEmpty()) {
        ASSERT_TRUE(QDir().mkpath(folder));
        EXPECT_TRUE(sheet.save(folder + QStringLiteral("/space-symbols.png")));
    }
}
