/*
 * Gives each local function its stored name, its title and its description, and connects the type
 * to the JSON layer. One table serves rawValue, from, all and both JSON directions, so they agree
 * on the spelling. The titles and descriptions are separate texts for people and play no part in
 * storage.
 */
#include "agents/local_function.h"
#include "core/json_impl.h"

namespace {
// These texts are what saved agents and reports contain, so changing one stops it matching
// existing records. A new function needs a row here and a larger table size.
const json::EnumTable<LocalFunction, 5> table{{
    {LocalFunction::none, u"none"},
    {LocalFunction::briefing, u"briefing"},
    {LocalFunction::deadlines, u"deadlines"},
    {LocalFunction::monthlyPlanning, u"monthlyPlanning"},
    {LocalFunction::financial, u"financial"},
}, /*exact*/ true};
} // namespace

namespace LocalFunctions {
QString rawValue(LocalFunction f) { return table.text(f); }
std::optional<LocalFunction> from(const QString &raw) { return table.from(raw); }
QList<LocalFunction> all() { return table.all(); }

// Without a default case, the compiler can warn when a new function lacks a title; the empty
// string after the switch covers values outside the enumeration.
QString title(LocalFunction f)
{
    switch (f) {
    case LocalFunction::none: return QStringLiteral("Sem função automática");
    case LocalFunction::briefing: return QStringLiteral("Assistente executivo · resumo");
    case LocalFunction::deadlines: return QStringLiteral("Controlo de prazos e bloqueios");
    case LocalFunction::monthlyPlanning: return QStringLiteral("Planeamentos mensais de clientes");
    case LocalFunction::financial: return QStringLiteral("Assistente financeiro");
    }
    return {};
}

QString detail(LocalFunction f)
{
    switch (f) {
    case LocalFunction::none: return QStringLiteral("Pode receber tarefas; a execução com IA é opcional.");
    case LocalFunction::briefing: return QStringLiteral("Conta tarefas, pedidos e compromissos locais. Não consulta serviços externos.");
    case LocalFunction::deadlines: return QStringLiteral("Identifica atrasos, prazos nos próximos três dias e tarefas bloqueadas.");
    case LocalFunction::monthlyPlanning:
        return QStringLiteral("Cria o planeamento das rotinas de clientes já configuradas, sem duplicar meses. Não escreve conteúdos nem publica.");
    case LocalFunction::financial:
        return QStringLiteral("Acompanha documentos a pagar e receber, vencimentos e valores por confirmar. Não faz pagamentos nem emite faturas.");
    }
    return {};
}
} // namespace LocalFunctions

// Writes through the table that read uses, so a stored function reads back as the same case.
void json::write(Writer &w, LocalFunction v) { writeEnum(w, v, table); }
void json::read(Value &v, LocalFunction &out, Context &c) { readEnum(v, out, c, table); }

JSON_RECORD_IMPL(LocalReport)
