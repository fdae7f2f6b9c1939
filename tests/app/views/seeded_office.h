/*
 * Builds an office in a temporary folder and walks its window through the sections and sheets,
 * calling a visitor at each stop. Office's constructor opens the store, commits furnish() to it in
 * one edit, then builds the services and the main window over that store. The tours drive the
 * window by section, click or sheet id, let the event loop settle, and hand the visitor a name
 * with the window or the dialog in front. The clock stands still at 20 April 2026, 9:00, and the
 * seeded dates are chosen around it, so what is past or coming does not change from run to run.
 */
#pragma once
// The program as main() builds it, over a world that looks lived in: a
// second space with several agents (long roles, every local function),
// tasks in every status with long titles, checklists, dependencies and a
// reception request, projects, clients, inbox requests, notes, runs in
// every state, finance entries, a table and knowledge pages. Screens are
// judged on it at the size the window opens.
#include "drive.h"
#include "finance/finance.h"

#include "agents/services/runner.h"
#include "agents/views/agents_screens.h"
#include "app/views/content_view.h"
#include "app/views/main_window.h"
#include "app/views/screen_table.h"
#include "architect/views/architect_screens.h"
#include "calendar/services/bridge.h"
#include "core/instant.h"
#include "platform/fake_http_client.h"
#include "platform/memory_secret_store.h"
#include "ui/screen_fit.h"
#include "core/bytes.h"
#include "world/campus.h"
#include "world/store.h"
#include "writes.h"

#include <QApplication>
#include <QDialog>
#include <QMenuBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <functional>
#include <memory>

namespace seeded {

// The counts are fixed words, not worked out from the tasks below: changing the seeded tasks does
// not change this text. It serves as the planner's local report.
inline QString longFunctionNote()
{
    return QStringLiteral("Relatório de hoje: 3 tarefas com prazo nos próximos três dias, 1 tarefa bloqueada à espera "
                          "do cliente, 2 pedidos por triar na Caixa de entrada e nenhum documento vencido.");
}

// A company's full legal name, as long as such names commonly are (75
// characters): every screen that shows the space's name must take it.
inline QString longSpaceName()
{
    return QStringLiteral("Padaria e Pastelaria Flor de Sal — Confeitaria Artesanal de Alcântara, Lda.");
}

// Fills the active space (a new one, with the long name) with records.
inline void furnish(World &w, Instant now)
{
    // The space is added before it is activated by its id, and what follows fills whichever space
    // is active.
    CampusSpace atelier = Campus::newSpace(longSpaceName(),
                                           QStringLiteral("Estúdio de comunicação para pequenas marcas"),
                                           QStringLiteral("paintbrush"));
    Campus::addSpace(w, atelier);
    Campus::activate(atelier.id, w);
    w.onboardingComplete = true;
    w.userName = QStringLiteral("Ana");

    // Three agents get a different local function each; the fourth is suspended and gets none
    // here, so both kinds appear in the lists.
    Bot writer(QStringLiteral("Beatriz Redatora"),
               QStringLiteral("Redação de conteúdos para redes sociais, newsletters e campanhas sazonais de clientes"),
               QStringLiteral("Conteúdos"), QStringLiteral("Azul"), QStringLiteral("Prepara propostas de texto"));
    writer.localFunction = LocalFunction::monthlyPlanning;
    Bot planner(QStringLiteral("Carlos Planeamento"), QStringLiteral("Coordenação de prazos e bloqueios"),
                QStringLiteral("Operações"), QStringLiteral("Lima"), QStringLiteral("Vigia prazos"));
    planner.localFunction = LocalFunction::deadlines;
    Bot money(QStringLiteral("Dora Finanças"), QStringLiteral("Acompanhamento financeiro"),
              QStringLiteral("Finanças"), QStringLiteral("Terracota"), QStringLiteral("Confere documentos"));
    money.localFunction = LocalFunction::financial;
    Bot resting(QStringLiteral("Eduardo Suspenso"), QStringLiteral("Apoio a eventos"), QStringLiteral("Eventos"),
                QStringLiteral("Lavanda"), QStringLiteral("Em pausa"));
    resting.suspended = true;
    // The list holds copies: a change to these locals after this line would not reach the world.
    // Their ids stay valid, and the tasks, runs and report below refer to the agents by them.
    w.bots = {writer, planner, money, resting};

    // Needs an active space, which the activation above provides; the optional is read without a
    // test.
    const QUuid space = *w.activeSpaceID;
    w.editWorkspace(space, [&](WorkspaceData &d) {
        // Records point to each other by id, so the order here matters: clients before the
        // projects that name them, projects before tasks, tasks before runs.
        WorkClient bakery(QStringLiteral("Padaria Estrela do Norte, Lda."));
        bakery.frequency = 3;
        WorkClient shop(QStringLiteral("Loja de Bicicletas Pedal Verde"));
        // A single name long enough to need several lines or a cut wherever a client is shown in a
        // narrow place.
        WorkClient club(QStringLiteral("Associação Cultural e Recreativa dos Amigos da Bicicleta e do Ciclismo Urbano "
                                       "de Lisboa e Vale do Tejo"));
        club.frequency = 1;
        d.clients = QList<WorkClient>{bakery, shop, club};

        WorkProject launch(QStringLiteral("Lançamento da coleção de primavera da Padaria Estrela"),
                           QStringLiteral("Campanha de três semanas em redes sociais e montra."));
        launch.clientID = bakery.id;
        WorkProject site(QStringLiteral("Novo sítio da Pedal Verde"));
        site.clientID = shop.id;
        d.projects = {launch, site};

        WorkTask brief(QStringLiteral("Rever o briefing da campanha de primavera com a equipa da padaria"));
        brief.status = WorkStatus::done;
        brief.projectID = launch.id;
        // Due on 22 April, two days after the clock, with one of its three checks done: a task
        // coming up and partly finished.
        WorkTask posts(QStringLiteral("Escrever as publicações da primeira semana de campanha nas redes sociais"));
        posts.agentID = writer.id;
        posts.projectID = launch.id;
        posts.priority = WorkPriority::high;
        posts.due = Days::local(2026, 4, 22);
        posts.checks = QList<WorkCheck>{WorkCheck(QStringLiteral("Rascunho"), true), WorkCheck(QStringLiteral("Revisão")),
                                        WorkCheck(QStringLiteral("Imagens"))};
        // Due on 17 April, three days before the clock, and still in progress: the overdue case.
        // It is held up twice over, by its dependency on the posts and by a written reason.
        WorkTask photos(QStringLiteral("Sessão fotográfica dos produtos da montra"));
        photos.status = WorkStatus::progress;
        photos.dependencyIDs = QList<QUuid>{posts.id};
        photos.blockedReason = QStringLiteral("À espera da confirmação da data pelo cliente");
        photos.due = Days::local(2026, 4, 17);
        // Has neither agent nor project; it asks for the reception instead.
        WorkTask triage(QStringLiteral("Distribuir os pedidos novos que chegaram por e-mail"));
        triage.receptionRequested = true;
        WorkTask newsletter(QStringLiteral("Newsletter de abril para os clientes da loja de bicicletas"));
        newsletter.agentID = writer.id;
        newsletter.status = WorkStatus::review;
        newsletter.projectID = site.id;
        // A subtask of the posts, given to its owner by name as text rather than through an
        // agent's id.
        WorkTask menu(QStringLiteral("Atualizar o menu sazonal"));
        menu.parentID = posts.id;
        menu.owner = QStringLiteral("Carlos Planeamento");
        WorkTask invoice(QStringLiteral("Conferir as faturas de fornecedores do trimestre"));
        invoice.agentID = money.id;
        invoice.priority = WorkPriority::urgent;
        // Copied in here, so a task's fields must be set above this line; the ids are still used
        // afterwards by the runs.
        d.tasks = {brief, posts, photos, triage, newsletter, menu, invoice};

        // The three requests differ in what they carry: one with mail details and a source, one
        // with a long title alone, one already processed.
        WorkInbox mail(QStringLiteral("Pedido de orçamento para cartões de visita e papel timbrado"), now,
                       QStringLiteral("De: Rui Costa <rui@exemplo.pt>\nData: Mon, 20 Apr 2026 08:12:00 +0100"),
                       QStringLiteral("E-mail · IMAP"));
        WorkInbox call(QStringLiteral("Ligar à florista sobre a decoração da montra para a semana da primavera e "
                                      "confirmar o orçamento das flores secas"),
                       now);
        WorkInbox old(QStringLiteral("Marcar reunião de balanço"), now);
        old.processed = true;
        d.inbox = {mail, call, old};

        // The first note belongs to the launch project, the second to none.
        d.notes = {WorkNote(QStringLiteral("Ideias para a campanha do Dia da Mãe: cabazes, bolos por encomenda e passatempos"),
                            QStringLiteral("Cabazes de pequeno-almoço, bolos por encomenda e um passatempo."), launch.id),
                   WorkNote(QStringLiteral("Contactos úteis"), QStringLiteral("Gráfica Aurora · 21 000 0000"))};
        // One event falls on the day after the clock's and one three days after it, the second
        // with a title too long for a small calendar cell.
        d.events = {WorkEvent(QStringLiteral("Reunião com a Padaria Estrela"), Days::local(2026, 4, 21, 10)),
                    WorkEvent(QStringLiteral("Sessão de fotografia na montra da Padaria Estrela do Norte com a equipa toda"),
                              Days::local(2026, 4, 23, 15))};
        // The bytes are just a PDF's opening line, with no pages behind it: enough for a listing
        // with a name and a size, not for a preview.
        d.attachments = QList<WorkAttachment>{
            WorkAttachment(QStringLiteral("Proposta comercial revista · campanha de primavera 2026 (versão final).pdf"),
                           Bytes(QByteArray("%PDF-1.4\n")), launch.id, std::nullopt, now)};

        // Each run agrees with its task: the newsletter is in review like its run, the briefing is
        // done like its run, and the failed run belongs to the posts, which are still to be done.
        // This one started at 8:00, an hour before the clock.
        AgentRun review(newsletter.id, writer.id, QStringLiteral("gpt-5-mini"), Days::local(2026, 4, 20, 8));
        review.state = RunState::review;
        review.output = QStringLiteral("Olá! Em abril, a Pedal Verde convida-te a redescobrir a cidade em duas rodas. "
                                       "Nesta edição: as novidades da oficina, um percurso à beira-rio e 10 % de "
                                       "desconto em acessórios até ao fim do mês.");
        review.inputTokens = 1840;
        review.outputTokens = 312;
        AgentRun failed(posts.id, writer.id, QStringLiteral("gpt-5-mini"), Days::local(2026, 4, 19, 17));
        failed.state = RunState::failed;
        failed.error = QStringLiteral("O serviço de IA não respondeu a tempo. Tenta novamente mais tarde.");
        AgentRun done(brief.id, writer.id, QStringLiteral("gpt-5-mini"), Days::local(2026, 4, 18, 11));
        done.state = RunState::done;
        // Oldest first: 18, 19 and 20 April.
        d.runs = QList<AgentRun>{done, failed, review};

        // Dated 9:00 on 20 April, the very moment the office's clock shows.
        d.localReports = QList<LocalReport>{
            LocalReport(planner.id, LocalFunction::deadlines, Days::local(2026, 4, 20, 9), longFunctionNote())};

        FinanceData book;
        // Still open: issued on 2 April and due on 2 May, twelve days after the clock. The other
        // two entries are settled, so the book shows both states, and both income and expense.
        FinanceEntry sale(QStringLiteral("Fatura FT 2026/41 · campanha de primavera"), 185000, FinanceKind::income,
                          Days::local(2026, 4, 2, 9));
        // Tied to the client by its name, not by its id; taking the name from the record keeps the
        // two the same.
        sale.entity = bakery.name;
        sale.due = Days::local(2026, 5, 2, 9);
        FinanceEntry rent(QStringLiteral("Renda do estúdio e despesas de condomínio do primeiro trimestre de 2026"), 65000,
                          FinanceKind::expense, Days::local(2026, 4, 1, 9));
        rent.entity = QStringLiteral("Imobiliária Horizonte Atlântico, Sociedade Unipessoal, Lda.");
        rent.state = PaymentState::settled;
        rent.paidDate = Days::local(2026, 4, 1, 9);
        // Dated in February, so periods before the current month have something to show.
        FinanceEntry older(QStringLiteral("Fatura FT 2026/12"), 92000, FinanceKind::income, Days::local(2026, 2, 10, 9));
        older.state = PaymentState::settled;
        book.entries = {sale, rent, older};
        book.showOnDashboard = true;
        d.finance = book;

        WorkTable prices(QStringLiteral("Tabela de preços de serviços de design"));
        // Clears any rows the new table starts with, so it holds exactly the three services named
        // below.
        prices.rows.clear();
        const QStringList names{QStringLiteral("Logótipo"), QStringLiteral("Cartões de visita"),
                                QStringLiteral("Gestão mensal de redes sociais")};
        for (const QString &n : names) {
            // Cells are stored by column id, not by position. Indexes 0 and 2 need a new table to
            // start with at least three columns; the column between them is left blank.
            WorkRow row = WorkRow::newRow();
            row.setCell(prices.columns[0].id, n);
            row.setCell(prices.columns[2].id, QStringLiteral("450"));
            prices.rows.append(row);
        }
        d.tables = QList<WorkTable>{prices};

        // The total is text with its currency in a field apart, and the single line asks for
        // twelve of a product with a long name.
        LocalOrder order(QStringLiteral("Encomenda de cabazes de pequeno-almoço para o Dia da Mãe · Padaria Estrela do Norte"),
                         QStringLiteral("#1042"), Days::local(2026, 4, 18, 15));
        order.shop = QStringLiteral("pedal-verde.myshopify.com");
        order.items = QList<OrderLine>{OrderLine(QStringLiteral("Cabaz grande com pão de deus, compota caseira e sumo natural"), 12)};
        order.total = QStringLiteral("342.50");
        order.currency = QStringLiteral("EUR");
        order.financialStatus = QStringLiteral("PAID");
        d.orders = QList<LocalOrder>{order};

        Knowledge tone(QStringLiteral("Tom de voz da Padaria Estrela do Norte nas redes sociais e na newsletter mensal"),
                       QStringLiteral("Próximo, caloroso e sem exageros. Fala de fornadas, não de produtos."), now);
        tone.clientID = bakery.id;
        d.knowledge = QList<Knowledge>{tone};
    });
}

// The program's window over a store in a temporary folder, seeded.
struct Office : Lookups<> {
    // Destroyed in reverse order: the window first, then the services, calendar, runner and store,
    // and the folder last, once nothing uses its files. Keep new members in that order of need.
    QTemporaryDir dir;
    FixedClock clock{Days::local(2026, 4, 20, 9)};
    MemorySecretStore secrets; // no AI key: the team's local routines show
    FakeHttpClient http;       // nothing is sent: the chat only opens
    std::unique_ptr<Store> store;
    std::unique_ptr<AgentRunner> runner;
    std::unique_ptr<CalendarBridge> calendar;
    std::unique_ptr<Services> services;
    std::unique_ptr<MainWindow> window;

    Office()
    {
        store = std::make_unique<Store>(Store::Options{dir.path(), &clock});
        drive::follow(*store);
        // Read once, so the records stamped with it share one instant.
        const Instant now = clock.now();
        committed(*store, [&](World &w) { furnish(w, now); });
        runner = std::make_unique<AgentRunner>();
        calendar = std::make_unique<CalendarBridge>();
        // The services refer to the objects above rather than own them. They live in the Office,
        // not in the window, so a test can drop the window and build another over the same store.
        services = std::make_unique<Services>(Services{*store, store->clock(), *runner, *calendar, &http, &secrets});
        window = std::make_unique<MainWindow>(*services);
        // As main() shows it, at the size it opens with.
        window->show();
        settle();
    }
    ~Office()
    {
        // Closed ahead of the other members so that the turn below, where deferred work runs,
        // still finds the store and services alive.
        window.reset();
        drive::settle();
    }

    // The window's content as the window opens: 1050 × 720 times the
    // desktop's text size, as far as the screen has the room.
    QSize opening() const
    {
        // The height the menu bar asks for, which does not depend on its having been laid out.
        const int menu = window->menuBar()->sizeHint().height();
        // The menu's height comes off the room first, because the content sits under it. With a
        // room of 911 × 512 and a menu 24 high, an opening content of 1050 × 720 is cut to 911 ×
        // 488.
        return MainWindow::openingContent().boundedTo(Kit::screenRoom(window.get()) - QSize(0, menu));
    }
    // The window with its content at `content` (the menu bar comes on top).
    void show(QSize content)
    {
        window->show();
        // The window is resized, not the content: for a content of 1050 × 720 under a menu 24 high
        // it becomes 1050 × 744.
        window->resize(content.width(), content.height() + window->menuBar()->sizeHint().height());
        settle();
    }
    // Belongs to the current window; after the window is replaced, ask for it again instead of
    // keeping the pointer.
    ContentView *content() const { return window->content(); }
    void openSection(SectionId section)
    {
        content()->openSection(section);
        settle();
    }
    // Screens rebuild on the next turn and their layouts settle a level a
    // turn: a few more turns than a click needs.
    static void settle()
    {
        for (int i = 0; i < 4; ++i)
            drive::settle();
    }
    // Asked of the current window at each call, so lookups follow a window that a test has put in
    // place of the first.
    const QObject *lookIn() const override { return window.get(); }
    // The sheet in front of the window, if any.
    static QDialog *sheet() { return qobject_cast<QDialog *>(QApplication::activeModalWidget()); }
    // Rejects the dialog in front, as Escape would, so nothing in it is accepted. With no sheet
    // open it just lets the loop settle, which is why the tours can call it after each stop
    // without asking first.
    static void closeSheet()
    {
        if (QDialog *front = sheet())
            front->reject();
        settle();
    }
};

// What a stop of the tour shows: the window, or the sheet open over it.
using Visit = std::function<void(const QString &name, QWidget *shown)>;

// Every section of the command centre (the task area also as a list and a
// grid), then the living office.
inline void visitScreens(Office &office, const Visit &at)
{
    // Filled by the same registerAll as the program's, so a section registered there joins the
    // tour, in registry order, with no change here.
    ScreenRegistry registry;
    ScreenTable::registerAll(registry);
    int n = 0;
    for (const SectionEntry &s : registry.sections()) {
        office.openSection(s.id);
        // The number is padded to two digits and the title lowered and hyphenated, accents kept:
        // "Caixa de entrada" in fourth place gives "section-04-caixa-de-entrada".
        at(QStringLiteral("section-%1-%2")
               .arg(++n, 2, 10, QLatin1Char('0'))
               .arg(Sections::title(s.id).toLower().replace(u' ', u'-')),
           office.window.get());
    }
    office.openSection(SectionId::tasks);
    drive::click(office.find<QPushButton>(QStringLiteral("taskViewList")));
    // The 02 here and in the grid's name is written out, not counted: it agrees with the loop's
    // number while the tasks are registered second.
    at(QStringLiteral("section-02-tarefas-lista"), office.window.get());
    // The list is chosen first and the grid switched on from it. The task area is left that way
    // when the tour ends.
    drive::click(office.find<QPushButton>(QStringLiteral("taskGridToggle")));
    Office::settle();
    at(QStringLiteral("section-02-tarefas-grelha"), office.window.get());
    // The tour must start in the command centre, since this click toggles: the check below would
    // fail from the office. The second click puts the window back as it was.
    drive::click(office.find<QPushButton>(QStringLiteral("modeToggle")));
    Office::settle();
    EXPECT_FALSE(office.content()->management());
    at(QStringLiteral("office"), office.window.get());
    drive::click(office.find<QPushButton>(QStringLiteral("modeToggle")));
    Office::settle();
}

// A sheet of a section, reached by clicking the widget named `opener`.
struct SectionSheet {
    SectionId section;
    // The same name can serve several sections: "newRecordButton" opens a task, project, event or
    // inbox editor, depending on the section shown.
    QString opener;
    // Without its prefix: "finance-editor" reaches the visitor as "sheet-finance-editor", the name
    // tests look for.
    QString name;
};

// Kept by hand, unlike the sections: a new sheet is toured once it has a row here. The review of
// an agent run has none because its button's name varies; visitSheets looks for it by prefix.
inline QList<SectionSheet> sectionSheets()
{
    const auto sheet = [](SectionId section, const char *opener, const char *name) {
        return SectionSheet{section, QString::fromLatin1(opener), QString::fromLatin1(name)};
    };
    return {
        sheet(SectionId::tasks, "newRecordButton", "task-editor"),
        sheet(SectionId::projects, "newRecordButton", "project-editor"),
        sheet(SectionId::agenda, "newRecordButton", "event-editor"),
        sheet(SectionId::inbox, "newRecordButton", "inbox-editor"),
        sheet(SectionId::clients, "newClient", "client-editor"),
        sheet(SectionId::finance, "financeNew", "finance-editor"),
        sheet(SectionId::library, "newPageButton", "knowledge-editor"),
        sheet(SectionId::tables, "openTableButton", "table-editor"),
        sheet(SectionId::team, "teamManage", "team-editor"),
        sheet(SectionId::connections, "cardMailButton", "mail-sheet"),
        sheet(SectionId::connections, "cardMoloniButton", "moloni-sheet"),
        sheet(SectionId::connections, "cardShopifyButton", "shopify-sheet"),
        sheet(SectionId::connections, "cardOrdersButton", "orders-sheet"),
        sheet(SectionId::connections, "cardFilesButton", "files-sheet"),
        sheet(SectionId::connections, "cardRemindersButton", "reminders-sheet"),
    };
}

// Every sheet of the window, the main sheets of the sections, and the
// review of an agent run with its exact context closed and open. Each is
// closed again after its visit.
inline void visitSheets(Office &office, const Visit &at)
{
    // The person's sheet is not among these: it needs someone to be about, so it is opened below
    // by interacting with a character.
    const QString windowSheets[] = {ScreenTable::campus, ScreenTable::team, ArchitectViews::editorSheet,
                                    ArchitectViews::chatSheet, AgentsViews::peopleSheet};
    for (const QString &id : windowSheets) {
        office.content()->present(id);
        Office::settle();
        // Not fatal, so one sheet that fails to open is reported and the tour goes on to the
        // others.
        EXPECT_TRUE(office.content()->presents(id)) << id.toStdString();
        if (QDialog *front = Office::sheet())
            at(QStringLiteral("sheet-") + id, front);
        Office::closeSheet();
    }
    office.content()->interact(QStringLiteral("Arquiteto"));
    Office::settle();
    if (QDialog *front = Office::sheet())
        at(QStringLiteral("sheet-person"), front);
    Office::closeSheet();

    for (const SectionSheet &s : sectionSheets()) {
        // The section is opened anew for each row, even when the last row used the same one, so
        // the opener is looked up on a screen that is showing.
        office.openSection(s.section);
        drive::click(office.find<QPushButton>(s.opener));
        Office::settle();
        QDialog *front = Office::sheet();
        EXPECT_TRUE(front) << s.name.toStdString();
        if (front)
            at(QStringLiteral("sheet-") + s.name, front);
        Office::closeSheet();
    }

    office.openSection(SectionId::agents);
    QPushButton *prepare = nullptr;
    // The button's name ends in a part that varies, so the first one with the prefix is taken,
    // whichever agent it belongs to.
    for (QPushButton *b : every<QPushButton>(office.window.get()))
        if (!prepare && b->objectName().startsWith(QStringLiteral("agentsPrepare_")))
            prepare = b;
    drive::click(required(prepare, QStringLiteral("a QPushButton \"agentsPrepare_…\"")));
    Office::settle();
    if (QDialog *front = Office::sheet()) {
        at(QStringLiteral("sheet-context-review"), front);
        // Unfolds the context inside the same dialog, so the second visit judges the same sheet
        // with more to fit in it.
        drive::click(need<QToolButton>(front, QStringLiteral("contextReviewShowContext")));
        Office::settle();
        at(QStringLiteral("sheet-context-review-open"), front);
    }
    Office::closeSheet();
}

} // namespace seeded
