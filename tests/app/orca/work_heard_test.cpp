// The rest of the work heard through Orca: the task board and its grid, a
// user table and its column-kind picker, a knowledge page, an agent's run
// and its outcome, and a backup restored.
#include "heard.h"
#include "http_standin.h"

#include "../../agents/ai_standin.h"
#include "platform/ai_key.h"

#include <QFile>

namespace {

using WorkHeard = Heard;

} // namespace

// The board is a list of its cards, each said with its status and place, and
// again with the status chosen from its menu; the grid a table, each row
// said as the arrows reach it.
TEST_F(WorkHeard, TheTaskBoardAndItsGridAreHeardCardByCard)
{
    if (!orca::heard())
        return;
    seed([](World &w) {
        WorkspaceData d = w.workspace();
        for (int i = 0; i < 6; ++i) {
            WorkTask t(QStringLiteral("Tarefa %1").arg(i));
            t.status = WorkStatus(i % 4);
            d.tasks.append(t);
        }
        w.work = d;
    });
    ASSERT_TRUE(open());
    EXPECT_TRUE(openSection(QStringLiteral("Tarefas")).contains(QStringLiteral("Tarefas form")));
    EXPECT_EQ(focus(find<QWidget>(QStringLiteral("taskBoard"))), QStringLiteral("Quadro. | List with 6 items."));
    const QString card = press(QStringLiteral("Down"));
    EXPECT_TRUE(card.startsWith(QStringLiteral("Tarefa "))) << card.toStdString();
    EXPECT_TRUE(card.contains(QStringLiteral(" de "))) << card.toStdString();
    // Its status menu opens on the status it has; the one chosen is heard
    // with the card, in its new place, once written.
    const QString title = card.section(QStringLiteral(". | "), 0, 0);
    const QString status = card.section(QStringLiteral(". | "), 1).section(QStringLiteral(" · "), 0, 0);
    ASSERT_EQ(status, QStringLiteral("Por fazer")) << card.toStdString();
    const QString menu = press(QStringLiteral("space"));
    EXPECT_TRUE(menu.contains(QStringLiteral("Por fazer."))) << menu.toStdString();
    EXPECT_EQ(press(QStringLiteral("Down")), QStringLiteral("Em curso."));
    const QString chosen = pressUntil(QStringLiteral("Return"), QStringLiteral("Em curso · "));
    EXPECT_TRUE(chosen.endsWith(QStringLiteral(" | ") + title + QStringLiteral(". | Em curso · Tu · Normal · 2 de 3.")))
        << chosen.toStdString();

    focus(find<QWidget>(QStringLiteral("taskGridToggle")));
    press(QStringLiteral("space"));
    EXPECT_EQ(focus(find<QWidget>(QStringLiteral("taskGridTable"))),
              QStringLiteral("Grelha. | table with 6 rows 6 columns. | Tarefas."));
    const QString row = press(QStringLiteral("Down"));
    EXPECT_TRUE(row.startsWith(QStringLiteral("Tarefa "))) << row.toStdString();
}

// A new table: the kind picker says each new kind as the arrows change it,
// and a column added says so, where the keyboard stays.
TEST_F(WorkHeard, ATablesColumnKindAndAddedColumnAreSaid)
{
    if (!orca::heard())
        return;
    seed();
    ASSERT_TRUE(open());
    openSection(QStringLiteral("Tabelas"));
    focus(find<QWidget>(QStringLiteral("newTableButton")));
    const QString opened = press(QStringLiteral("Return"), 2500);
    EXPECT_TRUE(opened.endsWith(QStringLiteral("Nome da tabela text."))) << opened.toStdString();
    const QString kind = focus(needAll<QWidget>(sheet(), QStringLiteral("columnKindPicker")).value(1));
    EXPECT_TRUE(kind.contains(QStringLiteral("Tipo combo box. | Estado."))) << kind.toStdString();
    EXPECT_EQ(press(QStringLiteral("Down")), QStringLiteral("notification Funcionário."));
    focus(need<QWidget>(sheet(), QStringLiteral("addColumnButton")));
    EXPECT_EQ(press(QStringLiteral("Return")), QStringLiteral("notification Coluna 4 adicionada: Coluna 4."));
}

// A knowledge page: opens in its title, and saved, says so where the
// keyboard lands.
TEST_F(WorkHeard, AKnowledgePageSavedIsSaid)
{
    if (!orca::heard())
        return;
    seed();
    ASSERT_TRUE(open());
    openSection(QStringLiteral("Biblioteca"));
    focus(find<QWidget>(QStringLiteral("newPageButton")));
    const QString opened = press(QStringLiteral("Return"), 2500);
    EXPECT_TRUE(opened.endsWith(QStringLiteral("Título text."))) << opened.toStdString();
    type(QStringLiteral("Guia"));
    press(QStringLiteral("Tab"));
    EXPECT_EQ(press(QStringLiteral("Tab")), QStringLiteral("Texto text."));
    type(QStringLiteral("Sem emojis"));
    focus(need<QWidget>(sheet(), QStringLiteral("saveButton")));
    const QString saved = pressUntil(QStringLiteral("Return"), QStringLiteral("Página guardada."));
    EXPECT_TRUE(saved.endsWith(QStringLiteral("Nova página push button. | notification Página guardada.")))
        << saved.toStdString();
    EXPECT_EQ(reader->times(QStringLiteral("Página guardada."), 0), 1);
}

// An agent's run: started from its review sheet, the keyboard rests on
// "Cancelar execução" while it runs, then goes to its result, where the
// outcome is said once.
TEST_F(WorkHeard, AnAgentsRunAndItsOutcomeAreSaidWhereTheKeyboardGoes)
{
    if (!orca::heard())
        return;
    HttpStandIn server;
    qputenv("OPENAI_BASE_URL", server.url(QStringLiteral("/v1")).toEncoded());
    AIKey::save(secrets, QStringLiteral("sk-vista"));
    preferences.set(Setting::aiModel, QStringLiteral("gpt-4.1-mini"));
    const QByteArray reply =
        ai::response({ai::message({ai::text(QStringLiteral("Rascunho"))})}, "\"completed\"", ai::usage(700, 40));
    server.handler = [reply](const HttpStandIn::Request &) {
        HttpStandIn::Reply r{200, reply};
        r.delayMs = 2000;
        return r;
    };
    const Bot marta{QStringLiteral("Marta"), QStringLiteral("Design"), QStringLiteral("Criação"), QStringLiteral("Azul"),
                    QStringLiteral("Escreve posts curtos")};
    seed([&](World &w) {
        w.bots = {marta};
        WorkspaceData d = w.workspace();
        WorkTask post(QStringLiteral("Post"));
        post.agentID = marta.id;
        post.owner = marta.name;
        d.tasks = {post};
        w.work = d;
    });
    ASSERT_TRUE(open());
    openSection(QStringLiteral("Agentes"));
    focus(needPrefixed<QWidget>(window.get(), QStringLiteral("agentsPrepare_")).value(0));
    const QString review = press(QStringLiteral("Return"), 2500);
    EXPECT_TRUE(review.contains(QStringLiteral("Rever antes de enviar à IA dialog"))) << review.toStdString();
    focus(need<QWidget>(sheet(), QStringLiteral("contextReviewStart")));
    const QString ran = pressUntil(QStringLiteral("Return"), QStringLiteral("Para aprovação: Post"));
    EXPECT_TRUE(ran.contains(QStringLiteral("Cancelar execução push button."))) << ran.toStdString();
    EXPECT_TRUE(ran.endsWith(QStringLiteral("Ver resultado collapsed push button. | notification Para aprovação: Post.")))
        << ran.toStdString();
    EXPECT_EQ(reader->times(QStringLiteral("Para aprovação: Post"), 0), 1);
    qunsetenv("OPENAI_BASE_URL");
}

// A copy of the campus restored through the file panel and its question:
// that it started and that it ended are said in the window.
TEST_F(WorkHeard, ABackupRestoredIsSaidFromStartToEnd)
{
    if (!orca::heard())
        return;
    seed();
    const QString copy = dir.path() + QStringLiteral("/copia.json");
    store->exportWorld(copy);
    drive::until([&] { return QFile::exists(copy); }, 20000, "the copy to be written");
    ASSERT_TRUE(open());
    focus(find<QWidget>(QStringLiteral("spaceButton")));
    const QString campus = press(QStringLiteral("Return"), 2500);
    EXPECT_TRUE(campus.contains(QStringLiteral("Os teus espaços dialog"))) << campus.toStdString();
    focus(need<QWidget>(sheet(), QStringLiteral("restoreCopy")));
    const QString panel = press(QStringLiteral("Return"), 3000);
    EXPECT_TRUE(panel.contains(QStringLiteral("Repor cópia dialog"))) << panel.toStdString();
    type(copy);
    const QString asked = press(QStringLiteral("Return"), 3000);
    EXPECT_TRUE(asked.startsWith(QStringLiteral("alert Repor o campus?"))) << asked.toStdString();
    EXPECT_EQ(press(QStringLiteral("Tab")), QStringLiteral("Repor push button."));
    const QString restored = pressUntil(QStringLiteral("Return"), QStringLiteral("Cópia do campus reposta."), 3000);
    EXPECT_TRUE(restored.contains(QStringLiteral("notification A repor a cópia do campus: a ler o ficheiro…")))
        << restored.toStdString();
    EXPECT_TRUE(restored.endsWith(QStringLiteral("notification Cópia do campus reposta."))) << restored.toStdString();
    EXPECT_EQ(reader->times(QStringLiteral("Cópia do campus reposta."), 0), 1);
}
