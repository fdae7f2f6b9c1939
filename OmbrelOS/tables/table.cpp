/*
 * Gives columns, rows and tables their starting content and their stored form. One table of kind
 * texts serves both the labels on screen and the JSON, so the two cannot drift apart. Cells are
 * reached through the text of their column's id, never by position.
 */
#include "tables/table.h"
#include "core/json_impl.h"

namespace {
// Changing a text here also changes what is written to and recognised in stored tables. The size
// in the type must match the number of entries.
const json::EnumTable<ColumnKind, 10> kindTable{{
    {ColumnKind::text, u"Texto"},
    {ColumnKind::number, u"Número"},
    {ColumnKind::money, u"Moeda"},
    {ColumnKind::date, u"Data"},
    {ColumnKind::flag, u"Caixa"},
    {ColumnKind::status, u"Estado"},
    {ColumnKind::agent, u"Funcionário"},
    {ColumnKind::client, u"Cliente"},
    {ColumnKind::project, u"Projeto"},
    {ColumnKind::formula, u"Cálculo"},
}};
} // namespace

namespace ColumnKinds {
QString label(ColumnKind k) { return kindTable.text(k); }
std::optional<ColumnKind> from(const QString &label) { return kindTable.from(label); }
QList<ColumnKind> all() { return kindTable.all(); }
bool numeric(ColumnKind k) { return k == ColumnKind::number || k == ColumnKind::money; }
} // namespace ColumnKinds

WorkColumn::WorkColumn(QString title, ColumnKind kind) : id(newId()), title(std::move(title)), kind(kind) {}

WorkRow WorkRow::newRow(QMap<QString, QString> values)
{
    WorkRow r;
    r.id = newId();
    r.values = std::move(values);
    return r;
}

QString WorkRow::cell(const QUuid &column) const { return values.value(uuidText(column)); }

// An existing cell is replaced. Writing the empty text keeps the key, though cell() reads the same
// either way.
void WorkRow::setCell(const QUuid &column, const QString &text) { values.insert(uuidText(column), text); }

WorkTable::WorkTable(QString title)
    : id(newId()), title(std::move(title)),
      columns{WorkColumn(QStringLiteral("Nome"), ColumnKind::text), WorkColumn(QStringLiteral("Estado"), ColumnKind::status),
              WorkColumn(QStringLiteral("Valor"), ColumnKind::money)},
      rows{WorkRow::newRow()}
{
}

void json::write(Writer &w, ColumnKind v) { writeEnum(w, v, kindTable); }
void json::read(Value &v, ColumnKind &out, Context &c) { readEnum(v, out, c, kindTable); }

JSON_RECORD_IMPL(WorkColumn)
JSON_RECORD_IMPL(WorkRow)
JSON_RECORD_IMPL(WorkTable)

RECORD_MEMBERS_IMPL(WorkTable)
