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
#include "writes.h"

#include <QAccessible>
#include <QApplication>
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

struct ChatSheet : ::testing::Test, Lookups<QPushButton> {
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
        preferences.set(Setting::aiModel, QStringLiteral("gpt-test"));
        AIKey::save(secrets, QStringLiteral("sk-test"));
        store = std::make_unique<Store>(Store::Options{dir.path() + QStringLiteral("/data"), &clock});
        drive::follow(*store);
        ASSERT_FALSE(store->error());
        Studio plan(9, 7);
        plan.objects = {RoomObject(Furnishing::desk, 1, 1)};
        ASSERT_TRUE(committed(*store, [&](World &w) {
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
    const QObject *lookIn() const override { return sheet.data(); }
    void waitIdle(Here at = {})
    {
        drive::until([this] { return !sheet->model().busy(); }, 20000, "the chat's answer", at);
    }
    bool showsText(const QString &text)
    {
        for (QLabel *l : every<QLabel>(sheet.get()))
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
    EXPECT_FALSE(find<QLineEdit>("keyField")->isVisible()); // a model is set: the panel starts closed
    EXPECT_TRUE(showsText(QStringLiteral("Tu")));
    EXPECT_TRUE(showsText(QStringLiteral("<b>sem negrito</b>")));
    EXPECT_TRUE(showsText(QStringLiteral("Arquiteto")));
    for (QLabel *l : every<QLabel>(sheet.get()))
        EXPECT_EQ(l->textFormat(), Qt::PlainText);

    EXPECT_FALSE(find("sendButton")->isEnabled());
    drive::type(find<QLineEdit>("messageField"), QStringLiteral("   "));
    EXPECT_FALSE(find("sendButton")->isEnabled());

    server.handler = [](const HttpStandIn::Request &) {
        HttpStandIn::Reply r(200, answer(QStringLiteral(
                                      R"({"message":"Uma planta junto à janela.","furniture":"Planta","x":0,"y":0})")));
        r.delayMs = 150;
        return r;
    };
    find<QLineEdit>("messageField")->clear();
    drive::type(find<QLineEdit>("messageField"), QStringLiteral("Põe uma planta"));
    drive::key(find<QLineEdit>("messageField"), Qt::Key_Return);
    EXPECT_TRUE(sheet->isVisible()); // Return in the field sends, it does not close
    EXPECT_TRUE(find("cancelButton")->isVisible());
    EXPECT_FALSE(find("sendButton")->isVisible());
    waitIdle();
    drive::settle();
    EXPECT_TRUE(find("sendButton")->isVisible());
    EXPECT_TRUE(showsText(QStringLiteral("Uma planta junto à janela.")));
    EXPECT_TRUE(showsText(QStringLiteral("Dimensões: 9 × 7 · chão: Areia · paredes: Sálvia")));
    EXPECT_TRUE(showsText(QStringLiteral("Adicionar Planta em 1, 1")));
    shoot(QStringLiteral("chat-proposal"));

    drive::click(find("approveButton"));
    EXPECT_FALSE(find<QWidget>("proposalCard")->isVisible());
    EXPECT_EQ(store->world().environment().objects.size(), 2);
    EXPECT_EQ(store->world().decisions.last(), QStringLiteral("IA · proposta aprovada: Uma planta junto à janela."));
}

TEST_F(ChatSheet, KeyPanelAndClosingCancelsTheRequest)
{
    drive::click(find<QWidget>("connectionToggle"));
    ASSERT_TRUE(find<QLineEdit>("keyField")->isVisible());
    EXPECT_TRUE(find<QLineEdit>("keyField")->text().isEmpty());
    drive::type(find<QLineEdit>("keyField"), QStringLiteral("  sk-novo  "));
    drive::click(find("saveKeyButton"));
    EXPECT_TRUE(find<QLineEdit>("keyField")->text().isEmpty());
    EXPECT_TRUE(showsText(QStringLiteral("Chave guardada.")));
    EXPECT_EQ(AIKey::read(secrets), QStringLiteral("sk-novo"));
    shoot(QStringLiteral("chat-connection"));

    server.handler = [](const HttpStandIn::Request &) {
        HttpStandIn::Reply r;
        r.mode = HttpStandIn::Reply::Mode::hold;
        return r;
    };
    drive::type(find<QLineEdit>("messageField"), QStringLiteral("olá"));
    drive::click(find("sendButton"));
    ASSERT_TRUE(sheet->model().busy());
    drive::until([&] { return !server.requests.isEmpty(); }, 5000, "the request to reach the stand-in");
    drive::click(find("closeButton"));
    EXPECT_FALSE(sheet->isVisible());
    waitIdle();
    EXPECT_EQ(sheet->model().error(), QStringLiteral("Pedido cancelado."));
    EXPECT_EQ(store->world().conversation->size(), 3);
}

// The key saved or refused is said on the button pressed, as the line under
// the conversation shows it.
TEST_F(ChatSheet, SavingTheKeyIsHeardWhereTheKeyboardIs)
{
    drive::activate(sheet.data());
    if (!find<QLineEdit>("keyField")->isVisible())
        drive::click(find<QWidget>("connectionToggle"));
    QPushButton *save = find("saveKeyButton");
    const auto heard = drive::heard;
    save->setFocus(Qt::TabFocusReason);
    drive::key(save, Qt::Key_Space);
    drive::settle();
    EXPECT_EQ(heard(), QStringLiteral("Introduz a chave antes de guardar."));
    drive::type(find<QLineEdit>("keyField"), QStringLiteral("sk-novo"));
    save->setFocus(Qt::TabFocusReason);
    drive::key(save, Qt::Key_Space);
    drive::settle();
    EXPECT_EQ(heard(), QStringLiteral("Chave guardada."));
}

TEST(ChatSheetOpening, WithoutAModelThePanelStartsOpen)
{
    MemoryPreferences preferences;
    QTemporaryDir dir;
    FixedClock clock{Days::local(2026, 12, 13, 10)};
    Store store(Store::Options{dir.path() + QStringLiteral("/data"), &clock});
    drive::follow(store);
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
        drive::type(find<QLineEdit>("messageField"), QStringLiteral("pedido"));
        drive::click(find("sendButton"));
        waitIdle();
        drive::settle();
    };
    ask(QStringLiteral(R"({"message":"Só a célula","x":3,"y":3})"));
    EXPECT_TRUE(showsText(QStringLiteral("Só a célula")));
    EXPECT_FALSE(find<QWidget>("proposalCard")->isVisible());

    ask(QStringLiteral(R"({"message":"Mais largo","width":12,"wall":"Azul"})"));
    ASSERT_TRUE(find<QWidget>("proposalCard")->isVisible());
    EXPECT_TRUE(showsText(QStringLiteral("Dimensões: 12 × 7 · chão: Areia · paredes: Azul")));
    const World before = store->world();
    drive::click(find("discardButton"));
    EXPECT_FALSE(find<QWidget>("proposalCard")->isVisible());
    EXPECT_EQ(store->world().environment(), before.environment());
    EXPECT_EQ(store->world().conversation->size(), before.conversation->size());
}
