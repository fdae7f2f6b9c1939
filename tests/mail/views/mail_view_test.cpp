/*
 * Works the mail connection screen through its own fields and buttons, mostly against the scripted
 * IMAP server and once against a running Dovecot. A test sets up the server, calls open(), types
 * an account with fill() and starts a check with check(); it then compares the labels with what
 * was kept. An account lives in two places, so both are looked at: host, user and password in the
 * secret store through MailVault, and the user and time of the last check in the world's mail
 * settings. The clock stands still, which lets times be compared exactly. Server settings are read
 * when a connection is made, so a change to them counts from the next check on.
 */
#include "testing.h"
#include "connector_screen.h"
#include "drive.h"
#include "focus_trail.h"
#include "store_fixtures.h"
#include "../dovecot.h"
#include "../scripted_imap.h"

#include "agents/services/runner.h"
#include "calendar/services/bridge.h"
#include "mail/services/mail_vault.h"
#include "mail/views/mail_view.h"
#include "platform/imap_socket_factory.h"
#include "platform/memory_secret_store.h"
#include "ui/kit.h"
#include "ui/lines_label.h"
#include "world/store.h"
#include "writes.h"

#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QVBoxLayout>

namespace {

// Appears in two places: under the host field when a typed host is refused, and on the sheet's own
// line (mailError) when the stored account can't be read back.
const QString hostMessage = QStringLiteral("Indica apenas o nome do servidor IMAP, sem https:// nem porta.");
const QString loginMessage = QStringLiteral("A conta recusou o acesso IMAP. Pode exigir uma palavra-passe de aplicação; contas apenas OAuth não são suportadas nesta ligação.");

// Holds what the view is handed, then the sheet and the view, then the settings of the scripted
// server. Member order matters: the store is given the clock's address, so the clock is declared
// before it.
struct MailScreen : ::testing::Test, Lookups<> {
    QTemporaryDir dir;
    FixedClock clock{Days::local(2026, 12, 7, 9, 30)};
    std::unique_ptr<Store> store;
    AgentRunner runner;
    CalendarBridge calendar;
    MemorySecretStore secrets;
    QWidget window;
    // Both pointers turn null by themselves when the sheet is destroyed. check() and the closing
    // test rely on that to tell that the screen has gone.
    QPointer<QDialog> sheet;
    QPointer<MailView> view;
    QUuid space;
    // messages, stall and subject are copied into a server by scripted() when a connection is
    // made; changing them does nothing to a connection already open.
    int messages = 3;
    bool stall = false;
    QByteArray subject = "Pedido";
    // Counts the servers made by scripted(), so a test can show that a refused action opened no
    // connection. A test that sets its own `sockets` has to count for itself.
    int connections = 0;
    std::function<std::unique_ptr<ImapSocket>()> sockets; // default: the scripted server
    // What the program's services hand the screen: a connection per check.
    const ImapSocketFactory factory{[this] { return sockets(); }};

    void SetUp() override
    {
        store = std::make_unique<Store>(Store::Options{dir.path(), &clock});
        drive::follow(*store);
        // Taken here and not in open(), because some tests put an account in the vault for this
        // space before the screen is first shown.
        space = *store->world().activeSpaceID;
        window.resize(700, 800);
        window.show();
    }
    // The view was handed pointers to `secrets` and `factory`. Members are destroyed in reverse
    // order, so a sheet left for `window` to delete would still exist after `factory` and
    // `sockets` had gone. Deleting a sheet that already closed itself is a delete of null, which
    // does nothing.
    void TearDown() override { delete sheet; }

    // As the connections hub shows it: inside a sheet over the window.
    void open()
    {
        // Set only when empty, so a test can put its own server in place before opening, and a
        // second open() in the same test keeps it.
        if (!sockets)
            sockets = [this] { return scripted(); };
        sheet = new QDialog(&window);
        auto *stack = Kit::sheetStack(sheet, 620);
        // Services is filled by position, so the nulls hold the places of services this screen is
        // not given here. The factory goes in as a pointer to the fixture's member, whose lambda
        // calls `sockets` anew for each connection.
        view = new MailView(Services{*store, clock, runner, calendar, nullptr, &secrets, nullptr, nullptr, &factory},
                            space, sheet);
        view->setTimeLimit(3000);
        stack->addWidget(view);
        Kit::openSheet(sheet);
        drive::settle();
    }
    // A connection to the scripted server, as this fixture sets it up.
    std::unique_ptr<ImapSocket> scripted()
    {
        ++connections;
        return std::unique_ptr<ImapSocket>(scriptedServer(messages, stall, subject));
    }
    // Gives the view of the moment, so that after a sheet is deleted and opened again the lookups
    // search the new view.
    const QObject *lookIn() const override { return view.data(); }
    QPushButton *button(const char *name, Here at = {}) const
    {
        return find<QPushButton>(name, at);
    }
    // Whether the widget `name`, which the screen always holds, is shown: a
    // state the screen is in. A missing widget ends the test.
    bool shown(const char *name, Here at = {}) const
    {
        // isVisibleTo() asks whether the widget would show if the view did, so the answer depends
        // on what the screen hides and not on the state of the window around it.
        return find(QLatin1String(name), at)->isVisibleTo(view);
    }
    // The text the label `name` shows (none while hidden).
    QString text(const char *name, Here at = {}) const
    {
        // A hidden label and a shown but empty one both compare equal to QString(), so expecting
        // QString() means "nothing is said here".
        auto *label = find<QLabel>(QLatin1String(name), at);
        return label->isVisibleTo(view) ? label->text() : QString();
    }
    // Clears each field first, so the new value replaces what an earlier attempt left there and is
    // not typed after it.
    void fill(const QString &host, const QString &user, const QString &password)
    {
        const std::pair<const char *, QString> fields[] = {{"mailHost", host}, {"mailUser", user}, {"mailPassword", password}};
        for (const auto &[name, value] : fields) {
            find<QLineEdit>(name)->clear();
            drive::type(find<QLineEdit>(name), value);
        }
    }
    // Clicks and waits for the check it starts to end.
    void check(const char *buttonName, Here at = {})
    {
        // Also used for "mailCancel", where the click ends a running check and the wait covers its
        // winding down. A click expected to start no check, or to leave one running, goes through
        // drive::click directly.
        drive::click(button(buttonName, at), at);
        // A view that has been destroyed counts as finished; without the null test the wait would
        // call busy() on nothing when the sheet closes.
        drive::until([this] { return !view || !view->busy(); }, 10000, std::string("the check of ") + buttonName, at);
        drive::settle();
    }
    QList<WorkInbox> inbox() const { return store->world().data(space).inbox; }
    // Does nothing unless OMBREL_GALLERY_DIR is set; then it creates the folder if needed and
    // saves a picture of the whole sheet there. It expects nothing, so it can't fail a test.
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

// Follows one account through its whole life: typed, tested, saved, used to register a header,
// found again on reopening and disconnected. Later steps build on the rows and requests left by
// earlier ones, so their order matters.
TEST_F(MailScreen, TestsAndSavesAnAccountThenRegistersAHeaderOnce)
{
    open();
    EXPECT_EQ(text("mailStatus"), QStringLiteral("Por configurar"));
    EXPECT_FALSE(shown("mailLastCheck"));
    // The blanks and the line break around the host are deliberate: the vault must later hold the
    // bare name.
    fill(QStringLiteral(" imap.exemplo.pt \n"), QStringLiteral("Ana"), QStringLiteral("certa"));
    EXPECT_TRUE(button("mailTest")->isEnabled());
    find<QLineEdit>("mailUser")->clear();
    // One empty field is enough to disable the button, though host and password are still filled
    // in.
    EXPECT_FALSE(button("mailTest")->isEnabled());
    drive::type(find<QLineEdit>("mailUser"), QStringLiteral("Ana"));
    snapshot(QStringLiteral("mail-form"));

    check("mailTest");
    EXPECT_EQ(text("mailError"), QString());
    EXPECT_EQ(text("mailStatus"), QStringLiteral("Conta guardada"));
    EXPECT_TRUE(shown("mailCheck"));
    EXPECT_FALSE(shown("mailHost"));
    // The field is emptied once the account is saved; from then on the password is read from the
    // vault, not from the screen.
    EXPECT_TRUE(find<QLineEdit>("mailPassword")->text().isEmpty());
    EXPECT_EQ(MailVault::load(&secrets, space)->host, QStringLiteral("imap.exemplo.pt"));
    EXPECT_EQ(MailVault::load(&secrets, space)->password, QStringLiteral("certa"));
    const auto settings = store->world().data(space).mail;
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->user, QStringLiteral("Ana"));
    EXPECT_EQ(settings->updated, clock.now());
    // The abbreviated date style in Portuguese, whatever the machine's locale.
    EXPECT_EQ(text("mailLastCheck"), QStringLiteral("Última consulta: 7 de dez. de 2026, 09:30"));

    // Highest first; the subject and sender as plain text.
    const QList<QLabel *> subjects = findAll<QLabel>(QStringLiteral("mailSubject"));
    // The server lists its messages as 1 2 3 and the screen turns them round, so row 0 is "Pedido
    // 3" and row 2 is "Pedido 1". Button names end in the row, not in the message number.
    ASSERT_EQ(subjects.size(), 3);
    EXPECT_EQ(subjects[0]->text(), QStringLiteral("Pedido 3"));
    EXPECT_EQ(subjects[0]->textFormat(), Qt::PlainText);
    snapshot(QStringLiteral("mail-review"));

    drive::click(button("mailRegister2")); // Pedido 1
    drive::click(button("mailRegister2"));
    // The second click finds the header already registered and adds nothing, so two clicks leave
    // one request.
    ASSERT_EQ(inbox().size(), 1);
    EXPECT_EQ(inbox()[0].title, QStringLiteral("Pedido 1"));
    // The id is host, user, mailbox validity and message UID joined with colons; 5 is the
    // UIDVALIDITY the scripted server announces and 1 the UID of "Pedido 1". It is what tells a
    // repeated header from a new one.
    EXPECT_EQ(inbox()[0].externalID, QStringLiteral("imap.exemplo.pt:Ana:5:1"));
    EXPECT_EQ(store->message(), QStringLiteral("Cabeçalho registado neste espaço, sem duplicação."));
    EXPECT_TRUE(button("mailRegister2")); // the header stays listed

    // A register whose commit fails stores nothing and shows the store's
    // error, not the register's success.
    store->setMessage(std::nullopt);
    {
        // Held just for this block, so that the later steps can write again. Row 0 has not been
        // registered yet, so it is the commit that fails and not the check for duplicates.
        DatabaseLock lock(dir.path());
        drive::click(button("mailRegister0"));
    }
    // The message was emptied before the click, so the success text of the earlier register can't
    // be mistaken for one shown now.
    EXPECT_FALSE(store->message());
    EXPECT_TRUE(store->error());
    EXPECT_EQ(inbox().size(), 1);

    // The next display finds the stored account; "Consultar e-mail" reads it again.
    delete sheet;
    open();
    EXPECT_EQ(text("mailStatus"), QStringLiteral("Conta guardada"));
    EXPECT_EQ(find<QLineEdit>("mailHost")->text(), QStringLiteral("imap.exemplo.pt"));
    EXPECT_TRUE(find<QLineEdit>("mailPassword")->text().isEmpty());
    // The next connection answers the search with no numbers at all. An empty mailbox is still a
    // successful check, and its text goes to the same label as the errors.
    messages = 0;
    check("mailCheck");
    EXPECT_EQ(text("mailError"), QStringLiteral("Ligação testada. Não há mensagens na caixa de entrada."));
    EXPECT_TRUE(lacks<QLabel>(QStringLiteral("mailSubject")));

    // "Desligar": the account and the last check go; the requests stay.
    drive::click(button("mailDisconnect"));
    EXPECT_FALSE(MailVault::load(&secrets, space));
    EXPECT_FALSE(store->world().data(space).mail);
    EXPECT_FALSE(shown("mailLastCheck"));
    EXPECT_EQ(text("mailStatus"), QStringLiteral("Por configurar"));
    EXPECT_EQ(inbox().size(), 1);
}

// Compares real geometry on a sheet made for a width of 620: the text has to wrap and leave room
// for the button.
TEST_F(MailScreen, ALongSubjectWrapsBesideItsButton)
{
    subject = "Pedido de orçamento para a renovação completa da montra, cartões de visita, papel timbrado e "
              "envelopes da loja, com entrega até ao fim do mês";
    messages = 1;
    open();
    fill(QStringLiteral("imap.exemplo.pt"), QStringLiteral("Ana"), QStringLiteral("certa"));
    check("mailTest");
    auto *label = find<QLabel>("mailSubject");
    QPushButton *add = button("mailRegister0");
    ASSERT_TRUE(label && add && add->isVisible());
    // heightForWidth() gives the height the wrapped text needs at the width the label really got;
    // a smaller label would cut off lines.
    EXPECT_GE(label->height(), label->heightForWidth(label->width())) << "every line of the subject shows";
    EXPECT_LE(add->mapTo(sheet, QPoint(add->width(), 0)).x(), sheet->width()) << "the button stays on the sheet";
    // Label and button are both mapped to the sheet's coordinates, as positions within different
    // parents can't be compared. The label's right edge has to end before the button's left edge.
    EXPECT_LT(label->mapTo(sheet, QPoint(label->width(), 0)).x(), add->mapTo(sheet, QPoint(0, 0)).x());
}

TEST_F(MailScreen, AVeryLongSubjectShowsAFewLinesAndRegistersWhole)
{
    // As long as one header may be: each row draws a few lines, cut with
    // "…", and registering takes the whole title.
    subject = QByteArray("Pedido de orçamento ").repeated(1500) + "fim";
    messages = 3;
    open();
    fill(QStringLiteral("imap.exemplo.pt"), QStringLiteral("Ana"), QStringLiteral("certa"));
    check("mailTest");
    const QList<Kit::LinesLabel *> subjects = findAll<Kit::LinesLabel>(QStringLiteral("mailSubject"));
    ASSERT_EQ(subjects.size(), 3);
    for (Kit::LinesLabel *label : subjects) {
        // Wraps the text at the width inside the label's margins, so these are the lines that fit
        // the row as laid out.
        const QStringList lines = label->lines(label->contentsRect().width());
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_LE(lines.size(), label->maxLines());
        EXPECT_TRUE(lines.last().endsWith(QChar(0x2026))) << lines.last().toStdString();
        // Room for three lines and 8 pixels to spare; with a line spacing of 16 that is at most 56
        // pixels, however long the subject.
        EXPECT_LE(label->height(), 3 * label->fontMetrics().lineSpacing() + 8);
        // Counted in characters, not bytes: 1500 times 20, plus "fim", plus the blank and number
        // added by the server, makes 30005.
        EXPECT_GT(label->text().size(), 30000) << "the whole subject stays the label's text";
    }
    drive::click(button("mailRegister0"));
    ASSERT_EQ(inbox().size(), 1);
    EXPECT_EQ(inbox()[0].title, QString::fromUtf8(subject) + QStringLiteral(" 3"));
}

// Goes through refusals at three stages: the host before any connection, the login at the server,
// and the keyring after the server has accepted.
TEST_F(MailScreen, RefusalsKeepTheFormAndStoreNothing)
{
    open();
    // A port, a scheme, a blank inside and a name without a dot: four ways of not being a host
    // name, with one message for them all.
    for (const QString &host : {QStringLiteral("imap.exemplo.pt:993"), QStringLiteral("https://imap.exemplo.pt"),
                                QStringLiteral("imap exemplo.pt"), QStringLiteral("localhost")}) {
        fill(host, QStringLiteral("Ana"), QStringLiteral("certa"));
        // A plain click, since a host refused on the spot starts no check that could be waited
        // for.
        drive::click(button("mailTest"));
        EXPECT_EQ(text("mailHostRefused"), hostMessage) << host.toStdString();
        EXPECT_EQ(find<QLineEdit>("mailHost")->text(), host);
        // Nothing was sent, so the password stays for another try. After a login the server
        // refused, further down, it is emptied while the user stays.
        EXPECT_EQ(find<QLineEdit>("mailPassword")->text(), QStringLiteral("certa"));
    }
    EXPECT_EQ(connections, 0);

    // A refused login is said under the password, not on the sheet's line.
    fill(QStringLiteral("imap.exemplo.pt"), QStringLiteral("Ana"), QStringLiteral("errada"));
    check("mailTest");
    EXPECT_EQ(text("mailPasswordRefused"), loginMessage);
    EXPECT_EQ(text("mailError"), QString());
    EXPECT_EQ(text("mailStatus"), QStringLiteral("Por configurar"));
    EXPECT_EQ(find<QLineEdit>("mailUser")->text(), QStringLiteral("Ana"));
    EXPECT_TRUE(find<QLineEdit>("mailPassword")->text().isEmpty());
    EXPECT_FALSE(MailVault::load(&secrets, space));
    EXPECT_FALSE(store->world().data(space).mail);

    // A keyring that refuses the account: not connected, nothing committed.
    secrets.failWrites = true;
    fill(QStringLiteral("imap.exemplo.pt"), QStringLiteral("Ana"), QStringLiteral("certa"));
    // The server accepts this login and the write to the keyring is what fails. The world's mail
    // settings must then stay empty too, or they would show a last check for an account that can't
    // be loaded.
    check("mailTest");
    EXPECT_EQ(text("mailError"), QStringLiteral("Não foi possível guardar a conta no porta-chaves do sistema."));
    EXPECT_EQ(text("mailStatus"), QStringLiteral("Por configurar"));
    EXPECT_FALSE(store->world().data(space).mail);
}

// Worked from the keyboard: a server that is no host name is refused at its
// field with the keyboard there; a refused login leaves it in the emptied
// password; a saved account says what it read on "Consultar e-mail", and
// the keyboard never passes by a control on its way out.
TEST_F(MailScreen, EachOutcomeIsSaidWhereTheKeyboardStays)
{
    open();
    // Qt gives keyboard focus within the active window, so the sheet is made active before focus
    // is looked at.
    drive::activate(sheet);
    const auto focusName = drive::focusName;
    const auto heard = drive::heard;
    const auto press = [&](const char *name, Here at = {}) { pressAndWait(view, name, at); };
    // Created before the first key press, so it covers the three outcomes; its two lists are read
    // at the end.
    FocusTrail trail(sheet);

    fill(QStringLiteral("https://imap.exemplo.pt"), QStringLiteral("Ana"), QStringLiteral("certa"));
    press("mailTest");
    EXPECT_EQ(focusName(), QStringLiteral("mailHost"));
    EXPECT_EQ(heard(), hostMessage);

    fill(QStringLiteral("imap.exemplo.pt"), QStringLiteral("Ana"), QStringLiteral("errada"));
    press("mailTest");
    EXPECT_EQ(focusName(), QStringLiteral("mailPassword"));
    EXPECT_EQ(heard(), loginMessage);
    EXPECT_EQ(text("mailPasswordRefused"), loginMessage);
    EXPECT_EQ(text("mailError"), QString());

    // Typing the password alone is enough, as host and user are still there from the refused
    // attempt.
    drive::type(find<QLineEdit>("mailPassword"), QStringLiteral("certa"));
    press("mailTest");
    // Saving hides the form, and with it the field and button just used, so the keyboard has to
    // move to a control that remains.
    EXPECT_EQ(focusName(), QStringLiteral("mailCheck"));
    EXPECT_TRUE(heard().startsWith(QStringLiteral("Ligação guardada. "))) << heard().toStdString();
    press("mailCheck");
    EXPECT_EQ(focusName(), QStringLiteral("mailCheck"));
    EXPECT_TRUE(heard().endsWith(QStringLiteral("para rever."))) << heard().toStdString();
    EXPECT_EQ(trail.gone(), QStringList()) << trail.names().join(u' ').toStdString();
    EXPECT_EQ(trail.lost(), QStringList()) << trail.names().join(u' ').toStdString();
}

// A server that splits every header into many literals, each under the
// bound of one: the check fails with the header's refusal, lists nothing and
// stores nothing, neither the account nor a last check.
TEST_F(MailScreen, AHeaderOfManySmallLiteralsIsRefusedAndNothingIsStored)
{
    // Set before open(), which leaves a factory already in place alone.
    sockets = [this] {
        ++connections;
        std::unique_ptr<FakeImapSocket> s = scriptedServer(20);
        // The original reply is copied into the capture before the new one is assigned, so `base`
        // still points to the scripted answers and not back to this lambda.
        s->reply = [base = s->reply](const QByteArray &line) -> QByteArray {
            const QByteArray tag = line.left(line.indexOf(' '));
            // Login, mailbox and search are answered as usual; the fetch of a header is what
            // differs.
            if (!line.mid(tag.size() + 1).startsWith("UID FETCH"))
                return base(line);
            // The first literal is the 9 bytes of "Subject: ". Sixteen more of 65535 bytes follow,
            // 1 048 560 bytes in one answer, so a limit on single literals would not notice; their
            // sum has to be bounded.
            QByteArray fetch = "* 1 FETCH (FLAGS () BODY[] {9}\r\nSubject: ";
            for (int i = 0; i < 16; ++i)
                fetch += " X {65535}\r\n" + QByteArray(65535, 'a');
            return fetch + ")\r\n" + tag + " OK x\r\n";
        };
        return std::unique_ptr<ImapSocket>(std::move(s));
    };
    const QString refusal = QStringLiteral("Cabeçalho de e-mail demasiado grande.");
    open();
    fill(QStringLiteral("imap.exemplo.pt"), QStringLiteral("Ana"), QStringLiteral("certa"));
    check("mailTest");
    EXPECT_EQ(text("mailError"), refusal);
    EXPECT_TRUE(lacks<QLabel>(QStringLiteral("mailSubject")));
    EXPECT_EQ(text("mailStatus"), QStringLiteral("Por configurar"));
    EXPECT_FALSE(MailVault::load(&secrets, space));
    EXPECT_FALSE(store->world().data(space).mail);

    // An account stored before: its check is not recorded either.
    MailVault::save(&secrets, {QStringLiteral("imap.exemplo.pt"), QStringLiteral("Ana"), QStringLiteral("certa")}, space);
    delete sheet;
    open();
    check("mailCheck");
    EXPECT_EQ(text("mailError"), refusal);
    EXPECT_TRUE(lacks<QLabel>(QStringLiteral("mailSubject")));
    EXPECT_FALSE(store->world().data(space).mail);
    // One connection for each of the two checks: the refused check was neither tried again nor
    // carried on over a second connection for the remaining messages.
    EXPECT_EQ(connections, 2);

    // The refusal was of those headers alone: a sound answer is listed.
    sockets = [this] { return scripted(); };
    // Works without reopening the sheet, because the factory looks up `sockets` whenever a
    // connection is asked for.
    check("mailCheck");
    EXPECT_EQ(text("mailError"), QString());
    EXPECT_EQ(findAll<QLabel>(QStringLiteral("mailSubject")).size(), 3);
}

// The account is taken from the keyring behind the screen's back, first removed and then replaced
// by bytes that are not JSON.
TEST_F(MailScreen, AnAccountThatIsGoneGetsTheHostRefusalAndNothingElseChanges)
{
    MailVault::save(&secrets, {QStringLiteral("imap.exemplo.pt"), QStringLiteral("Ana"), QStringLiteral("certa")}, space);
    open();
    check("mailCheck");
    // Three listed rows are the starting point that the refusals below must leave untouched.
    ASSERT_EQ(findAll<QLabel>(QStringLiteral("mailSubject")).size(), 3);
    const auto settings = store->world().data(space).mail;
    ASSERT_TRUE(settings);
    const int before = connections;

    // Gone, or no longer an account: the same refusal, no check, the
    // connected state and the review list as they were.
    for (const QByteArray &stored : {QByteArray(), QByteArray("não é json")}) {
        secrets.items.clear();
        if (!stored.isEmpty())
            secrets.write(MailVault::service(), MailVault::account(space), stored);
        drive::click(button("mailCheck"));
        EXPECT_EQ(text("mailError"), hostMessage);
        EXPECT_EQ(text("mailStatus"), QStringLiteral("Conta guardada"));
        EXPECT_TRUE(shown("mailCheck"));
        EXPECT_FALSE(shown("mailHost"));
        EXPECT_EQ(findAll<QLabel>(QStringLiteral("mailSubject")).size(), 3);
        EXPECT_FALSE(view->busy());
        // The count shows that no check ran; the time alone could not, as the fixed clock would
        // give a new check the same one.
        EXPECT_EQ(connections, before);
        ASSERT_TRUE(store->world().data(space).mail);
        EXPECT_EQ(store->world().data(space).mail->updated, settings->updated);
    }
}

TEST_F(MailScreen, CancellingOrClosingDuringACheckShowsAndStoresNothing)
{
    // The server greets and then leaves the login unanswered, so the check stays under way until
    // something ends it.
    stall = true;
    open();
    fill(QStringLiteral("imap.exemplo.pt"), QStringLiteral("Ana"), QStringLiteral("certa"));
    // A plain click, because check() would wait for the end of a check that is meant to be still
    // running.
    drive::click(button("mailTest"));
    EXPECT_TRUE(view->busy());
    EXPECT_TRUE(shown("mailCancel"));
    EXPECT_FALSE(button("mailTest")->isEnabled());
    snapshot(QStringLiteral("mail-checking"));
    check("mailCancel");
    EXPECT_FALSE(view->busy());
    EXPECT_EQ(text("mailError"), QString());
    EXPECT_TRUE(find<QLineEdit>("mailPassword")->text().isEmpty());
    EXPECT_FALSE(MailVault::load(&secrets, space));

    fill(QStringLiteral("imap.exemplo.pt"), QStringLiteral("Ana"), QStringLiteral("certa"));
    drive::click(button("mailTest"));
    // Closes the sheet with the check still waiting for the server, which destroys the view in the
    // middle of it.
    sheet->reject();
    drive::settle();
    // Leaves time for a result that might still arrive after the sheet has gone; the second
    // settle() would deliver it before the vault and the world are examined.
    QThread::msleep(100);
    drive::settle();
    EXPECT_FALSE(sheet);
    EXPECT_FALSE(MailVault::load(&secrets, space));
    EXPECT_FALSE(store->world().data(space).mail);
}

// Repeats the main path over a real TLS connection, then tries a certificate that fails
// verification and a wrong password.
TEST_F(MailScreen, AgainstDovecot)
{
    Dovecot server;
    QList<std::pair<quint32, Dovecot::Message>> mail;
    // Two messages more than the screen lists: of UIDs 1 to 22 the newest 20 are shown, from 22
    // down to 3.
    for (quint32 i = 1; i <= 22; ++i)
        mail.append({i, {"Subject: Encomenda " + QByteArray::number(i) + "\r\nFrom: Loja <l@x.pt>\r\nDate: Mon, 7 Dec 2026", false}});
    server.addUser(QStringLiteral("ana@ombrel.test"), QStringLiteral("certa"), mail, 99);
    const QString why = server.start();
    ASSERT_TRUE(why.isEmpty()) << why.toStdString();
    // The real connection, pointed at the server the way the README says.
    qputenv("OMBREL_IMAP_ADDRESS", server.address().toUtf8());
    qputenv("OMBREL_IMAP_CA_FILE", server.authorityFile().toUtf8());
    sockets = [] { return std::unique_ptr<ImapSocket>(new QtImapSocket); };
    open();
    // Has to follow open(), which creates the view and gives it the shorter limit.
    view->setTimeLimit(15000);

    fill(QString::fromLatin1(Dovecot::host), QStringLiteral("ana@ombrel.test"), QStringLiteral("certa"));
    check("mailTest");
    EXPECT_EQ(text("mailError"), QString()) << server.log().toStdString();
    const QList<QLabel *> subjects = findAll<QLabel>(QStringLiteral("mailSubject"));
    ASSERT_EQ(subjects.size(), 20);
    EXPECT_EQ(subjects.first()->text(), QStringLiteral("Encomenda 22"));
    EXPECT_EQ(subjects.last()->text(), QStringLiteral("Encomenda 3"));
    snapshot(QStringLiteral("mail-dovecot"));
    drive::click(button("mailRegister0"));
    ASSERT_EQ(inbox().size(), 1);
    // Here 99 is the mailbox validity given to addUser() and 22 the UID of the newest message, in
    // row 0.
    EXPECT_EQ(inbox()[0].externalID, QStringLiteral("imap.ombrel.test:ana@ombrel.test:99:22"));

    // A certificate the system does not trust.
    qunsetenv("OMBREL_IMAP_CA_FILE");
    check("mailCheck");
    EXPECT_EQ(text("mailError"), QStringLiteral("Não foi possível ligar ao servidor IMAP com TLS. Verifica o servidor, a Internet e o certificado."));
    // Put back so that the next check gets past TLS and reaches the login, which is the part meant
    // to fail.
    qputenv("OMBREL_IMAP_CA_FILE", server.authorityFile().toUtf8());

    // A wrong password typed after "Reconfigurar" replaces nothing. (Last:
    // the server delays the next login from an address that failed one.)
    drive::click(button("mailReconfigure"));
    EXPECT_EQ(find<QLineEdit>("mailHost")->text(), QString::fromLatin1(Dovecot::host));
    drive::type(find<QLineEdit>("mailPassword"), QStringLiteral("errada"));
    check("mailTest");
    EXPECT_EQ(text("mailPasswordRefused"), loginMessage);
    EXPECT_EQ(MailVault::load(&secrets, space)->password, QStringLiteral("certa"));
    // Environment variables belong to the whole process and would otherwise reach the tests that
    // run after this one.
    qunsetenv("OMBREL_IMAP_ADDRESS");
    qunsetenv("OMBREL_IMAP_CA_FILE");
}
