#include "architect/ai_proposal.h"
#include "core/json_impl.h"
#include "office/palette.h"

JSON_RECORD_IMPL(AIProposal)

QString AIProposal::sizeMessage() { return QStringLiteral("Dimensões inválidas ou incompatíveis com o espaço ocupado."); }
QString AIProposal::floorMessage() { return QStringLiteral("Cor de chão desconhecida."); }
QString AIProposal::wallMessage() { return QStringLiteral("Cor de parede desconhecida."); }
QString AIProposal::objectMessage() { return QStringLiteral("Objeto ou posição inválidos."); }

namespace {
// Case and accents count; only different encodings of the same letters
// (a precomposed "á" and "a" with a combining accent) are taken as equal.
bool isSurface(const QString &name)
{
    const QString wanted = name.normalized(QString::NormalizationForm_C);
    for (const QString &s : Palette::surfaces())
        if (s.normalized(QString::NormalizationForm_C) == wanted)
            return true;
    return false;
}
} // namespace

Studio AIProposal::apply(const Studio &studio) const
{
    Studio result = studio;
    const qint64 w = width.value_or(studio.width);
    const qint64 d = depth.value_or(studio.depth);
    // Checked even without a new size: a plan already outside the bounds
    // takes no AI change until it is mended by hand.
    if (w < 5 || w > 24 || d < 5 || d > 24 || !studio.fits(w, d))
        throw AIError(sizeMessage());
    result.width = w;
    result.depth = d;
    if (floor) {
        if (!isSurface(*floor))
            throw AIError(floorMessage());
        result.floor = *floor;
    }
    if (wall) {
        if (!isSurface(*wall))
            throw AIError(wallMessage());
        result.wall = *wall;
    }
    if (furniture) {
        const std::optional<Furnishing> kind = Furnishings::from(*furniture);
        if (!kind || !x || !y || !result.canPlace(*x, *y, std::nullopt, *kind))
            throw AIError(objectMessage());
        result.objects.append(RoomObject(*kind, *x, *y, 0, QStringLiteral("Carvalho")));
    }
    return result;
}

std::optional<AIProposal> AIProposal::read(const QString &reply)
{
    try {
        return json::decode<AIProposal>(reply.toUtf8());
    } catch (const json::DecodeError &) {
        return std::nullopt;
    }
}
