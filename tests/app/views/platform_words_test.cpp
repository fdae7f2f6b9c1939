/*
 * Holds the program to the words of a Linux desktop in two ways. The fixture builds real screens
 * over a temporary store with fake services, gathers the texts of their widgets, and checks them
 * against a list of other platforms' names and against the exact sentences expected. A separate
 * test opens no screen: it reads the program's sources, pulls out the string literals with a small
 * scanner, and matches them against the same list. The first proves what the built screens say,
 * the second also reaches texts that none of them shows.
 */
#include "testing.h"
#include "drive.h"
#include "tests_dir.h"

#include "agents/services/runner.h"
#include "agents/views/local_routines_view.h"
#include "app/views/welcome_view.h"
#include "architect/views/architect_chat_sheet.h"
#include "calendar/services/bridge.h"
#include "calendar/views/calendar_view.h"
#include "calendar/views/reminder_settings.h"
#include "connections/views/connections_view.h"
#include "shopify/views/shopify_view.h"
#include "dashboard/views/dashboard_sections.h"
#include "dashboard/views/dashboard_view.h"
#include "moloni/views/moloni_view.h"
#include "platform/fake_http_client.h"
#include "platform/memory_secret_store.h"
#include "ui/screens.h"
#include "world/store.h"
#include "writes.h"

#include <QAbstractButton>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <functional>
#include <memory>

// The program runs on a Linux desktop: no text it shows may send the user
// to the Mac, its keychain, its calendar or its settings.

namespace {

// The pattern is case-sensitive and bounded by \b, so "Mac." matches while "Macro" does not;
// "macOS" needs its own entry because "Mac" does not match inside it. Both tests share it, so a
// word added here is banned on the screens and in the sources alike.
const QRegularExpression &platformWords()
{
    static const QRegularExpression words(
        QStringLiteral(R"(\b(Mac|macOS|Keychain|iCloud|Finder|Apple|EventKit|Porta-chaves|Definições do Sistema)\b)"));
    return words;
}

// What a widget tree puts before the user: label and button texts, field
// placeholders, accessible names, tool tips and window titles, hidden parts
// included (they show in another state of the screen).
QStringList textsOf(QWidget *root)
{
    QList<QWidget *> widgets = every(root);
    // The root goes in as well, so that its own window title, tool tip and accessible name are
    // read with those of its children.
    widgets.prepend(root);
    QStringList out;
    for (QWidget *w : std::as_const(widgets)) {
        if (auto *label = qobject_cast<QLabel *>(w))
            out << label->text();
        if (auto *button = qobject_cast<QAbstractButton *>(w))
            out << button->text();
        if (auto *field = qobject_cast<QLineEdit *>(w))
            out << field->placeholderText();
        out << w->accessibleName() << w->toolTip() << w->windowTitle();
    }
    // An empty QString equals a null one, so this drops both kinds; most widgets leave some of
    // these fields unset.
    out.removeAll(QString());
    return out;
}

bool isIdentifier(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

// The string literals of a C++ source, comments left out. Literals with only
// white space between them are joined, as the compiler joins them, so a
// text split over lines is read whole.
QStringList literalsOf(const QString &src)
{
    QStringList out;
    // End of the last literal added, one past its closing quote; -1 until there is one.
    qsizetype lastEnd = -1;
    const auto add = [&](const QString &text, qsizetype start, qsizetype end) {
        // Looks at the source between the previous literal and this one. For "a" \n "b" that slice
        // trims to nothing, so b is appended to a and the list holds a single "ab"; a comma
        // between them would start a new entry.
        const bool adjacent = lastEnd >= 0 && QStringView(src).mid(lastEnd, start - lastEnd).trimmed().isEmpty();
        if (adjacent && !out.isEmpty())
            out.last() += text;
        else
            out << text;
        lastEnd = end;
    };
    const qsizetype n = src.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = src[i];
        // The index stands outside any literal at this point, since the branches below jump past a
        // literal's end. A "//" within a string, as in a web address, is therefore not taken for a
        // comment.
        if (src.mid(i, 2) == u"//") {
            i = src.indexOf(u'\n', i);
            if (i < 0)
                break;
        } else if (src.mid(i, 2) == u"/*") {
            i = src.indexOf(u"*/", i + 2);
            if (i < 0)
                break;
            i += 2;
        } else if (c == u'R' && i + 1 < n && src[i + 1] == u'"') {
            // R"delim( ... )delim"
            const qsizetype open = src.indexOf(u'(', i + 2);
            // The end mark is built from the delimiter: R"x( is closed by )x" and a bare R"( by
            // )". Quotes and backslashes within the raw text are thus ordinary characters.
            const QString close = u')' + src.mid(i + 2, open - i - 2) + u'"';
            const qsizetype end = src.indexOf(close, open);
            // With no opening parenthesis or no end mark the scan stops, and the literals gathered
            // so far are returned.
            if (open < 0 || end < 0)
                break;
            add(src.mid(open + 1, end - open - 1), i, end + close.size());
            i = end + close.size();
        } else if (c == u'"') {
            QString text;
            qsizetype j = i + 1;
            while (j < n && src[j] != u'"') {
                // A backslash is copied together with the character after it, so an escaped quote
                // does not end the literal. Escapes are kept as written: d\"e in the source comes
                // out with its backslash.
                if (src[j] == u'\\' && j + 1 < n)
                    text += src[j++];
                text += src[j++];
            }
            add(text, i, j + 1);
            // Without a closing quote j stops at n, so this sets the index past the end and the
            // outer loop finishes.
            i = j + 1;
        } else if (c == u'\'' && !(i > 0 && isIdentifier(src[i - 1]))) { // not a digit separator
            // Skips a character literal whole, since a '"' would otherwise open a string. A
            // backslash moves two places, which takes '\'' to its real closing quote. In 1'000 the
            // quote follows a digit, so it never gets here.
            qsizetype j = i + 1;
            while (j < n && src[j] != u'\'')
                j += src[j] == u'\\' ? 2 : 1;
            i = j + 1;
        } else {
            ++i;
        }
    }
    return out;
}

// Member order matters: the store is given the folder's path and the clock's address, and the
// services are built from the members above them. Each must be declared before its user, which
// also makes it outlive that user.
struct PlatformWords : ::testing::Test {
    QTemporaryDir dir;
    FixedClock clock{Days::local(2026, 4, 20, 9)};
    Store store{Store::Options{dir.path(), &clock}};
    drive::Following following{store};
    AgentRunner runner;
    CalendarBridge calendar; // no calendar folders: never authorized
    FakeHttpClient http;
    MemorySecretStore secrets;
    ScreenRegistry screens;
    // No notification centre: the reminder settings tell the refusal.
    Services services{store, clock, runner, calendar, &http, &secrets};
    QUuid space;

    void SetUp() override
    {
        // Read here because the store's first world must already have an active space; the Moloni
        // and Shopify screens are built for it.
        space = *store.world().activeSpaceID;
        // A space that chose calendars makes the command centre ask for access.
        ASSERT_TRUE(updated(store, [](WorkspaceData &d) { d.calendarIDs = QList<QString>{QStringLiteral("casa")}; }));
        DashboardSections::registerAll(screens);
    }
};

} // namespace

TEST_F(PlatformWords, ScreensNameThisComputerItsKeyringAndItsCalendarFolders)
{
    const struct {
        const char *screen;
        std::function<QWidget *()> build;
        QStringList texts; // what the texts that named the Mac read now
        // Last and null by default, so that a case with nothing to press can leave it out.
        const char *press = nullptr; // a button pressed first, if any
    } cases[] = {
        {"welcome", [&] { return new WelcomeView(store); },
         {QStringLiteral("O Gabinete pessoal inclui um Assistente executivo, Arquiteto e Recursos Humanos. Os teus dados "
                         "ficam neste computador; podes criar outras atividades quando quiseres.")}},
        {"command centre", [&] { return new DashboardView(services, screens, [] {}); },
         {QStringLiteral("Guardado neste computador"),
          QStringLiteral("Os calendários do computador precisam de autorização para mostrar os teus compromissos.")}},
        {"connections hub", [&] { return new ConnectionsView(services, {}, {}, {}); },
         {QStringLiteral("Calendários do computador"),
          QStringLiteral("Pastas de calendários sincronizadas pelo ambiente de trabalho ou por uma ferramenta de "
                         "sincronização"),
          QStringLiteral("Importar documentos do computador ou de pastas sincronizadas")}},
        {"calendar connection panel", [&] { return new CalendarView(store, calendar, clock, true); },
         {QStringLiteral("Autorizar / testar calendários do computador"),
          QStringLiteral("A consulta respeita os calendários escolhidos para este espaço. Google ou outros serviços podem "
                         "surgir aqui se estiverem sincronizados nas pastas de calendários do computador. Nesta versão a "
                         "app consulta os eventos e permite editar calendários com autorização de escrita.")}},
        {"Moloni", [&] { return new MoloniView(services, space); },
         {QStringLiteral("As credenciais são enviadas apenas ao Moloni. Tokens e segredo ficam no porta-chaves do "
                         "sistema; a palavra-passe não é guardada.")}},
        {"Shopify", [&] { return new ShopifyView(services, space); },
         {QStringLiteral("Usa um token de uma aplicação autorizada na tua loja, com read_orders. Uma chave API ou "
                         "palavra-passe de utilizador não substitui este token. O token é guardado no porta-chaves do "
                         "sistema após testar a ligação.")}},
        {"Architect chat", [&] { return new ArchitectChatSheet(store, http, secrets, nullptr); },
         {QStringLiteral("Guardar chave no porta-chaves do sistema")}},
        {"local routines", [&] { return new LocalRoutinesView(store, clock); },
         {QStringLiteral("Rotinas diárias, executadas com a app aberta e quando pedires uma atualização. Usam os dados "
                         "guardados neste computador.")}},
        {"reminder settings", [&] { return new ReminderSettings(services); },
         {QStringLiteral("Notificações não autorizadas. Podes alterar em «Autorizar lembretes».")},
         "remindersRefresh"},
    };
    // The builders run here, one at a time, so each screen is destroyed before the next is made.
    for (const auto &c : cases) {
        const std::unique_ptr<QWidget> screen(c.build());
        screen->resize(1050, 720);
        screen->show();
        drive::settle();
        if (c.press) {
            auto *button = need<QAbstractButton>(screen, QLatin1String(c.press));
            button->click();
            drive::settle();
        }
        // Setting OMBREL_SHOTS to a folder saves a picture of each screen, with "command centre"
        // becoming command-centre.png; the checks are the same either way.
        if (const QString folder = qEnvironmentVariable("OMBREL_SHOTS"); !folder.isEmpty())
            screen->grab().save(folder + u'/' + QString::fromLatin1(c.screen).replace(u' ', u'-') + QStringLiteral(".png"));
        const QStringList texts = textsOf(screen.get());
        // The list is searched for whole strings, so an expected sentence must be the entire text
        // of a widget, not a part of it.
        for (const QString &expected : c.texts)
            EXPECT_TRUE(texts.contains(expected)) << c.screen << ": " << expected.toStdString();
        for (const QString &text : texts)
            EXPECT_FALSE(platformWords().match(text).hasMatch()) << c.screen << ": " << text.toStdString();
        screen->close();
    }
    drive::settle();

    // The calendar bridge's own status texts.
    EXPECT_EQ(CalendarBridge::unconnectedStatus(), QStringLiteral("Calendários do computador por ligar"));
    // The quoted button name is the text expected above on the calendar connection panel; if that
    // button is renamed, this sentence has to follow.
    EXPECT_EQ(CalendarBridge::refusedStatus(),
              QStringLiteral("Acesso não autorizado. Podes permiti-lo em «Autorizar / testar calendários do computador»."));
    EXPECT_EQ(CalendarBridge::failedStatus(), QStringLiteral("Não foi possível obter acesso aos calendários do computador."));
}

// Any text literal of the program: a new one that names another platform
// fails here, whatever screen it is on. Comments may name anything.
TEST(PlatformWordsInSources, NoTextOfTheProgramNamesTheMacOrItsApplications)
{
    // The reader itself: comments are skipped, split literals joined,
    // character literals and digit separators passed over.
    EXPECT_EQ(literalsOf(QStringLiteral("// \"Mac\"\n/* \"Finder\" */ f(\"a\" \n \"b\", 'x', 1'000, R\"(c)\"); \"d\\\"e\"")),
              (QStringList{QStringLiteral("ab"), QStringLiteral("c"), QStringLiteral("d\\\"e")}));
    // Shows why joining matters: the platform's name stands in the second half of a split
    // sentence. value(0) gives an empty string for an empty list, so a broken reader fails the
    // check instead of reading out of range.
    EXPECT_TRUE(platformWords().match(literalsOf(QStringLiteral("t(\"ficam no \"\n   \"Mac.\")")).value(0)).hasMatch());

    const QString root = testsDir() + QStringLiteral("/../OmbrelOS");
    int files = 0;
    // Findings are collected rather than checked one by one, so a single failure lists them all,
    // each with its path relative to the root.
    QStringList found;
    for (QDirIterator it(root, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                         QDirIterator::Subdirectories);
         it.hasNext();) {
        const QString path = it.next();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        ++files;
        for (const QString &literal : literalsOf(QString::fromUtf8(file.readAll())))
            if (platformWords().match(literal).hasMatch())
                found << QDir(root).relativeFilePath(path) + QStringLiteral(": ") + literal;
    }
    // Guards against a wrong root: with no files read, the list of findings would be empty and the
    // next check would pass for nothing.
    EXPECT_GT(files, 100);
    EXPECT_TRUE(found.isEmpty()) << found.join(u'\n').toStdString();
}
