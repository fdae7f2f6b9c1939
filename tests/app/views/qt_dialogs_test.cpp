#include "testing.h"
#include "drive.h"

#include "app/views/campus_view.h"
#include "clients/views/client_editor.h"
#include "library/views/documents_view.h"

#include <QAbstractButton>
#include <QAbstractProxyModel>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <functional>
#include <memory>

// Qt's own dialogs and menus speak European Portuguese: every file chooser
// the program opens, the questions those ask, and the context menus of the
// fields, spin boxes and scroll bars.

namespace {

// Words of Qt's English texts; none may reach the user.
const QRegularExpression &englishWords()
{
    static const QRegularExpression words(
        QStringLiteral(R"(\b(look|in|file|files|name|type|open|save|cancel|back|go|forward|parent|directory|)"
                       R"(folder|create|new|list|view|detail|details|sidebar|places|bookmarks|size|date|)"
                       R"(modified|all|computer|rename|delete|show|hide|hidden|remove|yes|already|exists|)"
                       R"(replace|found|verify|undo|redo|cut|copy|paste|select|step|up|down|scroll|here|)"
                       R"(top|bottom|page|left|right|edge|link|location)\b)"),
        QRegularExpression::CaseInsensitiveOption);
    return words;
}

QStringList englishIn(const QStringList &texts)
{
    QStringList found;
    for (const QString &text : texts)
        if (englishWords().match(QString(text).remove(u'&')).hasMatch())
            found << text;
    return found;
}

// A menu's entries, without the shortcuts shown after a tab.
QStringList actionTexts(const QMenu *menu)
{
    QStringList out;
    for (const QAction *action : menu->actions())
        if (!action->isSeparator())
            out << action->text().section(u'\t', 0, 0);
    return out;
}

// The entries of the context menu that a right click on `target` opens,
// whether Qt shows it with exec() (read from inside its loop) or popup().
QStringList contextMenuOf(QWidget *target)
{
    QStringList texts;
    const auto read = [&texts] {
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            texts = actionTexts(menu);
            menu->close();
        }
    };
    QObject scope;
    QTimer::singleShot(0, &scope, read);
    const QPoint at(4, 4);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
    QApplication::sendEvent(target, &event);
    read();
    drive::settle();
    return texts;
}

// A picture of `w` in $OMBREL_GALLERY_DIR when it is set.
void saveGallery(QWidget *w, const QString &name)
{
    const QString folder = qEnvironmentVariable("OMBREL_GALLERY_DIR");
    if (!folder.isEmpty()) {
        QDir().mkpath(folder);
        w->grab().save(folder + u'/' + name + QStringLiteral(".png"));
    }
}

// What the message box that `act` waits on says, and its buttons; the box
// is then dismissed.
struct Question {
    QString text;
    QStringList buttons;
};

Question questionDuring(const QString &name, const std::function<void()> &act)
{
    Question asked;
    QObject scope;
    QTimer::singleShot(0, &scope, [&asked, name] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        saveGallery(box, name);
        asked.text = box->text();
        for (const QAbstractButton *button : box->buttons())
            asked.buttons << button->text();
        box->reject();
    });
    act();
    drive::settle();
    return asked;
}

// Every text of Qt's own that a file dialog shows: labels, buttons, tool
// tips and accessible names and descriptions, the kinds of file offered
// and the columns of the detailed view (not the folder's contents nor the
// paths, which are the user's).
QStringList textsOf(QFileDialog *dialog)
{
    QStringList out;
    for (QWidget *w : every(dialog)) {
        if (auto *label = qobject_cast<QLabel *>(w))
            out << label->text();
        if (auto *button = qobject_cast<QAbstractButton *>(w))
            out << button->text();
        out << w->toolTip() << w->accessibleName() << w->accessibleDescription();
    }
    auto *types = need<QComboBox>(dialog, QStringLiteral("fileTypeCombo"));
    for (int i = 0; i < types->count(); ++i)
        out << types->itemText(i);
    auto *tree = need<QTreeView>(dialog, QStringLiteral("treeView"));
    for (int c = 0; c < tree->model()->columnCount(tree->rootIndex()); ++c)
        out << tree->model()->headerData(c, Qt::Horizontal).toString();
    out.removeAll(QString());
    return out;
}

// A home folder of its own holding one folder and two files, so that the
// dialogs open on known contents; the real one comes back afterwards.
class QtDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        home = dir.path() + QStringLiteral("/inicio");
        ASSERT_TRUE(QDir().mkpath(home + QStringLiteral("/Documentos")));
        // A text and a picture (what the logo's panel lists), last changed on
        // a known day, for the detailed view's date column.
        for (const QString &name : {QStringLiteral("notas.txt"), QStringLiteral("foto.png")}) {
            QFile file(home + u'/' + name);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("olá\n");
            file.close();
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            ASSERT_TRUE(file.setFileTime(QDateTime(QDate(2026, 12, 14), QTime(10, 5)),
                                         QFileDevice::FileModificationTime));
            file.close();
        }
        savedHome = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(home));
        over = std::make_unique<QWidget>();
        over->resize(1050, 720);
        over->show();
        drive::settle();
    }
    void TearDown() override
    {
        over.reset();
        drive::settle();
        qputenv("HOME", savedHome);
    }

    // The file dialog open over the window, or the end of the test; whether one is.
    QFileDialog *dialog(Here at = {}) const { return need<QFileDialog>(over.get(), QString(), at); }
    bool dialogOpen() const { return !every<QFileDialog>(over.get()).isEmpty(); }

    // The file chooser's model once it has read the home folder.
    QFileSystemModel *filled(QFileDialog *dialog, Here at = {}) const
    {
        auto *model = need<QFileSystemModel>(dialog, QString(), at);
        drive::until([&] { return !model->data(model->index(home + QStringLiteral("/Documentos"), 2)).toString().isEmpty(); },
                     5000, "the file dialog to read the home folder", at);
        return model;
    }

    QTemporaryDir dir;
    QString home;
    QByteArray savedHome;
    std::unique_ptr<QWidget> over;
};

const auto nothing = [](const QString &) {};

struct Panel {
    const char *name;
    std::function<void(QWidget *)> open;
    QString confirm;
    QString types;
};

QList<Panel> panels()
{
    const QString allFiles = QStringLiteral("Todos os ficheiros (*)");
    return {
        {"logo", [](QWidget *over) { ClientEditor::systemPanel()(over, nothing); }, QStringLiteral("&Abrir"),
         QStringLiteral("Imagens PNG ou JPEG (*.png *.jpg *.jpeg)")},
        {"attachment-open", [](QWidget *over) { DocumentsView::systemPanels().open(over, nothing); },
         QStringLiteral("&Abrir"), allFiles},
        {"attachment-export",
         [](QWidget *over) { DocumentsView::systemPanels().save(over, QStringLiteral("relatorio.pdf"), nothing); },
         QStringLiteral("&Guardar"), allFiles},
        {"campus-export",
         [](QWidget *over) { CampusView::systemPanels().save(over, QStringLiteral("Teravin-campus.json"), nothing); },
         QStringLiteral("&Guardar"), allFiles},
        {"campus-restore", [](QWidget *over) { CampusView::systemPanels().open(over, nothing); },
         QStringLiteral("&Abrir"), allFiles},
    };
}

} // namespace

TEST_F(QtDialogs, EveryFileDialogShowsItsLabelsButtonsAndColumnsInPortuguese)
{
    const QStringList everyPanel = {
        QStringLiteral("Procurar em:"),
        QStringLiteral("&Nome do ficheiro:"),
        QStringLiteral("Ficheiros do tipo:"),
        QStringLiteral("Cancelar"),
        QStringLiteral("Recuar"),
        QStringLiteral("Avançar"),
        QStringLiteral("Pasta superior"),
        QStringLiteral("Ir para a pasta superior"),
        QStringLiteral("Criar pasta nova"),
        QStringLiteral("Vista de lista"),
        QStringLiteral("Vista detalhada"),
        QStringLiteral("Barra lateral"),
        QStringLiteral("Lista de locais e marcadores"),
        QStringLiteral("Ficheiros"),
        QStringLiteral("Nome"),
        QStringLiteral("Tamanho"),
        QStringLiteral("Tipo"),
        QStringLiteral("Data de modificação"),
    };
    for (const Panel &panel : panels()) {
        SCOPED_TRACE(panel.name);
        panel.open(over.get());
        drive::settle();
        QFileDialog *shown = dialog();
        ASSERT_TRUE(shown->isVisible());
        QFileSystemModel *model = filled(shown);
        saveGallery(shown, QStringLiteral("file-dialog-") + QLatin1String(panel.name));

        const QStringList texts = textsOf(shown);
        QStringList expected = everyPanel;
        expected << panel.confirm << panel.types;
        for (const QString &text : std::as_const(expected))
            EXPECT_TRUE(texts.contains(text)) << text.toStdString();
        EXPECT_EQ(englishIn(texts), QStringList());
        // The kind of a folder in the detailed view.
        ASSERT_NE(model, nullptr);
        const QModelIndex folder = model->index(home + QStringLiteral("/Documentos"));
        EXPECT_EQ(model->data(folder.siblingAtColumn(2)).toString(), QStringLiteral("Pasta"));
        // The date a file was last changed, as the detailed view shows it.
        auto *details = need<QTreeView>(shown, QStringLiteral("treeView"));
        const QString listed = panel.types.contains(QStringLiteral("*.png")) ? QStringLiteral("/foto.png")
                                                                              : QStringLiteral("/notas.txt");
        const QModelIndex note = model->index(home + listed, 3);
        const auto *shownModel = qobject_cast<const QAbstractProxyModel *>(details->model());
        ASSERT_NE(shownModel, nullptr);
        // The file's details arrive from the model's own thread.
        drive::until([&] { return !shownModel->mapFromSource(note).data().toString().isEmpty(); }, 5000,
                     "the date of the file in the detailed view");
        EXPECT_EQ(shownModel->mapFromSource(note).data().toString(), QStringLiteral("14 de dez. de 2026, 10:05"));

        // The context menu of the files.
        auto *list = need<QAbstractItemView>(shown, QStringLiteral("listView"));
        list->setCurrentIndex(folder);
        EXPECT_EQ(contextMenuOf(list->viewport()),
                  QStringList({QStringLiteral("&Mudar o nome"), QStringLiteral("&Eliminar"),
                               QStringLiteral("Mostrar ficheiros &escondidos"), QStringLiteral("&Nova pasta")}));
        shown->reject();
        drive::settle();
        ASSERT_FALSE(dialogOpen());
    }
}

TEST_F(QtDialogs, TheFileDialogsAskAndWarnInPortuguese)
{
    // Exporting over a file that is there asks first.
    DocumentsView::systemPanels().save(over.get(), QStringLiteral("notas.txt"), nothing);
    drive::settle();
    QFileDialog *save = dialog();
    // (accept() is what the dialog's confirming button calls.)
    const Question replace =
        questionDuring(QStringLiteral("file-dialog-replace"), [save] { static_cast<QDialog *>(save)->accept(); });
    EXPECT_EQ(replace.text, QStringLiteral("notas.txt já existe.\nQueres substituí-lo?"));
    EXPECT_EQ(replace.buttons, QStringList({QStringLiteral("&Sim"), QStringLiteral("&Não")}));
    ASSERT_EQ(dialog(), save) << "saying no keeps the dialog open";
    save->reject();
    drive::settle();

    // Restoring from a file that is not there says so.
    CampusView::systemPanels().open(over.get(), nothing);
    drive::settle();
    QFileDialog *open = dialog();
    auto *name = need<QLineEdit>(open, QStringLiteral("fileNameEdit"));
    name->setText(QStringLiteral("falta.json"));
    const Question missing =
        questionDuring(QStringLiteral("file-dialog-missing"), [open] { static_cast<QDialog *>(open)->accept(); });
    EXPECT_EQ(missing.text,
              QStringLiteral("falta.json\nFicheiro não encontrado.\nConfirma se o nome do ficheiro está certo."));
    EXPECT_EQ(missing.buttons, QStringList({QStringLiteral("OK")}));
    open->reject();
    drive::settle();
}

TEST_F(QtDialogs, ContextMenusOfFieldsSpinBoxesAndScrollBarsSpeakPortuguese)
{
    const QStringList editing = {
        QStringLiteral("&Desfazer"), QStringLiteral("&Refazer"), QStringLiteral("Cor&tar"), QStringLiteral("&Copiar"),
        QStringLiteral("Co&lar"), QStringLiteral("Eliminar"), QStringLiteral("Selecionar tudo"),
    };
    QStringList spinning = editing;
    spinning.last() = QStringLiteral("&Selecionar tudo");
    spinning << QStringLiteral("&Aumentar") << QStringLiteral("&Diminuir");
    struct Case {
        const char *what;
        std::function<QWidget *(QWidget *)> make;
        QStringList entries;
    };
    const QList<Case> cases = {
        {"line", [](QWidget *in) { return new QLineEdit(QStringLiteral("texto"), in); }, editing},
        {"text",
         [](QWidget *in) {
             auto *edit = new QPlainTextEdit(QStringLiteral("texto"), in);
             edit->selectAll();
             return edit->viewport();
         },
         editing},
        {"spin box", [](QWidget *in) { return new QSpinBox(in); }, spinning},
        {"date", [](QWidget *in) {
             auto *date = new QDateEdit(in);
             date->setCalendarPopup(true);
             return date;
         }, spinning},
        {"vertical scroll bar", [](QWidget *in) { return new QScrollBar(Qt::Vertical, in); },
         {QStringLiteral("Deslizar aqui"), QStringLiteral("Topo"), QStringLiteral("Fundo"),
          QStringLiteral("Página para cima"), QStringLiteral("Página para baixo"),
          QStringLiteral("Deslizar para cima"), QStringLiteral("Deslizar para baixo")}},
        {"horizontal scroll bar", [](QWidget *in) { return new QScrollBar(Qt::Horizontal, in); },
         {QStringLiteral("Deslizar aqui"), QStringLiteral("Margem esquerda"), QStringLiteral("Margem direita"),
          QStringLiteral("Página para a esquerda"), QStringLiteral("Página para a direita"),
          QStringLiteral("Deslizar para a esquerda"), QStringLiteral("Deslizar para a direita")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QWidget *target = c.make(over.get());
        target->window()->show();
        target->show();
        drive::settle();
        EXPECT_EQ(contextMenuOf(target), c.entries);
    }
}
