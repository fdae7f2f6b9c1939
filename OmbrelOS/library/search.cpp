/*
 * Scans the records of the spaces the world offers for a briefing and turns matches into display
 * rows grouped by space. results builds one Matcher for the query and runs collect over the five
 * kinds in turn, so hits are ordered by kind and then by stored order. Task, project and note hits
 * carry a copy of the record, which stored later exchanges for the current one; client and
 * knowledge hits carry text alone.
 */
#include "library/search.h"

#include "core/text.h"

namespace Search {

bool searches(const QString &query) { return Text::graphemes(query) >= minCharacters; }

namespace {
// The query in canonical form once, tested against each record's two
// fields joined with nothing between them.
bool composable(const QString &s)
{
    // The test errs on the careful side: ã (U+00E3) stays on the quick path, while a long dash
    // (U+2014) sends the record through normalisation although it combines with nothing.
    for (const QChar c : s)
        if (c.unicode() >= 0x300)
            return true;
    return false;
}

class Matcher {
public:
    explicit Matcher(const QString &query) : m_needle(Text::canonical(query)) {}
    bool operator()(const QString &first, const QString &second) const
    {
        // Text without combining marks (or anything else at or above
        // U+0300) is its own canonical form, and Portuguese text almost
        // always is: it is searched as it stands, the seam between the
        // fields included, without joining or normalising it.
        if (composable(first) || composable(second))
            return Text::canonical(first + second).contains(m_needle, Qt::CaseInsensitive);
        if (first.contains(m_needle, Qt::CaseInsensitive) || second.contains(m_needle, Qt::CaseInsensitive))
            return true;
        // A match across the seam takes at least one character from each field, so at most size -
        // 1 from either. For the needle abc the reach is 2: xab and cde give the window abcd,
        // which holds it.
        const qsizetype reach = m_needle.size() - 1;
        // A needle of one character cannot cross the seam, and with an empty field there is no
        // seam to cross.
        if (reach <= 0 || first.isEmpty() || second.isEmpty())
            return false;
        return QString(first.right(reach) + second.left(reach)).contains(m_needle, Qt::CaseInsensitive);
    }

private:
    QString m_needle;
};

// Appends up to maxPerKind matching, unarchived records of one list; text gives the two fields to
// test and make builds the row. Inside this template Text is the type parameter and hides the Text
// namespace used elsewhere.
template <class T, class Text, class Make>
void collect(QList<Hit> &hits, const QList<T> &list, const Matcher &match, Text text, Make make)
{
    // Counts this list's hits, not the size of hits, which also holds the kinds collected before
    // it.
    qsizetype kept = 0;
    for (const T &r : list) {
        if (kept == maxPerKind)
            return;
        if (r.archived)
            continue;
        const auto [first, second] = text(r);
        if (!match(first, second))
            continue;
        hits.append(make(r));
        ++kept;
    }
}
} // namespace

bool matches(const QString &first, const QString &second, const QString &query) { return Matcher(query)(first, second); }

QList<Group> results(const World &world, const QString &query)
{
    QList<Group> groups;
    if (!searches(query))
        return groups;
    const Matcher match(query);
    const QString dot = QStringLiteral(" · ");
    for (const BriefingSource &source : world.briefingSources()) {
        const WorkspaceData &d = source.data;
        QList<Hit> hits;
        collect(hits, d.tasks, match, [](const WorkTask &t) { return std::pair(t.title, t.detail); },
                [](const WorkTask &t) { return Hit{Hit::Kind::task, QStringLiteral("Tarefa · ") + t.title, WorkspaceRecord(t)}; });
        collect(hits, d.projects, match, [](const WorkProject &p) { return std::pair(p.title, p.detail); },
                [](const WorkProject &p) {
                    return Hit{Hit::Kind::project, QStringLiteral("Projeto · ") + p.title, WorkspaceRecord(p)};
                });
        collect(hits, d.notes, match, [](const WorkNote &n) { return std::pair(n.title, n.text); },
                [](const WorkNote &n) { return Hit{Hit::Kind::note, QStringLiteral("Nota · ") + n.title, WorkspaceRecord(n)}; });
        // The temporary list lives until the call ends, which is enough because make copies what
        // the hit needs.
        collect(hits, d.clients.value_or(QList<WorkClient>()), match,
                [](const WorkClient &c) { return std::pair(c.name, c.brief); },
                [&](const WorkClient &c) {
                    return Hit{Hit::Kind::client, QStringLiteral("Cliente · ") + c.name + dot + c.brief, std::nullopt};
                });
        collect(hits, d.knowledge.value_or(QList<Knowledge>()), match,
                [](const Knowledge &k) { return std::pair(k.title, k.text); },
                [&](const Knowledge &k) {
                    return Hit{Hit::Kind::knowledge, QStringLiteral("Conhecimento · ") + k.title + dot + k.text, std::nullopt};
                });
        if (!hits.isEmpty())
            groups.append(Group{source.id, source.name, hits});
    }
    return groups;
}

qsizetype scope(const World &world)
{
    qsizetype records = 0;
    for (const BriefingSource &source : world.briefingSources()) {
        const WorkspaceData &d = source.data;
        // Whole lists are counted, archived records included, with no regard to the row limit.
        records += d.tasks.size() + d.projects.size() + d.notes.size() +
                   d.clients.value_or(QList<WorkClient>()).size() + d.knowledge.value_or(QList<Knowledge>()).size();
    }
    return records;
}

QString openedElsewhere(const QString &spaceName) { return QStringLiteral("Abre o registo encontrado em ") + spaceName; }

std::optional<WorkspaceRecord> stored(const WorkspaceData &space, const WorkspaceRecord &found)
{
    // The id is looked up in the list of the record's own kind, so an equal id in another list
    // cannot be returned.
    const QUuid id = found.id();
    if (found.task())
        if (const WorkTask *t = firstWithId(space.tasks, id))
            return WorkspaceRecord(*t);
    if (found.project())
        if (const WorkProject *p = firstWithId(space.projects, id))
            return WorkspaceRecord(*p);
    if (found.note())
        if (const WorkNote *n = firstWithId(space.notes, id))
            return WorkspaceRecord(*n);
    return std::nullopt;
}

} // namespace Search
