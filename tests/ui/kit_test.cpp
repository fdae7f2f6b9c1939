#include "testing.h"
#include "assistive.h"
#include "drive.h"

#include "ui/controls.h"
#include "ui/kit.h"
#include "ui/text_size.h"

#include <QTextDocument>
#include "ui/space_icon_picker.h"
#include "records/task.h"

#include <QBoxLayout>
#include <QAbstractItemView>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialog>
#include <QFontInfo>
#include <QAccessible>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QElapsedTimer>
#include <QThread>
#include <memory>

namespace {

using KitTest = ::testing::Test;

QImage picture(const QString &symbol, const QColor &c = Qt::white)
{
    return Kit::symbolIcon(symbol, 24, c).pixmap(24, 24).toImage().convertToFormat(QImage::Format_ARGB32);
}

int coveredPixels(const QImage &img)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += qAlpha(img.pixel(x, y)) > 0;
    return n;
}

} // namespace

TEST_F(KitTest, EverySymbolOfTheTableHasAnIconInTheThemeOrADrawingOfItsOwn)
{
    QList<QString> used = SpaceIconPicker::symbols();
    for (WorkPriority p : WorkPriorities::all())
        used << WorkPriorities::symbol(p);
    used << QStringLiteral("sun.max") << QStringLiteral("square.grid.2x2") << QStringLiteral("table.furniture");
    const QList<QString> known = Kit::knownSymbols();
    for (const QString &s : used)
        EXPECT_TRUE(known.contains(s)) << s.toStdString();
    for (const QString &s : known) {
        const QString theme = Kit::themeIconName(s);
        if (Kit::drawnSymbol(s))
            EXPECT_TRUE(theme.isEmpty()) << s.toStdString();
        else
            EXPECT_TRUE(QIcon::hasThemeIcon(theme)) << s.toStdString() << " -> " << theme.toStdString();
        EXPECT_GT(coveredPixels(picture(s)), 10) << s.toStdString();
    }
}

// Each symbol a space can take is a picture of its own (a school's cap is
// not a laboratory's flask, an office block not a house), at the sizes the
// cards and the picker show, and none is the placeholder of an unknown name.
TEST_F(KitTest, TheSpaceSymbolsAreTwelveDifferentPictures)
{
    const QList<QString> symbols = SpaceIconPicker::symbols();
    const QImage placeholder = picture(QStringLiteral("no.such.symbol"));
    for (const int size : {16, 18, 28}) {
        QList<QImage> seen;
        for (const QString &s : symbols) {
            const QImage img = Kit::symbolIcon(s, size, Qt::white).pixmap(size, size).toImage();
            EXPECT_FALSE(seen.contains(img)) << s.toStdString() << " at " << size;
            seen << img;
        }
    }
    for (const QString &s : symbols)
        EXPECT_NE(picture(s), placeholder) << s.toStdString();
    // The theme's nearest icons for these show other things: the kit draws them.
    for (const char *s : {"building.2", "books.vertical", "graduationcap", "briefcase", "sparkles"})
        EXPECT_TRUE(Kit::drawnSymbol(QString::fromLatin1(s))) << s;
}

TEST_F(KitTest, UnknownSymbolsGetTheDrawnPlaceholderAndNeverReachTheTheme)
{
    const QImage placeholder = picture(QStringLiteral("no.such.symbol"));
    EXPECT_GT(coveredPixels(placeholder), 10);
    EXPECT_NE(placeholder, picture(QStringLiteral("printer")));
    // Theme names, paths and near misses are not symbols.
    for (const char *name : {"", "printer-symbolic", "Printer", " printer", "../../Adwaita/scalable/devices/printer-symbolic",
                             "/usr/share/icons/Adwaita/scalable/devices/printer-symbolic.svg"}) {
        const QString s = QString::fromUtf8(name);
        EXPECT_TRUE(Kit::themeIconName(s).isEmpty()) << name;
        EXPECT_EQ(picture(s), placeholder) << name;
    }
}

TEST_F(KitTest, SymbolsAreDrawnInTheAskedColour)
{
    for (const char *name : {"printer", "no.such.symbol"}) {
        const QImage img = picture(QString::fromLatin1(name), QColor(255, 0, 0));
        int solid = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QRgb px = img.pixel(x, y);
                if (qAlpha(px) == 255) {
                    ++solid;
                    EXPECT_EQ(px, qRgb(255, 0, 0)) << name << " at " << x << "," << y;
                }
            }
        EXPECT_GT(solid, 0) << name;
    }
}

TEST_F(KitTest, LabelsShowTextAsTypedAndButtonsKeepTheirAmpersands)
{
    std::unique_ptr<QLabel> label(Kit::plainLabel(QStringLiteral("<b>Ana</b> & Filhos"), Kit::TextStyle::caption));
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_EQ(label->text(), QStringLiteral("<b>Ana</b> & Filhos"));
    EXPECT_EQ(label->font(), Kit::font(Kit::TextStyle::caption));

    EXPECT_EQ(Kit::buttonText(QStringLiteral("Tom & Jerry && Co")), QStringLiteral("Tom && Jerry &&&& Co"));
    std::unique_ptr<QPushButton> button(Kit::button(QStringLiteral("Guardar & fechar"), QStringLiteral("save")));
    EXPECT_EQ(button->objectName(), QStringLiteral("save"));
    EXPECT_EQ(button->text(), QStringLiteral("Guardar && fechar"));
    EXPECT_EQ(button->accessibleName(), QStringLiteral("Guardar & fechar"));
}

// The user's text size reaches the program as the desktop's font: the body
// takes its size, whether the platform gives it in points or in pixels, and
// every other style keeps its proportion to the body. Where no desktop names
// a font (a bare window manager: Qt's own "Sans Serif" at 9 points), the body
// takes the size the screens were drawn with.
TEST(KitTextSize, EveryStyleFollowsTheDesktopsTextSize)
{
    const QFont before = QApplication::font();
    struct Case {
        const char *what;
        double points, pixels; // the desktop's font, in one of the two
        double body;           // the body it gives, in points
        const char *family = nullptr; // else the tests' own, by its name
    };
    const Case cases[] = {
        {"the size the screens were drawn at", 10.5, 0, 10.5},
        {"one and a half times larger", 15.75, 0, 15.75},
        {"smaller", 9, 0, 9},
        {"given in pixels", 0, 21, 15.75}, // at 96 dots per inch
        {"no desktop's font, Qt's own", 9, 0, 10.5, "Sans Serif"},
        {"a desktop's font at Qt's size", 9, 0, 9, "Noto Sans"},
        {"a desktop's generic font at its own size", 11, 0, 11, "Sans Serif"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QFont desktop = before;
        desktop.setFamily(c.family ? QString::fromLatin1(c.family) : QFontInfo(before).family());
        if (c.points > 0)
            desktop.setPointSizeF(c.points);
        else
            desktop.setPixelSize(int(c.pixels));
        QApplication::setFont(desktop);
        Kit::applyTheme(*qApp);
        EXPECT_NEAR(QApplication::font().pointSizeF(), c.body, 1e-9);
        const std::pair<Kit::TextStyle, double> sizes[] = {
            {Kit::TextStyle::title, 24}, {Kit::TextStyle::title2, 19},    {Kit::TextStyle::headline, 14},
            {Kit::TextStyle::body, 14},  {Kit::TextStyle::callout, 13},   {Kit::TextStyle::caption, 12},
            {Kit::TextStyle::boldTitle, 24}, {Kit::TextStyle::boldCaption, 12},
        };
        for (const auto &[style, size] : sizes)
            EXPECT_NEAR(Kit::font(style).pointSizeF(), c.body * size / 14, 1e-9) << int(style);
        // A text drawn at a share of its style's size keeps that share.
        EXPECT_NEAR(Kit::font(Kit::TextStyle::caption, 0.5).pointSizeF(), c.body * 6 / 14, 1e-9);
        // And a label shows it, larger with the larger text.
        std::unique_ptr<QLabel> label(Kit::plainLabel(QStringLiteral("Olá"), Kit::TextStyle::title));
        EXPECT_EQ(QFontInfo(label->font()).pixelSize(), qRound(c.body * 24 / 14 * 96 / 72));
    }
    QApplication::setFont(before);
    Kit::applyTheme(*qApp);
}

// A pick list is announced by what it asks and its choice is its value:
// its name is its own, else its label's (shown or not, a name holding '&'
// as typed); its description is never the tooltip of a shortened choice.
TEST_F(KitTest, APickListIsNamedByItsLabelAndItsValueIsItsChoice)
{
    QWidget form;
    auto *row = new QHBoxLayout(&form);
    auto *owner = new QComboBox(&form);
    owner->addItem(QStringLiteral("Todos"));
    owner->setToolTip(Kit::plainToolTip(QStringLiteral("Todos")));
    QLabel *label = Kit::fieldLabel(QStringLiteral("Ana & Filhos"), owner);
    row->addWidget(label);
    row->addWidget(owner);
    auto *year = Kit::name(new QComboBox(&form), QStringLiteral("year"), QStringLiteral("Ano de emissão"));
    year->addItem(QStringLiteral("2026"));
    year->addItem(QStringLiteral("2027"));
    row->addWidget(year);
    Kit::hiddenLabel(year, QStringLiteral("Ano"));
    form.show();
    drive::settle();

    const auto heard = [](QWidget *w, QAccessible::Text t) { return QAccessible::queryAccessibleInterface(w)->text(t); };
    EXPECT_EQ(QAccessible::queryAccessibleInterface(owner)->role(), QAccessible::ComboBox);
    EXPECT_EQ(heard(owner, QAccessible::Name), QStringLiteral("Ana & Filhos"));
    EXPECT_EQ(heard(owner, QAccessible::Value), QStringLiteral("Todos"));
    EXPECT_EQ(heard(owner, QAccessible::Description), QString());
    EXPECT_EQ(heard(year, QAccessible::Name), QStringLiteral("Ano de emissão"));
    year->setCurrentIndex(1);
    EXPECT_EQ(heard(year, QAccessible::Value), QStringLiteral("2027"));
    // and its read-only text, where a reader on this desktop reads it.
    QAccessibleTextInterface *shown = QAccessible::queryAccessibleInterface(year)->textInterface();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->text(0, -1), QStringLiteral("2027"));
    EXPECT_EQ(shown->characterCount(), 4);
    // The list it opens is its child, and its press opens it.
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(year);
    ASSERT_EQ(list->childCount(), 1);
    EXPECT_EQ(list->child(0)->object(), static_cast<QObject *>(year->view()));
    EXPECT_EQ(list->indexOfChild(list->child(0)), 0);
    ASSERT_TRUE(list->actionInterface());
    list->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(list->state().expanded);
    year->hidePopup();

    EXPECT_TRUE(label->isVisible());
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    // Shown as typed: the same width as the name written out.
    const std::unique_ptr<QLabel> written(Kit::plainLabel(QStringLiteral("Ana & Filhos")));
    EXPECT_EQ(label->sizeHint().width(), written->sizeHint().width());
}

// ---- Sheets ------------------------------------------------------------

namespace {

struct SheetCase {
    const char *how;
    std::function<void(QDialog *)> close;
};

} // namespace

TEST_F(KitTest, ASheetRunsItsCloseActionOnceForEveryWayOfClosing)
{
    const SheetCase cases[] = {
        {"accept", [](QDialog *d) { d->accept(); }},
        {"reject", [](QDialog *d) { d->reject(); }},
        {"done", [](QDialog *d) { d->done(7); }},
        {"escape", [](QDialog *d) { drive::key(d, Qt::Key_Escape); }},
        {"close button", [](QDialog *d) { d->close(); }},
        {"hide", [](QDialog *d) { d->hide(); }},
        {"delete", [](QDialog *d) { delete d; }},
        {"accept, then reject", [](QDialog *d) { d->accept(); d->reject(); }},
    };
    for (const SheetCase &c : cases) {
        QWidget owner;
        owner.show();
        auto *dialog = new QDialog(&owner);
        QPointer<QDialog> alive = dialog;
        int runs = 0;
        Kit::openSheet(dialog, [&runs] { ++runs; });
        EXPECT_TRUE(dialog->isVisible()) << c.how;
        EXPECT_EQ(dialog->windowModality(), Qt::WindowModal) << c.how;
        EXPECT_EQ(runs, 0) << c.how;

        c.close(dialog);
        drive::settle();
        EXPECT_EQ(runs, 1) << c.how;
        EXPECT_TRUE(alive.isNull()) << c.how << ": a closed sheet goes away";
    }
}

TEST_F(KitTest, ASheetWhoseOwnerGoesAwayDropsItsCloseAction)
{
    auto owner = std::make_unique<QWidget>();
    owner->show();
    int runs = 0;
    Kit::openSheet(new QDialog(owner.get()), [&runs] { ++runs; });
    owner.reset();
    drive::settle();
    EXPECT_EQ(runs, 0);
}

// A question over a sheet whose answer closes both: the keyboard goes back
// to the window. Where it goes is otherwise the window manager's choice,
// and without one (or with openbox on a busy machine) it goes nowhere: the
// test runs on a display of its own with no window manager at all.
TEST_F(KitTest, ASheetAndTheQuestionOverItClosingTogetherGiveTheKeyboardBackToTheWindow)
{
    if (!assistive::bridged())
        return;
    QWidget owner;
    // Each window is given the keyboard as a window manager would, once
    // it is on the screen.
    const auto give = [](QWidget *w) {
        drive::until([w] {
            if (QApplication::activeWindow() == w)
                return true;
            w->activateWindow();
            drive::runFor(50);
            return QApplication::activeWindow() == w;
        }, 10000, "a window to have the keyboard");
    };
    owner.show();
    give(&owner);
    auto *sheet = new QDialog(&owner);
    sheet->resize(300, 200);
    Kit::openSheet(sheet);
    give(sheet);
    QPointer<QDialog> open = sheet;
    QMessageBox *box = Kit::alert(sheet, QStringLiteral("Repor?"), QString(),
                                  {{QStringLiteral("Cancelar"), Kit::AlertRole::cancel, QStringLiteral("no")},
                                   {QStringLiteral("Repor"), Kit::AlertRole::normal, QStringLiteral("yes")}},
                                  [open](int chosen) {
                                      if (open && chosen == 1)
                                          open->accept();
                                  });
    give(box);
    need<QPushButton>(box, QStringLiteral("yes"))->click();
    drive::until([&] { return QApplication::activeWindow() == &owner; }, 10000, "the window to have the keyboard back");
    drive::settle();
    EXPECT_TRUE(open.isNull());
}

// ---- Alerts ------------------------------------------------------------

namespace {

struct AlertCase {
    const char *how;
    std::function<void(QMessageBox *)> act;
    int expected;
};

QPushButton *buttonNamed(QMessageBox *box, const char *name,
                         Here at = {})
{
    return need<QPushButton>(box, QString::fromLatin1(name), at);
}

} // namespace

TEST_F(KitTest, EveryWayOfClosingAnAlertCountsAsItsCancelButton)
{
    const AlertCase cases[] = {
        {"remove", [](QMessageBox *b) { drive::click(buttonNamed(b, "remove")); }, 0},
        {"cancel", [](QMessageBox *b) { drive::click(buttonNamed(b, "alertButton1")); }, 1},
        {"escape", [](QMessageBox *b) { drive::key(b, Qt::Key_Escape); }, 1},
        {"close button", [](QMessageBox *b) { b->close(); }, 1},
        {"hide", [](QMessageBox *b) { b->hide(); }, 1},
        {"delete", [](QMessageBox *b) { delete b; }, 1},
    };
    for (const AlertCase &c : cases) {
        QWidget owner;
        owner.show();
        QList<int> results;
        QMessageBox *box = Kit::alert(&owner, QStringLiteral("Remover espaço?"), QStringLiteral("O espaço <i>A&B</i> é arquivado."),
                                      {{QStringLiteral("Remover"), Kit::AlertRole::destructive, QStringLiteral("remove")},
                                       {QStringLiteral("Cancelar"), Kit::AlertRole::cancel, {}}},
                                      [&results](int i) { results << i; });
        ASSERT_TRUE(box->isVisible()) << c.how;
        EXPECT_EQ(box->windowModality(), Qt::WindowModal) << c.how;
        EXPECT_EQ(buttonNamed(box, "remove")->accessibleName(), QStringLiteral("Remover")) << c.how;
        c.act(box);
        drive::settle();
        EXPECT_EQ(results, QList<int>{c.expected}) << c.how;
    }
}

TEST_F(KitTest, AnAlertWithoutButtonsOffersOkAndShowsItsTextAsTyped)
{
    QWidget owner;
    owner.show();
    QList<int> results;
    QMessageBox *box = Kit::alert(&owner, QStringLiteral("Não foi possível concluir"),
                                  QStringLiteral("<b>Nome</b> já existe"), {}, [&results](int i) { results << i; });
    auto *info = need<QLabel>(box, QStringLiteral("qt_msgbox_informativelabel"));
    EXPECT_EQ(info->textFormat(), Qt::PlainText);
    EXPECT_EQ(info->text(), QStringLiteral("<b>Nome</b> já existe"));
    QPushButton *ok = buttonNamed(box, "alertButton0");
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->text(), QStringLiteral("OK"));
    box->close();
    drive::settle();
    EXPECT_EQ(results, QList<int>{0});
}

TEST(KitText, ToolTipsShowStoredTextLiterally)
{
    for (const QString &text : {QStringLiteral("<b>Loja</b> & Cia"), QStringLiteral("Loja &amp; Cia"), QStringLiteral("Estúdio")}) {
        QTextDocument rendered;
        rendered.setHtml(Kit::plainToolTip(text));
        EXPECT_EQ(rendered.toPlainText(), text);
    }
}

// A reader gets the tooltip's text as the description, never the markup
// that keeps it literal; a description the view gave is its own.
TEST(KitText, APlainToolTipDescribesItsWidgetWithoutMarkup)
{
    QPushButton button;
    QAccessibleInterface *heard = QAccessible::queryAccessibleInterface(&button);
    Kit::setPlainToolTip(&button, QStringLiteral("Padaria <Estrela> & Filhos"));
    EXPECT_EQ(heard->text(QAccessible::Description), QStringLiteral("Padaria <Estrela> & Filhos"));
    QTextDocument rendered;
    rendered.setHtml(button.toolTip());
    EXPECT_EQ(rendered.toPlainText(), QStringLiteral("Padaria <Estrela> & Filhos"));
    Kit::setPlainToolTip(&button, QStringLiteral("Gabinete pessoal"));
    EXPECT_EQ(heard->text(QAccessible::Description), QStringLiteral("Gabinete pessoal"));
    Kit::setPlainToolTip(&button, QString());
    EXPECT_EQ(button.toolTip(), QString());
    EXPECT_EQ(heard->text(QAccessible::Description), QString());

    button.setAccessibleDescription(QStringLiteral("Espaço ativo"));
    Kit::setPlainToolTip(&button, QStringLiteral("Atelier"));
    EXPECT_EQ(heard->text(QAccessible::Description), QStringLiteral("Espaço ativo"));
}

TEST_F(KitTest, ANewAlertTextIsShownAsTypedHoweverTheAlertStarted)
{
    const QString markup = QStringLiteral("O projeto <b>X</b> & <a href=\"x\">ligação</a>");
    for (const QString &first : {QString(), QStringLiteral("Primeira falha")}) {
        QWidget owner;
        owner.show();
        QMessageBox *box = Kit::alert(&owner, QStringLiteral("Não foi possível concluir"), first);
        Kit::setAlertText(box, markup);
        drive::settle();
        EXPECT_EQ(box->informativeText(), markup);
        auto *info = need<QLabel>(box, QStringLiteral("qt_msgbox_informativelabel"));
        EXPECT_EQ(info->textFormat(), Qt::PlainText) << "starting from \"" << first.toStdString() << '"';
        EXPECT_EQ(info->text(), markup);
        EXPECT_EQ(info->minimumWidth(), Kit::textScaled(320));
        box->close();
        drive::settle();
    }
}

// A text field reports the user's text however it came (typing, undo, an
// assistive tool), never the view's own: setValue shows the kept value
// quietly, and a field already showing it keeps the user's cursor and undo.
TEST_F(KitTest, ATextFieldReportsEveryChangeButTheViewsOwn)
{
    Kit::TextField field(QStringLiteral("Título"), QStringLiteral("titleField"));
    EXPECT_EQ(field.objectName(), QStringLiteral("titleField"));
    EXPECT_EQ(field.accessibleName(), QStringLiteral("Título"));
    field.show();
    QStringList reported;
    QObject::connect(&field, &Kit::TextField::changed, [&](const QString &t) { reported << t; });

    field.setValue(QStringLiteral("Plano"));
    EXPECT_EQ(field.value(), QStringLiteral("Plano"));
    EXPECT_TRUE(reported.isEmpty());

    field.setFocus();
    field.end(false);
    drive::type(&field, QStringLiteral("s"));
    EXPECT_EQ(reported, QStringList{QStringLiteral("Planos")});
    field.setCursorPosition(2);
    field.setValue(QStringLiteral("Planos")); // what the view keeps now
    EXPECT_EQ(field.cursorPosition(), 2);
    EXPECT_TRUE(field.isUndoAvailable());
    field.undo();
    QAccessible::queryAccessibleInterface(&field)->setText(QAccessible::Value, QStringLiteral("Ditado"));
    EXPECT_EQ(reported, (QStringList{QStringLiteral("Planos"), QStringLiteral("Plano"), QStringLiteral("Ditado")}));
    field.setValue(QString());
    EXPECT_EQ(reported.size(), 3);

    // A text longer than the field is shown from its start, unless the
    // user is typing in it.
    const QString longText = QStringLiteral("Coordenação de prazos, bloqueios e entregas de todos os projetos do estúdio");
    field.setFixedWidth(120);
    field.clearFocus();
    field.setValue(longText);
    EXPECT_EQ(field.cursorPosition(), 0);
    field.setFocus();
    field.end(false);
    field.setValue(longText + QStringLiteral(" e mais"));
    EXPECT_EQ(field.cursorPosition(), field.text().size());
}

// A date typed as it is written lands whole, whether its parts fill
// themselves (and move on) or the separator moves on, in a date field and
// in a date-and-time field alike.
TEST_F(KitTest, ADateTypedAsWrittenLandsWholeInEveryDateField)
{
    const struct {
        const char *format;
        const char *typed;
        const char *expected;
    } rows[] = {
        {"dd/MM/yyyy", "05/01/2027", "2027-01-05T00:00:00"},
        {"dd/MM/yyyy", "5/1/2027", "2027-01-05T00:00:00"},
        {"dd/MM/yyyy", "05012027", "2027-01-05T00:00:00"},
        {"dd/MM/yyyy", "31/12/2026", "2026-12-31T00:00:00"},
        {"dd/MM/yyyy", "1/2/2027", "2027-02-01T00:00:00"},
        {"dd/MM/yyyy HH:mm", "05/01/2027 09:30", "2027-01-05T09:30:00"},
        {"dd/MM/yyyy HH:mm", "5/1/2027 9:05", "2027-01-05T09:05:00"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.typed);
        QDateTimeEdit edit(QDateTime(QDate(2026, 12, 13), QTime(18, 0)));
        edit.setDisplayFormat(QString::fromLatin1(row.format));
        edit.show();
        drive::activate(&edit);
        edit.setFocus();
        edit.setSelectedSection(QDateTimeEdit::DaySection);
        drive::type(&edit, QString::fromLatin1(row.typed));
        EXPECT_EQ(edit.dateTime().toString(Qt::ISODate).toStdString(), row.expected) << edit.text().toStdString();
    }
}

// An outcome told as a sheet closes is said in the window under it once
// that window has the keyboard back, however late the window manager hands
// it back (past three seconds here, as on a busy desktop), once; a key the
// user pressed meanwhile drops it: the user has gone on. The control keeps
// its own words.
TEST_F(KitTest, AnOutcomeWaitsForTheKeyboardHoweverLateItComesBack)
{
    QWidget window;
    auto *stack = new QVBoxLayout(&window);
    QPushButton *restore = Kit::button(QStringLiteral("Repor cópia"), QStringLiteral("restore"), &window);
    restore->setAccessibleDescription(QStringLiteral("Cópia de ontem"));
    stack->addWidget(restore);
    stack->addWidget(Kit::button(QStringLiteral("Fechar"), QStringLiteral("close"), &window));
    window.show();
    drive::activate(&window);
    restore->setFocus(Qt::TabFocusReason);
    const QString said = QStringLiteral("Cópia do campus reposta.");
    for (const bool typed : {false, true}) {
        SCOPED_TRACE(typed ? "a key pressed meanwhile" : "nothing pressed");
        const QList<QString> before = Kit::allAnnounced(&window);
        auto *sheet = new QDialog(&window);
        sheet->setWindowTitle(QStringLiteral("Repor"));
        QPushButton *ok = Kit::button(QStringLiteral("Repor"), QStringLiteral("restoreOk"), sheet);
        Kit::openSheet(sheet);
        drive::activate(sheet);
        ok->setFocus(Qt::TabFocusReason);
        sheet->accept();
        drive::settle();
        // The window manager has not given the window the keyboard back yet
        // as the job the sheet started ends.
        QApplication::setActiveWindow(nullptr);
        Kit::announceOutcome(said);
        drive::settle();
        EXPECT_EQ(Kit::allAnnounced(&window), before);
        if (typed) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
            QApplication::sendEvent(&window, &press);
        } else {
            drive::runFor(3300);
        }
        QApplication::setActiveWindow(&window);
        drive::settle();
        ASSERT_EQ(QApplication::focusWidget(), restore);
        const QList<QString> now = Kit::allAnnounced(&window);
        EXPECT_EQ(now.size(), before.size() + (typed ? 0 : 1));
        if (!typed) {
            EXPECT_EQ(drive::heard(), said);
            // A notification a reader says as it shows, named by the text,
            // that never takes the keyboard.
            QWidget *notice = nullptr;
            for (QWidget *top : QApplication::topLevelWidgets())
                if (top->objectName() == QStringLiteral("kitNotice") && top->isVisible() &&
                    top->accessibleName() == said)
                    notice = top;
            ASSERT_TRUE(notice);
            EXPECT_EQ(QAccessible::queryAccessibleInterface(notice)->role(), QAccessible::Notification);
            EXPECT_EQ(QAccessible::queryAccessibleInterface(notice)->text(QAccessible::Name), said);
            EXPECT_EQ(notice->focusPolicy(), Qt::NoFocus);
            EXPECT_FALSE(notice->isActiveWindow());
            EXPECT_EQ(QApplication::focusWidget(), restore);
        }
        EXPECT_EQ(restore->accessibleDescription(), QStringLiteral("Cópia de ontem"));
        // Said once: the keyboard going there again later says nothing more.
        drive::key(restore, Qt::Key_Tab);
        restore->setFocus(Qt::TabFocusReason);
        drive::settle();
        EXPECT_EQ(Kit::allAnnounced(&window).size(), now.size());
    }
}

// An outcome told while the keyboard rests on a control it only passes
// through (a run's "Cancelar execução" as the run ends) is said once the
// program has handed the keyboard on, and only then.
TEST_F(KitTest, AnOutcomeIsSaidWhereTheKeyboardGoesOnNotWhereItPassesThrough)
{
    QWidget window;
    auto *stack = new QVBoxLayout(&window);
    QPushButton *cancel = Kit::button(QStringLiteral("Cancelar execução"), QStringLiteral("cancelRun"), &window);
    QPushButton *result = Kit::button(QStringLiteral("Ver resultado"), QStringLiteral("showResult"), &window);
    stack->addWidget(cancel);
    stack->addWidget(result);
    Kit::passesKeyboardOn(cancel);
    window.show();
    drive::activate(&window);
    cancel->setFocus(Qt::TabFocusReason);
    drive::settle();
    const QString said = QStringLiteral("Para aprovação: Newsletter de abril");
    Kit::announceOutcome(said);
    drive::settle();
    EXPECT_NE(drive::heard(), said);
    result->setFocus(Qt::OtherFocusReason);
    drive::settle();
    EXPECT_EQ(drive::heard(), said);
    EXPECT_EQ(Kit::allAnnounced(&window), QList<QString>{said});
}
