#include "testing.h"
#include "connector_screen.h"
#include "drive.h"
#include "focus_trail.h"
#include "store_fixtures.h"
#include "../moloni_standin.h"

#include "agents/services/runner.h"
#include "core/json_impl.h"
#include "calendar/services/bridge.h"
#include "finance/book.h"
#include "finance/views/finance_view.h"
#include "moloni/services/moloni_vault.h"
#include "moloni/views/moloni_view.h"
#include "platform/memory_secret_store.h"
#include "platform/qt_http_client.h"
#include "ui/kit.h"
#include "world/store.h"
#include "writes.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QVBoxLayout>

namespace {

// Members are destroyed in reverse order, so the order here matters: the store uses the clock and
// the directory and comes after both, and the window comes after the services handed to the view
// inside it. A new member that the view uses belongs above the window.
struct MoloniScreen : ::testing::Test, Lookups<> {
    QTemporaryDir dir;
    FixedClock clock{Days::local(2026, 3, 10, 9, 30)};
    std::unique_ptr<Store> store;
    AgentRunner runner;
    CalendarBridge calendar;
    MemorySecretStore secrets;
    QtHttpClient http;
    MoloniStandIn moloni;
    QWidget window;
    // Both pointers become null by themselves when the dialog is deleted, the view being inside
    // it. That lets open() and TearDown() delete the sheet without asking whether a test already
    // did, and lets waitIdle() notice that the view is gone.
    QPointer<QDialog> sheet;
    QPointer<MoloniView> view;
    QUuid space;

    void SetUp() override
    {
        // Set before open() builds the view. The variable belongs to the whole process, so
        // TearDown() has to take it away again or later tests would inherit the address of a
        // server that no longer runs.
        qputenv("OMBREL_MOLONI_BASE_URL", moloni.base().toUtf8());
        store = std::make_unique<Store>(Store::Options{dir.path(), &clock});
        drive::follow(*store);
        // Dereferenced without a check: the tests rely on a new store having an active space.
        space = *store->world().activeSpaceID;
        // The sample company: two sales invoices in euros, a draft, and two supplier invoices.
        moloni.invoices[240311] = {
            {.id = 905112734, .number = 1042, .net = "221.4", .entity = QStringLiteral("Cliente Exemplo, S.A.")},
            {.id = 905098812, .number = 317, .date = QStringLiteral("2026-03-01T00:00:00+0000"), .net = "123",
             .entity = QStringLiteral("Ana Costa"), .expiration = std::nullopt},
            {.id = 905099000, .number = -1, .status = 0, .net = "50"},
        };
        moloni.supplierInvoices[240311] = {
            {.id = 905120977, .number = 88, .net = "1483.38", .entity = QStringLiteral("Fornecedor de Materiais, Lda")},
            {.id = 905071450, .number = 87, .date = QStringLiteral("2026-02-25T00:00:00+0000"), .net = "97.94",
             .entity = QStringLiteral("Energia & Serviços, S.A.")},
        };
        window.resize(760, 900);
        window.show();
    }
    void TearDown() override
    {
        // Goes before the fixture's members are destroyed, while the store, clock and HTTP client
        // that the view was built with still exist. Deleting a null pointer does nothing, so a
        // test may have deleted the sheet itself.
        delete sheet;
        qunsetenv("OMBREL_MOLONI_BASE_URL");
    }

    // As the connections hub shows it: inside a sheet over the window.
    void open()
    {
        // A second call replaces the sheet. The view inside goes with it, so pointers to widgets
        // of the earlier sheet must not be kept across open().
        delete sheet;
        sheet = new QDialog(&window);
        auto *stack = Kit::sheetStack(sheet, 640);
        view = new MoloniView(Services{*store, clock, runner, calendar, &http, &secrets}, space, sheet);
        stack->addWidget(view);
        Kit::openSheet(sheet);
        drive::settle();
    }
    const QObject *lookIn() const override { return view.data(); }
    QPushButton *button(const char *name, Here at = {}) const
    {
        return find<QPushButton>(name, at);
    }
    // Whether the widget `name`, which the screen always holds, is shown: a
    // state the screen is in. A missing widget ends the test.
    bool shown(const char *name, Here at = {}) const
    {
        // Asks whether the widget would be visible if the view were, so the answer depends on the
        // screen's own hiding and showing and not on whether the window system has put the sheet
        // up yet.
        return find(QLatin1String(name), at)->isVisibleTo(view);
    }
    // The text the label `name` shows (none while hidden).
    QString text(const char *name, Here at = {}) const
    {
        // A hidden label and a shown but empty one both give an empty string, so a comparison with
        // QString() means that the user reads nothing there, not that the label is hidden.
        auto *label = find<QLabel>(QLatin1String(name), at);
        return label->isVisibleTo(view) ? label->text() : QString();
    }
    // Clears each field before typing, so values left from an earlier attempt are replaced and not
    // added to.
    void fill(const QString &id, const QString &secret, const QString &user, const QString &password)
    {
        const std::pair<const char *, QString> fields[] = {
            {"moloniClientID", id}, {"moloniSecret", secret}, {"moloniUser", user}, {"moloniPassword", password}};
        for (const auto &[name, value] : fields) {
            find<QLineEdit>(name)->clear();
            drive::type(find<QLineEdit>(name), value);
        }
    }
    // A view that was deleted counts as idle, otherwise a wait that outlives its sheet would run
    // on to the time limit. The check calls through the pointer afresh each time for the same
    // reason.
    void waitIdle(Here at = {})
    {
        drive::until([this] { return !view || !view->busy(); }, 20000, "the job to end", at);
        drive::settle();
    }
    // The assertion leaves only this helper when the button is disabled: the failure is recorded,
    // nothing is clicked, and the calling test carries on with its next line. Use it for buttons
    // that start a job and drive::click alone when the state during the job matters.
    void run(const char *buttonName, Here at = {})
    {
        ASSERT_TRUE(button(buttonName, at)->isEnabled()) << buttonName;
        drive::click(button(buttonName, at), at);
        waitIdle(at);
    }
    void connectAccount()
    {
        open();
        fill(moloni.developerID, moloni.secret, moloni.user, moloni.password);
        run("moloniConnect");
    }
    // Reads the texts from the model and not from the painted list, so rows scrolled out of sight
    // are included, in model order.
    QStringList rows() const
    {
        QStringList out;
        const QAbstractItemModel *m = find<QListView>("moloniRows")->model();
        for (int i = 0; i < m->rowCount(); ++i)
            out << m->index(i, 0).data().toString();
        return out;
    }
    // Reads the store anew at each call and returns a value, so a result kept in a variable stays
    // as it was while later imports change the book.
    FinanceData book() const { return FinanceBook::financial(store->world().data(space)); }
    // Does nothing unless OMBREL_GALLERY_DIR is set, so ordinary runs write no pictures.
    void snapshot(const QString &name) const
    {
        const QString folder = qEnvironmentVariable("OMBREL_GALLERY_DIR");
        if (!folder.isEmpty()) {
            QDir().mkpath(folder);
            sheet->grab().save(folder + u'/' + name + QStringLiteral(".png"));
        }
    }
};

} // namespace

// Follows one account from the empty form to a third import. The steps build on each other: the
// second and third imports are judged against the entries the first one left, so the order of the
// blocks cannot be changed.
TEST_F(MoloniScreen, ConnectsChoosesPreviewsAndImportsOnce)
{
    open();
    EXPECT_EQ(text("moloniStatus"), QStringLiteral("Por configurar"));
    EXPECT_FALSE(button("moloniConnect")->isEnabled());
    fill(moloni.developerID, moloni.secret, moloni.user, QStringLiteral(" "));
    EXPECT_TRUE(button("moloniConnect")->isEnabled()); // a blank is typed text
    // Emptied from code and not by typing: the button has to follow the field's content however it
    // changes.
    find<QLineEdit>("moloniPassword")->clear();
    EXPECT_FALSE(button("moloniConnect")->isEnabled());
    drive::type(find<QLineEdit>("moloniPassword"), moloni.password);
    snapshot(QStringLiteral("moloni-form"));

    run("moloniConnect");
    EXPECT_EQ(text("moloniError"), QString());
    EXPECT_EQ(text("moloniStatus"), QStringLiteral("Ligação testada"));
    EXPECT_EQ(text("moloniNotice"), QStringLiteral("Conta ligada. Escolhe a empresa deste espaço."));
    EXPECT_FALSE(shown("moloniClientID"));
    EXPECT_TRUE(find<QLineEdit>("moloniPassword")->text().isEmpty());
    EXPECT_TRUE(find<QLineEdit>("moloniSecret")->text().isEmpty());
    const auto stored = MoloniVault::load(&secrets, space);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->secret, moloni.secret);
    // The stored item is searched as raw bytes, so the password would be found under whatever name
    // it had been kept. The assertion on the loaded credentials above guarantees that there is an
    // item for begin() to point at.
    EXPECT_EQ(secrets.items.begin().value().indexOf(moloni.password.toUtf8()), -1);
    EXPECT_EQ(drive::entries(find<QComboBox>("moloniCompany")),
              (QStringList{QStringLiteral("Escolhe uma empresa"), QStringLiteral("Oficina Exemplo, Lda"),
                           QStringLiteral("Comércio Teste Unipessoal, Lda")}));
    // The list ends with the fixed clock's year, 2026, which is also the one selected at first.
    EXPECT_EQ(drive::entries(find<QComboBox>("moloniYear")),
              (QStringList{"2020", "2021", "2022", "2023", "2024", "2025", "2026"}));
    EXPECT_EQ(find<QComboBox>("moloniYear")->currentText(), QStringLiteral("2026"));
    // The company list opens on its prompt, which is not a company, so there is nothing to fetch
    // for yet.
    EXPECT_FALSE(button("moloniFetch")->isEnabled());

    drive::choose(find<QComboBox>("moloniCompany"), QStringLiteral("Oficina Exemplo, Lda"));
    run("moloniFetch");
    EXPECT_EQ(text("moloniError"), QString());
    EXPECT_TRUE(shown("moloniReview"));
    // Four of the five seeded documents: sales invoices 1042 and 317 and supplier invoices 88 and
    // 87. The draft with status 0 is not among them but is the one reference counted in the
    // archive note.
    EXPECT_EQ(text("moloniReviewTitle"), QStringLiteral("Revisão · 4 faturas fechadas · 2026"));
    EXPECT_EQ(text("moloniArchiveNote"),
              QStringLiteral("Rascunhos/anulados: os documentos correspondentes já importados serão arquivados "
                             "(recuperáveis). Referências detetadas: 1."));
    EXPECT_EQ(rows(), (QStringList{QStringLiteral("Fatura 1042"), QStringLiteral("Fatura 317"),
                                   QStringLiteral("Fatura fornecedor 88"), QStringLiteral("Fatura fornecedor 87")}));
    snapshot(QStringLiteral("moloni-review"));

    // An approval whose commit fails changes nothing and keeps the preview.
    {
        // The inner braces end the lock's life before the next approval, which needs the database
        // free to succeed.
        DatabaseLock lock(dir.path());
        run("moloniApprove");
    }
    // The screen must show the store's own message, so the comparison has to come before
    // clearError() empties it.
    EXPECT_EQ(text("moloniError"), *store->error());
    EXPECT_TRUE(book().entries.isEmpty());
    EXPECT_TRUE(shown("moloniReview"));
    EXPECT_TRUE(button("moloniApprove")->isEnabled());
    store->clearError();

    run("moloniApprove");
    EXPECT_EQ(text("moloniError"), QString());
    EXPECT_EQ(text("moloniNotice"),
              QStringLiteral("4 documentos importados. Consulta Financeiro para confirmar pagamentos."));
    EXPECT_FALSE(shown("moloniReview"));
    const FinanceData first = book();
    ASSERT_EQ(first.entries.size(), 4);
    // Net amounts become whole cents: "221.4" gives 22140, not 2214, although it has one decimal,
    // and "1483.38" gives 148338.
    EXPECT_EQ(pluck(first.entries, &FinanceEntry::cents), (QList<qint64>{22140, 12300, 148338, 9794}));
    // Index 2 is the first supplier invoice, after the two sales, and so an expense.
    EXPECT_EQ(first.entries[2].kind, FinanceKind::expense);
    EXPECT_EQ(first.companyID, 240311);
    EXPECT_EQ(first.companyName, QStringLiteral("Oficina Exemplo, Lda"));
    EXPECT_EQ(first.importedAt, clock.now());
    // Only the beginning is compared; what follows the company name is left open.
    EXPECT_TRUE(text("moloniLastImport").startsWith(QStringLiteral("Última importação: Oficina Exemplo, Lda · ")));
    snapshot(QStringLiteral("moloni-imported"));

    // The user settles one; a second import changes no entry and keeps that.
    committed(*store, [&](World &w) {
        w.editWorkspace(space, [](WorkspaceData &d) {
            FinanceBook::editFinance(d, [](FinanceData &f) { f.entries[0].state = PaymentState::settled; });
        });
    });
    run("moloniFetch");
    run("moloniApprove");
    FinanceData second = book();
    ASSERT_EQ(second.entries.size(), 4);
    // Equal ids in equal order show that the second import recognised the stored entries and did
    // not replace them with new ones.
    EXPECT_EQ(pluck(second.entries, &FinanceEntry::id), pluck(first.entries, &FinanceEntry::id));
    EXPECT_EQ(second.entries[0].state, PaymentState::settled);
    // Puts the one deliberate difference back in this local copy, so that comparing the encoded
    // lists covers every other encoded field at once. It also shows that a newly imported entry
    // starts as unknown.
    second.entries[0].state = PaymentState::unknown;
    EXPECT_EQ(json::encode(second.entries), json::encode(first.entries));

    // Annulled later: the approval archives the stored entry.
    moloni.invoices[240311][1].status = 2;
    run("moloniFetch");
    // Invoice 317 now has status 2 and leaves the closed ones, so 4 becomes 3; the draft was not
    // counted before either.
    EXPECT_EQ(text("moloniReviewTitle"), QStringLiteral("Revisão · 3 faturas fechadas · 2026"));
    run("moloniApprove");
    // The entry keeps its place at index 1 and is marked, not removed.
    EXPECT_TRUE(book().entries[1].archived);
}

// Goes from refusals of what was typed, which store nothing, to a failure after the login has
// succeeded, which does store the credentials. The vault is therefore checked as empty before the
// last part begins.
TEST_F(MoloniScreen, ARefusedConnectKeepsTheFormButThePassword)
{
    open();
    // Refused for what was typed: said under the field to mend, with the
    // keyboard there, and not on the sheet's line.
    struct Case {
        QString secret, password;
        // Name of the input that should get the keyboard; the label with the message has the same
        // name with "Refused" added.
        const char *field;
        QString said;
    };
    const Case cases[] = {
        {moloni.secret, QStringLiteral("errada"), "moloniPassword",
         QStringLiteral("Moloni: autorização expirada ou credenciais de utilizador recusadas. Usa Reautenticar.")},
        {QStringLiteral("outro"), moloni.password, "moloniClientID",
         QStringLiteral("Moloni: Developer ID ou Client Secret inválido. Verifica os dados na área Developer da conta.")},
    };
    // Qt reports a focus widget only for the active window, so without this the focus checks below
    // would have nothing to read.
    drive::activate(sheet);
    for (const Case &c : cases) {
        fill(moloni.developerID, c.secret, moloni.user, c.password);
        pressAndWait(view, "moloniConnect");
        EXPECT_EQ(text((std::string(c.field) + "Refused").c_str()), c.said) << c.field;
        EXPECT_EQ(drive::focusName(), QLatin1String(c.field));
        EXPECT_EQ(text("moloniError"), QString()) << c.field;
        EXPECT_EQ(text("moloniStatus"), QStringLiteral("Por configurar"));
    }
    // The loop ended with a message under the client ID. A refusal of another kind must take that
    // one away, which the next check shows.
    fill(moloni.developerID, moloni.secret, moloni.user, QStringLiteral("errada"));
    run("moloniConnect");
    EXPECT_EQ(text("moloniClientIDRefused"), QString());
    EXPECT_EQ(find<QLineEdit>("moloniClientID")->text(), moloni.developerID);
    EXPECT_EQ(find<QLineEdit>("moloniSecret")->text(), moloni.secret);
    EXPECT_EQ(find<QLineEdit>("moloniUser")->text(), moloni.user);
    EXPECT_TRUE(find<QLineEdit>("moloniPassword")->text().isEmpty());
    // Holds for all three refused attempts so far, since nothing clears the secret store in
    // between.
    EXPECT_TRUE(secrets.items.isEmpty());
    snapshot(QStringLiteral("moloni-refused"));

    // The company list fails after the grant: kept, but not tested.
    moloni.override = [](const HttpStandIn::Request &r) -> std::optional<HttpStandIn::Reply> {
        if (r.path.startsWith("/v1/companies"))
            return HttpStandIn::Reply(403, R"({"error":"access_denied"})");
        return std::nullopt;
    };
    fill(moloni.developerID, moloni.secret, moloni.user, moloni.password);
    run("moloniConnect");
    EXPECT_EQ(text("moloniStatus"), QStringLiteral("Guardado · por testar"));
    EXPECT_EQ(text("moloniError"),
              QStringLiteral("Moloni: acesso recusado. Verifica se a API está ativa e se tens acesso à empresa."));
    EXPECT_TRUE(MoloniVault::load(&secrets, space));
    EXPECT_FALSE(shown("moloniCompany"));
}

// Worked from the keyboard: each outcome is said where the keyboard is, the
// button pressed keeping it while it is there to press, and the keyboard
// never passes by a control on its way out.
TEST_F(MoloniScreen, EachOutcomeIsSaidWhereTheKeyboardStays)
{
    open();
    drive::activate(sheet);
    const auto focusName = drive::focusName;
    const auto heard = drive::heard;
    const auto press = [&](const char *name, Here at = {}) { pressAndWait(view, name, at); };
    // Created before the first press, so the trail covers the refused attempt, the successful one
    // and the test.
    FocusTrail trail(sheet);

    // Refused: the password is emptied, the keyboard goes there.
    fill(moloni.developerID, moloni.secret, moloni.user, QStringLiteral("errada"));
    press("moloniConnect");
    EXPECT_EQ(focusName(), QStringLiteral("moloniPassword"));
    EXPECT_EQ(heard(),
              QStringLiteral("Moloni: autorização expirada ou credenciais de utilizador recusadas. Usa Reautenticar."));
    // What was announced and what stands under the field must be the same sentence.
    EXPECT_EQ(text("moloniPasswordRefused"), heard());
    EXPECT_EQ(text("moloniError"), QString());

    drive::type(find<QLineEdit>("moloniPassword"), moloni.password);
    press("moloniConnect");
    // The form is hidden once the account is connected, so the keyboard moves on to a button that
    // is still there. Pressing that one below leaves it where it is.
    EXPECT_EQ(focusName(), QStringLiteral("moloniTest"));
    EXPECT_EQ(heard(), QStringLiteral("Conta ligada. Escolhe a empresa deste espaço."));

    press("moloniTest");
    EXPECT_EQ(focusName(), QStringLiteral("moloniTest"));
    EXPECT_EQ(trail.gone(), QStringList()) << trail.names().join(u' ').toStdString();
    EXPECT_EQ(trail.lost(), QStringList()) << trail.names().join(u' ').toStdString();
}

TEST_F(MoloniScreen, AReopenedSheetRenewsTheTokenAndNeedsTheCompaniesToApprove)
{
    const auto [access, refresh] = moloni.issue();
    // Thirty seconds are still left, yet the fetch below renews the token: one this close to its
    // end already counts as spent. With 3600 seconds left, the later test of the connection renews
    // nothing.
    const MoloniCredentials old(moloni.developerID, moloni.secret, access, refresh, clock.now().addSeconds(30));
    MoloniVault::save(&secrets, old, space);
    committed(*store, [&](World &w) {
        // Gives the book a company from an earlier import, which is enough to fetch although the
        // company list has not been loaded in this sheet.
        w.editWorkspace(space, [](WorkspaceData &d) {
            FinanceBook::editFinance(d, [](FinanceData &f) {
                f.companyID = 240311;
                f.companyName = QStringLiteral("Oficina Exemplo, Lda");
            });
        });
    });
    open();
    EXPECT_EQ(text("moloniStatus"), QStringLiteral("Guardado · por testar"));
    EXPECT_FALSE(shown("moloniCompany"));
    EXPECT_TRUE(shown("moloniLastImport"));
    run("moloniFetch");
    EXPECT_EQ(moloni.refreshGrants, 1);
    const auto renewed = MoloniVault::load(&secrets, space);
    ASSERT_TRUE(renewed);
    // The renewal brings a new refresh token as well, and it must reach the vault, not just the
    // view's memory, or the next sheet would start from the old one.
    EXPECT_NE(renewed->refresh, old.refresh);
    EXPECT_EQ(renewed->expires, clock.now().addSeconds(3600));
    EXPECT_EQ(text("moloniReviewTitle"), QStringLiteral("Revisão · 4 faturas fechadas · 2026"));

    run("moloniApprove");
    // Fetching works with the company remembered in the book, but approving asks for one chosen
    // from a loaded list. The refusal writes nothing and leaves the preview standing.
    EXPECT_EQ(text("moloniError"), QStringLiteral("Carrega e escolhe a empresa antes de importar."));
    EXPECT_TRUE(book().entries.isEmpty());
    EXPECT_TRUE(shown("moloniReview"));

    // Another year discards the preview.
    drive::choose(find<QComboBox>("moloniYear"), QStringLiteral("2025"));
    EXPECT_FALSE(shown("moloniReview"));

    run("moloniTest");
    EXPECT_EQ(text("moloniStatus"), QStringLiteral("Ligação testada"));
    EXPECT_EQ(text("moloniNotice"), QStringLiteral("Ligação testada. Empresas consultadas com sucesso."));
    // Once the list is loaded, the company stored in the book is selected without the user
    // choosing it.
    EXPECT_EQ(find<QComboBox>("moloniCompany")->currentText(), QStringLiteral("Oficina Exemplo, Lda"));
    EXPECT_EQ(moloni.refreshGrants, 1); // the renewed token is still good

    // Nothing stored any more: the screen says so.
    secrets.items.clear();
    // The status still says tested, but the job looks in the vault again when it starts and finds
    // it empty.
    run("moloniTest");
    EXPECT_EQ(text("moloniError"), QStringLiteral("Liga primeiro a conta Moloni."));
}

TEST_F(MoloniScreen, CancelEndsSilentlyButKeepsARenewalThatWasUnderWay)
{
    const auto [access, refresh] = moloni.issue();
    // Expired five seconds ago by the fixed clock, so the fetch has to renew the token before it
    // can ask for invoices.
    const MoloniCredentials old(moloni.developerID, moloni.secret, access, refresh, clock.now().addSeconds(-5));
    MoloniVault::save(&secrets, old, space);
    committed(*store, [&](World &w) {
        w.editWorkspace(space, [](WorkspaceData &d) { FinanceBook::editFinance(d, [](FinanceData &f) { f.companyID = 240311; }); });
    });
    // The renewal answers slowly; the user cancels meanwhile.
    bool slowed = false;
    // Holds a reference to a local variable, so it must not be called after this test's body ends;
    // the override set further down replaces it before then.
    moloni.override = [&slowed, m = &moloni](const HttpStandIn::Request &r) -> std::optional<HttpStandIn::Reply> {
        if (slowed || !r.path.startsWith("/v1/grant"))
            return std::nullopt;
        // Set before the handler is called: should the handler come back through this override, it
        // gets the empty optional and the call does not repeat itself without end. It also limits
        // the delay to the first renewal.
        slowed = true;
        HttpStandIn::Reply reply = m->http.handler(r);
        reply.delayMs = 300;
        return reply;
    };
    open();
    drive::click(button("moloniFetch"));
    EXPECT_TRUE(view->busy());
    EXPECT_TRUE(shown("moloniProgress") || view->busy());
    drive::click(button("moloniCancel"));
    // The view is free at once, although the renewal's answer is still on its way.
    EXPECT_FALSE(view->busy());
    QElapsedTimer t;
    t.start();
    drive::until([&] { return moloni.refreshGrants > 0 && t.elapsed() >= 600; }, 10000,
                 "the spent token's refresh, and 600 ms");
    drive::settle();
    EXPECT_EQ(text("moloniError"), QString());
    EXPECT_EQ(text("moloniNotice"), QString());
    EXPECT_FALSE(shown("moloniReview"));
    ASSERT_TRUE(MoloniVault::load(&secrets, space));
    EXPECT_NE(MoloniVault::load(&secrets, space)->refresh, old.refresh); // the spent token was replaced
    EXPECT_FALSE(moloni.http.requests.last().path.startsWith("/v1/invoices")); // and nothing more was asked

    // Paging shows how far it got, and "Cancelar" stops it there.
    QList<MoloniStandIn::Doc> many;
    // Enough documents for several pages, so that the job can be caught between two of them.
    for (int i = 0; i < 400; ++i)
        many.append({.id = 10 + i, .number = i});
    moloni.invoices[240311] = many;
    moloni.override = [](const HttpStandIn::Request &r) -> std::optional<HttpStandIn::Reply> {
        // Leaves the request for the second page unanswered, so the progress text stays at 100
        // documents long enough to be read. The ampersand keeps longer numbers such as 1000 from
        // matching.
        if (r.body.contains("offset=100&")) {
            HttpStandIn::Reply hold;
            hold.mode = HttpStandIn::Reply::Mode::hold;
            return hold;
        }
        return std::nullopt;
    };
    drive::click(button("moloniFetch"));
    drive::until([&] { return text("moloniProgress") == QStringLiteral("Faturas de venda: 100 documentos lidos"); },
                 10000, "the progress of the first 100 documents");
    snapshot(QStringLiteral("moloni-paging"));
    drive::click(button("moloniCancel"));
    drive::settle();
    EXPECT_FALSE(view->busy());
    EXPECT_FALSE(shown("moloniProgress"));
    EXPECT_EQ(text("moloniError"), QString());
    EXPECT_FALSE(shown("moloniReview"));

    // Closing the sheet during a job drops the exchange under way.
    drive::click(button("moloniFetch"));
    // The second page is still being held, so an exchange stays open until someone drops it.
    drive::until([&] { return moloni.http.open() > 0; }, 10000, "an exchange under way");
    // Destroys the view in the middle of its job. The connection has to close from this side, as
    // the held reply will not end it.
    delete sheet;
    drive::settle();
    drive::until([&] { return moloni.http.open() == 0; }, 10000, "the exchange to be dropped");
    EXPECT_TRUE(book().entries.isEmpty());
}

TEST_F(MoloniScreen, ReauthenticateAndDisconnect)
{
    connectAccount();
    drive::choose(find<QComboBox>("moloniCompany"), QStringLiteral("Oficina Exemplo, Lda"));
    run("moloniFetch");
    run("moloniApprove");
    // A copy of the stored bytes, compared below to tell whether the credentials were touched.
    const QByteArray item = secrets.items.begin().value();

    // Brings the form back with the client ID filled in but leaves the stored item alone, so
    // giving up at this point loses nothing. Only the successful connect below replaces it.
    drive::click(button("moloniReauth"));
    EXPECT_EQ(text("moloniStatus"), QStringLiteral("Por configurar"));
    EXPECT_TRUE(shown("moloniClientID"));
    EXPECT_EQ(find<QLineEdit>("moloniClientID")->text(), moloni.developerID);
    EXPECT_EQ(secrets.items.begin().value(), item);

    fill(moloni.developerID, moloni.secret, moloni.user, moloni.password);
    run("moloniConnect");
    EXPECT_NE(secrets.items.begin().value(), item);

    // With a second item in the store, begin() no longer surely points at the credentials, so the
    // checks from here on go through MoloniVault::load.
    secrets.items.insert(QStringLiteral("other"), "x");
    // A plain click without waiting for a job: the removal is expected to be complete when the
    // click returns.
    drive::click(button("moloniDisconnect"));
    EXPECT_EQ(text("moloniNotice"), QStringLiteral("Credenciais removidas. Os registos importados foram preservados."));
    EXPECT_EQ(text("moloniStatus"), QStringLiteral("Por configurar"));
    EXPECT_FALSE(MoloniVault::load(&secrets, space));
    // Removing the account leaves the four entries and the company they came from, so a later
    // connection can pick up the same book.
    EXPECT_EQ(book().entries.size(), 4);
    EXPECT_EQ(book().companyID, 240311);
}

// Not a test: shows the sheet against the stand-in on the display and waits
// until it is closed, for looking at by hand (run with
// --gtest_also_run_disabled_tests --gtest_filter=*Harness*).
TEST_F(MoloniScreen, DISABLED_Harness)
{
    // The space's finance screen behind the sheet, to see what an approval adds.
    window.resize(1400, 880);
    // The window owns the layout and the finance view added to it, so neither is deleted here.
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(new FinanceView(*store, false));
    open();
    QElapsedTimer t;
    t.start();
    // Ends when the sheet has been deleted, which sets the pointer to null, or after 15 minutes,
    // 900000 ms, so that a forgotten window does not hold the run for ever. Each turn handles
    // events for at most 20 ms before looking again.
    while (sheet && t.elapsed() < 15 * 60 * 1000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}
