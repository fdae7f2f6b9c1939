// The sheets heard through Orca: the welcome, a client's dossier and an
// appointment, each opening where the user types first, each refusal said
// once where the keyboard goes, and a saved client said as the sheet closes.
#include "heard.h"

#include <QComboBox>


namespace {

struct SheetsHeard : Heard {
    // A section opened from the sidebar by Return, then `button` in it
    // reached and pressed: what Orca says as the sheet opens.
    QString openFrom(const QString &section, const QString &button)
    {
        openSection(section);
        focus(find<QWidget>(button));
        return press(QStringLiteral("Return"), 2500);
    }
};

} // namespace

// The welcome opens in its first question; the symbols are a group of
// choices, each heard by what it shows, and nothing more.
TEST_F(SheetsHeard, TheWelcomeOpensInItsFirstQuestion)
{
    if (!orca::heard())
        return;
    seed({}, true);
    ASSERT_TRUE(open());
    const QString opened = reader->heard(0);
    EXPECT_TRUE(opened.contains(QStringLiteral("O teu escritório começa aqui dialog"))) << opened.toStdString();
    EXPECT_TRUE(opened.endsWith(QStringLiteral("Como te chamas? text."))) << opened.toStdString();
    EXPECT_EQ(press(QStringLiteral("Tab")), QStringLiteral("Nome da empresa ou atividade text."));
    press(QStringLiteral("Tab"));
    const QString symbols = press(QStringLiteral("Tab"));
    EXPECT_TRUE(symbols.startsWith(QStringLiteral("Ícone panel. | Edifícios."))) << symbols.toStdString();
    EXPECT_FALSE(symbols.contains(QStringLiteral("return"))) << symbols.toStdString();
}

// A client's dossier: opens in "Nome"; saved without a name, the refusal is
// said once, with the keyboard in the name; saved, the sheet closes and the
// outcome is said where the keyboard lands.
TEST_F(SheetsHeard, AClientsRefusalAndSavingAreEachSaidOnce)
{
    if (!orca::heard())
        return;
    seed();
    ASSERT_TRUE(open());
    const QString opened = openFrom(QStringLiteral("Clientes"), QStringLiteral("newClient"));
    EXPECT_TRUE(opened.endsWith(QStringLiteral("Dossiê form | Nome text."))) << opened.toStdString();

    QWidget *save = need<QWidget>(sheet(), QStringLiteral("clientSave"));
    focus(save);
    const QString refused = press(QStringLiteral("Return"), 2500);
    EXPECT_EQ(refused, QStringLiteral("Dossiê form | Nome text. | notification Indica o nome."));

    type(QStringLiteral("Bela"));
    focus(save);
    const QString saved = pressUntil(QStringLiteral("Return"), QStringLiteral("Cliente guardado."));
    EXPECT_EQ(reader->times(QStringLiteral("Cliente guardado."), 0), 1) << saved.toStdString();
    EXPECT_TRUE(saved.endsWith(QStringLiteral("Novo cliente / entidade push button. | notification Cliente guardado.")))
        << saved.toStdString();
}

// An appointment: opens in "Título"; its task picker, a long list of the
// space's tasks, opens on its choice and says each task the arrows reach;
// leaving a date field says nothing of its selection; an end before the
// start is refused once, at the end.
TEST_F(SheetsHeard, AnAppointmentsRefusalIsSaidOnceAtItsField)
{
    if (!orca::heard())
        return;
    seed([](World &w) {
        WorkspaceData d = w.workspace();
        for (int i = 0; i < 400; ++i)
            d.tasks.append(WorkTask(QStringLiteral("Tarefa %1").arg(i)));
        w.work = d;
    });
    ASSERT_TRUE(open());
    const QString opened = openFrom(QStringLiteral("Agenda"), QStringLiteral("newRecordButton"));
    EXPECT_TRUE(opened.endsWith(QStringLiteral("Compromisso form | Título text."))) << opened.toStdString();
    type(QStringLiteral("Visita"));

    auto *tasks = need<QComboBox>(sheet(), QStringLiteral("relationTask"));
    focus(tasks);
    EXPECT_EQ(press(QStringLiteral("alt+Down")), QStringLiteral("List with 401 items."));
    EXPECT_EQ(press(QStringLiteral("Down")), QStringLiteral("Tarefa 0."));
    const QString chosen = press(QStringLiteral("Return"));
    EXPECT_TRUE(chosen.endsWith(QStringLiteral("Tarefa combo box. | Tarefa 0."))) << chosen.toStdString();
    EXPECT_EQ(tasks->currentText(), QStringLiteral("Tarefa 0"));

    // Into the start's date, then on to its hour: nothing of the date's text.
    focus(need<QWidget>(sheet(), QStringLiteral("editorAllDay")));
    const QString start = press(QStringLiteral("Tab"));
    EXPECT_TRUE(start.startsWith(QStringLiteral("Início text."))) << start.toStdString();
    const QString hour = press(QStringLiteral("Tab"));
    EXPECT_FALSE(hour.contains(QStringLiteral("unselected"))) << hour.toStdString();

    // An end the day before the start.
    QLineEdit *end = nullptr;
    for (QLineEdit *field : sheet()->findChildren<QLineEdit *>())
        if (field->accessibleName() == QStringLiteral("Fim"))
            end = field;
    ASSERT_TRUE(end);
    focus(end);
    press(QStringLiteral("ctrl+a"));
    type(QStringLiteral("12/12/2026"));
    focus(need<QWidget>(sheet(), QStringLiteral("editorSave")));
    const QString refused = pressUntil(QStringLiteral("Return"), QStringLiteral("O fim deve ser posterior ao início."));
    EXPECT_EQ(reader->times(QStringLiteral("O fim deve ser posterior ao início."), 0), 1) << refused.toStdString();
    EXPECT_TRUE(refused.contains(QStringLiteral("Fim text."))) << refused.toStdString();
    EXPECT_TRUE(refused.endsWith(QStringLiteral("notification O fim deve ser posterior ao início.")))
        << refused.toStdString();
}
