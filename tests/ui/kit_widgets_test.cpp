// The kit's widgets that screens once made for themselves: the bold text
// styles, a label cut to a number of lines, the face and row buttons, a
// button cut to one line, the rounded panel and the file panels.
#include "testing.h"
#include "drive.h"

#include "ui/buttons.h"
#include "ui/coalesced.h"
#include "ui/controls.h"
#include "ui/eliding_picker.h"
#include "ui/file_panels.h"
#include "ui/kit.h"
#include "ui/lines_label.h"
#include "ui/panel.h"
#include "ui/text_size.h"

#include <QAccessible>
#include <QBoxLayout>
#include <QComboBox>
#include <QListView>
#include <QScrollBar>
#include <QStyleOptionComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QPushButton>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QPointer>
#include <QTemporaryDir>
#include <algorithm>
#include <memory>

namespace {

// `w` drawn as it stands, over its parent's background.
QImage picture(QWidget *w)
{
    const QRect area(w->mapTo(w->window(), QPoint(0, 0)), w->size());
    return w->window()->grab(area).toImage().convertToFormat(QImage::Format_RGB32);
}

// Pixels of the focus colour along the left edge, half-way down.
bool ringAt(const QImage &image)
{
    const QColor accent = Kit::color(Kit::Color::focus);
    for (int x = 0; x < 4; ++x) {
        const QColor c = image.pixelColor(x, image.height() / 2);
        if (qAbs(c.red() - accent.red()) < 40 && qAbs(c.green() - accent.green()) < 40 &&
            qAbs(c.blue() - accent.blue()) < 40)
            return true;
    }
    return false;
}

// A shown window of a solid colour to put a widget on.
struct Stage {
    QWidget window;
    QVBoxLayout *column = new QVBoxLayout(&window);
    Stage()
    {
        window.setAutoFillBackground(true);
        QPalette p = window.palette();
        p.setColor(QPalette::Window, QColor(30, 30, 30));
        window.setPalette(p);
        window.resize(320, 200);
    }
    template <class W>
    W *put(W *w)
    {
        column->addWidget(w);
        window.show();
        drive::activate(&window);
        drive::settle();
        return w;
    }
};

QString accessibleName(QWidget *w) { return QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name); }

} // namespace

TEST(KitWidgets, TheBoldStylesAreTheirPlainStylesInBold)
{
    const std::pair<Kit::TextStyle, Kit::TextStyle> pairs[] = {{Kit::TextStyle::body, Kit::TextStyle::boldBody},
                                                               {Kit::TextStyle::caption, Kit::TextStyle::boldCaption},
                                                               {Kit::TextStyle::title, Kit::TextStyle::boldTitle},
                                                               {Kit::TextStyle::title2, Kit::TextStyle::boldTitle2}};
    for (const auto &[plain, bold] : pairs) {
        QFont expected = Kit::font(plain);
        expected.setBold(true);
        EXPECT_EQ(Kit::font(bold), expected) << int(bold);
    }
}

// The lines drawn at a width: never wider than it, the last one allowed
// ending in "…" when the text goes on, and the whole text for whoever reads
// the label.
TEST(KitWidgets, ALinesLabelCutsItsTextToItsLinesAndElidesTheLast)
{
    const QString words = QStringLiteral("Reunião de planeamento trimestral com a equipa ").repeated(6).trimmed();
    const QString unbroken = QStringLiteral("X").repeated(200);
    const int width = 180;
    struct Case {
        const char *what;
        QString text;
        int maxLines;
        int lines;     // how many are drawn; -1: more than two
        bool elided;   // the last one ends in "…"
    } cases[] = {
        {"short, room to spare", QStringLiteral("Almoço"), 2, 1, false},
        {"line breaks are spaces", QStringLiteral("Um\nDois"), 0, 1, false},
        {"long, cut to one line", words, 1, 1, true},
        {"long, cut to two lines", words, 2, 2, true},
        {"long, in full", words, 0, -1, false},
        {"a long word with no syllable, cut to two lines", unbroken, 2, 1, true},
        {"a long word with no syllable, in full", unbroken, 0, 1, true},
    };
    for (const Case &c : cases) {
        Kit::LinesLabel label(c.text, Kit::font(Kit::TextStyle::body), c.maxLines);
        const QStringList lines = label.lines(width);
        if (c.lines < 0) {
            EXPECT_GT(lines.size(), 2) << c.what;
            EXPECT_EQ(QString(lines.join(QString())).remove(u' '), QString(c.text).remove(u' ')) << c.what;
        } else {
            EXPECT_EQ(lines.size(), c.lines) << c.what;
        }
        EXPECT_EQ(lines.last().endsWith(u'…'), c.elided) << c.what;
        for (const QString &line : lines)
            EXPECT_LE(label.fontMetrics().horizontalAdvance(line), width) << c.what;
        const QFontMetrics fm(label.font());
        EXPECT_EQ(label.heightForWidth(width), int(lines.size() - 1) * fm.lineSpacing() + fm.height()) << c.what;
        EXPECT_LE(label.sizeHint().width(), 60 * fm.averageCharWidth() + 1) << c.what;
        EXPECT_EQ(label.textFormat(), Qt::PlainText) << c.what;
        EXPECT_EQ(accessibleName(&label), c.text) << c.what;
    }
    EXPECT_EQ(Kit::LinesLabel(QStringLiteral("Um\nDois"), Kit::font(Kit::TextStyle::body), 0).lines(width),
              QStringList{QStringLiteral("Um Dois")});
}

// Where the kit may hyphenate a word: between its Portuguese syllables as
// the dictionary's patterns split them ("rr" and "ss" split, "lh", "nh",
// "ch", "qu" and "gu" kept whole), never leaving a single letter, nor beside
// a digit, a sign or a letter of another alphabet.
TEST(KitWidgets, AWordIsHyphenatedOnlyBetweenItsSyllables)
{
    const std::pair<const char *, QList<qsizetype>> words[] = {
        {"planeamento", {3, 5, 6, 9}},              // pla-ne-a-men-to
        {"trimestral", {3, 6}},                     // tri-mes-tral
        {"Responsabilidade", {3, 6, 8, 10, 12, 14}}, // Res-pon-sa-bi-li-da-de
        {"construção", {4, 7}},                     // cons-tru-ção
        {"malha", {2}},                             // ma-lha
        {"ganhar", {2}},                            // ga-nhar
        {"chave", {3}},                             // cha-ve
        {"quando", {4}},                            // quan-do
        {"aquilo", {4}},                            // aqui-lo: no "a-"
        {"carro", {3}},                             // car-ro
        {"passo", {3}},                             // pas-so
        {"guerra", {4}},                            // guer-ra
        {"mãe", {}},
        {"XXXXXXXX", {}},
        {"QWRTZPLMNB", {}},                         // no syllable without a vowel
        {"e-mail", {}},
        {"2026-04-20", {}},
        {"réseau日本語contabilidade", {2, 4, 12, 14, 16, 18, 20}}, // ré-se-au日本語con-ta-bi-li-da-de
    };
    for (const auto &[word, breaks] : words)
        EXPECT_EQ(Kit::syllableBreaks(QString::fromUtf8(word)), breaks) << word;
}

// A word wider than the line is never broken between any two letters: it
// is hyphenated at its syllables, each piece fitting the line and the last
// going on with the words after it, or, with no syllable that fits, cut
// with "…"; a piece cut at the last line allowed ends in "…" alone.
TEST(KitWidgets, AWordWiderThanTheLineIsHyphenatedOrCutWithAnEllipsis)
{
    const QFont font = Kit::font(Kit::TextStyle::body);
    const QFontMetrics fm(font);
    const QString word = QStringLiteral("Pneumoultramicroscopicossilicovulcanoconiótico");
    const int width = fm.horizontalAdvance(QStringLiteral("Pneumoultra-"));
    ASSERT_GT(fm.horizontalAdvance(word), 3 * width);

    // Once, and many times over (a long text is laid out a few lines at a
    // time).
    for (const int times : {1, 40}) {
        const QString text = QStringLiteral("Um ") + QString(word + QStringLiteral(" raro ")).repeated(times).trimmed();
        const QStringList lines = Kit::wrapLines(text, font, width, 0);
        ASSERT_GT(lines.size(), 3 * times);
        EXPECT_EQ(lines.first(), QStringLiteral("Um"));
        QString joined = QStringLiteral("Um ");
        QString piece; // of the word being broken
        int pieces = 0;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QString &line = lines.at(i);
            EXPECT_LE(fm.horizontalAdvance(line), width) << line.toStdString();
            if (line.endsWith(u'-')) {
                ++pieces;
                piece += line.chopped(1);
                joined += line.chopped(1);
                // Where it was cut is a syllable's start.
                EXPECT_TRUE(Kit::syllableBreaks(word).contains(piece.size())) << line.toStdString();
            } else {
                piece.clear();
                joined += line + u' ';
            }
        }
        EXPECT_GE(pieces, 3 * times);
        EXPECT_EQ(joined.trimmed(), text) << times;
    }

    // Cut at the second line: it ends in "…" where the hyphen was.
    const QStringList two = Kit::wrapLines(word, font, width, 2);
    ASSERT_EQ(two.size(), 2);
    EXPECT_TRUE(two.first().endsWith(u'-'));
    EXPECT_TRUE(two.last().endsWith(QChar(0x2026)));
    EXPECT_FALSE(two.last().contains(u'-'));

    // No syllable to break at: cut with "…", the words after it shown.
    const QString code = QStringLiteral("XK7-QWRTZPLMNBVCXZ-QWRTZPLMNBVCXZ").remove(u'-');
    const QStringList cut = Kit::wrapLines(code + QStringLiteral(" fim"), font, width, 0);
    ASSERT_EQ(cut.size(), 2);
    EXPECT_TRUE(cut.first().endsWith(QChar(0x2026)));
    EXPECT_LE(fm.horizontalAdvance(cut.first()), width);
    EXPECT_EQ(cut.last(), QStringLiteral("fim"));
}

// A text's lines follow the font it is asked in, whichever font was asked
// before: what fits one line of a small font takes more in a large one,
// and one again in the small.
TEST(KitWidgets, AWrappedTextFollowsTheFontItIsAskedIn)
{
    const QString text = QStringLiteral("Rever o orçamento e enviar");
    const QFont small = Kit::font(Kit::TextStyle::caption);
    const QFont large = Kit::font(Kit::TextStyle::caption, 3.0);
    const int width = QFontMetrics(small).horizontalAdvance(text) + 4;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(Kit::wrapLines(text, small, width, 2), QStringList{text});
        EXPECT_EQ(Kit::wrapLines(text, large, width, 2).size(), 2);
    }
}

// A symbol's label shows the picture its icon shows, drawn or from the
// theme, once it is painted.
TEST(KitWidgets, ASymbolLabelShowsItsSymbolsPicture)
{
    QWidget window;
    for (const QString &symbol : {QStringLiteral("calendar"), QStringLiteral("sparkles")}) {
        SCOPED_TRACE(symbol.toStdString());
        QLabel *label = Kit::symbolLabel(symbol, 24, &window);
        const int side = label->width();
        // What it paints alone, over nothing.
        QImage shown(side, side, QImage::Format_ARGB32_Premultiplied);
        shown.fill(Qt::transparent);
        label->render(&shown, QPoint(), QRegion(), QWidget::DrawChildren);
        const QImage icon = Kit::symbolIcon(symbol, side).pixmap(side, side).toImage().convertToFormat(
            QImage::Format_ARGB32_Premultiplied);
        EXPECT_EQ(shown, icon);
        EXPECT_GT(std::count_if(reinterpret_cast<const QRgb *>(shown.constBits()),
                                reinterpret_cast<const QRgb *>(shown.constBits()) + shown.width() * shown.height(),
                                [](QRgb px) { return qAlpha(px) > 0; }),
                  side);
    }
}

// Pressed by the mouse anywhere on its face, by Space, Return and Enter;
// the ring shows only while the keyboard is on it.
TEST(KitWidgets, AFaceButtonIsPressedThroughItsFaceAndFromTheKeyboard)
{
    Stage stage;
    auto *button = new Kit::FaceButton(QStringLiteral("openSpace"), QStringLiteral("Atelier"));
    auto *face = new QVBoxLayout(button);
    QLabel *name = Kit::plainLabel(QStringLiteral("Atelier"), Kit::TextStyle::headline, button);
    face->addWidget(name);
    button->setMinimumSize(200, 60);
    stage.put(button);
    int clicked = 0;
    QObject::connect(button, &QAbstractButton::clicked, [&clicked] { ++clicked; });

    EXPECT_EQ(button->objectName(), QStringLiteral("openSpace"));
    EXPECT_EQ(accessibleName(button), QStringLiteral("Atelier"));
    EXPECT_TRUE(button->focusPolicy() & Qt::TabFocus);
    EXPECT_EQ(button->cursor().shape(), Qt::PointingHandCursor);
    // The face's label takes no mouse event: the click lands on the button.
    EXPECT_EQ(button->childAt(name->geometry().center()), nullptr);
    drive::click(button);
    EXPECT_EQ(clicked, 1);

    button->clearFocus();
    drive::settle();
    EXPECT_FALSE(ringAt(picture(button)));
    button->setFocus();
    drive::settle();
    EXPECT_TRUE(ringAt(picture(button)));
    for (int key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter})
        drive::key(button, key);
    EXPECT_EQ(clicked, 4);
}

// Borderless and backgroundless unless given a fill; its text as typed, and
// the ring while the keyboard is on it.
TEST(KitWidgets, ARowButtonIsALineOfTheListUntilTheKeyboardIsOnIt)
{
    Stage stage;
    auto *row = stage.put(new Kit::RowButton(QStringLiteral("Orçamento & propostas"), QStringLiteral("noteButton")));
    EXPECT_EQ(row->text(), QStringLiteral("Orçamento && propostas"));
    EXPECT_EQ(accessibleName(row), QStringLiteral("Orçamento & propostas"));
    EXPECT_FALSE(row->autoDefault());
    EXPECT_EQ(row->cursor().shape(), Qt::PointingHandCursor);

    auto *face = stage.put(Kit::RowButton::withFace(QStringLiteral("tableRow"), QStringLiteral("Clientes")));
    face->setMinimumHeight(40);
    auto *line = new QHBoxLayout(face);
    QLabel *title = Kit::plainLabel(QString(), Kit::TextStyle::body, face);
    line->addWidget(title);
    drive::settle();
    EXPECT_EQ(accessibleName(face), QStringLiteral("Clientes"));
    EXPECT_TRUE(face->text().isEmpty());
    // Nothing drawn of its own: every pixel is the window's.
    const QImage bare = picture(face);
    EXPECT_EQ(bare.pixelColor(1, bare.height() / 2), QColor(30, 30, 30));
    EXPECT_EQ(bare.pixelColor(bare.width() / 2, 1), QColor(30, 30, 30));
    EXPECT_FALSE(ringAt(bare));

    face->setFill(QColor(200, 0, 0), 6);
    drive::settle();
    EXPECT_EQ(picture(face).pixelColor(face->width() / 2, face->height() / 2), QColor(200, 0, 0));

    face->setFocus();
    drive::settle();
    EXPECT_TRUE(ringAt(picture(face)));
}

// The whole text while it fits; cut with "…" to the widest allowed, and
// shorter when the row gives less; read whole by assistive tools.
TEST(KitWidgets, AnElidingButtonKeepsItsTextOnOneLine)
{
    const QString longName = QStringLiteral("Atelier Horizonte · Comunicação e Design para pequenas empresas");
    struct Case {
        const char *what;
        QString text;
        int width; // 0: its size hint
        QString shown; // empty: cut, checked below
    } cases[] = {
        {"short", QStringLiteral("Estúdio"), 0, QStringLiteral("Estúdio")},
        {"an ampersand", QStringLiteral("Tom & Jerry"), 0, QStringLiteral("Tom && Jerry")},
        {"line breaks", QStringLiteral("Loja\nNorte"), 0, QStringLiteral("Loja Norte")},
        {"long, at its size hint", longName, 0, QString()},
        {"long, in a narrow row", longName, 90, QString()},
    };
    for (const Case &c : cases) {
        Stage stage;
        auto *button = new Kit::ElidingButton(QStringLiteral("spaceButton"), 160);
        button->setLine(c.text);
        stage.column->addWidget(button, 0, Qt::AlignLeft);
        stage.put(button);
        if (c.width > 0)
            button->setFixedWidth(c.width);
        drive::settle();
        EXPECT_EQ(accessibleName(button), c.text) << c.what;
        EXPECT_EQ(button->line(), QString(c.text).replace(u'\n', u' ')) << c.what;
        EXPECT_FALSE(button->toolTip().isEmpty()) << c.what;
        if (!c.shown.isEmpty()) {
            EXPECT_EQ(button->text(), c.shown) << c.what;
            continue;
        }
        EXPECT_TRUE(button->text().endsWith(u'…')) << c.what;
        const int room = c.width > 0 ? c.width : 160;
        EXPECT_LE(button->fontMetrics().horizontalAdvance(button->text()), room) << c.what;
        EXPECT_LE(button->minimumSizeHint().width(), button->sizeHint().width()) << c.what;
    }
}

// Without a widest width the text is whole wherever its row gives it the
// room it asks for, with or without an icon.
TEST(KitWidgets, AnElidingButtonWithoutALimitShowsItsWholeTextAtItsSizeHint)
{
    for (const QString &name : {QStringLiteral("Gabinete pessoal"),
                                QStringLiteral("Atelier Horizonte · Comunicação e Design para pequenas empresas")})
        for (const bool icon : {false, true}) {
            Stage stage;
            auto *button = new Kit::ElidingButton(QStringLiteral("spaceButton"));
            if (icon)
                button->setIcon(Kit::symbolIcon(QStringLiteral("building.2.crop.circle"), 16));
            button->setLine(name);
            stage.column->addWidget(button, 0, Qt::AlignLeft);
            stage.put(button);
            drive::settle();
            button->setFixedWidth(button->sizeHint().width());
            drive::settle();
            EXPECT_EQ(button->text(), name) << icon;
            button->setFixedWidth(button->sizeHint().width() - 30);
            drive::settle();
            EXPECT_TRUE(button->text().endsWith(u'…')) << icon;
        }
}

// White at its lightness inside the rounded corners, nothing outside them;
// clipped, its content is cut to the corners as well.
TEST(KitWidgets, APanelIsARoundedWashOverWhatLiesBehind)
{
    Stage stage;
    auto *panel = new Kit::Panel(nullptr, 12, 0.5);
    panel->setFixedSize(100, 60);
    stage.put(panel);
    const QImage image = picture(panel);
    EXPECT_EQ(image.pixelColor(0, 0), QColor(30, 30, 30));
    const QColor middle = image.pixelColor(50, 30);
    EXPECT_NEAR(middle.red(), (30 + 255) / 2, 2);
    EXPECT_EQ(middle.red(), middle.blue());

    panel->setFill(QColor(0, 120, 0));
    drive::settle();
    EXPECT_EQ(picture(panel).pixelColor(50, 30), QColor(0, 120, 0));
    EXPECT_EQ(panel->palette().color(QPalette::Window), QColor(0, 120, 0)); // for what is drawn on it
    EXPECT_TRUE(panel->mask().isEmpty());
    panel->setClipped(true);
    EXPECT_FALSE(panel->mask().contains(QPoint(0, 0)));
    EXPECT_TRUE(panel->mask().contains(QPoint(50, 30)));
}

// A file panel opens over its owner without waiting for the answer; only a
// confirmed choice reaches the screen, and the panel goes away once closed.
TEST(KitWidgets, AFilePanelOpensWindowModalAndAnswersOnlyAConfirmedChoice)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString existing = folder.filePath(QStringLiteral("logo.png"));
    QFile file(existing);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    struct Case {
        const char *what;
        bool save;
        bool confirm;
    } cases[] = {{"open, confirmed", false, true}, {"open, cancelled", false, false},
                 {"save, confirmed", true, true}, {"save, cancelled", true, false}};
    for (const Case &c : cases) {
        QWidget owner;
        owner.show();
        QStringList chosen;
        const auto answer = [&chosen](const QString &path) { chosen << path; };
        QPointer<QFileDialog> panel =
            c.save ? Kit::saveFilePanel(&owner, QStringLiteral("Exportar cópia"), QStringLiteral("exportPanel"),
                                        QStringLiteral("campus.json"), answer)
                   : Kit::openFilePanel(&owner, QStringLiteral("Escolher imagem"), QStringLiteral("imagePanel"), answer,
                                        QStringLiteral("Imagens PNG (*.png)"));
        ASSERT_TRUE(panel) << c.what;
        EXPECT_TRUE(panel->isVisible()) << c.what;
        EXPECT_EQ(panel->windowModality(), Qt::WindowModal) << c.what;
        EXPECT_EQ(panel->parentWidget(), &owner) << c.what;
        EXPECT_EQ(panel->objectName(), QString::fromUtf8(c.save ? "exportPanel" : "imagePanel")) << c.what;
        EXPECT_EQ(panel->windowTitle(), QString::fromUtf8(c.save ? "Exportar cópia" : "Escolher imagem")) << c.what;
        EXPECT_EQ(panel->acceptMode(), c.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen) << c.what;
        EXPECT_EQ(panel->fileMode(), c.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile) << c.what;
        EXPECT_EQ(QDir(panel->directory()).canonicalPath(), QDir::home().canonicalPath()) << c.what;
        if (!c.save) {
            EXPECT_EQ(panel->nameFilters(), QStringList{QStringLiteral("Imagens PNG (*.png)")}) << c.what;
        }
        EXPECT_TRUE(chosen.isEmpty()) << c.what;

        const QString target = c.save ? folder.filePath(QStringLiteral("campus.json")) : existing;
        if (c.confirm) {
            panel->selectFile(target);
            static_cast<QDialog *>(panel.data())->accept(); // the panel's own check of the choice
        } else {
            panel->reject();
        }
        drive::settle();
        EXPECT_EQ(chosen, c.confirm ? QStringList{target} : QStringList()) << c.what;
        EXPECT_TRUE(panel.isNull()) << c.what << ": a closed panel goes away";
    }
}

// Return and Enter press whatever button has the keyboard, as Space does,
// in a window or a sheet, before any shortcut of the window takes the key;
// a switch leaves Return to its window, and a held key presses once.
TEST(KitWidgets, ReturnPressesTheFocusedButtonAsSpaceDoes)
{
    QDialog sheet;
    auto *column = new QVBoxLayout(&sheet);
    const QList<QAbstractButton *> buttons = {
        Kit::button(QStringLiteral("Criar o meu escritório"), QStringLiteral("push")),
        new Kit::ToggleButton(QStringLiteral("Grelha"), QStringLiteral("toggle")),
        new Kit::Disclosure(QStringLiteral("Etapas"), QStringLiteral("disclosure")),
        new Kit::RowButton(QStringLiteral("Atelier"), QStringLiteral("row")),
        new Kit::FaceButton(QStringLiteral("face"), QStringLiteral("Atelier")),
    };
    auto *flip = new Kit::Switch(QStringLiteral("Arquivo"), QStringLiteral("switch"));
    for (QAbstractButton *b : buttons)
        column->addWidget(b);
    column->addWidget(flip);
    sheet.show();
    drive::activate(&sheet);
    drive::settle();
    // Whether the focused widget claims Return before the window's
    // shortcuts, as Qt asks it first.
    const auto claimsReturn = [](QWidget *w) {
        QKeyEvent ask(QEvent::ShortcutOverride, Qt::Key_Return, Qt::NoModifier);
        ask.ignore();
        QApplication::sendEvent(w, &ask);
        return ask.isAccepted();
    };

    for (QAbstractButton *b : buttons) {
        int pressed = 0;
        const QMetaObject::Connection count = QObject::connect(b, &QAbstractButton::clicked, [&pressed] { ++pressed; });
        b->setFocus(Qt::TabFocusReason);
        EXPECT_TRUE(claimsReturn(b)) << b->objectName().toStdString();
        drive::key(b, Qt::Key_Return);
        drive::key(b, Qt::Key_Enter);
        QKeyEvent held(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(b, &held);
        EXPECT_EQ(pressed, 2) << b->objectName().toStdString();
        QObject::disconnect(count);
    }

    flip->setFocus(Qt::TabFocusReason);
    EXPECT_FALSE(claimsReturn(flip));
    drive::key(flip, Qt::Key_Return);
    EXPECT_FALSE(flip->value());
}

// A row of segments given less room than it likes but more than its words
// need shows every word whole: the longer word takes the larger share.
TEST(KitWidgets, ASegmentedRowShowsEachWordWholeWhileItsWordsFit)
{
    Kit::Segmented row(QStringLiteral("Vista"), QStringLiteral("modePicker"),
                       {{QStringLiteral("Dia"), QStringLiteral("modeDia")},
                        {QStringLiteral("Semana"), QStringLiteral("modeSemana")},
                        {QStringLiteral("Mês"), QStringLiteral("modeMês")}});
    int words = 0, widest = 0;
    for (int i = 0; i < row.count(); ++i) {
        words += row.segment(i)->sizeHint().width();
        widest = std::max(widest, row.segment(i)->sizeHint().width());
    }
    // Enough for the three words, not for three segments of the widest.
    const int width = words + 4;
    ASSERT_LT(width, 3 * widest);
    row.resize(width, row.sizeHint().height());
    row.show();
    QCoreApplication::processEvents();
    for (int i = 0; i < row.count(); ++i)
        EXPECT_GE(row.segment(i)->width(), row.segment(i)->sizeHint().width()) << row.segment(i)->text().toStdString();
}

// A view being replaced (a restore, another space) is retired: it leaves
// the window at once, what it asked to redo is not done, and it is freed
// a moment later; its former parent going takes it along.
TEST(Retire, ARetiredViewLeavesTheWindowDoesNoMoreWorkAndIsFreed)
{
    for (bool parentGoesFirst : {false, true}) {
        auto window = std::make_unique<QWidget>();
        auto *view = new QWidget(window.get());
        auto *inner = new QWidget(view);
        int redone = 0;
        Kit::Coalesced redo(inner, [&redone] { ++redone; });
        window->show();
        redo.request();
        QPointer<QWidget> held(view);
        Kit::retire(view);
        EXPECT_FALSE(window->isAncestorOf(inner));
        EXPECT_TRUE(Kit::retired(inner));
        if (parentGoesFirst) {
            window.reset();
            EXPECT_FALSE(held);
            continue;
        }
        drive::settle();
        EXPECT_EQ(redone, 0);
        drive::until([&] { return held.isNull(); }, 2000, "the retired view to be freed");
        // A view that is not retired does its work.
        Kit::Coalesced other(window.get(), [&redone] { ++redone; });
        other.request();
        drive::settle();
        EXPECT_EQ(redone, 1);
    }
}

// A toggle laid out while off keeps room for its word once it is on: its
// pressed-in look has padding of its own, and a row that sized it before
// does not lay it out again when it is pressed.
TEST(KitToggle, AToggleAsksForTheSameRoomOnAndOff)
{
    QWidget window;
    auto *row = new QHBoxLayout(&window);
    auto *toggle = new Kit::ToggleButton(QStringLiteral("Mostrar a grelha"), QStringLiteral("toggle"), &window);
    row->addWidget(toggle);
    row->addStretch();
    window.show();
    drive::settle();
    // Its padding and frame on, around the word.
    EXPECT_GE(toggle->sizeHint().width(), toggle->fontMetrics().horizontalAdvance(toggle->text()) + 2 * (10 + 1));
    const QSize off = toggle->sizeHint();
    toggle->setValue(true);
    drive::settle();
    EXPECT_EQ(toggle->sizeHint(), off);
}

namespace {
bool dropsDown(QComboBox *picker)
{
    QStyleOptionComboBox option;
    option.initFrom(picker);
    return picker->style()->styleHint(QStyle::SH_ComboBox_Popup, &option, picker) == 0;
}
} // namespace

// A pick list of thousands of entries (a space's tasks) is sized from its
// longest texts and opens as a few rows that scroll; a short one is sized
// and opened as Qt does; either way it offers every entry and keeps the
// choice.
TEST(KitPickers, ALongListIsSizedFromItsLongestTextsAndDropsDownAFewRows)
{
    Stage stage;
    auto *picker = stage.put(new Kit::ElidingPicker);
    // Opened once while short, as a picker is before its space grows.
    Kit::fillPicker(picker, {{QStringLiteral("Sem tarefa"), QString()}}, QString());
    picker->showPopup();
    drive::settle();
    picker->hidePopup();
    const QString longest = QStringLiteral("Tarefa com um título bem mais comprido do que todas as outras da lista");
    QList<std::pair<QString, QString>> many;
    for (int i = 0; i < 5000; ++i)
        many.append({i == 2718 ? longest : QStringLiteral("Tarefa %1").arg(i), QString::number(i)});
    Kit::fillPicker(picker, many, QStringLiteral("4321"));
    EXPECT_EQ(picker->count(), 5000);
    EXPECT_EQ(picker->currentText(), QStringLiteral("Tarefa 4321"));
    EXPECT_EQ(picker->currentData().toString(), QStringLiteral("4321"));
    EXPECT_EQ(picker->findData(QStringLiteral("2718")), 2718);
    EXPECT_GE(picker->sizeHint().width(), picker->fontMetrics().horizontalAdvance(longest));
    EXPECT_TRUE(dropsDown(picker));
    picker->showPopup();
    drive::settle();
    auto *rows = picker->view();
    ASSERT_TRUE(rows->isVisible());
    const int row = rows->visualRect(picker->model()->index(0, 0)).height();
    EXPECT_LE(rows->viewport()->height(), row * (picker->maxVisibleItems() + 1));
    EXPECT_TRUE(rows->verticalScrollBar()->isVisible());
    // It opens on the current choice.
    EXPECT_EQ(rows->currentIndex().row(), 4321);
    const QRect current = rows->visualRect(rows->currentIndex());
    EXPECT_TRUE(current.top() >= 0 && current.bottom() < rows->viewport()->height()) << current.y();
    drive::key(rows, Qt::Key_Down);
    drive::key(rows, Qt::Key_Return);
    drive::settle();
    EXPECT_EQ(picker->currentData().toString(), QStringLiteral("4322"));

    // Refilled with a few entries, it is sized and opened as a fresh one.
    const QList<std::pair<QString, QString>> few{{QStringLiteral("Sem tarefa"), QString()},
                                                 {QStringLiteral("Rever contrato"), QStringLiteral("a")}};
    Kit::fillPicker(picker, few, QStringLiteral("a"));
    auto *fresh = stage.put(new Kit::ElidingPicker);
    Kit::fillPicker(fresh, few, QStringLiteral("a"));
    EXPECT_EQ(picker->currentText(), QStringLiteral("Rever contrato"));
    EXPECT_EQ(picker->sizeHint(), fresh->sizeHint());
    EXPECT_EQ(picker->sizeAdjustPolicy(), fresh->sizeAdjustPolicy());
    EXPECT_EQ(dropsDown(picker), dropsDown(fresh));
}
