#include "campus_fixture.h"

#include "clients/services/client_form.h"
#include "records/clients.h"
#include "writes.h"

#include <QFile>
#include <QFileInfo>

namespace {

TEST(ClientFrequency, WholeNumbersFrom0To100)
{
    EXPECT_EQ(ClientForm::frequency(QString()), std::nullopt);
    const struct {
        const char *text;
        qint64 value;
    } accepted[] = {{"0", 0}, {"100", 100}, {"+5", 5}, {"-0", 0}, {"007", 7}, {"0000000000000000000000042", 42}};
    for (const auto &c : accepted)
        EXPECT_EQ(ClientForm::frequency(QString::fromLatin1(c.text)), c.value) << c.text;
    const char *refused[] = {"101", "-1", "2,5", "2.5", "abc", " 5", "5 ", "++5", "+", "99999999999999999999999", "٣"};
    for (const char *text : refused)
        EXPECT_EQ(refusal([&] { ClientForm::frequency(QString::fromUtf8(text)); }),
                  QStringLiteral("Indica um número entre 0 e 100."))
            << text;
}

struct LogoFile : ::testing::Test {
    QTemporaryDir dir;
    QString write(qsizetype size)
    {
        const QString path = dir.path() + QStringLiteral("/logo-%1.png").arg(size);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(size, 'x'));
        return path;
    }
};

TEST_F(LogoFile, TheLimitCountsTheBytesRead)
{
    EXPECT_EQ(ClientForm::readLogo(write(ClientForm::maxLogoBytes)).size(), ClientForm::maxLogoBytes);
    EXPECT_EQ(refusal([&] { ClientForm::readLogo(write(ClientForm::maxLogoBytes + 1)); }),
              QStringLiteral("Escolhe uma imagem PNG ou JPEG até 1 MB."));
    // A device that reports no size (as a pipe or a special file) is still
    // measured by what it yields.
    if (QFile::exists(QStringLiteral("/dev/zero"))) {
        EXPECT_EQ(refusal([&] { ClientForm::readLogo(QStringLiteral("/dev/zero")); }),
                  QStringLiteral("Escolhe uma imagem PNG ou JPEG até 1 MB."));
    }
    // Why a file cannot be read is said in Portuguese, whatever language
    // the system's own messages are in.
    EXPECT_EQ(refusal([&] { ClientForm::readLogo(dir.path() + QStringLiteral("/nada.png")); }),
              QStringLiteral("Não foi possível ler a imagem «nada.png»: o ficheiro ou a pasta não existe."));
    EXPECT_EQ(refusal([&] { ClientForm::readLogo(dir.path()); }),
              QStringLiteral("Não foi possível ler a imagem «%1»: é uma pasta, não um ficheiro.").arg(QFileInfo(dir.path()).fileName()));
}

struct ClientSave : CampusFixture {
    QList<WorkClient> clients() const { return Clients::customerList(studioData()); }
};

TEST_F(ClientSave, ChecksInOrderAndSavesAsTyped)
{
    // No space: the missing space is what is reported, whatever the name.
    ClientForm::Model spaceless(*store, WorkClient(QStringLiteral("Bela")), std::nullopt);
    EXPECT_FALSE(spaceless.save());
    EXPECT_EQ(spaceless.error, QStringLiteral("Escolhe um espaço."));
    EXPECT_EQ(spaceless.errorField, ClientForm::Model::Field::none);

    // Each check names the field that answers for it, for the sheet to
    // show its refusal there.
    ClientForm::Model form(*store, WorkClient(QStringLiteral(" \n ")), studio);
    form.frequencyText = QStringLiteral("abc");
    EXPECT_FALSE(form.save());
    EXPECT_EQ(form.error, QStringLiteral("Indica o nome."));
    EXPECT_EQ(form.errorField, ClientForm::Model::Field::name);
    form.value.name = QStringLiteral("  Bela  ");
    EXPECT_FALSE(form.save());
    EXPECT_EQ(form.error, QStringLiteral("Indica um número entre 0 e 100."));
    EXPECT_EQ(form.errorField, ClientForm::Model::Field::frequency);
    EXPECT_EQ(clients().size(), 2);
    EXPECT_FALSE(store->message());

    form.frequencyText = QStringLiteral("+5");
    ASSERT_TRUE(stored(*store, form.save()));
    ASSERT_EQ(clients().size(), 3);
    // Said on the status line, which a reader hears.
    EXPECT_EQ(store->message(), QStringLiteral("Cliente guardado."));
    EXPECT_EQ(clients().last().name, QStringLiteral("  Bela  "));
    EXPECT_EQ(clients().last().frequency, 5);

    // Editing a stored one replaces it in place; an empty text clears it.
    ClientForm::Model again(*store, clients().first(), studio);
    again.value.frequency = 3;
    again.frequencyText.clear();
    again.value.goals = QStringLiteral("Mais");
    ASSERT_TRUE(stored(*store, again.save()));
    EXPECT_EQ(clients().first().id, ana.id);
    EXPECT_EQ(clients().first().goals, QStringLiteral("Mais"));
    EXPECT_FALSE(clients().first().frequency);
    EXPECT_EQ(clients().size(), 3);

    // A space that no longer exists: the store's error, nothing stored.
    store->setMessage(std::nullopt);
    ClientForm::Model gone(*store, WorkClient(QStringLiteral("Nova")), newId());
    EXPECT_FALSE(gone.save());
    EXPECT_FALSE(store->message());
    EXPECT_EQ(store->error(), QStringLiteral("O espaço de destino já não existe."));
    EXPECT_EQ(clients().size(), 3);
}

} // namespace
