// The connections heard through Orca: a connector's sheet opening once with
// its explanation, a refused credential said once where the keyboard goes,
// and a connection that works said where the keyboard stays.
#include "heard.h"
#include "shopify_standin.h"

#include "../../moloni/moloni_standin.h"

namespace {

struct ConnectionsHeard : Heard {
    // Ligações opened from the sidebar, then the card's button pressed:
    // what Orca says as the sheet opens.
    QString openSheet(const QString &card)
    {
        openSection(QStringLiteral("Ligações"));
        focus(find<QWidget>(card));
        return press(QStringLiteral("Return"), 2500);
    }
};

} // namespace

// Shopify: the sheet's explanation once as it opens, in the shop's field; a
// refused token said once with the keyboard in the emptied token; a good
// connection said on the import it leads to.
TEST_F(ConnectionsHeard, ShopifysRefusalAndConnectionAreSaidWhereTheKeyboardIs)
{
    if (!orca::heard())
        return;
    ShopStandIn shop;
    shop.total = 230;
    seed();
    ASSERT_TRUE(open());
    const QString opened = openSheet(QStringLiteral("cardShopifyButton"));
    EXPECT_EQ(opened.count(QStringLiteral("Consulta até 200 encomendas recentes")), 1) << opened.toStdString();
    EXPECT_EQ(opened.count(QStringLiteral("Usa um token de uma aplicação autorizada")), 1) << opened.toStdString();
    EXPECT_TRUE(opened.endsWith(QStringLiteral("Loja · exemplo.myshopify.com text."))) << opened.toStdString();

    type(QStringLiteral("loja"));
    press(QStringLiteral("Tab"));
    type(QStringLiteral("errado"));
    EXPECT_EQ(press(QStringLiteral("Tab")), QStringLiteral("Testar ligação push button."));
    const QString failed = QStringLiteral("A ligação Shopify falhou. Confirma a loja, a validade do token e a permissão "
                                          "read_orders. Nenhuma encomenda foi alterada.");
    const QString refused = pressUntil(QStringLiteral("Return"), failed);
    EXPECT_EQ(refused, QStringLiteral("Token Admin API · read_orders password text. | notification ") + failed);

    type(QStringLiteral("shpat_certo"));
    press(QStringLiteral("Tab"));
    const QString connected = pressUntil(QStringLiteral("Return"), QStringLiteral("Ligação testada."));
    EXPECT_EQ(connected, QStringLiteral("Importar / atualizar encomendas push button. | "
                                        "notification Ligação testada. Rever importação · 200 encomendas."));
}

// Moloni: refused credentials said once in the emptied password; the account
// linked said on the test that comes next.
TEST_F(ConnectionsHeard, MolonisRefusalAndLinkAreSaidWhereTheKeyboardIs)
{
    if (!orca::heard())
        return;
    MoloniStandIn moloni;
    qputenv("OMBREL_MOLONI_BASE_URL", moloni.base().toUtf8());
    seed();
    ASSERT_TRUE(open());
    const QString opened = openSheet(QStringLiteral("cardMoloniButton"));
    EXPECT_TRUE(opened.contains(QStringLiteral("Configuração deste espaço form"))) << opened.toStdString();

    for (const QString &typed : {moloni.developerID, moloni.secret, moloni.user}) {
        type(typed);
        press(QStringLiteral("Tab"));
    }
    type(QStringLiteral("errada"));
    focus(find<QWidget>(QStringLiteral("moloniConnect")));
    const QString failed =
        QStringLiteral("Moloni: autorização expirada ou credenciais de utilizador recusadas. Usa Reautenticar.");
    const QString refused = pressUntil(QStringLiteral("Return"), failed);
    EXPECT_EQ(reader->times(failed, 0), 1) << refused.toStdString();
    EXPECT_TRUE(refused.endsWith(QStringLiteral("password text. | notification ") + failed)) << refused.toStdString();

    type(moloni.password);
    focus(find<QWidget>(QStringLiteral("moloniConnect")));
    const QString linked = pressUntil(QStringLiteral("Return"), QStringLiteral("Conta ligada."));
    EXPECT_TRUE(linked.endsWith(QStringLiteral("push button. | notification Conta ligada. Escolhe a empresa deste espaço.")))
        << linked.toStdString();
    qunsetenv("OMBREL_MOLONI_BASE_URL");
}
