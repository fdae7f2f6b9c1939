/*
 * Drives the Shopify sheet as a user would, with typed fields, clicked buttons and keys, and reads
 * the result from its labels. Requests go to a ShopStandIn, and the tests then compare the labels
 * with the stored credentials, the imported orders and the requests received. The usual path is
 * open(), fill(), then run(), which returns once the view is no longer busy. The connection test
 * reads the orders and saves the credentials, and a separate import then stores those orders.
 */
#include "connector_screen.h"
#include "drive.h"
#include "focus_trail.h"
#include "shopify_standin.h"

#include "shopify/services/shopify_vault.h"
#include "shopify/shopify_api.h"
#include "shopify/views/shopify_view.h"
#include "ui/kit.h"

#include <QAccessible>
#include <QApplication>
#include <QBoxLayout>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace {

// ---- The Shopify screen --------------------------------------------------

struct Shopify : ConnectorScreen {
    ShopStandIn shop;
    // Both pointers clear themselves when the widgets are destroyed. The view belongs to the sheet
    // and goes with it.
    QPointer<QDialog> sheet;
    QPointer<ShopifyView> view;

    void TearDown() override { delete sheet; }
    // Builds a new sheet and view each time. A test that reopens must delete the old sheet first;
    // the pointers then refer to the new one.
    void open()
    {
        sheet = new QDialog(&window);
        auto *stack = Kit::sheetStack(sheet, 700);
        view = new ShopifyView(services(), space, sheet);
        stack->addWidget(view);
        Kit::openSheet(sheet);
        drive::settle();
    }
    QLabel *label(const char *name, Here at = {}) { return find<QLabel>(view, name, at); }
    // Gives an empty string for a hidden label as well as for an empty one, so comparing with
    // QString() means that the user sees nothing there. Visibility is asked relative to the view
    // and does not depend on the window itself being shown.
    QString shown(const char *name, Here at = {})
    {
        QLabel *l = label(name, at);
        return l && l->isVisibleTo(view) ? l->text() : QString();
    }
    // Clears both fields first, because the shop's text stays after a run and typing would add to
    // it.
    void fill(const QString &shopText, const QString &token)
    {
        find<QLineEdit>(view, "shopifyShop")->clear();
        find<QLineEdit>(view, "shopifyToken")->clear();
        drive::type(find<QLineEdit>(view, "shopifyShop"), shopText);
        drive::type(find<QLineEdit>(view, "shopifyToken"), token);
    }
    // Clicks and waits for the run to end. The view is tested for null before busy() is called, as
    // it may have been destroyed meanwhile. A test that must act during a run has to click by
    // itself instead, since this returns only afterwards.
    void run(const char *button, Here at = {})
    {
        drive::click(find<QPushButton>(view, button, at), at);
        drive::until([this] { return !view || !view->busy(); }, 20000, std::string("the run of ") + button, at);
        drive::settle();
    }
};

TEST_F(Shopify, ConnectsPreviewsAndImportsWithoutDuplicating)
{
    shop.total = 230;
    open();
    EXPECT_EQ(shown("shopifyStatus"), QStringLiteral("Por configurar"));
    fill(QStringLiteral(" Loja-Exemplo.MyShopify.com"), QStringLiteral("  shpat_certo \n"));
    run("shopifyTest");
    EXPECT_EQ(shown("shopifyError"), QString());
    EXPECT_EQ(shown("shopifyStatus"), QStringLiteral("Credenciais guardadas"));
    // The label shows the normalized address, although the stored connection keeps the text as
    // typed.
    EXPECT_EQ(shown("shopifyShopName"), QStringLiteral("loja-exemplo.myshopify.com"));
    // The keyring holds the shop as typed and the trimmed token; the form none.
    EXPECT_EQ(ShopifyVault::load(&secrets, space),
              (ShopifyCredentials{QStringLiteral(" Loja-Exemplo.MyShopify.com"), QStringLiteral("shpat_certo")}));
    EXPECT_TRUE(find<QLineEdit>(view, "shopifyToken")->text().isEmpty());
    EXPECT_EQ(shown("shopifyReviewTitle"), QStringLiteral("Rever importação · 200 encomendas"));
    // Rows count from 0, so row 9 present and row 10 absent means a preview of ten orders out of
    // the 200 read.
    EXPECT_TRUE(need(view, QStringLiteral("shopifyRow9")));
    EXPECT_TRUE(absent(view, QStringLiteral("shopifyRow10")));
    EXPECT_EQ(shop.cursors.size(), 4);
    snapshot(sheet, QStringLiteral("shopify-review"));

    run("shopifyImport");
    EXPECT_EQ(shown("shopifyMessage"),
              QStringLiteral("200 encomendas importadas / atualizadas sem duplicar os registos existentes."));
    EXPECT_EQ(data().orders->size(), 200);
    EXPECT_TRUE(data().shopifyUpdated);
    EXPECT_TRUE(shown("shopifyLastImport").startsWith(QStringLiteral("Última importação · ")));
    EXPECT_FALSE(find(view, "shopifyImport")->isVisibleTo(view));
    // The token is in the keyring only: not in the stored world.
    const QStringList stored = QDir(dir.path()).entryList(QDir::Files);
    // Makes sure the database is among the files listed, so the search below cannot pass merely
    // because there was nothing to read.
    EXPECT_TRUE(stored.contains(QStringLiteral("world.sqlite")));
    for (const QString &file : stored) {
        QFile f(dir.path() + u'/' + file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // Searches the raw bytes of each file in the folder, the database included, without
        // depending on how the data is laid out.
        EXPECT_FALSE(f.readAll().contains("shpat_certo")) << file.toStdString();
    }

    // Again, with the stored connection: the same count, no duplicates.
    run("shopifyUpdate");
    // The token field was emptied after the first run, so the token in this header can only have
    // come from the keyring.
    EXPECT_EQ(shop.server.requests.last().header("X-Shopify-Access-Token"), "shpat_certo");
    run("shopifyImport");
    EXPECT_EQ(shown("shopifyMessage"),
              QStringLiteral("200 encomendas importadas / atualizadas sem duplicar os registos existentes."));
    EXPECT_EQ(data().orders->size(), 200);

    // Closing and reopening: connected, with the stored shop as typed.
    delete sheet;
    // The deleted sheet took its form with it; what the new one shows has to come from storage.
    // The shop is filled in again, but the token field stays empty.
    open();
    EXPECT_EQ(shown("shopifyStatus"), QStringLiteral("Credenciais guardadas"));
    EXPECT_EQ(find<QLineEdit>(view, "shopifyShop")->text(), QStringLiteral(" Loja-Exemplo.MyShopify.com"));
    EXPECT_TRUE(find<QLineEdit>(view, "shopifyToken")->text().isEmpty());

    // Disconnecting is checked straight after the click, without waiting for a run. It removes the
    // credentials but keeps the 200 orders and the time of the last import.
    drive::click(find<QPushButton>(view, "shopifyDisconnect"));
    EXPECT_EQ(shown("shopifyMessage"), QStringLiteral("Ligação removida. As encomendas importadas mantêm-se guardadas."));
    EXPECT_FALSE(ShopifyVault::load(&secrets, space));
    EXPECT_EQ(data().orders->size(), 200);
    EXPECT_FALSE(shown("shopifyLastImport").isEmpty());
    EXPECT_EQ(shown("shopifyStatus"), QStringLiteral("Por configurar"));
}

TEST_F(Shopify, AFailedOrCancelledTestStoresNothingAndEmptiesTheToken)
{
    shop.total = 120;
    open();
    // A wrong token: the shop answers 401.
    fill(QStringLiteral("loja"), QStringLiteral("errado"));
    run("shopifyTest");
    // A refused token is reported at its own field and the sheet's general error line stays empty.
    // The 503 further down gives the same message in the opposite place.
    EXPECT_EQ(shown("shopifyTokenRefused"), ShopifyAPI::failedMessage());
    EXPECT_EQ(shown("shopifyError"), QString());
    EXPECT_FALSE(ShopifyVault::load(&secrets, space));
    EXPECT_TRUE(find<QLineEdit>(view, "shopifyToken")->text().isEmpty());
    EXPECT_EQ(shown("shopifyStatus"), QStringLiteral("Por configurar"));

    // The shop's server failing is no fault of the token: said on the sheet's line.
    shop.page = [](int) -> std::optional<HttpStandIn::Reply> { return HttpStandIn::Reply(503, "{}"); };
    fill(QStringLiteral("loja"), QStringLiteral("shpat_certo"));
    run("shopifyTest");
    EXPECT_EQ(shown("shopifyError"), ShopifyAPI::failedMessage());
    EXPECT_EQ(shown("shopifyTokenRefused"), QString());
    shop.page = [](int) -> std::optional<HttpStandIn::Reply> { return std::nullopt; };

    // A blank shop still enables the test; it is refused at its field.
    fill(QStringLiteral("  "), QStringLiteral("x"));
    EXPECT_TRUE(find<QPushButton>(view, "shopifyTest")->isEnabled());
    run("shopifyTest");
    EXPECT_TRUE(shown("shopifyShopRefused").startsWith(QStringLiteral("Indica apenas o subdomínio da loja")));
    EXPECT_EQ(find<QLineEdit>(view, "shopifyToken")->text(), QStringLiteral("x")) << "kept: only the shop is to mend";

    // Cancelled while the second page is awaited: nothing shown or stored.
    shop.page = [](int n) -> std::optional<HttpStandIn::Reply> {
        if (n < 2)
            return std::nullopt;
        HttpStandIn::Reply hold;
        hold.mode = HttpStandIn::Reply::Mode::hold;
        return hold;
    };
    // Forgets the requests of the earlier runs, so that the counts of two below concern this run
    // alone.
    shop.cursors.clear();
    fill(QStringLiteral("loja"), QStringLiteral("shpat_certo"));
    drive::click(find<QPushButton>(view, "shopifyTest"));
    // Both conditions are needed: the label proves that page 1 was processed, the second cursor
    // that the next request is really out. Cancelling sooner would test a different moment.
    drive::until([&] { return !shown("shopifyProgress").isEmpty() && shop.cursors.size() >= 2; }, 10000,
                 "the first page and the ask for the second");
    EXPECT_EQ(shown("shopifyProgress"), QStringLiteral("Página 1 · 50 encomendas lidas"));
    EXPECT_FALSE(find<QPushButton>(view, "shopifyTest")->isEnabled());
    snapshot(sheet, QStringLiteral("shopify-progress"));
    drive::click(find<QPushButton>(view, "shopifyCancel"));
    drive::until([this] { return !view->busy(); }, 10000, "the cancelled run to end");
    drive::settle();
    EXPECT_EQ(shown("shopifyError"), QString());
    EXPECT_EQ(shown("shopifyMessage"), QString());
    EXPECT_FALSE(find(view, "shopifyImport")->isVisibleTo(view));
    EXPECT_FALSE(ShopifyVault::load(&secrets, space));
    EXPECT_TRUE(find<QLineEdit>(view, "shopifyToken")->text().isEmpty());
    // Still two requests: the cancel prevented a third, and nothing was asked again.
    EXPECT_EQ(shop.cursors.size(), 2);
}

// Worked from the keyboard: each outcome is said where the keyboard is, a
// shop that is no shop's name beside its field with the keyboard there, and
// the keyboard never slides down the sheet to "Fechar" as a run ends.
TEST_F(Shopify, EachOutcomeIsSaidWhereTheKeyboardStays)
{
    shop.total = 230;
    open();
    // Keyboard focus needs an active window, so this comes before the first check of where the
    // focus is.
    drive::activate(sheet);
    const auto focusName = drive::focusName;
    const auto heard = drive::heard;
    const auto press = [&](const char *name, Here at = {}) { pressAndWait(view, name, at); };
    // Created before the first input, so that it follows the focus through all four runs and is
    // judged once at the end.
    FocusTrail trail(sheet);

    fill(QStringLiteral("https://loja.myshopify.com/admin"), QStringLiteral("shpat_certo"));
    press("shopifyTest");
    EXPECT_EQ(focusName(), QStringLiteral("shopifyShop"));
    EXPECT_TRUE(heard().startsWith(QStringLiteral("Indica apenas o subdomínio da loja"))) << heard().toStdString();

    // A refused token (401): emptied, the keyboard in it, the failure said.
    fill(QStringLiteral("loja"), QStringLiteral("errado"));
    press("shopifyTest");
    EXPECT_EQ(focusName(), QStringLiteral("shopifyToken"));
    EXPECT_EQ(heard(), ShopifyAPI::failedMessage());
    EXPECT_EQ(shown("shopifyTokenRefused"), heard());
    EXPECT_EQ(shown("shopifyError"), QString());

    // A good connection: the orders read, said on the import that comes next.
    drive::type(find<QLineEdit>(view, "shopifyToken"), QStringLiteral("shpat_certo"));
    press("shopifyTest");
    EXPECT_EQ(focusName(), QStringLiteral("shopifyImport"));
    EXPECT_EQ(heard(), QStringLiteral("Ligação testada. Rever importação · 200 encomendas."));

    press("shopifyImport");
    // The import button is hidden once the import is done, so the focus cannot stay on it and must
    // land on the update button.
    EXPECT_EQ(focusName(), QStringLiteral("shopifyUpdate"));
    EXPECT_EQ(heard(), QStringLiteral("200 encomendas importadas / atualizadas sem duplicar os registos existentes."));
    // Checking only the final focus would miss a brief stop on the close button; the recorded
    // trail shows it. The names are printed if either list below is not empty.
    EXPECT_FALSE(trail.names().contains(QStringLiteral("connectionSheetClose")));
    EXPECT_EQ(trail.gone(), QStringList()) << trail.names().join(u' ').toStdString();
    EXPECT_EQ(trail.lost(), QStringList()) << trail.names().join(u' ').toStdString();
}

TEST_F(Shopify, AnEmptyShopConnectsWithAMessageAndAKeyringFailureIsShown)
{
    open();
    // The shop answers normally here and only the saving fails. The sheet must then show the
    // keyring's message and remain unconfigured, although the orders were read.
    secrets.failWrites = true;
    fill(QStringLiteral("loja"), QStringLiteral("shpat_certo"));
    run("shopifyTest");
    EXPECT_EQ(shown("shopifyError"), QStringLiteral("Não foi possível guardar a ligação Shopify no porta-chaves do sistema."));
    EXPECT_EQ(shown("shopifyStatus"), QStringLiteral("Por configurar"));
    secrets.failWrites = false;
    // Typed again in full for the second attempt, which must also clear the earlier error.
    fill(QStringLiteral("loja"), QStringLiteral("shpat_certo"));
    run("shopifyTest");
    EXPECT_EQ(shown("shopifyError"), QString());
    EXPECT_EQ(shown("shopifyMessage"), QStringLiteral("Ligação testada. Não há encomendas acessíveis para importar."));
    EXPECT_EQ(shown("shopifyStatus"), QStringLiteral("Credenciais guardadas"));
    EXPECT_FALSE(find(view, "shopifyImport")->isVisibleTo(view));
}

} // namespace
