/*
 * Builds the exceptions that stop a read, each with a Portuguese reason and a path worked out at
 * the moment of the throw. Complaints about shape go through Context::fail, which renders the
 * current steps. Complaints about the text go through badText or NotJson, which mark the error as
 * Kind::text so that badText() tells them apart.
 */
#include "core/json.h"
#include "core/json_faults.h"

namespace json {

// m_what is built by message(), which reads m_reason and m_path, so it must stay declared after
// both. Keeping the bytes in the object lets what() return a pointer that lives as long as the
// exception.
DecodeError::DecodeError(QString reason, QString path, Kind kind)
    : m_reason(std::move(reason)), m_path(std::move(path)), m_kind(kind), m_what(message().toUtf8())
{
}

QString DecodeError::message() const
{
    if (m_path.isEmpty())
        return m_reason;
    // "Falta um campo obrigatório (em bots[0].name)."
    if (m_reason.endsWith(QLatin1Char('.')))
        return m_reason.chopped(1) + QStringLiteral(" (em ") + m_path + QStringLiteral(").");
    return m_reason + QStringLiteral(" (em ") + m_path + QLatin1Char(')');
}

QString Context::path() const
{
    // No record nests this deep: a longer path (a document nested hundreds
    // of levels) is shown by its first and last steps, which are all a
    // reader can use of it.
    constexpr size_t first = 6, last = 4, longest = 12;
    const size_t n = steps.size();
    // With 15 steps, steps 0 to 5 and 11 to 14 are shown, with one ellipsis for 6 to 10.
    const bool cut = n > longest;
    QString p;
    size_t name = 0;
    for (size_t i = 0; i < n; ++i) {
        const Step &s = steps[i];
        const bool hasName = !s.key && s.index < -1;
        if (cut && i >= first && i < n - last) {
            if (i == first)
                p += QChar(u'…');
            // Names are taken from the list in step order, so a skipped step must still use up its
            // own, or the last steps would show the wrong names.
            name += hasName ? 1 : 0;
            continue;
        }
        // Index -3 marks a name written with a dot, like a literal key; other names go quoted in
        // brackets.
        if (s.key || s.index == -3) {
            if (!p.isEmpty() && !p.endsWith(QChar(u'…')))
                p += QLatin1Char('.');
            p += s.key ? QString(QLatin1StringView(s.key)) : names[name++];
        } else if (s.index >= 0) {
            p += QLatin1Char('[') + QString::number(s.index) + QLatin1Char(']');
        } else {
            p += QStringLiteral("[\"") + names[name++] + QStringLiteral("\"]");
        }
    }
    return p;
}

void Context::fail(const QString &reason) const { throw DecodeError(reason, path()); }

void Context::wrongType(const char *expected) const
{
    fail(QStringLiteral("Valor de tipo errado: esperava-se %1.").arg(QLatin1StringView(expected)));
}

// The callers open a KeyScope for the field first, so the path ends at the field itself.
void missingKey(Context &c) { c.fail(QStringLiteral("Falta um campo obrigatório.")); }
void nullKey(Context &c) { c.fail(QStringLiteral("Um campo obrigatório está vazio (null).")); }

void unknownLabel(const QString &text, Context &c)
{
    c.fail(QStringLiteral("Valor desconhecido «%1».").arg(text));
}

// ---- Texts that are no JSON document ----------------------------------------

void badText(const QString &reason, const QString &path)
{
    throw DecodeError(reason, path, DecodeError::Kind::text);
}

NotJson::NotJson(const QString &what, const QString &path)
    : DecodeError(QStringLiteral("O documento não é JSON válido: %1.").arg(what), path, Kind::text)
{
}

void notJson(const char *what, const Context *c)
{
    // Without a context the path is empty and message() gives the reason alone.
    throw NotJson(QString::fromUtf8(what), c ? c->path() : QString());
}

void notUtf8(const Context *c)
{
    badText(QStringLiteral("O documento contém texto que não é UTF-8."), c ? c->path() : QString());
}

void tooDeep(const Context &c)
{
    badText(QStringLiteral("O documento tem valores encaixados a mais de %1 níveis.").arg(maxDepth), c.path());
}

void inexact(const Context &c)
{
    badText(QStringLiteral("O documento contém um número que não pode ser lido com exatidão."), c.path());
}

} // namespace json
