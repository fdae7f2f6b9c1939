// Names as long as people write them (a company's legal name, a table's
// whole description, an agent named after its job): 120 characters for
// every name and title of the seeded world. Every section and sheet at the
// size the window opens keeps each of its widgets inside its own width, and
// shows each name whole, wrapped, or cut with "…".
#include "testing.h"
#include "finance/finance.h"
#include "screen_checks.h"
#include "seeded_office.h"
#include "writes.h"

namespace {

using namespace screen_checks;

constexpr qsizetype nameLength = 120;

// `start` made `nameLength` characters long with more words of the same kind.
QString lengthened(const QString &start)
{
    static const QString words = QStringLiteral(
        " — Sociedade de Serviços Partilhados de Comunicação, Contabilidade e Logística do Vale do Tejo e Oeste");
    QString out = start;
    while (out.size() < nameLength)
        out += words;
    out.truncate(nameLength);
    return out.trimmed().leftJustified(nameLength, u'x');
}

template <class T>
void lengthenAll(QList<T> &records, QString T::*name)
{
    for (T &r : records)
        r.*name = lengthened(r.*name);
}

template <class T>
void lengthenAll(std::optional<QList<T>> &records, QString T::*name)
{
    if (records)
        lengthenAll(*records, name);
}

// Every name and title of the world: the spaces, the agents, and each kind
// of record of the active space.
void lengthenNames(World &w)
{
    w.spaceName = lengthened(w.spaceName);
    if (w.spaces)
        for (CampusSpace &s : *w.spaces)
            s.name = s.id == w.activeSpaceID ? w.spaceName : lengthened(s.name);
    lengthenAll(w.bots, &Bot::name);
    lengthenAll(w.bots, &Bot::role);
    w.editWorkspace(*w.activeSpaceID, [](WorkspaceData &d) {
        lengthenAll(d.clients, &WorkClient::name);
        lengthenAll(d.projects, &WorkProject::title);
        lengthenAll(d.tasks, &WorkTask::title);
        lengthenAll(d.inbox, &WorkInbox::title);
        lengthenAll(d.notes, &WorkNote::title);
        lengthenAll(d.events, &WorkEvent::title);
        lengthenAll(d.tables, &WorkTable::title);
        lengthenAll(d.knowledge, &Knowledge::title);
        lengthenAll(d.orders, &LocalOrder::title);
        // A file's name, saved without a blank.
        if (d.attachments)
            for (WorkAttachment &a : *d.attachments)
                a.name = lengthened(a.name).replace(u' ', u'_');
        if (d.finance) {
            lengthenAll(d.finance.edit().entries, &FinanceEntry::title);
            lengthenAll(d.finance.edit().entries, &FinanceEntry::entity);
        }
    });
}

struct LongNames : ::testing::Test {
    seeded::Office office;
    LongNames()
    {
        committed(*office.store, lengthenNames);
        seeded::Office::settle();
    }

    // The names a screen shows as a name: the space's, the agents', the
    // clients', the projects' and the tables'.
    QStringList names() const
    {
        const World &w = office.store->world();
        const WorkspaceData d = w.workspace();
        QStringList out{w.spaceName};
        out << pluck(w.bots, &Bot::name) << pluck(d.clients, &WorkClient::name)
            << pluck(d.projects, &WorkProject::title) << pluck(d.tables, &WorkTable::title);
        return out;
    }
};

} // namespace

TEST_F(LongNames, NoSectionOrSheetIsWiderThanItselfAndNoNameIsCutOff)
{
    ASSERT_EQ(office.content()->size(), office.opening());
    ASSERT_EQ(office.store->world().spaceName.size(), nameLength);
    const QStringList longNames = names();
    ASSERT_GE(longNames.size(), 10);
    const auto check = [&longNames](const QString &name, QWidget *shown) {
        const QStringList past = pastTheSide(shown);
        EXPECT_TRUE(past.isEmpty()) << name.toStdString() << ":\n" << past.join(u'\n').toStdString();
        // Each name shows whole, wrapped, or cut with "…", never cut off.
        for (const QString &n : longNames)
            for (const Shown &s : showings(shown, n))
                EXPECT_TRUE(s.whole || s.elided) << name.toStdString() << ": " << s.what.toStdString();
    };
    seeded::visitScreens(office, check);
    seeded::visitSheets(office, check);
}

TEST_F(LongNames, ThePersonalOfficesBriefingKeepsItsWidthWithLongSpaceNames)
{
    // The personal office's briefing lists the other spaces: to filter by,
    // to include, and one by one.
    std::optional<QUuid> personal;
    for (const CampusSpace &s : *office.store->world().spaces)
        if (s.isPersonal())
            personal = s.id;
    ASSERT_TRUE(personal);
    opened(*office.store, *personal);
    seeded::Office::settle();
    office.openSection(SectionId::today);
    ASSERT_TRUE(office.store->world().isPersonal());
    QWidget *window = office.window.get();
    const QStringList past = pastTheSide(window);
    EXPECT_TRUE(past.isEmpty()) << past.join(u'\n').toStdString();
    int shown = 0;
    for (const CampusSpace &s : *office.store->world().spaces)
        for (const Shown &n : showings(window, s.name)) {
            ++shown;
            EXPECT_TRUE(n.whole || n.elided) << n.what.toStdString();
        }
    EXPECT_GT(shown, 0);
}
