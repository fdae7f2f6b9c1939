#include "testing.h"
#include "drive.h"
#include "http_standin.h"

#include "architect/views/architect_chat_sheet.h"
#include "core/json_impl.h"
#include "core/product.h"
#include "platform/ai_key.h"
#include "platform/memory_preferences.h"
#include "platform/memory_secret_store.h"
#include "platform/qt_http_client.h"
#include "ui/kit.h"
#include "world/store.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <memory>

namespace {

QByteArray answer(const QString &text)
{
    return R"({"id":"resp_1","object":"response","status":"completed","output":[{"type":"message","id":"msg_1","status":"completed","role":"assistant","content":[{"type":"output_text","text":)"
        + json::encode(text) + R"(,"annotations":[]}]}]})";
}

struct ChatSheet : ::testing::Test {
    QTemporaryDir dir;
    FixedClock clock{Days::local(2026, 12, 13, 10)};
    std::unique_ptr<Store> store;
    MemorySecretStore secrets;
    QtHttpClient http;
    HttpStandIn server;
    MemoryPreferences preferences;
    QPointer<ArchitectChatSheet> sheet;

    void SetUp() override
    {
        qputenv("OPENAI_BASE_URL", server.url(QStringLiteral("/v1")).toEncoded());
        preferences.values = {{Product::modelPreference(), QStringLiteral("gpt-test")}};
        AIKey::save(secrets, QStringLiteral("sk-test"));
        store = std::make_unique<Store>(Store::Options{dir.path() + QStringLiteral("/data"), &clock});
        ASSERT_FALSE(store->error());
        Studio plan(9, 7);
        plan.objects = {RoomObject(Furnishing::desk, 1, 1)};
        ASSERT_TRUE(store->commit([&](World &w) {
            w.studio = plan;
            w.spaceName = QStringLiteral("Estúdio");
            w.conversation = QList<ChatLine>{ChatLine(QStringLiteral("user"), QStringLiteral("Cabe mais uma planta?")),
                                             ChatLine(QStringLiteral("nota"), QStringLiteral("<b>sem negrito</b>"))};
        }));
        sheet = new ArchitectChatSheet(*store, http, secrets, &preferences);
        sheet->show();
        drive::settle();
    }
    void TearDown() override
    {
        delete sheet;
        qunsetenv("OPENAI_BASE_URL");
    }
    template <class W = QPushButton>
    W *child(const char *name, const std::source_location &at = std::source_location::current())
    {
        return need<W>(sheet, QString::fromLatin1(name), at);
    }
    void waitIdle()
    {
        QElapsedTimer t;
        t.start();
        while (sheet->model().busy() && t.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    bool showsText(const QString &text)
    {
        for (QLabel *l : sheet->findChildren<QLabel *>())
            if (l->isVisible() && l->text() == text)
                return true;
        return false;
    }
    void shoot(const QString &name)
    {
        const QString folder = qEnvironmentVariable("OMBREL_SHOTS");
        if (!folder.isEmpty())
            sheet->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
};

} // namespace

TEST_F(ChatSheet, AskApproveAndSeeThePlanChange)
{
    EXPECT_FALSE(child<QLineEdit>("keyField")->isVisible()); // a model is set: the panel starts closed
    EXPECT_TRUE(showsText(QStringLiteral("Tu")));
    EXPECT_TRUE(showsText(QStringLiteral("<b>sem negrito</b>")));
    EXPECT_TRUE(showsText(QStringLiteral("Arquiteto")));
    for (QLabel *l : sheet->findChildren<QLabel *>())
        EXPECT_EQ(l->textFormat(), Qt::PlainText);

    EXPECT_FALSE(child("sendButton")->isEnabled());
    drive::type(child<QLineEdit>("messageField"), QStringLiteral("   "));
    EXPECT_FALSE(child("sendButton")->isEnabled());

    server.handler = [](const HttpStandIn::Request &) {
        HttpStandIn::Reply r(200, answer(QStringLiteral(
                                      R"({"message":"Uma planta junto à janela.","furniture":"Planta","x":0,"y":0})")));
        r.delayMs = 150;
        return r;
    };
    child<QLineEdit>("messageField")->clear();
    drive::type(child<QLineEdit>("messageField"), QStringLiteral("Põe uma planta"));
    drive::key(child<QLineEdit>("messageField"), Qt::Key_Return);
    EXPECT_TRUE(sheet->isVisible()); // Return in the field sends, it does not close
    EXPECT_TRUE(child("cancelButton")->isVisible());
    EXPECT_FALSE(child("sendButton")->isVisible());
    waitIdle();
    drive::settle();
    EXPECT_TRUE(child("sendButton")->isVisible());
    EXPECT_TRUE(showsText(QStringLiteral("Uma planta junto à janela.")));
    EXPECT_TRUE(showsText(QStringLiteral("Dimensões: 9 × 7 · chão: Areia · paredes: Sálvia")));
    EXPECT_TRUE(showsText(QStringLiteral("Adicionar Planta em 1, 1")));
    shoot(QStringLiteral("chat-proposal"));

    drive::click(child("approveButton"));
    EXPECT_FALSE(child<QWidget>("proposalCard")->isVisible());
    EXPECT_EQ(store->world().environment().objects.size(), 2);
    EXPECT_EQ(store->world().decisions.last(), QStringLiteral("IA · proposta aprovada: Uma planta junto à janela."));
}

TEST_F(ChatSheet, KeyPanelAndClosingCancelsTheRequest)
{
    drive::click(child<QWidget>("connectionToggle"));
    ASSERT_TRUE(child<QLineEdit>("keyField")->isVisible());
    EXPECT_TRUE(child<QLineEdit>("keyField")->text().isEmpty());
    drive::type(child<QLineEdit>("keyField"), QStringLiteral("  sk-novo  "));
    drive::click(child("saveKeyButton"));
    EXPECT_TRUE(child<QLineEdit>("keyField")->text().isEmpty());
    EXPECT_TRUE(showsText(QStringLiteral("Chave guardada.")));
    EXPECT_EQ(AIKey::read(secrets), QStringLiteral("sk-novo"));
    shoot(QStringLiteral("chat-connection"));

    server.handler = [](const HttpStandIn::Request &) {
        HttpStandIn::Reply r;
        r.mode = HttpStandIn::Reply::Mode::hold;
        return r;
    };
    drive::type(child<QLineEdit>("messageField"), QStringLiteral("olá"));
    drive::click(child("sendButton"));
    ASSERT_TRUE(sheet->model().busy());
    QElapsedTimer t;
    t.start();
    while (server.requests.isEmpty() && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    drive::click(child("closeButton"));
    EXPECT_FALSE(sheet->isVisible());
    waitIdle();
    EXPECT_EQ(sheet->model().error(), QStringLiteral("Pedido cancelado."));
    EXPECT_EQ(store->world().conversation->size(), 3);
}

TEST(ChatSheetOpening, WithoutAModelThePanelStartsOpen)
{
    MemoryPreferences preferences;
    QTemporaryDir dir;
    FixedClock clock{Days::local(2026, 12, 13, 10)};
    Store store(Store::Options{dir.path() + QStringLiteral("/data"), &clock});
    MemorySecretStore secrets;
    QtHttpClient http;
    ArchitectChatSheet sheet(store, http, secrets, &preferences);
    sheet.show();
    drive::settle();
    EXPECT_TRUE(need<QLineEdit>(&sheet, QStringLiteral("modelField"))->isVisible());
    EXPECT_FALSE(need<QPushButton>(&sheet, QStringLiteral("sendButton"))->isEnabled());
}

TEST_F(ChatSheet, ACellAloneShowsNoCardAndDiscardingTouchesNothing)
{
    const auto ask = [&](const QString &reply) {
        server.handler = [reply](const HttpStandIn::Request &) { return HttpStandIn::Reply(200, answer(reply)); };
        drive::type(child<QLineEdit>("messageField"), QStringLiteral("pedido"));
        drive::click(child("sendButton"));
        waitIdle();
        drive::settle();
    };
    ask(QStringLiteral(R"({"message":"Só a célula","x":3,"y":3})"));
    EXPECT_TRUE(showsText(QStringLiteral("Só a célula")));
    EXPECT_FALSE(child<QWidget>("proposalCard")->isVisible());

    ask(QStringLiteral(R"({"message":"Mais largo","width":12,"wall":"Azul"})"));
    ASSERT_TRUE(child<QWidget>("proposalCard")->isVisible());
    EXPECT_TRUE(showsText(QStringLiteral("Dimensões: 12 × 7 · chão: Areia · paredes: Azul")));
    const World before = store->world();
    drive::click(child("discardButton"));
    EXPECT_FALSE(child<QWidget>("proposalCard")->isVisible());
    EXPECT_EQ(store->world().environment(), before.environment());
    EXPECT_EQ(store->world().conversation->size(), before.conversation->size());
}
