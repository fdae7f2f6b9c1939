/*
 * Turns one finance entry into form fields and, on save, turns the fields back into an entry for
 * the space's book. The constructor spreads the entry over texts, switches and dates. save()
 * parses and checks them first, then fills `value` and commits a copy of it in a single store
 * change. `value` is what the form edits, while m_entry stays as it was given.
 */
#include "finance/services/entry_editor.h"

#include "finance/book.h"
#include "finance/money.h"
#include "records/clients.h"
#include "records/reference.h"
#include "world/store.h"

// `value` is declared before m_entry and so is initialised first: it copies `entry` before the
// move empties it. Swapping the two declarations would copy a moved-from entry.
FinanceEditorModel::FinanceEditorModel(Store &store, FinanceEntry entry, std::optional<QUuid> spaceID)
    : value(entry), m_store(store), m_entry(std::move(entry)), m_spaceID(spaceID)
{
    const Instant now = store.now();
    client = uuidText(m_entry.clientID);
    project = uuidText(m_entry.projectID);
    amount = amountText(m_entry.cents);
    hasDue = bool(m_entry.due);
    // A missing date starts at the present moment, ready for when the form turns it on; save()
    // drops it if it stays off.
    due = m_entry.due.value_or(now);
    paid = m_entry.paidDate.value_or(now);
}

QString FinanceEditorModel::amountText(qint64 cents)
{
    if (cents == 0)
        return {};
    // Unsigned magnitude, so that the most negative count writes too.
    const quint64 magnitude = cents < 0 ? quint64(0) - quint64(cents) : quint64(cents);
    QString out = cents < 0 ? QStringLiteral("-") : QString();
    out += QString::number(magnitude / 100);
    const unsigned fraction = unsigned(magnitude % 100);
    if (fraction != 0) {
        out += u'.';
        // The tens digit is written even when it is 0, or 5 cents would read as "0.5". For -1205
        // the magnitude is 1205: "-12", then ".0", then "5", giving "-12.05".
        out += QChar(u'0' + fraction / 10);
        if (fraction % 10 != 0)
            out += QChar(u'0' + fraction % 10);
    }
    return out;
}

QString FinanceEditorModel::validationText()
{
    return QStringLiteral("Preenche a descrição e um valor positivo com até duas casas decimais.");
}

QString FinanceEditorModel::spaceName() const { return m_store.world().spaceName; }

QList<FinanceChoice> FinanceEditorModel::projectOptions() const
{
    QList<FinanceChoice> out{{QStringLiteral("Sem associação"), QString()}};
    for (const WorkProject &p : m_store.world().workspace().projects)
        out.append({p.title, uuidText(p.id)});
    return out;
}

QList<FinanceChoice> FinanceEditorModel::clientOptions() const
{
    QList<FinanceChoice> out{{QStringLiteral("Sem associação"), QString()}};
    // The const name keeps the list alive while `c` refers into it, and keeps the loop from
    // detaching a shared QList.
    for (const QList<WorkClient> walked = Clients::customerList(m_store.world().workspace()); const WorkClient &c : walked)
        out.append({c.name, uuidText(c.id)});
    return out;
}

bool FinanceEditorModel::save()
{
    const std::optional<qint64> cents = Money::parse(amount);
    errorField = Field::none;
    if (!m_spaceID || !cents || value.title.trimmed().isEmpty()) {
        error = validationText();
        // Without a space no field could put things right, so none is marked. When title and
        // amount are both refused, the title is marked.
        if (m_spaceID)
            errorField = value.title.trimmed().isEmpty() ? Field::title : Field::amount;
        return false;
    }
    value.projectID = parseUuid(project);
    value.clientID = std::nullopt;
    // The project's own client wins over the one picked in the form. The picked one counts when
    // there is no project, the project is not found, or it has no client.
    if (value.projectID) {
        const WorkspaceData active = m_store.world().workspace();
        if (const WorkProject *p = firstWithId(active.projects, value.projectID); p && p->clientID)
            value.clientID = p->clientID;
    }
    if (!value.clientID)
        value.clientID = parseUuid(client);
    value.cents = *cents;
    value.due = hasDue ? std::optional<Instant>(due) : std::nullopt;
    // An entry moved back from settled loses its payment date here, so its issue date places it in
    // a year again.
    value.paidDate = value.state == PaymentState::settled ? std::optional<Instant>(paid) : std::nullopt;

    const FinanceEntry stored = value;
    const QUuid space = *m_spaceID;
    const bool ok = m_store.commit([&](World &w) {
        w.editWorkspace(space, [&](WorkspaceData &d) {
            FinanceBook::editFinance(d, [&](FinanceData &book) { upsert(book.entries, stored); });
        });
    });
    // `value` has already changed by now, but the amount, link and date fields still hold what was
    // entered, so save() can be called again.
    if (!ok) {
        error = m_store.error().value_or(QStringLiteral("Não foi possível guardar."));
        return false;
    }
    error.clear();
    return true;
}
